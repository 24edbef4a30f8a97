/*
 * Gives a window a frame buffer that client code writes directly and a thread copies to the full
 * screen. The constructors check the mode and fill in a ScreenState through SetUp. When they fail,
 * the frame buffer stays empty, and that keeps Connect from ever taking the screen. Show and
 * gaining the focus lead to Connect, while Hide, losing the focus and Quit lead to Disconnect.
 * Those two alone change the connected flag, start or stop the presenter thread in normal use and
 * call the ScreenConnected hook.
 */
#include "WindowScreen.h"

#include <thread>
#include <vector>

#include "Display.h"
#include "OS.h"

namespace kit_private {

struct ScreenState {
    int32 width = 0;
    int32 height = 0;
    int32 monitor = 0;
    // Row after row without padding, one word a pixel. SetUp sizes it once, during construction,
    // so the pointer in card.frame_buffer and the one the presenter reads stay good.
    std::vector<uint32> frameBuffer;
    frame_buffer_info info{};
    graphics_card_info card{};
    // Checked first by both Connect and Disconnect, which makes repeated calls harmless and keeps
    // the hook's values alternating.
    bool connected = false;
    // Shows the frame buffer at the display's pace while the screen is ours:
    // the frame buffer is written straight by its users, never through views.
    std::thread presenter;
    // Atomic because the window's side clears it while the presenter thread polls it.
    std::atomic<bool> presenting{false};
};

} // namespace kit_private

namespace {

// In microseconds: 1000000 / 16667 is about 60 frames a second.
constexpr bigtime_t kPresentPeriodUs = 16667;

struct ModeSize {
    uint32 space;
    int32 width;
    int32 height;
};

constexpr ModeSize kModes[] = {
    {B_32_BIT_640x480, 640, 480},
    {B_32_BIT_800x600, 800, 600},
    {B_32_BIT_1024x768, 1024, 768},
};

// Matches the whole value, so 8-bit and 16-bit modes, or several mode bits together, give
// B_UNSUPPORTED and leave the outputs untouched.
status_t mode_size(uint32 space, int32* width, int32* height)
{
    for (const ModeSize& mode : kModes) {
        if (mode.space == space) {
            *width = mode.width;
            *height = mode.height;
            return B_OK;
        }
    }
    return B_UNSUPPORTED;
}

// A mode can be had when the monitor can show it without cropping.
status_t check_mode(int32 width, int32 height, int32 monitor)
{
    kit_private::Display* display = kit_private::display();
    if (display == nullptr)
        return B_NO_INIT;
    std::vector<kit_private::display_mode_info> modes;
    // Monitor 0 takes its modes from DisplayModes and needs no entry in the monitor list; other
    // numbers are checked against that list.
    if (monitor == 0) {
        modes = display->DisplayModes();
    } else {
        const std::vector<kit_private::display_monitor_info> monitors = display->Monitors();
        if (monitor < 0 || monitor >= int32(monitors.size()))
            return B_BAD_INDEX;
        modes = monitors[monitor].modes;
    }
    for (const kit_private::display_mode_info& mode : modes)
        if (mode.width >= width && mode.height >= height)
            return B_OK;
    return B_UNSUPPORTED;
}

// The largest frame buffer the kit hands out: the frame buffer description
// holds its row length in bytes, and its sizes, in 16 bits.
constexpr int32 kMaxWidth = 8191;
constexpr int32 kMaxHeight = 16384;

} // namespace

// The 640 x 480 frame is a placeholder until SetUp resizes the window. The last parameter is
// ignored.
BWindowScreen::BWindowScreen(const char* title, uint32 space, status_t* error, bool)
    : BWindow(BRect(0, 0, 639, 479), title, B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
              B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_RESIZABLE),
      fScreen(std::make_unique<kit_private::ScreenState>())
{
    int32 width = 640;
    int32 height = 480;
    status_t status = mode_size(space, &width, &height);
    if (status != B_OK) {
        if (error != nullptr)
            *error = status;
        return;
    }
    SetUp(width, height, 0, error);
}

BWindowScreen::BWindowScreen(const char* title, int32 width, int32 height, int32 monitor,
                             status_t* error)
    : BWindow(BRect(0, 0, 639, 479), title, B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
              B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_RESIZABLE),
      fScreen(std::make_unique<kit_private::ScreenState>())
{
    // Checked before SetUp, whose int16 casts and buffer size rely on these limits.
    if (width < 1 || height < 1 || width > kMaxWidth || height > kMaxHeight) {
        if (error != nullptr)
            *error = B_BAD_VALUE;
        return;
    }
    SetUp(width, height, monitor, error);
}

std::vector<screen_monitor_info> BWindowScreen::Monitors()
{
    std::vector<screen_monitor_info> monitors;
    if (kit_private::Display* display = kit_private::display())
        for (const kit_private::display_monitor_info& monitor : display->Monitors()) {
            screen_monitor_info info{monitor.name, monitor.frame, {}};
            for (const kit_private::display_mode_info& mode : monitor.modes)
                info.modes.push_back({mode.width, mode.height});
            monitors.push_back(info);
        }
    return monitors;
}

// Reports through `error`, which may be null, and changes nothing in the state unless the mode can
// be had.
void BWindowScreen::SetUp(int32 width, int32 height, int32 monitor, status_t* error)
{
    const status_t status = check_mode(width, height, monitor);
    if (error != nullptr)
        *error = status;
    if (status != B_OK)
        return;

    fScreen->monitor = monitor;
    fScreen->width = width;
    fScreen->height = height;
    fScreen->frameBuffer.assign(size_t(width) * height, 0);
    // With at most 8191 columns a row takes 32764 bytes, just under the int16 limit of 32767; one
    // more column would overflow it.
    fScreen->info = {32, int16(width * 4), int16(width), int16(height),
                     int16(width), int16(height), 0, 0};
    fScreen->card.version = 2;
    fScreen->card.frame_buffer = fScreen->frameBuffer.data();
    // The order of the channels in memory, blue in the lowest byte.
    fScreen->card.rgba_order[0] = 'b';
    fScreen->card.rgba_order[1] = 'g';
    fScreen->card.rgba_order[2] = 'r';
    fScreen->card.rgba_order[3] = 'a';
    fScreen->card.bits_per_pixel = 32;
    fScreen->card.bytes_per_row = int16(width * 4);
    fScreen->card.width = int16(width);
    fScreen->card.height = int16(height);
    // BRect edges are inclusive, so a window 640 pixels wide spans 0 to 639.
    ResizeTo(width - 1, height - 1);
}

// Stops the presenter if it still runs: destroying a joinable std::thread ends the program, and
// the thread reads fScreen. ScreenConnected isn't called here, as a subclass's part is already
// gone by now.
BWindowScreen::~BWindowScreen()
{
    fScreen->presenting = false;
    if (fScreen->presenter.joinable())
        fScreen->presenter.join();
}

void BWindowScreen::ScreenConnected(bool) {}

const frame_buffer_info* BWindowScreen::FrameBufferInfo() { return &fScreen->info; }

const graphics_card_info* BWindowScreen::CardInfo() { return &fScreen->card; }

bool BWindowScreen::IsConnected() const { return fScreen->connected; }

// Does nothing when already connected, when construction failed or when the display refuses full
// screen; the hook isn't called then.
void BWindowScreen::Connect()
{
    if (fScreen->connected || fScreen->frameBuffer.empty())
        return;
    kit_private::Display* display = kit_private::display();
    const kit_private::display_window_id id = kit_private::display_window_of(this);
    if (display == nullptr || display->SetFullScreenOn(id, fScreen->monitor) != B_OK)
        return;
    display->ActivateWindow(id);
    // Set before the hook, so that IsConnected() already answers true inside it.
    fScreen->connected = true;
    ScreenConnected(true);
    // Must be set before the thread starts, or its loop could end at once. The hook has returned
    // by then, so a subclass can draw its first frame before anything is presented.
    fScreen->presenting = true;
    fScreen->presenter = std::thread([this, display, id] {
        const kit_private::ScreenState& screen = *fScreen;
        const std::vector<BRect> all{BRect(0, 0, screen.width - 1, screen.height - 1)};
        bigtime_t next = system_time();
        while (fScreen->presenting) {
            display->Present(id, screen.frameBuffer.data(), screen.width * 4, screen.width,
                             screen.height, all);
            // Adding to the previous deadline rather than to the current time keeps the time spent
            // in Present from slowing the pace.
            next += kPresentPeriodUs;
            snooze_until(next, B_SYSTEM_TIMEBASE);
        }
    });
}

void BWindowScreen::Disconnect()
{
    if (!fScreen->connected)
        return;
    // The join waits for the frame under way, so nothing is presented once the hook has said the
    // screen is gone.
    fScreen->presenting = false;
    if (fScreen->presenter.joinable())
        fScreen->presenter.join();
    fScreen->connected = false;
    ScreenConnected(false);
    if (kit_private::Display* display = kit_private::display())
        display->SetFullScreen(kit_private::display_window_of(this), false);
}

void BWindowScreen::Show()
{
    BWindow::Show();
    // The window can still be hidden after the base call; the screen is then left alone.
    if (!IsHidden())
        Connect();
}

void BWindowScreen::Hide()
{
    // Comes before the base call, so the screen is given back and the hook has run while the
    // window is still up.
    Disconnect();
    BWindow::Hide();
}

void BWindowScreen::WindowActivated(bool active)
{
    if (!active)
        Disconnect();
    else if (!IsHidden())
        Connect();
    BWindow::WindowActivated(active);
}

void BWindowScreen::Quit()
{
    Disconnect();
    BWindow::Quit();
}
