#pragma once
// The one boundary between the kit and the windowing system.
//
// Windows talk to the display through this interface; the display answers with
// ordinary messages posted to the windows' queues (input, activation, close box,
// drops). A backend owns everything behind it: sdl/ real windows on the display
// thread, headless/ an in-memory screen for tests. Every call is safe from any
// thread and never waits for a window, so a window may call it while locked.

#include <string>
#include <vector>

#include "Bitmap.h"
#include "GraphicsDefs.h"
#include "Message.h"
#include "Messenger.h"
#include "Rect.h"
#include "SystemClipboard.h"

namespace kit_private
{

typedef int32 display_window_id;

// How a window is dressed. The backends draw no decorations of their own:
// the frame is always the content area, placed exactly where it says.
enum display_window_kind {
    DISPLAY_WINDOW_NORMAL,
    DISPLAY_WINDOW_FLOATING,
    DISPLAY_WINDOW_MODAL,
    DISPLAY_WINDOW_BORDERLESS,
};

struct display_window_spec {
    BRect frame; // screen coordinates of the content area, inclusive edges
    std::string title;
    display_window_kind kind = DISPLAY_WINDOW_NORMAL;
    bool closable = true;
    bool resizable = true;
    bool avoidFocus = false;
    // Stays in front of the windows that do not float.
    bool floating = false;
};

// A full-screen mode the display offers (Game Kit).
struct display_mode_info {
    int32 width;
    int32 height;
};

// A monitor: its place among the screens (screen coordinates, inclusive
// edges) and the modes it offers, its native mode first.
struct display_monitor_info {
    std::string name;
    BRect frame;
    std::vector<display_mode_info> modes;
};

// The message fields the display puts on the events it posts:
//   B_MOUSE_DOWN / B_MOUSE_UP / B_MOUSE_MOVED: "when" int64, "where" BPoint
//     (window coordinates), "screen_where" BPoint, "buttons" int32,
//     "modifiers" int32; B_MOUSE_DOWN adds "clicks" int32 and, when the press
//     also activates the window, kDisplayActivatingClick; B_MOUSE_MOVED during
//     a drag adds kDisplayDragMessage, and kDisplayPointerLeft once the pointer
//     has left the window.
//   B_KEY_DOWN / B_KEY_UP: "when", "modifiers", "key" int32 (our key code),
//     "raw_char" int32, "bytes" string (UTF-8), "be:key_repeat" int32 for repeats.
//     While the active window asks for text (SetTextInput), the printable
//     keys' B_KEY_DOWN carries the text the layout and the input method made:
//     "bytes" may hold a composed character or several, and "key" is 0 when
//     no single key typed it.
//   B_INPUT_METHOD_EVENT, while text is being composed: "be:opcode" int32
//     (B_INPUT_METHOD_STARTED, B_INPUT_METHOD_CHANGED, B_INPUT_METHOD_STOPPED);
//     CHANGED adds "be:string" (the UTF-8 composed so far, not yet typed) and
//     "be:selection" int32 twice (the byte range of its caret). The text
//     chosen at the end arrives as a B_KEY_DOWN.
//   B_WINDOW_ACTIVATED: "active" bool.  B_QUIT_REQUESTED: the close box.
//   Drops arrive as the dragged message itself, marked dropped (WasDropped,
//   DropPoint in screen coordinates), posted to the window under the pointer.
//   Files from the desktop are a dropped B_SIMPLE_DATA with one entry_ref per
//   file in "refs".
inline constexpr const char* kDisplayDragMessage = "be:drag_message";
inline constexpr const char* kDisplayPointerLeft = "be:pointer_left";
inline constexpr const char* kDisplayActivatingClick = "be:activating_click";

// Sent by the headless display's Sync to running windows: a window answers it
// once it has drawn and presented everything that is pending.
enum : uint32 { kDisplaySyncMarker = '_DSY' };

class Display : public OverlayDisplay, public SystemClipboard
{
public:
    virtual ~Display() = default;

    // A window starts hidden. `target` receives its events.
    virtual display_window_id CreateWindow(const display_window_spec& spec,
                                           const BMessenger& target) = 0;
    virtual void DestroyWindow(display_window_id id) = 0;
    virtual void SetWindowVisible(display_window_id id, bool visible) = 0;
    virtual void SetWindowFrame(display_window_id id, BRect frame) = 0;
    virtual void SetWindowTitle(display_window_id id, const char* title) = 0;
    // Raises the window and gives it the keyboard.
    virtual void ActivateWindow(display_window_id id) = 0;
    // The window's thread runs (tests wait for running windows only).
    virtual void SetWindowRunning(display_window_id id, bool running) = 0;

    // Copies the listed rectangles (window coordinates) of a B_RGB32 image of
    // the window's size to the screen. The pixels are read before the call returns.
    virtual void Present(display_window_id id, const void* bits, int32 bytesPerRow, int32 width,
                         int32 height, const std::vector<BRect>& dirty) = 0;

    virtual BRect ScreenFrame() const = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    virtual uint32 Modifiers() const = 0;
    // The pointer in screen coordinates and the pressed buttons.
    virtual void GetPointer(BPoint* screenWhere, uint32* buttons) const = 0;

    // Starts a drag from the window `source`, which holds a pressed button.
    // The display keeps the copy of `message` and takes `image` (may be null),
    // drawn with `mode` so that `offset` of it lies under the pointer. The
    // windows under the pointer get a move that carries the drag at once, as
    // does the source. Ends at the release, with a drop on the window under
    // the pointer; at once when the buttons are already up.
    virtual void StartDrag(display_window_id source, const BMessage& message, BBitmap* image,
                           BPoint offset, drawing_mode mode) = 0;

    // Full screen (Game Kit): the modes offered; a window that covers the
    // monitor, scaled by a whole factor and centred on black.
    virtual std::vector<display_mode_info> DisplayModes() const = 0;
    virtual status_t SetFullScreen(display_window_id id, bool fullScreen) = 0;
    // The monitors, the first being the one ScreenFrame and DisplayModes
    // describe. A display that knows of one only says so.
    virtual std::vector<display_monitor_info> Monitors() const
    {
        return {{"", ScreenFrame(), DisplayModes()}};
    }
    // Full screen on that monitor (an index of Monitors); SetFullScreen with
    // false ends it. B_BAD_INDEX for a monitor that is not there.
    virtual status_t SetFullScreenOn(display_window_id id, int32 monitor)
    {
        return monitor == 0 ? SetFullScreen(id, true) : B_BAD_INDEX;
    }
    // Whether bitmaps of that colour space can be scaled in hardware
    // (B_BITMAP_WILL_OVERLAY).
    bool OverlaysAvailable(color_space space) const override = 0;
    // Shows `bitmap` (B_RGB32 or B_RGB16) scaled from `source` into `dest`
    // (window coordinates) wherever the window's own pixels are `keyWord`.
    // The display reads the bitmap whenever it composes the screen, so its
    // owner keeps it alive until the overlay is removed (a null bitmap).
    virtual void SetWindowOverlay(display_window_id id, const BBitmap* bitmap, BRect source,
                                  BRect dest, uint32 keyWord) = 0;
    // The owner of an overlay bitmap has written it (UnlockBits): a display
    // that composes overlays on its own thread shows the new frame now.
    void OverlayWritten(const BBitmap*) override {}

    // A window whose focus view edits text asks for text input (see
    // B_KEY_DOWN above); the display follows the active window's wish.
    // `caret` (window coordinates) is where an input method shows what is
    // being composed.
    virtual void SetTextInput(display_window_id id, bool wanted, BRect caret) = 0;

    // The system clipboard's text. Reading waits for the display thread,
    // which asks the clipboard's owner: at most about two seconds, after
    // which an owner that does not answer is given up (false). Writing
    // queues the text and returns; a read after it sees it.
    bool ReadClipboardText(std::string* text) override = 0;
    void WriteClipboardText(const std::string& text) override = 0;
};

// The display the application started, or null.
Display* display();

// Chooses and opens the backend: "--display=sdl|headless" in argv wins over
// TC_DISPLAY; the default is sdl. TC_HEADLESS_SIZE=WxH sizes the headless
// screen (1280x1024 otherwise). TC_OVERLAYS=0 keeps the sdl display from
// offering overlays, which it otherwise does where an accelerated renderer
// works. On failure `error` gets one line for the user.
status_t start_display(int argc, char** argv, std::string* error);
// Names the display start_display would open for those arguments, without
// opening it: the X server ("x11-:1"), the Wayland socket, or a name of the
// process's own for the headless screen.
std::string display_name(int argc, char** argv);
void stop_display();

// Installs a display made elsewhere (tests); takes it over. Null removes it.
void set_display(Display* display);

} // namespace kit_private
