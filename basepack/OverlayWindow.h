#pragma once
// A borderless window over the whole screen that shows each frame, as a
// hardware overlay where the display offers one, drawn scaled otherwise.

#include <View.h>
#include <Window.h>

class BBitmap;

class OverlayView : public BView {
public:
    explicit OverlayView(BRect frame);
    ~OverlayView() override;

    void Draw(BRect update) override;
    void KeyDown(const char* bytes, int32 count) override;

    // Both run on the pipeline thread.
    void SetBitmap(BBitmap* frame);
    void UpdateBits(BBitmap* frame);

    BBitmap* bitmap;
    BRect bitmapBounds;
    bool overlayActive;
    color_space colorSpace;

private:
    void FillBitmap(BBitmap* frame);
};

class OverlayWindow : public BWindow {
public:
    OverlayWindow(BRect frame, OverlayView** viewOut);
    ~OverlayWindow() override;

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;

    OverlayView* view;
};

enum : uint32 { TC_TOGGLE_OVERLAY = 'oovt' };
