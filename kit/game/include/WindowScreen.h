#pragma once
// Exclusive full-screen access with a writable 32-bit frame buffer.
//
// The frame buffer has the size of the chosen mode. While the screen is ours
// the display shows it over the whole monitor, scaled by the largest whole
// factor that fits and centred on black, so no real mode switch is needed.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Window.h"

enum : uint32 {
    B_8_BIT_640x480 = 0x00000001,
    B_8_BIT_800x600 = 0x00000002,
    B_8_BIT_1024x768 = 0x00000004,
    B_16_BIT_640x480 = 0x00000020,
    B_16_BIT_800x600 = 0x00000040,
    B_16_BIT_1024x768 = 0x00000080,
    B_32_BIT_640x480 = 0x00000400,
    B_32_BIT_800x600 = 0x00000800,
    B_32_BIT_1024x768 = 0x00001000,
};

struct frame_buffer_info {
    int16 bits_per_pixel;
    int16 bytes_per_row;
    int16 width;
    int16 height;
    int16 display_width;
    int16 display_height;
    int16 display_x;
    int16 display_y;
};

struct graphics_card_info {
    int16 version;
    int16 id;
    void* frame_buffer;
    char rgba_order[4];
    int16 flags;
    int16 bits_per_pixel;
    int16 bytes_per_row;
    int16 width;
    int16 height;
};

struct screen_mode {
    int32 width;
    int32 height;
};

// A monitor a screen can be shown on: where it is among the monitors, and
// the modes it offers, its native mode first.
struct screen_monitor_info {
    std::string name;
    BRect frame;
    std::vector<screen_mode> modes;
};

namespace kit_private {
struct ScreenState;
}

class BWindowScreen : public BWindow {
public:
    // *error is B_OK when the mode can be had, or why not (B_UNSUPPORTED when
    // the monitor is smaller than the mode or the mode is not 32-bit).
    BWindowScreen(const char* title, uint32 space, status_t* error, bool debugMode = false);
    // A 32-bit frame buffer of width x height shown on `monitor` (an index of
    // Monitors()), which must offer a mode at least that large: *error as
    // above, B_BAD_INDEX for a monitor that is not there.
    BWindowScreen(const char* title, int32 width, int32 height, int32 monitor, status_t* error);

    // The monitors there are now; empty when no display runs.
    static std::vector<screen_monitor_info> Monitors();
    ~BWindowScreen() override;

    // Called on the window's thread (or the one that shows or hides it, with
    // the window locked): true when the screen is ours, false when it is taken
    // away (Hide, Escape handled by the subclass, losing the focus). Never
    // twice in a row with the same value.
    virtual void ScreenConnected(bool active);

    void Show() override;
    void Hide() override;
    void WindowActivated(bool active) override;
    void Quit() override;

    const frame_buffer_info* FrameBufferInfo();
    const graphics_card_info* CardInfo();
    bool IsConnected() const;

private:
    void SetUp(int32 width, int32 height, int32 monitor, status_t* error);
    void Connect();
    void Disconnect();

    std::unique_ptr<kit_private::ScreenState> fScreen;
};
