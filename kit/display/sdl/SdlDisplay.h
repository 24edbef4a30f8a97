#pragma once
// Real windows through SDL2. Every SDL call happens on the display thread;
// other threads queue requests and wake it with an SDL user event.
//
// A window draws through its surface, unless it shows an overlay: then an
// OverlayCompositor draws it through a renderer, until the overlay goes.
//
// SdlDisplay.cpp starts the thread and takes the windows' requests,
// SdlDisplayInput.cpp turns SDL's events into the windows' messages,
// SdlDisplayText.cpp types text and keeps the clipboard, and
// SdlDisplayOutput.cpp shows the windows' pixels.

#include <SDL.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Display.h"
#include "DragCursor.h"
#include "OverlayCompositor.h"
#include "XdndReceiver.h"
#include "private/WindowStack.h"

namespace kit_private
{

class SdlDisplay : public Display
{
public:
    SdlDisplay() = default;
    ~SdlDisplay() override;

    bool Open(std::string* error);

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
    void OverlayWritten(const BBitmap*) override
    {
        if (fComposing)
            Wake();
    }
    void SetTextInput(display_window_id id, bool wanted, BRect caret) override;
    bool ReadClipboardText(std::string* text) override;
    void WriteClipboardText(const std::string& text) override;

private:
    struct Native {
        SDL_Window* window = nullptr;
        SDL_Surface* surface = nullptr;
        // Window coordinates still to be shown.
        std::vector<BRect> pending;

        // Asks for every pixel of `w` to be shown again.
        void RedrawWhole(const DisplayWindow& w)
        {
            pending.assign(1, BRect(0, 0, w.width - 1, w.height - 1));
        }
    };

    // Starts SDL's video and reads the screen; on failure SDL is shut down
    // again and `reason` says why.
    bool StartVideo(bool overlaysWanted, std::string* reason);
    // Whether SDL fell back to an invisible driver (offscreen, dummy) that
    // nobody asked for; then `reason` says why.
    bool FellBackToInvisibleDriver(std::string* reason);
    // Reads the screen's bounds and modes.
    bool ReadScreen(std::string* reason);
    // Covers `area` with the window, or gives it back its own frame.
    status_t CoverOrRestore(display_window_id id, bool fullScreen, BRect area);
    void Run();
    // Queues work for the display thread.
    void Request(std::function<void()> work);
    void Wake();
    void HandleEvent(const SDL_Event& event, std::vector<Delivery>& out);
    void HandleWindowEvent(const SDL_WindowEvent& event, std::vector<Delivery>& out);
    display_window_id IdFor(Uint32 sdlWindowId) const;
    BPoint ScreenPoint(Uint32 sdlWindowId, int x, int y) const;
    void PresentPending();
    void CopyToSurface(display_window_id id, Native& native, const std::vector<BRect>& rects);
    void CopyScaled(const DisplayWindow& w, SDL_Surface* surface);
    // Where the window's pixels land in its own native window.
    Placement NativePlacement(const DisplayWindow& w) const;
    // Composes the windows that show overlays and have new pixels of their
    // own or a new overlay frame. Windows whose overlay went away, or all of
    // them once a renderer has failed, return to their surfaces.
    void ComposeOverlays();
    bool ComposeWindow(display_window_id id, const window_overlay& overlay);
    void FollowActive();
    // A drag of files from the desktop: its moves, its leaving, and its
    // files once the source has told them, which start it for the windows.
    void HandleDesktopDrag(const SDL_Event& event, std::vector<Delivery>& out);
    void FollowDesktopDrag(std::vector<Delivery>& out);
    // Text input is on while the active window asks for it.
    void FollowTextInput(std::vector<Delivery>& out);
    void TypeText(const SDL_TextInputEvent& event, std::vector<Delivery>& out);
    void ComposeText(const SDL_TextEditingEvent& event, std::vector<Delivery>& out);
    void UpdateDragCursor();

    std::thread fThread;
    Uint32 fWakeEvent = 0;
    std::atomic<bool> fWakePending{false};
    std::atomic<bool> fQuit{false};

    // Lock order: fOverlayLock before fLock, never the other way round (the
    // display thread composes overlays holding the first and reads windows
    // under the second).
    //
    // Guards the window stack, the requests and the native windows, which
    // the callers' threads and the display thread share.
    mutable std::mutex fLock;
    WindowStack fStack;
    std::vector<std::function<void()>> fRequests;
    std::map<display_window_id, Native> fNative;
    BRect fScreen;
    std::vector<display_mode_info> fModes;
    std::vector<display_monitor_info> fMonitors;

    // The render driver overlay windows use, -1 for none; chosen in Open.
    int fOverlayDriver = -1;
    // Cleared for good when a renderer fails.
    std::atomic<bool> fOverlaysWork{false};
    // Guards fOverlays and so the bitmaps they name: once SetWindowOverlay
    // has removed an overlay, its owner may free the bitmap.
    std::mutex fOverlayLock;
    std::map<display_window_id, window_overlay> fOverlays;

    // Display thread only.
    XdndReceiver fXdnd;
    // Where a drag from the desktop is, known before its files are.
    BPoint fDesktopDragPoint;
    std::vector<std::string> fDroppedFiles;
    Uint32 fDropWindow = 0;
    display_window_id fFocused = 0;
    bool fTextInputOn = false;
    BRect fTextCaret;
    // A printable key pressed while text input is on: its text follows as
    // SDL_TEXTINPUT, which carries the key's code on.
    struct PendingKey {
        int32 key;
        int32 rawChar;
        bool repeat;
    };
    std::optional<PendingKey> fPendingKey;
    DragCursor fDragCursor;
    std::map<display_window_id, std::unique_ptr<OverlayCompositor>> fCompositors;
    // Some window shows an overlay: a written overlay frame wakes the thread.
    std::atomic<bool> fComposing{false};
};

} // namespace kit_private
