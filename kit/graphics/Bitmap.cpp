/*
 * Holds pixels in one of several colour spaces, with the locks and the views that belong to them.
 * Each BBitmap keeps everything in a BitmapState, whose Init checks the request and allocates the
 * pixels; if it fails, `bits` stays null and the error is kept for InitCheck. SetBits copies or
 * converts data through 32-bit words. Two separate locks exist: Lock is recursive and tied to a
 * thread, while LockBits guards just the pixels of overlay bitmaps against the display. The
 * display registers itself in a global pointer and is told after each locked write.
 */
#include "Bitmap.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "Errors.h"
#include "PixelFormats.h"

namespace
{

constexpr int32 kMaxSide = 32768;
// The side limit alone would allow 32768 x 32768 x 4 bytes, or 4 GiB. This one also keeps the
// length within the int32 of BitsLength.
constexpr uint64 kMaxBytes = 1ull << 30;

// Input pixels of SetBits as words (fourth byte 0xFF, palette words for B_CMAP8).
uint32 read_pixel(const uint8* p, color_space space)
{
    switch (space) {
    // Input in B_RGB32 is three bytes, red first, unlike the four-byte words a B_RGB32 bitmap
    // stores.
    case B_RGB32:
        return 0xff000000u | (uint32)p[0] << 16 | (uint32)p[1] << 8 | p[2];
    // The one input that keeps its own alpha; memcpy avoids an unaligned read.
    case B_RGBA32: {
        uint32 w;
        std::memcpy(&w, p, 4);
        return w;
    }
    case B_RGB32_BIG:
        return 0xff000000u | (uint32)p[1] << 16 | (uint32)p[2] << 8 | p[3];
    case B_CMAP8:
        return kit_private::palette_words()[p[0]];
    case B_GRAY8:
        return 0xff000000u | (uint32)p[0] << 16 | (uint32)p[0] << 8 | p[0];
    case B_RGB16:
        // Low byte first, put together by hand so that the data needs no alignment.
        return kit_private::rgb16_to_word((uint16)(p[0] | p[1] << 8));
    case B_RGB15:
    case B_RGBA15:
        return kit_private::rgb15_to_word((uint16)(p[0] | p[1] << 8));
    default:
        return 0;
    }
}

void write_pixel(uint8* p, color_space space, uint32 w)
{
    switch (space) {
    case B_RGB32:
    case B_RGBA32:
        std::memcpy(p, &w, 4);
        break;
    case B_RGB32_BIG: {
        uint32 b = kit_private::bswap_word(w);
        std::memcpy(p, &b, 4);
        break;
    }
    case B_CMAP8:
        p[0] = kit_private::palette_index_for_word(w);
        break;
    case B_GRAY8:
        // The weights 77, 150 and 29 add up to 256 and 128 rounds, so white stays white: (255 *
        // 256 + 128) >> 8 = 255.
        p[0] =
            (uint8)((((w >> 16) & 0xff) * 77 + ((w >> 8) & 0xff) * 150 + (w & 0xff) * 29 + 128) >>
                    8);
        break;
    case B_RGB16:
    case B_RGB15:
    case B_RGBA15: {
        uint16 v = space == B_RGB16 ? kit_private::word_to_rgb16(w) : kit_private::word_to_rgb15(w);
        p[0] = (uint8)v;
        p[1] = (uint8)(v >> 8);
        break;
    }
    default:
        break;
    }
}

// Size of a pixel in data given to SetBits, which differs from the size in the bitmap for B_RGB32
// alone. Gives 0 for an unsupported space.
int32 data_bytes_per_pixel(color_space space)
{
    return space == B_RGB32 ? 3 : bytes_per_pixel(space);
}

} // namespace

namespace kit_private
{

namespace
{

// Null while no display is registered, and overlay bitmaps are then refused.
std::atomic<OverlayDisplay*> sOverlayDisplay{nullptr};

bool can_overlay(color_space space)
{
    OverlayDisplay* d = sOverlayDisplay.load(std::memory_order_acquire);
    return d && d->OverlaysAvailable(space);
}

} // namespace

// The bitmap's pixels, and what holds the views that draw into them.
struct BitmapState {
    BRect bounds;
    uint32 flags = 0;
    color_space space = B_NO_COLOR_SPACE;
    int32 bytesPerRow = 0;
    int32 width = 0;
    int32 height = 0;
    status_t init = B_NO_INIT;
    uint8* bits = nullptr;
    size_t length = 0;
    std::unique_ptr<BitmapViews> views;
    std::recursive_mutex lock;
    // Overlay bitmaps: held by the owner writing the pixels and the display reading them.
    std::mutex bitsLock;
    // Counts UnlockBits calls on an overlay bitmap, so a reader can compare counts to see whether
    // the pixels may have changed.
    std::atomic<uint32> bitsWrites{0};
    // Owner and count are atomic since IsLocked and Unlock read them without holding the lock.
    std::atomic<std::thread::id> lockOwner{};
    std::atomic<int32> lockCount{0};

    // Runs before the members are destroyed, so the views have to be gone by then; ~BBitmap sees
    // to that.
    ~BitmapState() { std::free(bits); }

    static BitmapState& Of(const BBitmap* bitmap) { return *bitmap->fState; }

    // Stores bounds, flags and space even when it then fails, but allocates only after all checks
    // have passed.
    status_t Init(BRect r, uint32 f, color_space s, int32 bpr)
    {
        bounds = r;
        flags = f;
        space = s;
        int32 bpp = bytes_per_pixel(s);
        // Infinite or NaN edges have to be turned away before the casts to integers below, which
        // would be undefined for them.
        if (bpp == 0 || !std::isfinite(r.left) || !std::isfinite(r.top) ||
            !std::isfinite(r.right) || !std::isfinite(r.bottom) || !r.IsValid())
            return B_BAD_VALUE;
        // Edges are inclusive: 0 to 639 makes 640 pixels. Computed in double so that huge
        // rectangles reach the limit check intact.
        double w = std::floor(r.right) - std::floor(r.left) + 1;
        double h = std::floor(r.bottom) - std::floor(r.top) + 1;
        if (w < 1 || h < 1)
            return B_BAD_VALUE;
        if (w > kMaxSide || h > kMaxSide)
            return B_NO_MEMORY;
        width = (int32)w;
        height = (int32)h;
        // Rounds a row up to a multiple of 4 bytes: five pixels of 2 bytes take 10, so the row
        // gets 12.
        int64 minRow = ((int64)width * bpp + 3) & ~(int64)3;
        if (bpr == B_ANY_BYTES_PER_ROW) {
            bytesPerRow = (int32)minRow;
        } else {
            // A caller's row length must hold all the pixels and be a multiple of the pixel size,
            // but needs no rounding to 4: five 2-byte pixels may use 10 bytes, not 11.
            if (bpr < (int64)width * bpp || bpr % std::min(bpp, 4) != 0)
                return B_BAD_VALUE;
            bytesPerRow = bpr;
        }
        uint64 total = (uint64)bytesPerRow * (uint64)height;
        if (total > kMaxBytes)
            return B_NO_MEMORY;
        if ((f & B_BITMAP_WILL_OVERLAY) && !can_overlay(s))
            return B_UNSUPPORTED;
        bits = (uint8*)std::calloc(1, total);
        if (!bits)
            return B_NO_MEMORY;
        length = total;
        if (f & B_BITMAP_CLEAR_TO_WHITE) {
            // Index 255 is the transparent entry, so white has to be looked up, which gives 215.
            // In the other spaces white is all ones.
            if (s == B_CMAP8)
                std::memset(bits, index_for_color(make_color(255, 255, 255)), total);
            else
                std::memset(bits, 0xff, total);
        }
        return B_OK;
    }
};

} // namespace kit_private

BBitmap::BBitmap(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow, screen_id)
    : fState(new kit_private::BitmapState)
{
    fState->init = fState->Init(bounds, flags, space, bytesPerRow);
}

BBitmap::BBitmap(BRect bounds, color_space space, bool acceptsViews, bool needsContiguous)
    : BBitmap(bounds,
              (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0) |
                  (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0),
              space)
{
}

BBitmap::BBitmap(const BBitmap* source, bool acceptsViews, bool needsContiguous)
    : fState(new kit_private::BitmapState)
{
    if (!source || source->InitCheck() != B_OK) {
        fState->init = B_BAD_VALUE;
        return;
    }
    // Only these two flags are set; the source's others, such as the overlay one, aren't carried
    // over.
    uint32 flags = (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0) |
                   (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0);
    fState->init =
        fState->Init(source->Bounds(), flags, source->ColorSpace(), source->BytesPerRow());
    // Same bounds, space and row length give the same layout, so one copy takes the padding along
    // too.
    if (fState->init == B_OK)
        std::memcpy(fState->bits, source->fState->bits, fState->length);
}

// Destroys the views under the lock, while the pixels they draw into still exist.
BBitmap::~BBitmap()
{
    Lock();
    fState->views.reset();
    Unlock();
}

status_t BBitmap::InitCheck() const
{
    return fState->init;
}

bool BBitmap::IsValid() const
{
    return fState->init == B_OK;
}

BRect BBitmap::Bounds() const
{
    return fState->bounds;
}

void* BBitmap::Bits() const
{
    return fState->bits;
}

int32 BBitmap::BitsLength() const
{
    return (int32)fState->length;
}

int32 BBitmap::BytesPerRow() const
{
    return fState->bits ? fState->bytesPerRow : 0;
}

color_space BBitmap::ColorSpace() const
{
    return fState->space;
}

uint32 BBitmap::Flags() const
{
    return fState->flags;
}

// `offset` counts bytes in the bitmap, not in the data. Data that needs converting is read as
// packed pixels without row padding; an incomplete last pixel and whatever passes the end of the
// bitmap are dropped.
void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space space)
{
    kit_private::BitmapState& s = *fState;
    int32 inBpp = data_bytes_per_pixel(space);
    int32 outBpp = bytes_per_pixel(s.space);
    if (!s.bits || !data || length <= 0 || offset < 0 || inBpp == 0 || outBpp == 0)
        return;
    // Data in the bitmap's own layout is copied as it is, padding included.
    if ((space == s.space && space != B_RGB32) || (space == B_RGBA32 && s.space == B_RGB32)) {
        if ((size_t)offset < s.length)
            std::memcpy(s.bits + offset, data, std::min<size_t>(length, s.length - offset));
        return;
    }
    // Turns the byte offset into a pixel number: 10 pixels wide in 40-byte rows, offset 48 is row
    // 1, byte 8, so pixel 10 + 8 / 4 = 12.
    int64 first = (int64)(offset / s.bytesPerRow) * s.width + (offset % s.bytesPerRow) / outBpp;
    int64 total = (int64)s.width * s.height;
    // Zero or negative when the offset lies past the last pixel, and the loop doesn't run.
    int64 count = std::min<int64>(length / inBpp, total - first);
    const uint8* in = (const uint8*)data;
    for (int64 k = 0; k < count;) {
        int64 pixel = first + k;
        int32 y = (int32)(pixel / s.width), x = (int32)(pixel % s.width);
        // Works up to the end of a row at a time, so that the output steps over the padding.
        int32 run = (int32)std::min<int64>(s.width - x, count - k);
        uint8* out = s.bits + (size_t)y * s.bytesPerRow + (size_t)x * outBpp;
        for (int32 i = 0; i < run; i++)
            write_pixel(out + (size_t)i * outBpp, s.space, read_pixel(in + (k + i) * inBpp, space));
        k += run;
    }
}

// Takes a lock for overlay bitmaps only. It isn't recursive: a thread must call UnlockBits before
// it locks again.
status_t BBitmap::LockBits(uint32* state)
{
    if (state)
        *state = 0;
    if (fState->init == B_OK && (fState->flags & B_BITMAP_WILL_OVERLAY))
        fState->bitsLock.lock();
    return fState->init;
}

void BBitmap::UnlockBits()
{
    if (fState->init == B_OK && (fState->flags & B_BITMAP_WILL_OVERLAY)) {
        // Counted while still locked, so whoever takes the lock next sees the new count. The
        // display is told after the unlock, so the lock is free during that call.
        fState->bitsWrites.fetch_add(1, std::memory_order_relaxed);
        fState->bitsLock.unlock();
        if (kit_private::OverlayDisplay* d =
                kit_private::sOverlayDisplay.load(std::memory_order_acquire))
            d->OverlayWritten(this);
    }
}

uint32 kit_private::overlay_writes(const BBitmap* bitmap)
{
    return BitmapState::Of(bitmap).bitsWrites.load(std::memory_order_relaxed);
}

kit_private::BitmapViews* kit_private::views_of(const BBitmap* bitmap)
{
    return BitmapState::Of(bitmap).views.get();
}

// Takes ownership and destroys the holder that was there before.
void kit_private::set_views_of(BBitmap* bitmap, std::unique_ptr<BitmapViews> views)
{
    BitmapState::Of(bitmap).views = std::move(views);
}

int32 kit_private::pixel_width(const BBitmap* bitmap)
{
    return BitmapState::Of(bitmap).width;
}

int32 kit_private::pixel_height(const BBitmap* bitmap)
{
    return BitmapState::Of(bitmap).height;
}

// Returns the display registered before; null unregisters.
kit_private::OverlayDisplay* kit_private::set_overlay_display(OverlayDisplay* display)
{
    return sOverlayDisplay.exchange(display, std::memory_order_acq_rel);
}

bool BBitmap::Lock()
{
    fState->lock.lock();
    fState->lockOwner = std::this_thread::get_id();
    fState->lockCount++;
    return true;
}

void BBitmap::Unlock()
{
    // Calls from a thread that doesn't hold the lock are ignored, as unlocking a mutex held by
    // another is undefined.
    if (fState->lockCount <= 0 || fState->lockOwner != std::this_thread::get_id())
        return;
    // Owner and count are updated before the mutex is released, or they could overwrite those of
    // the next holder.
    if (--fState->lockCount == 0)
        fState->lockOwner = std::thread::id();
    fState->lock.unlock();
}

bool BBitmap::IsLocked() const
{
    return fState->lockCount > 0 && fState->lockOwner == std::this_thread::get_id();
}
