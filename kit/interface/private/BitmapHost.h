#pragma once
// The host of the views that draw into a bitmap (B_BITMAP_ACCEPTS_VIEWS):
// their target is the bitmap's pixels, and they take no input.

#include <vector>

#include "Bitmap.h"
#include "private/ViewHost.h"

namespace kit_private
{

class BitmapHost : public ViewHost, public BitmapViews
{
public:
    explicit BitmapHost(BBitmap* bitmap) : fBitmap(bitmap) {}
    // Deletes the views it still holds.
    ~BitmapHost() override;

    // The host of `bitmap`'s views, made on first use.
    static BitmapHost& Of(BBitmap* bitmap);
    // Null while the bitmap holds no view.
    static BitmapHost* Find(const BBitmap* bitmap);

    const std::vector<BView*>& Views() const { return fViews; }
    void Add(BView* view);
    bool Remove(BView* view);

    bool GetDrawTarget(DrawTarget* target) override;
    void Drew(BRect) override {}
    // Drawing into a bitmap is immediate; there is nothing to update later.
    void InvalidateRect(BRect) override {}
    void FlushHost() override {}
    BPoint ScreenOrigin() const override { return B_ORIGIN; }
    void ViewAdded(BView*) override {}
    // Also called when a view of the bitmap is deleted without RemoveChild.
    void ViewRemoved(BView* view) override;
    void SetFocusView(BView* view, bool focused) override;
    BView* FocusView() const override { return fFocus; }
    void SetMouseEventMask(BView*, uint32, uint32) override {}
    void GetMouse(BPoint* where, uint32* buttons, bool) override;
    void StartDrag(BView*, const BMessage&, BBitmap* image, drawing_mode, BPoint,
                   BHandler*) override;
    status_t SetViewOverlay(BView*, const BBitmap*, BRect, BRect, rgb_color*, uint32) override
    {
        return B_UNSUPPORTED;
    }
    void ClearViewOverlay(BView*) override {}

private:
    BBitmap* fBitmap;
    std::vector<BView*> fViews;
    BView* fFocus = nullptr;
};

} // namespace kit_private
