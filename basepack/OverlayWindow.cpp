/*
 * Shows video frames in a window that a toggle message shows over the whole screen or hides.
 * UpdateBits takes each frame: SetBitmap builds a new bitmap when there is none or the size
 * changed, otherwise FillBitmap copies into the present one. The display reads an overlay bitmap
 * by itself, while an ordinary bitmap is painted by Draw after an Invalidate. overlayActive says
 * which of the two ways is in use.
 */
#include "OverlayWindow.h"

#include <AppDefs.h>
#include <Message.h>
#include <algorithm>
#include <cstring>

#include <Application.h>
#include <Bitmap.h>
#include <FramePixels.h>
#include <Screen.h>

namespace {

// Rows of either bitmap may be longer than the frame's pixels: copy only the
// pixels both have.
void copy_rows(const BBitmap* from, BBitmap* to)
{
    const int32 height = std::min(rows_held(from), rows_held(to));
    const int32 rowBytes =
        std::min(columns_held(from), columns_held(to)) * bytes_per_pixel(to->ColorSpace());
    const uint8* source = static_cast<const uint8*>(from->Bits());
    uint8* destination = static_cast<uint8*>(to->Bits());
    for (int32 y = 0; y < height; y++)
        std::memcpy(destination + y * to->BytesPerRow(), source + y * from->BytesPerRow(), rowBytes);
}

// Packs 32-bit pixels into 5, 6 and 5 bits by dropping the low bits of each channel: 0x00FF8040
// becomes 31, 32 and 8, which is 0xFC08.
void convert_to_rgb16(const BBitmap* from, BBitmap* to)
{
    const int32 height = std::min(rows_held(from), rows_held(to));
    const int32 width = std::min(columns_held(from), columns_held(to));
    const int32 sourceWords = from->BytesPerRow() / 4;
    const uint32* source = static_cast<const uint32*>(from->Bits());
    uint8* destination = static_cast<uint8*>(to->Bits());
    for (int32 y = 0; y < height; y++) {
        const uint32* in = source + y * sourceWords;
        uint16* out = reinterpret_cast<uint16*>(destination + y * to->BytesPerRow());
        for (int32 x = 0; x < width; x++) {
            const uint32 p = in[x];
            const uint32 red = (p >> 16) & 0xFF;
            const uint32 green = (p >> 8) & 0xFF;
            const uint32 blue = p & 0xFF;
            out[x] = static_cast<uint16>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
        }
    }
}

} // namespace

OverlayWindow::OverlayWindow(BRect frame, OverlayView** viewOut)
    : BWindow(frame, "overlay output", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0,
              B_CURRENT_WORKSPACE)
{
    view = new OverlayView(frame.OffsetToCopy(0, 0));
    AddChild(view);
    *viewOut = view;
    // Hide and Show are counted and a new window starts hidden, so this pair starts the window's
    // thread yet leaves it hidden until the first toggle.
    Hide();
    Show();
}

OverlayWindow::~OverlayWindow() = default;

void OverlayWindow::MessageReceived(BMessage* message)
{
    if (message->what != TC_TOGGLE_OVERLAY) {
        BWindow::MessageReceived(message);
        return;
    }
    if (IsHidden()) {
        // The screen's size is read at each showing, since the mode may have changed meanwhile.
        const BRect screen = BScreen(this).Frame();
        ResizeTo(screen.Width(), screen.Height());
        if (be_app != nullptr)
            be_app->HideCursor();
        Show();
        // Without the focus the view would not get the Escape key that closes it.
        view->MakeFocus(true);
    } else {
        Hide();
        if (be_app != nullptr)
            be_app->ShowCursor();
    }
}

bool OverlayWindow::QuitRequested()
{
    return true;
}

OverlayView::OverlayView(BRect frame)
    : BView(frame, "overlay view", B_FOLLOW_ALL, B_WILL_DRAW),
      bitmap(nullptr),
      bitmapBounds(0, 0, -1, -1),
      overlayActive(false),
      colorSpace(B_RGB32)
{
}

OverlayView::~OverlayView()
{
    // The display reads an overlay's bitmap until the overlay is cleared.
    if (overlayActive && Window())
        ClearViewOverlay();
    delete bitmap;
}

void OverlayView::Draw(BRect)
{
    if (bitmap != nullptr && !overlayActive)
        DrawBitmap(bitmap, Bounds());
}

void OverlayView::KeyDown(const char* bytes, int32)
{
    // Escape goes through the same toggle, which also brings the cursor back. The hidden test
    // matters because a toggle would otherwise show the window.
    if (bytes[0] == 0x1B && !Window()->IsHidden())
        Window()->PostMessage(TC_TOGGLE_OVERLAY);
}

void OverlayView::FillBitmap(BBitmap* frame)
{
    // An overlay's bits may be touched only between LockBits and UnlockBits; if the lock fails,
    // this frame is skipped.
    if (bitmap->LockBits() != B_OK)
        return;
    if (overlayActive && colorSpace == B_RGB16)
        convert_to_rgb16(frame, bitmap);
    else if (overlayActive && colorSpace != B_RGB32)
        overlayActive = false;
    else
        copy_rows(frame, bitmap);
    bitmap->UnlockBits();
}

void OverlayView::SetBitmap(BBitmap* frame)
{
    // Draw runs under the same lock, so it cannot meet a bitmap being replaced. The lock also
    // fails when the view has no window.
    if (!LockLooper())
        return;
    if (bitmap != nullptr) {
        if (overlayActive)
            ClearViewOverlay();
        delete bitmap;
    }
    const uint32 overlayFlags = B_BITMAP_WILL_OVERLAY | B_BITMAP_RESERVE_OVERLAY_CHANNEL;
    // Tries an overlay in the frame's own format, then one in B_RGB16, then an ordinary bitmap
    // that Draw scales.
    bitmap = new BBitmap(frame->Bounds(), overlayFlags, frame->ColorSpace(), B_ANY_BYTES_PER_ROW,
                         B_MAIN_SCREEN_ID);
    overlayActive = true;
    if (bitmap->InitCheck() != B_OK) {
        delete bitmap;
        bitmap = new BBitmap(frame->Bounds(), overlayFlags, B_RGB16, B_ANY_BYTES_PER_ROW,
                             B_MAIN_SCREEN_ID);
        if (bitmap->InitCheck() != B_OK) {
            delete bitmap;
            bitmap = new BBitmap(frame->Bounds(), frame->ColorSpace(), false, false);
            overlayActive = false;
        }
    }
    bitmapBounds = bitmap->Bounds();
    colorSpace = bitmap->ColorSpace();
    FillBitmap(frame);
    if (overlayActive) {
        rgb_color key;
        SetViewOverlay(bitmap, bitmap->Bounds(), Bounds(), &key, B_FOLLOW_ALL,
                       B_OVERLAY_FILTER_HORIZONTAL | B_OVERLAY_FILTER_VERTICAL);
        // The overlay shows where the screen holds the key colour, so the view's background is
        // painted with it.
        SetViewColor(key);
    } else {
        SetViewColor(B_TRANSPARENT_32_BIT);
    }
    UnlockLooper();
}

void OverlayView::UpdateBits(BBitmap* frame)
{
    if (bitmap == nullptr || frame->Bounds() != bitmapBounds) {
        SetBitmap(frame);
    } else {
        FillBitmap(frame);
    }
    if (!overlayActive && LockLooper()) {
        Invalidate(Bounds());
        UnlockLooper();
    }
}
