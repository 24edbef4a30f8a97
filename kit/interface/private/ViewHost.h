#pragma once
// What a view needs from the window or bitmap that holds it. BWindow and the
// offscreen host of a BBitmap implement it; views call it with the host
// locked (a window's looper lock, or the bitmap's Lock).

#include "GraphicsDefs.h"
#include "Rect.h"

class BBitmap;
class BHandler;
class BMessage;
class BView;

namespace kit_private
{

// Pixels a view tree draws into.
struct DrawTarget {
    void* bits = nullptr;
    int32 bytesPerRow = 0;
    int32 width = 0;
    int32 height = 0;
    color_space space = B_NO_COLOR_SPACE;
};

class ViewHost
{
public:
    virtual ~ViewHost() = default;

    // The pixels to draw into now; false when there are none (drawing is dropped).
    virtual bool GetDrawTarget(DrawTarget* target) = 0;
    // Pixels changed inside `hostRect` (already clipped to the target).
    virtual void Drew(BRect hostRect) = 0;
    // Adds `hostRect` to the dirty region and queues one update.
    virtual void InvalidateRect(BRect hostRect) = 0;
    // Shows what was drawn (a window presents its back buffer).
    virtual void FlushHost() = 0;

    // Where host coordinate (0, 0) is on screen.
    virtual BPoint ScreenOrigin() const = 0;

    // A view joined or left the host's tree (a window registers the view as a
    // handler of its looper, and forgets it as focus or mouse target).
    virtual void ViewAdded(BView* view) = 0;
    virtual void ViewRemoved(BView* view) = 0;

    // Input; a host without input (a bitmap) ignores these.
    virtual void SetFocusView(BView* view, bool focused) = 0;
    virtual BView* FocusView() const = 0;
    virtual void SetMouseEventMask(BView* view, uint32 mask, uint32 options) = 0;
    // Last pointer position in host coordinates and the pressed buttons.
    virtual void GetMouse(BPoint* hostWhere, uint32* buttons, bool checkQueue) = 0;
    // `image` (may be null) is taken over; `offset` is the point of the image
    // under the pointer.
    virtual void StartDrag(BView* view, const BMessage& message, BBitmap* image, drawing_mode mode,
                           BPoint offset, BHandler* replyTo) = 0;

    // Hardware overlays; hosts without them return B_UNSUPPORTED. The
    // destination follows the view as it resizes, by `followFlags` (B_FOLLOW_*).
    virtual status_t SetViewOverlay(BView* view, const BBitmap* overlay, BRect srcRect,
                                    BRect hostDestRect, rgb_color* colorKey,
                                    uint32 followFlags) = 0;
    virtual void ClearViewOverlay(BView* view) = 0;
};

} // namespace kit_private
