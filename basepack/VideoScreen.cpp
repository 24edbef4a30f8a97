/*
 * Copies frames to the frame buffer of a full-screen window, picking one source pixel per display
 * pixel through tables of source columns and rows. The window's thread publishes the display's
 * size, row length and address in ScreenConnected; the pipeline's thread calls Draw, which
 * rebuilds the tables after a change of frame size, display or fit and then copies. The semaphore
 * in accessLock stays taken while no display is connected, which keeps Draw off the buffer until
 * the next connection.
 */
#include "VideoScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <AppDefs.h>
#include <Bitmap.h>
#include <Message.h>

namespace {

// One word copy per display pixel from the precomputed source columns. The
// display is written with streaming stores where the processor has them: it
// is not read back, and bypassing the cache halves the memory traffic.
void stretch_rows(const uint32* source, int32 sourceRowWords, const int32* columns,
                  const int32* rows, int32 width, int32 height, uint32* display,
                  int32 displayRowWords)
{
    for (int32 y = 0; y < height; y++) {
        const uint32* sourceRow = source + rows[y] * sourceRowWords;
        uint32* displayRow = display + y * displayRowWords;
        int32 x = 0;
#if defined(__SSE2__)
        // The source row after this one is fetched while this one is copied:
        // rows that are skipped leave the processor's own prefetch behind.
        const uint32* nextRow = source + rows[y + 1 < height ? y + 1 : y] * sourceRowWords;
        // Streaming stores fault on an address that is not a multiple of 16, so up to three pixels
        // go singly first: a row starting at an address that ends in hexadecimal 4 needs three,
        // one that ends in c needs one.
        for (; x < width && (reinterpret_cast<uintptr_t>(displayRow + x) & 15) != 0; x++)
            displayRow[x] = sourceRow[columns[x]];
        for (; x + 8 <= width; x += 8) {
            _mm_prefetch(reinterpret_cast<const char*>(nextRow + columns[x]), _MM_HINT_T0);
            const __m128i low =
                _mm_set_epi32(int(sourceRow[columns[x + 3]]), int(sourceRow[columns[x + 2]]),
                              int(sourceRow[columns[x + 1]]), int(sourceRow[columns[x]]));
            const __m128i high =
                _mm_set_epi32(int(sourceRow[columns[x + 7]]), int(sourceRow[columns[x + 6]]),
                              int(sourceRow[columns[x + 5]]), int(sourceRow[columns[x + 4]]));
            _mm_stream_si128(reinterpret_cast<__m128i*>(displayRow + x), low);
            _mm_stream_si128(reinterpret_cast<__m128i*>(displayRow + x + 4), high);
        }
#endif
        for (; x < width; x++)
            displayRow[x] = sourceRow[columns[x]];
    }
#if defined(__SSE2__)
    // Streaming stores are weakly ordered; the fence completes them before any later store, such
    // as the one that gives accessLock back.
    _mm_sfence();
#endif
}

// Black over the display, written as the frames are.
void clear_rows(uint32* display, int32 displayRowWords, int32 width, int32 height)
{
    for (int32 y = 0; y < height; y++) {
        uint32* displayRow = display + y * displayRowWords;
        int32 x = 0;
#if defined(__SSE2__)
        for (; x < width && (reinterpret_cast<uintptr_t>(displayRow + x) & 15) != 0; x++)
            displayRow[x] = 0;
        const __m128i black = _mm_setzero_si128();
        for (; x + 4 <= width; x += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(displayRow + x), black);
#endif
        for (; x < width; x++)
            displayRow[x] = 0;
    }
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace

VideoScreen::VideoScreen(uint32 space, status_t* error)
    : BWindowScreen("FullScreen Output", space, error, false)
{
    Init();
}

VideoScreen::VideoScreen(int32 width, int32 height, int32 monitor, status_t* error)
    : BWindowScreen("FullScreen Output", width, height, monitor, error)
{
    Init();
}

void VideoScreen::Init()
{
    AddCommonFilter(new InputFilter);
    // A new window is already hidden, and hides nest: this one balances the Show() below, which
    // starts the window's message loop without bringing the window up yet.
    Hide();
    Show();
}

void VideoScreen::SetFit(video_screen_fit fit)
{
    // The fit is stored before the flag, so a Draw that sees the flag also finds the new fit.
    fFit = fit;
    geometryChanged = true;
}

VideoScreen::~VideoScreen() = default;

void VideoScreen::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case B_KEY_DOWN: {
        const char* bytes;
        // Hides nest, so a second Escape on a hidden window must not add another: it would then
        // take two Show() calls to bring the display back.
        if (message->FindString("bytes", &bytes) == B_OK && bytes[0] == 0x1B && !IsHidden())
            Hide();
        break;
    }
    case B_KEY_UP:
    case B_MOUSE_MOVED:
        break;
    default:
        BWindowScreen::MessageReceived(message);
    }
}

bool VideoScreen::QuitRequested()
{
    return true;
}

void VideoScreen::ScreenConnected(bool active)
{
    if (!active) {
        // Draws that begin now turn back without waiting for the semaphore. Acquire() then waits
        // for one that is already copying, and keeps the semaphore so that the buffer stays
        // untouched until the next connection.
        connected = false;
        accessLock.Acquire();
        return;
    }
    // The semaphore is still taken here, from construction or from the last disconnection, so no
    // Draw is copying while the fields change and the buffer is blacked.
    const frame_buffer_info* info = FrameBufferInfo();
    screenWidth = info->display_width;
    screenHeight = info->display_height;
    rowWords = static_cast<uint16>(info->bytes_per_row / 4);
    geometryChanged = true;
    frameBuffer = static_cast<uint32*>(CardInfo()->frame_buffer);
    const int32 width = screenWidth;
    const int32 height = screenHeight;
    for (int32 y = 0; y < height; y++) {
        uint32* row = frameBuffer + y * rowWords;
        for (int32 x = 0; x < width; x++)
            row[x] = 0;
    }
    accessLock.Release();
    connected = true;
}

void VideoScreen::ComputeSourceIndices()
{
    const int32 width = screenWidth;
    const int32 height = screenHeight;
    fDestLeft = 0;
    fDestTop = 0;
    if (fFit != VIDEO_SCREEN_STRETCH) {
        ComputeKeptAspect(static_cast<video_screen_fit>(fFit.load()));
        return;
    }
    fSourceColumns.assign(width, 0);
    fSourceRows.assign(height, 0);
    // The step is frameWidth over the display's width, so the sums stay within the frame: 320
    // pixels (frameWidth 319) on 1920 columns give a step of about 0.166, and the last display
    // column reads source column 318.
    long double sx = 0.0L;
    for (int32 x = 0; x < width; x++, sx += xStep)
        fSourceColumns[x] = static_cast<int32>(sx);
    long double sy = 0.0L;
    for (int32 y = 0; y < height; y++, sy += yStep)
        fSourceRows[y] = static_cast<int32>(sy);
}

void VideoScreen::ComputeKeptAspect(video_screen_fit fit)
{
    const int32 width = screenWidth;
    const int32 height = screenHeight;
    // frameWidth and frameHeight are differences of the bounds' edges, one less than the pixel
    // counts.
    const double pixelsWide = frameWidth + 1.0;
    const double pixelsHigh = frameHeight + 1.0;
    // A 320x240 frame on 1920x1080 has the ratios 6 and 4.5. A letterbox takes 4.5 and covers
    // 1440x1080 from column 240; a fill takes 6, covers the whole display and shows source rows 30
    // to 209.
    const double scale = fit == VIDEO_SCREEN_LETTERBOX
                             ? std::min(width / pixelsWide, height / pixelsHigh)
                             : std::max(width / pixelsWide, height / pixelsHigh);
    const int32 coveredWidth =
        std::clamp<int32>(int32(std::lround(pixelsWide * scale)), 1, width);
    const int32 coveredHeight =
        std::clamp<int32>(int32(std::lround(pixelsHigh * scale)), 1, height);
    fDestLeft = (width - coveredWidth) / 2;
    fDestTop = (height - coveredHeight) / 2;
    // The frame's part that shows, centred: all of it in a letterbox.
    const double firstColumn = (pixelsWide - coveredWidth / scale) / 2;
    const double firstRow = (pixelsHigh - coveredHeight / scale) / 2;
    fSourceColumns.assign(coveredWidth, 0);
    fSourceRows.assign(coveredHeight, 0);
    for (int32 x = 0; x < coveredWidth; x++)
        fSourceColumns[x] = std::clamp<int32>(int32(firstColumn + (x + 0.5) / scale), 0,
                                              frameWidth);
    for (int32 y = 0; y < coveredHeight; y++)
        fSourceRows[y] = std::clamp<int32>(int32(firstRow + (y + 0.5) / scale), 0, frameHeight);
}

void VideoScreen::Draw(BBitmap* frame)
{
    const BRect bounds = frame->Bounds();
    const int32 w = static_cast<int32>(bounds.right - bounds.left);
    const int32 h = static_cast<int32>(bounds.bottom - bounds.top);
    if (w != frameWidth || h != frameHeight || geometryChanged) {
        frameWidth = w;
        frameHeight = h;
        xStep = static_cast<float>(frameWidth) / screenWidth;
        yStep = static_cast<float>(frameHeight) / screenHeight;
        geometryChanged = false;
        // Kept apart from geometryChanged because this frame may still be skipped below: the
        // tables are then rebuilt by the first frame that gets the semaphore.
        fIndicesStale = true;
    }
    if (!connected)
        return;
    if (!accessLock.TryAcquire())
        return;
    // The tables are only touched under the lock, so a connection that
    // changes the display size never races with them.
    const bool stretched = fFit == VIDEO_SCREEN_STRETCH;
    if (fIndicesStale ||
        (stretched && (fSourceColumns.size() != size_t(screenWidth) ||
                       fSourceRows.size() != size_t(screenHeight)))) {
        ComputeSourceIndices();
        fIndicesStale = false;
        // The bars of a letterbox are black, whatever was shown before.
        if (!stretched)
            clear_rows(frameBuffer, rowWords, screenWidth, screenHeight);
    }
    // The tables' sizes are the covered width and height, so a letterbox's bars are not written
    // again. The frame's rows are read as 32-bit words.
    stretch_rows(static_cast<const uint32*>(frame->Bits()), frame->BytesPerRow() / 4,
                 fSourceColumns.data(), fSourceRows.data(), int32(fSourceColumns.size()),
                 int32(fSourceRows.size()), frameBuffer + fDestTop * rowWords + fDestLeft,
                 rowWords);
    accessLock.Release();
}

InputFilter::InputFilter() : BMessageFilter(B_PROGRAMMED_DELIVERY, B_REMOTE_SOURCE) {}

filter_result InputFilter::Filter(BMessage* message, BHandler**)
{
    switch (message->what) {
    case B_KEY_DOWN:
    case B_KEY_UP:
    case B_MOUSE_MOVED:
        return B_DISPATCH_MESSAGE;
    default:
        return B_SKIP_MESSAGE;
    }
}
