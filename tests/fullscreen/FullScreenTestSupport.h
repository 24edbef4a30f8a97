#pragma once
// A headless screen with chosen full-screen modes, and frames whose every
// pixel tells where it came from.

#include <gtest/gtest.h>

#include <Bitmap.h>
#include <HeadlessDisplay.h>
#include <Window.h>

class FullScreenTest : public ::testing::Test {
protected:
    void SetUpScreen(int32 width, int32 height,
                     std::vector<kit_private::display_mode_info> modes, bool overlays,
                     std::vector<color_space> overlaySpaces = {B_RGB32, B_RGB16})
    {
        kit_private::headless_options options;
        options.width = width;
        options.height = height;
        options.modes = std::move(modes);
        options.overlays = overlays;
        options.overlaySpaces = std::move(overlaySpaces);
        kit_private::set_display(new kit_private::HeadlessDisplay(options));
        screen = kit_private::headless_display();
        ASSERT_NE(screen, nullptr);
    }

    void TearDown() override { kit_private::set_display(nullptr); }

    void Sync()
    {
        screen->Sync();
        screen->Sync();
    }

    kit_private::HeadlessDisplay* screen = nullptr;
};

// Pixel (x, y) holds x + 4096 * y, so a copied word names its source.
inline BBitmap* numbered_frame(int32 width, int32 height, int32 bytesPerRow = B_ANY_BYTES_PER_ROW)
{
    BBitmap* frame = new BBitmap(BRect(0, 0, width - 1, height - 1), 0, B_RGB32, bytesPerRow);
    uint8* row = static_cast<uint8*>(frame->Bits());
    for (int32 y = 0; y < height; y++, row += frame->BytesPerRow()) {
        uint32* pixel = reinterpret_cast<uint32*>(row);
        for (int32 x = 0; x < width; x++)
            pixel[x] = uint32(x) + 4096u * uint32(y);
    }
    return frame;
}
