#pragma once
// The in-memory display: a screen of a chosen size that composes the windows
// in stacking order, and the controls a test uses in place of a person.
//
// Input is injected at screen coordinates and posted to the windows at once;
// Sync() then waits until every running window has handled what it was sent
// and presented what it drew.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Display.h"

namespace kit_private
{

class WindowStack;

struct headless_options {
    int32 width = 1280;
    int32 height = 1024;
    // Full-screen modes offered; empty means only the screen's own size.
    std::vector<display_mode_info> modes;
    // Monitors within the screen, each with its modes; the first one's are
    // `modes`. Empty means one monitor, the whole screen.
    std::vector<display_monitor_info> monitors;
    bool overlays = false;
    // The colour spaces overlays take, when they exist.
    std::vector<color_space> overlaySpaces{B_RGB32, B_RGB16};
};

// What a test can see of a window.
struct headless_window_info {
    display_window_id id;
    std::string title;
    BRect frame;
    bool visible;
    bool active;
    bool fullScreen;
};

class HeadlessDisplay : public Display
{
public:
    explicit HeadlessDisplay(const headless_options& options = headless_options());
    ~HeadlessDisplay() override;

    display_window_id CreateWindow(const display_window_spec& spec,
                                   const BMessenger& target) override;
    void DestroyWindow(display_window_id id) override;
    void SetWindowVisible(display_window_id id, bool visible) override;
    void SetWindowFrame(display_window_id id, BRect frame) override;
    void SetWindowTitle(display_window_id id, const char* title) override;
    void ActivateWindow(display_window_id id) override;
    void SetWindowRunning(display_window_id id, bool running) override;
    void Present(display_window_id id, const void* bits, int32 bytesPerRow, int32 width,
                 int32 height, const std::vector<BRect>& dirty) override;
    BRect ScreenFrame() const override;
    void SetCursorVisible(bool visible) override;
    uint32 Modifiers() const override;
    void GetPointer(BPoint* screenWhere, uint32* buttons) const override;
    void StartDrag(display_window_id source, const BMessage& message, BBitmap* image, BPoint offset,
                   drawing_mode mode) override;
    std::vector<display_mode_info> DisplayModes() const override;
    status_t SetFullScreen(display_window_id id, bool fullScreen) override;
    std::vector<display_monitor_info> Monitors() const override;
    status_t SetFullScreenOn(display_window_id id, int32 monitor) override;
    bool OverlaysAvailable(color_space space) const override;
    void SetWindowOverlay(display_window_id id, const BBitmap* bitmap, BRect source, BRect dest,
                          uint32 keyWord) override;
    void SetTextInput(display_window_id id, bool wanted, BRect caret) override;
    // The clipboard is in memory; a test writes it as another program would.
    bool ReadClipboardText(std::string* text) override;
    void WriteClipboardText(const std::string& text) override;

    // Input, as a person would give it.
    void MovePointer(BPoint screen);
    // Moves in `steps` even steps, as a hand does (drags need the motion).
    void MovePointerTo(BPoint screen, int32 steps);
    void PressButtons(uint32 buttons = 1);
    void ReleaseButtons();
    void Click(BPoint screen, uint32 buttons = 1);
    // `bytes` is the UTF-8 text of the key; `key` our key code (0 if none).
    void KeyDown(const char* bytes, uint32 modifiers = 0, int32 key = 0);
    void KeyUp(const char* bytes, uint32 modifiers = 0, int32 key = 0);
    void TypeKey(const char* bytes, uint32 modifiers = 0, int32 key = 0);
    // An input method: `text` is being composed with its caret at byte
    // `caret`; Compose("") gives up. CommitText ends composing and types
    // `text`, as a key down with no key of its own.
    void Compose(const char* text, int32 caret);
    void CommitText(const char* text);
    // Whether the active window asks for text input, and its caret.
    bool TextInputWanted(BRect* caret = nullptr) const;
    // The close box of a window.
    void Close(display_window_id id);
    // Files dragged from the desktop: a drag that carries "refs" until the release.
    void StartFileDrag(const std::vector<std::string>& paths);
    // The drag from the desktop goes back without a drop.
    void CancelFileDrag();
    // Files dropped at the point without a drag before it.
    void DropFiles(BPoint screen, const std::vector<std::string>& paths);

    // Waits until every running window has dispatched all it was sent before
    // the call and presented its drawing. False if a window did not answer in time.
    bool Sync(bigtime_t timeoutUs = 5000000);

    std::vector<headless_window_info> Windows() const;
    // Front to back; only the visible windows.
    std::vector<display_window_id> StackingOrder() const;
    display_window_id FindWindow(const char* title) const;
    bool CursorVisible() const;
    bool Dragging() const;

    // The composed screen: windows back to front, then the drag image.
    std::vector<uint32> Screenshot(int32* width, int32* height) const;
    uint32 PixelAt(int32 x, int32 y) const;
    status_t WriteScreenshot(const char* path) const;

    // The colour of the screen where no window is.
    static constexpr uint32 kDesktopColor = 0x00336699;

private:
    struct Overlay {
        const BBitmap* bitmap;
        BRect source;
        BRect dest;
        uint32 keyWord;
    };

    void Flush(std::vector<struct Delivery>& out);
    // The window's pixels with its overlay shown through the key colour.
    void ApplyOverlay(display_window_id id, std::vector<uint32>& pixels, int32 width,
                      int32 height) const;

    mutable std::mutex fLock;
    headless_options fOptions;
    std::unique_ptr<WindowStack> fStack;
    std::map<display_window_id, Overlay> fOverlays;
    bool fCursorVisible = true;
    std::string fClipboard;
};

// The running display when it is the headless one, else null.
HeadlessDisplay* headless_display();

} // namespace kit_private
