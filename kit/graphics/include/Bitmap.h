#pragma once
// An image in memory; with B_BITMAP_ACCEPTS_VIEWS, views can draw into it.

#include <memory>

#include "GraphicsDefs.h"
#include "Rect.h"

class BView;
class BWindow;

enum {
    B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
    B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
    B_BITMAP_IS_AREA = 0x00000004,
    B_BITMAP_IS_LOCKED = 0x00000008,
    B_BITMAP_IS_CONTIGUOUS = 0x00000010,
    B_BITMAP_IS_OFFSCREEN = 0x00000020,
    B_BITMAP_WILL_OVERLAY = 0x00000040,
    B_BITMAP_RESERVE_OVERLAY_CHANNEL = 0x00000080,
    B_BITMAP_NO_SERVER_LINK = 0x00000100,
};

enum { B_ANY_BYTES_PER_ROW = -1 };

class BBitmap;

namespace kit_private
{
struct BitmapState;

// How often an overlay bitmap's bits have been unlocked: the display shows
// a frame again only when this has moved.
uint32 overlay_writes(const BBitmap* bitmap);

// The whole pixels of a bitmap's bounds: the columns and rows it holds.
int32 pixel_width(const BBitmap* bitmap);
int32 pixel_height(const BBitmap* bitmap);

// The views drawing into a bitmap belong to the interface module, which
// hangs them on the bitmap on its first AddChild. The bitmap deletes them,
// under its lock, when it goes.
class BitmapViews
{
public:
    virtual ~BitmapViews() = default;
};
BitmapViews* views_of(const BBitmap* bitmap);
void set_views_of(BBitmap* bitmap, std::unique_ptr<BitmapViews> views);

// The display as overlay bitmaps need it: whether it can show a colour space
// (B_BITMAP_WILL_OVERLAY fails with B_UNSUPPORTED otherwise), and word that
// a bitmap's owner has written it. The display installs itself when it
// opens; returns the one installed before.
class OverlayDisplay
{
public:
    virtual ~OverlayDisplay() = default;
    virtual bool OverlaysAvailable(color_space space) const = 0;
    virtual void OverlayWritten(const BBitmap* bitmap) = 0;
};
OverlayDisplay* set_overlay_display(OverlayDisplay* display);
} // namespace kit_private

class BBitmap
{
public:
    BBitmap(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow = B_ANY_BYTES_PER_ROW,
            screen_id screen = B_MAIN_SCREEN_ID);
    BBitmap(BRect bounds, color_space space, bool acceptsViews = false,
            bool needsContiguous = false);
    // A copy of `source`'s pixels, bounds and colour space.
    explicit BBitmap(const BBitmap* source, bool acceptsViews = false,
                     bool needsContiguous = false);
    virtual ~BBitmap();

    BBitmap(const BBitmap&) = delete;
    BBitmap& operator=(const BBitmap&) = delete;

    // B_OK, or an error for an invalid or impossible size or colour space;
    // such a bitmap has no pixels (Bits() is null). Rows are BytesPerRow()
    // apart: the row rounded up to a multiple of 4 bytes, or the explicit
    // bytesPerRow if it holds a row and keeps pixels aligned.
    // New pixels are 0 (B_BITMAP_CLEAR_TO_WHITE: white).
    status_t InitCheck() const;
    bool IsValid() const;

    BRect Bounds() const;
    void* Bits() const;
    int32 BitsLength() const;
    int32 BytesPerRow() const;
    color_space ColorSpace() const;
    uint32 Flags() const;

    // Copies length bytes of pixels in colour space `space` into the bitmap.
    // Data in the bitmap's own layout (its colour space, or B_RGBA32 into
    // B_RGB32) is copied unchanged to byte `offset`, row padding included.
    // Other data is converted pixel after pixel from the pixel at byte offset
    // `offset`, the data's pixels packed and the bitmap's row padding skipped.
    // As data, B_RGB32 means packed 3-byte pixels red, green, blue. B_CMAP8
    // index 255 becomes B_TRANSPARENT_32_BIT and that colour becomes index 255.
    void SetBits(const void* data, int32 length, int32 offset, color_space space);

    // Overlay bitmaps keep their pixels only between LockBits and UnlockBits;
    // the display reads them under the same lock, so hold it only that long.
    // Creating one (B_BITMAP_WILL_OVERLAY) fails with B_UNSUPPORTED where the
    // display cannot show overlays.
    status_t LockBits(uint32* state = nullptr);
    void UnlockBits();

    // Views drawing into the bitmap (B_BITMAP_ACCEPTS_VIEWS); draw between
    // Lock and Unlock. The bitmap deletes the views it still holds.
    void AddChild(BView* view);
    bool RemoveChild(BView* view);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;
    BView* FindView(BPoint point) const;
    bool Lock();
    void Unlock();
    bool IsLocked() const;

private:
    friend struct kit_private::BitmapState;
    std::unique_ptr<kit_private::BitmapState> fState;
};
