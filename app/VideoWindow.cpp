/*
 * Keeps one off-screen bitmap that holds either the latest frame or colour bars, and shows it
 * inside a border. A TC_DRAW message carries a bitmap pointer; the frame is scaled into the
 * off-screen bitmap and the picture area is invalidated, so that Draw copies it to the screen. A
 * null pointer in that message brings the bars back. Opening and quitting are reported to the
 * application with TC_WINDOW_ADDED and TC_WINDOW_SUBTRACTED, which have to stay paired.
 */
#include "VideoWindow.h"

#include <AppDefs.h>
#include <Message.h>
#include <Application.h>
#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <TCMessages.h>

namespace {

constexpr uint32 kGrey = 0x00CCCCCC;
constexpr uint32 kYellow = 0x00FFFF00;
constexpr uint32 kCyan = 0x0000FFFF;
constexpr uint32 kGreen = 0x0000FF00;
constexpr uint32 kMagenta = 0x00FF00FF;
constexpr uint32 kRed = 0x00FF0000;
constexpr uint32 kBlue = 0x000000FF;
constexpr uint32 kBlack = 0x00000000;

struct BarLayout {
    int32 firstColumns[7]; // first column of each bar; the last runs to the row's end
    int32 bandRows[3];     // first row of each band
};

constexpr BarLayout kSmallBars = {{0, 23, 46, 69, 92, 115, 138}, {0, 84, 96}};
constexpr BarLayout kLargeBars = {{0, 46, 92, 138, 184, 230, 274}, {0, 168, 192}};

// Indexed as [band][bar], in step with bandRows and firstColumns; each value is written as one
// whole B_RGB32 pixel.
constexpr uint32 kBands[3][7] = {
    {kGrey, kYellow, kCyan, kGreen, kMagenta, kRed, kBlue},
    {kBlue, kBlack, kMagenta, kBlack, kCyan, kBlack, kGrey},
    {kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack},
};

} // namespace

VideoWindow::VideoWindow(BRect frame, const char* title, bool small)
    : BWindow(frame, title, B_TITLED_WINDOW,
              B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE)
{
    be_app->PostMessage(TC_WINDOW_ADDED);
    view = new VideoView(Bounds(), small);
    AddChild(view);
    Show();
}

void VideoWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    // A message without a "bitmap" pointer is ignored, while one whose pointer is null shows the
    // bars.
    case TC_DRAW: {
        void* bitmap;
        if (message->FindPointer("bitmap", &bitmap) == B_OK)
            view->UpdateFrame(static_cast<BBitmap*>(bitmap));
        break;
    }
    case TC_APP_IS_QUITTING:
        PostMessage(B_QUIT_REQUESTED);
        break;
    default:
        BWindow::MessageReceived(message);
    }
}

bool VideoWindow::QuitRequested()
{
    be_app_messenger.SendMessage(TC_WINDOW_SUBTRACTED);
    return true;
}

VideoWindow::VideoView::VideoView(BRect frame, bool small)
    : BView(frame, "VideoView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
      frameBitmap(nullptr),
      frameRect(small ? BRect(0, 0, 159, 119) : BRect(0, 0, 319, 239)),
      borderRegion(new BRegion(Bounds())),
      small(small)
{
    // The bitmap is made to accept views, which the AddChild below needs. If it can't be made the
    // pointer goes back to null, and the drawing methods test for that.
    frameBitmap = new BBitmap(frameRect, B_RGB32, true);
    if (frameBitmap->InitCheck() != B_OK) {
        delete frameBitmap;
        frameBitmap = nullptr;
    } else {
        frameBitmap->AddChild(new BView(frameBitmap->Bounds(), "draw", 0, 0));
    }
    // The rect moves to view coordinates only after the bitmap was made from it: the small one
    // becomes (5, 5) to (164, 124), while the bitmap still starts at (0, 0).
    frameRect.OffsetBy(5, 5);
    borderRegion->Exclude(frameRect);
    // No background is painted before Draw, which avoids flicker but leaves Draw to cover the
    // border itself.
    SetViewColor(B_TRANSPARENT_COLOR);
    SetHighColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    DrawColorBars();
}

VideoWindow::VideoView::~VideoView()
{
    delete frameBitmap;
    delete borderRegion;
}

void VideoWindow::VideoView::UpdateFrame(BBitmap* frame)
{
    if (frameBitmap == nullptr)
        return;
    if (frame == nullptr) {
        DrawColorBars();
    } else if (frameBitmap->Lock()) {
        BView* drawView = frameBitmap->ChildAt(0);
        drawView->DrawBitmapAsync(frame, frame->Bounds(), frameBitmap->Bounds());
        // Waits for the asynchronous drawing to end, so the caller's frame is no longer being read
        // when this returns.
        drawView->Sync();
        frameBitmap->Unlock();
    }
    Invalidate(frameRect);
}

void VideoWindow::VideoView::Draw(BRect update)
{
    // An update wholly inside the picture, as UpdateFrame causes, needs no border. The offset
    // turns view into bitmap coordinates: (5, 5) becomes (0, 0).
    if (frameRect.Contains(update)) {
        if (frameBitmap != nullptr) {
            BRect destination = update & frameRect;
            BRect source = destination.OffsetByCopy(-5, -5);
            DrawBitmap(frameBitmap, source, destination);
        }
        return;
    }
    if (frameBitmap != nullptr) {
        BRect destination = update & frameRect;
        if (destination.IsValid())
            DrawBitmapAsync(frameBitmap, destination.OffsetByCopy(-5, -5), destination);
    }
    for (int32 i = 0; i < borderRegion->CountRects(); i++) {
        BRect part = borderRegion->RectAt(i) & update;
        if (part.IsValid())
            FillRect(part, B_SOLID_HIGH);
    }
    Sync();
}

void VideoWindow::VideoView::DrawColorBars()
{
    if (frameBitmap == nullptr)
        return;
    const BarLayout& layout = small ? kSmallBars : kLargeBars;
    const int32 rowWords = frameBitmap->BytesPerRow() / 4;
    const int32 rows = frameBitmap->Bounds().IntegerHeight() + 1;
    uint32* bits = static_cast<uint32*>(frameBitmap->Bits());
    for (int32 band = 0; band < 3; band++) {
        const int32 firstRow = layout.bandRows[band];
        const int32 endRow = band < 2 ? layout.bandRows[band + 1] : rows;
        for (int32 y = firstRow; y < endRow; y++) {
            uint32* row = bits + y * rowWords;
            for (int32 bar = 0; bar < 7; bar++) {
                // The last bar runs to the row's full word count, so any padding is filled too. In
                // the small layout bar 1 covers columns 23 to 45.
                const int32 endColumn = bar < 6 ? layout.firstColumns[bar + 1] : rowWords;
                for (int32 x = layout.firstColumns[bar]; x < endColumn; x++)
                    row[x] = kBands[band][bar];
            }
        }
    }
}
