/*
 * Replaces each pixel of a 32-bit frame by its negative, and offers a settings view that only says
 * there is nothing to set. The instantiate function makes the private data, the view and the
 * record of callbacks; a filter call then goes from the frame's pixels through invert_frame to one
 * invert_row per row.
 */
#include "InvertFilt.h"

#include "FramePixels.h"
#include "InterfaceDefs.h"
#include "StringView.h"
#include "View.h"

// The settings view of a plug-in that has no settings.
class EmptyView : public BView
{
public:
    EmptyView(BRect frame, const char* name)
        : BView(frame, name, B_FOLLOW_ALL, B_WILL_DRAW), fPreferredWidth(frame.right - frame.left),
          fPreferredHeight(frame.bottom - frame.top)
    {
        SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
        // Centres the label: a 75 x 50 view gives x from 22.5 to 52.5 and y from 20 to 30.
        const float x = fPreferredWidth * 0.5f, y = fPreferredHeight * 0.5f;
        AddChild(new BStringView(BRect(x - 15, y - 5, x + 15, y + 5), "str", "No UI",
                                 B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW));
    }
    ~EmptyView() override = default;

    void GetPreferredSize(float* width, float* height) override
    {
        *width = fPreferredWidth;
        *height = fPreferredHeight;
    }

private:
    float fPreferredWidth;
    float fPreferredHeight;
};

namespace
{

void invert_row(uint32* row, int32 count)
{
    // Flipping a byte's bits is 255 minus it: 0x00102030 becomes 0x00efdfcf. The mask clears the
    // fourth byte, whatever it held.
    for (int32 j = 0; j < count; j++)
        row[j] = ~row[j] & 0x00ffffff;
}

} // namespace

void invert_frame(uint32* bits, int32 bytesPerRow, int32 width, int32 height, const RowBands& bands)
{
    // The size is worked out in 64 bits so that a large frame does not overflow. Rows are stepped
    // in bytes, as bytesPerRow may be more than width * 4.
    bands.Run(height, int64(bytesPerRow) * height, [&](int32 first, int32 end, int32) {
        for (int32 i = first; i < end; i++)
            invert_row(reinterpret_cast<uint32*>(reinterpret_cast<uint8*>(bits) +
                                                 static_cast<intptr_t>(i) * bytesPerRow),
                       width);
    });
}

void* instantiate_invert_filter(void*)
{
    invert_filter_private* data = new invert_filter_private;
    tc_filter_plugin* self = new tc_filter_plugin;
    data->ui = new EmptyView(BRect(0, 0, 75, 50), "ui");
    self->filter = invert_filter_filter;
    self->free = invert_filter_free;
    self->getUI = invert_filter_getUI;
    self->data = data;
    return self;
}

void invert_filter_filter(tc_filter_plugin*, BBitmap* frame)
{
    // A frame not in 32 bits has no pixels to invert.
    const FramePixels pixels = pixels_of(frame);
    if (pixels.bits != nullptr)
        invert_frame(pixels.bits, pixels.bytesPerRow, pixels.width, pixels.height);
}

void invert_filter_free(tc_filter_plugin* self)
{
    invert_filter_private* data = static_cast<invert_filter_private*>(self->data);
    delete data->ui;
    delete data;
}

BView* invert_filter_getUI(tc_filter_plugin* self)
{
    return static_cast<invert_filter_private*>(self->data)->ui;
}
