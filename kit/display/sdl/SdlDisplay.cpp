/*
 * Runs SDL on a thread of its own and lets other threads manage windows through it. Open starts
 * the thread and waits until StartVideo has succeeded or failed; Run then loops until the
 * destructor queues the quit. A call that changes a window mostly updates fStack under fLock
 * first, posts the resulting messages once the lock is released, and leaves the SDL part to a
 * closure that Request queues and Run carries out in order. A window may vanish between the two
 * halves, so the closures look it up again by id in fNative.
 */
#include "SdlDisplay.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>

#include "Bitmap.h"
#include "EnvironmentSettings.h"
#include "X11Peers.h"
#include "private/Backends.h"

namespace kit_private
{

SdlDisplay::~SdlDisplay()
{
    // No thread is left to join if Open was never called or failed, as it joins a failed start
    // itself.
    if (fThread.joinable()) {
        // The display thread raises the flag itself, so SDL is not shut down
        // while this thread is still pushing the wake-up event.
        Request([this] { fQuit = true; });
        fThread.join();
    }
}

bool SdlDisplay::Open(std::string* error)
{
    bool overlaysWanted = get_setting_flag("TC_OVERLAYS", true);
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    bool ok = false;
    // The closure borrows Open's locals, which last until Open sees `ready`. After the
    // notification it goes by `started`, its own copy of the result, and no longer by `ok`.
    fThread = std::thread([&, this] {
        std::string reason;
        bool started = StartVideo(overlaysWanted, &reason);
        {
            // Notified under the lock: the waiter, and the condition variable
            // on its stack, cannot be gone before the call returns.
            std::lock_guard<std::mutex> lock(m);
            ok = started;
            ready = true;
            if (!started && error)
                *error = reason.empty() ? "no video device" : reason;
            cv.notify_all();
        }
        if (started) {
            Run();
            SDL_Quit();
        }
    });
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return ready; });
    if (!ok) {
        lock.unlock();
        fThread.join();
    }
    return ok;
}

// Order matters: the hints come before SDL_Init, which reads some of them, and the overlay driver
// after it but before any window, since its OpenGL attributes must stand when windows are made. A
// failure after SDL_Init shuts SDL down here, because Open's thread calls SDL_Quit for a
// successful start alone.
bool SdlDisplay::StartVideo(bool overlaysWanted, std::string* reason)
{
    // Keeps window surfaces in plain memory, without a renderer of SDL's behind them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Leaves SIGINT and SIGTERM to the program; SDL would turn them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL puts a handler of its own in front of the one it finds, which it
    // calls on and puts back when it is done: that one must be ours, or an
    // error about a peer's window can still end the program.
    survive_x_errors();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *reason = SDL_GetError();
        return false;
    }
    if (FellBackToInvisibleDriver(reason)) {
        SDL_Quit();
        return false;
    }
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && strcmp(driver, "x11") == 0)
        survive_x_errors();
    fXdnd.Open();
    fWakeEvent = SDL_RegisterEvents(1);
    if (overlaysWanted)
        fOverlayDriver = choose_overlay_driver();
    fOverlaysWork = fOverlayDriver >= 0;
    if (!ReadScreen(reason)) {
        SDL_Quit();
        return false;
    }
    // SDL starts with text input on; it follows the windows' wishes instead.
    SDL_StopTextInput();
    return true;
}

bool SdlDisplay::FellBackToInvisibleDriver(std::string* reason)
{
    // A driver named in the environment was asked for, even an invisible one.
    if (getenv("SDL_VIDEODRIVER"))
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0))
        return false;
    const char* name = getenv("DISPLAY");
    *reason = name && *name ? "no X server answers at DISPLAY=\"" + std::string(name) + "\""
                            : std::string("DISPLAY is not set");
    return true;
}

bool SdlDisplay::ReadScreen(std::string* reason)
{
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) != 0) {
        *reason = SDL_GetError();
        return false;
    }
    std::lock_guard<std::mutex> lock(fLock);
    fScreen = BRect(bounds.x, bounds.y, bounds.x + bounds.w - 1, bounds.y + bounds.h - 1);
    fStack.SetScreen(fScreen);
    // Each monitor's modes, its desktop mode (the native one) first.
    for (int monitor = 0; monitor < SDL_GetNumVideoDisplays(); monitor++) {
        SDL_Rect area;
        // A monitor left out here shifts those after it, so an index into fMonitors need not be
        // SDL's.
        if (SDL_GetDisplayBounds(monitor, &area) != 0)
            continue;
        const char* name = SDL_GetDisplayName(monitor);
        display_monitor_info info{name ? name : "", BRect(area.x, area.y, area.x + area.w - 1,
                                                           area.y + area.h - 1),
                                  {}};
        // SDL can list a size once for each refresh rate and pixel format. The first of each size
        // is kept, so 1920 by 1080 at 60 and at 75 Hz gives one entry.
        auto add = [&info](const SDL_DisplayMode& mode) {
            if (std::none_of(info.modes.begin(), info.modes.end(),
                             [&](auto& d) { return d.width == mode.w && d.height == mode.h; }))
                info.modes.push_back({mode.w, mode.h});
        };
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(monitor, &mode) == 0)
            add(mode);
        for (int i = 0; i < SDL_GetNumDisplayModes(monitor); i++)
            if (SDL_GetDisplayMode(monitor, i, &mode) == 0)
                add(mode);
        fMonitors.push_back(info);
    }
    for (int i = 0; i < SDL_GetNumDisplayModes(0); i++) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 &&
            std::none_of(fModes.begin(), fModes.end(),
                         [&](auto& d) { return d.width == mode.w && d.height == mode.h; }))
            fModes.push_back({mode.w, mode.h});
    }
    // Keeps at least one monitor, so index 0 works in SetFullScreenOn.
    if (fMonitors.empty())
        fMonitors.push_back({"", fScreen, fModes});
    return true;
}

void SdlDisplay::Wake()
{
    // True already means a wake-up is on its way, so a burst of calls costs one event. Run clears
    // the flag before it takes the requests.
    if (fWakePending.exchange(true))
        return;
    SDL_Event event;
    SDL_zero(event);
    event.type = fWakeEvent;
    SDL_PushEvent(&event);
}

void SdlDisplay::Request(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        // Queued before the wake-up: the other way round, Run could find the list empty and the
        // work would wait for another wake-up.
        fRequests.push_back(std::move(work));
    }
    Wake();
}

void SdlDisplay::Run()
{
    while (!fQuit) {
        SDL_Event event;
        // The files of a drag from the desktop come on a connection of
        // their own, which wakes nothing: they are looked for at least this often.
        bool woken = SDL_WaitEventTimeout(&event, 100);
        std::vector<Delivery> out;
        while (woken && !fQuit) {
            if (event.type == fWakeEvent) {
                // Cleared before the swap: a request queued after the swap then finds the flag
                // down and pushes a new event. Cleared later, it could be left waiting in the
                // list.
                fWakePending = false;
                std::vector<std::function<void()>> requests;
                {
                    std::lock_guard<std::mutex> lock(fLock);
                    // Taken out so the work runs with fLock free; many requests lock it
                    // themselves, and a std::mutex locked twice by one thread is undefined
                    // behaviour.
                    requests.swap(fRequests);
                }
                for (auto& work : requests)
                    work();
            } else {
                HandleEvent(event, out);
            }
            woken = SDL_PollEvent(&event);
        }
        FollowDesktopDrag(out);
        FollowActive();
        FollowTextInput(out);
        UpdateDragCursor();
        ComposeOverlays();
        PresentPending();
        post_deliveries(out);
    }
    // Renderers go before the windows they draw on, and all of it before Open's thread calls
    // SDL_Quit.
    fCompositors.clear();
    std::lock_guard<std::mutex> lock(fLock);
    for (auto& [id, native] : fNative)
        if (native.window)
            SDL_DestroyWindow(native.window);
    fNative.clear();
    fDragCursor.Free();
}

display_window_id SdlDisplay::CreateWindow(const display_window_spec& spec,
                                           const BMessenger& target)
{
    display_window_id id;
    {
        std::lock_guard<std::mutex> lock(fLock);
        id = fStack.Add(spec, target);
        // Makes an empty entry at once, so that Present can collect rectangles in it before the
        // SDL window exists.
        fNative[id];
    }
    Request([this, id, spec] {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (spec.kind == DISPLAY_WINDOW_BORDERLESS)
            flags |= SDL_WINDOW_BORDERLESS;
        if (spec.resizable)
            flags |= SDL_WINDOW_RESIZABLE;
        // Width() is right minus left, one less than the pixels: a frame from 0 to 639 gives 640.
        // An empty frame still gets one pixel.
        int w = std::max(1, (int)spec.frame.Width() + 1),
            h = std::max(1, (int)spec.frame.Height() + 1);
        // Made for OpenGL from the start, a window can take a renderer later
        // without SDL replacing its native window; its surface works as before.
        SDL_Window* window = nullptr;
        if (fOverlaysWork) {
            window = SDL_CreateWindow(spec.title.c_str(), (int)spec.frame.left, (int)spec.frame.top,
                                      w, h, flags | SDL_WINDOW_OPENGL);
            // Where OpenGL windows fail, no renderer works either.
            fOverlaysWork = window != nullptr;
        }
        // Either overlays are off or the OpenGL window failed; a plain one still shows everything
        // but overlays.
        if (!window)
            window = SDL_CreateWindow(spec.title.c_str(), (int)spec.frame.left, (int)spec.frame.top,
                                      w, h, flags);
        std::lock_guard<std::mutex> lock(fLock);
        auto it = fNative.find(id);
        if (it == fNative.end()) {
            if (window)
                SDL_DestroyWindow(window);
            return;
        }
        it->second.window = window;
        if (window && spec.floating)
            SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
    });
    return id;
}

void SdlDisplay::DestroyWindow(display_window_id id)
{
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStack.Remove(id, &out);
    }
    {
        // Waits for a composition under way, which reads the bitmap under this lock. The two locks
        // are taken in turn and not nested, so their order does not matter here.
        std::lock_guard<std::mutex> lock(fOverlayLock);
        fOverlays.erase(id);
    }
    post_deliveries(out);
    Request([this, id] {
        // The compositor's renderer draws on this window, so it goes first.
        fCompositors.erase(id);
        std::lock_guard<std::mutex> lock(fLock);
        auto it = fNative.find(id);
        if (it == fNative.end())
            return;
        if (it->second.window)
            SDL_DestroyWindow(it->second.window);
        fNative.erase(it);
        if (fFocused == id)
            fFocused = 0;
    });
}

void SdlDisplay::SetWindowVisible(display_window_id id, bool visible)
{
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStack.SetVisible(id, visible, &out);
    }
    post_deliveries(out);
    Request([this, id, visible] {
        SDL_Window* window;
        BRect frame;
        {
            // DestroyWindow takes a window off the stack at once but leaves its SDL window to a
            // later request, so the lookups may fail by now. The pointer can be used after the
            // lock is released because that request also runs on this thread.
            std::lock_guard<std::mutex> lock(fLock);
            auto it = fNative.find(id);
            DisplayWindow* w = fStack.Find(id);
            if (it == fNative.end() || !it->second.window || !w)
                return;
            window = it->second.window;
            frame = w->spec.frame;
        }
        if (visible) {
            SDL_ShowWindow(window);
            // Some servers place a newly mapped window themselves.
            SDL_SetWindowPosition(window, (int)frame.left, (int)frame.top);
        } else {
            SDL_HideWindow(window);
        }
    });
}

void SdlDisplay::SetWindowFrame(display_window_id id, BRect frame)
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStack.SetFrame(id, frame);
    }
    Request([this, id, frame] {
        std::lock_guard<std::mutex> lock(fLock);
        auto it = fNative.find(id);
        if (it == fNative.end() || !it->second.window)
            return;
        SDL_SetWindowPosition(it->second.window, (int)frame.left, (int)frame.top);
        SDL_SetWindowSize(it->second.window, std::max(1, (int)frame.Width() + 1),
                          std::max(1, (int)frame.Height() + 1));
        // A resize invalidates the surface SDL handed out, so the pointer is dropped.
        it->second.surface = nullptr;
    });
}

void SdlDisplay::SetWindowTitle(display_window_id id, const char* title)
{
    // Copied, as the closure may run after the caller's string is gone.
    std::string text = title ? title : "";
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (DisplayWindow* w = fStack.Find(id))
            w->spec.title = text;
    }
    Request([this, id, text] {
        std::lock_guard<std::mutex> lock(fLock);
        auto it = fNative.find(id);
        if (it != fNative.end() && it->second.window)
            SDL_SetWindowTitle(it->second.window, text.c_str());
    });
}

void SdlDisplay::ActivateWindow(display_window_id id)
{
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStack.Activate(id, &out);
    }
    post_deliveries(out);
    // No closure is needed: the wake-up brings Run round to FollowActive.
    Wake();
}

void SdlDisplay::SetWindowRunning(display_window_id id, bool running)
{
    std::lock_guard<std::mutex> lock(fLock);
    if (DisplayWindow* w = fStack.Find(id))
        w->running = running;
}

// Stores the pixels now and shows them later. The rectangles StorePixels returns pile up in
// `pending` until the display thread gets to them; an unknown window or an empty result wakes
// nothing.
void SdlDisplay::Present(display_window_id id, const void* bits, int32 bytesPerRow, int32 width,
                         int32 height, const std::vector<BRect>& dirty)
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        std::vector<BRect> rects = fStack.StorePixels(id, bits, bytesPerRow, width, height, dirty);
        auto it = fNative.find(id);
        if (it == fNative.end() || rects.empty())
            return;
        it->second.pending.insert(it->second.pending.end(), rects.begin(), rects.end());
    }
    Wake();
}

BRect SdlDisplay::ScreenFrame() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fScreen;
}

void SdlDisplay::SetCursorVisible(bool visible)
{
    Request([visible] { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); });
}

uint32 SdlDisplay::Modifiers() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fStack.Modifiers();
}

void SdlDisplay::GetPointer(BPoint* screenWhere, uint32* buttons) const
{
    std::lock_guard<std::mutex> lock(fLock);
    if (screenWhere)
        *screenWhere = fStack.Pointer();
    if (buttons)
        *buttons = fStack.Buttons();
}

void SdlDisplay::StartDrag(display_window_id, const BMessage& message, BBitmap* image,
                           BPoint offset, drawing_mode mode)
{
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStack.StartDrag(message, image, offset, mode, system_time(), &out);
    }
    post_deliveries(out);
    Wake();
}

std::vector<display_mode_info> SdlDisplay::DisplayModes() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fModes;
}

std::vector<display_monitor_info> SdlDisplay::Monitors() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fMonitors;
}

status_t SdlDisplay::SetFullScreenOn(display_window_id id, int32 monitor)
{
    BRect area;
    {
        // The lock ends with this block because CoverOrRestore takes it again.
        std::lock_guard<std::mutex> lock(fLock);
        if (monitor < 0 || monitor >= int32(fMonitors.size()))
            return B_BAD_INDEX;
        area = fMonitors[monitor].frame;
    }
    return CoverOrRestore(id, true, area);
}

status_t SdlDisplay::SetFullScreen(display_window_id id, bool fullScreen)
{
    return CoverOrRestore(id, fullScreen, fScreen);
}

status_t SdlDisplay::CoverOrRestore(display_window_id id, bool fullScreen, BRect area)
{
    BRect frame;
    {
        std::lock_guard<std::mutex> lock(fLock);
        status_t status =
            fullScreen ? fStack.SetFullScreenOver(id, area) : fStack.SetFullScreen(id, false);
        if (status != B_OK)
            return status;
        // Read after SetFullScreen has run, so that restoring uses the frame the stack has now.
        frame = fullScreen ? area : fStack.Find(id)->spec.frame;
    }
    // A borderless window at the origin of the display's size covers the
    // screen with or without a window manager; the image is scaled into it.
    Request([this, id, fullScreen, frame] {
        std::lock_guard<std::mutex> lock(fLock);
        auto it = fNative.find(id);
        DisplayWindow* w = fStack.Find(id);
        if (it == fNative.end() || !it->second.window || !w)
            return;
        SDL_Window* window = it->second.window;
        // A window made without a border must not gain one when it is restored.
        if (w->spec.kind != DISPLAY_WINDOW_BORDERLESS)
            SDL_SetWindowBordered(window, fullScreen ? SDL_FALSE : SDL_TRUE);
        SDL_SetWindowPosition(window, (int)frame.left, (int)frame.top);
        SDL_SetWindowSize(window, std::max(1, (int)frame.Width() + 1),
                          std::max(1, (int)frame.Height() + 1));
        it->second.surface = nullptr;
        // The stored pixels are unchanged but must be drawn again at the new size.
        it->second.RedrawWhole(*w);
    });
    return B_OK;
}

bool SdlDisplay::OverlaysAvailable(color_space space) const
{
    return (space == B_RGB32 || space == B_RGB16) && fOverlaysWork;
}

void SdlDisplay::SetWindowOverlay(display_window_id id, const BBitmap* bitmap, BRect source,
                                  BRect dest, uint32 keyWord)
{
    {
        std::lock_guard<std::mutex> lock(fOverlayLock);
        // A null bitmap removes the overlay, and so does any call once overlays have stopped
        // working. The key loses its top byte here, so two words for the same colour compare equal
        // in OverlayChanged.
        if (bitmap && fOverlaysWork)
            fOverlays[id] = {bitmap, source, dest, keyWord & 0xffffff};
        else
            fOverlays.erase(id);
    }
    // Run then composes the new overlay or gives the window back to its surface.
    Wake();
}

Display* create_sdl_display(std::string* error)
{
    auto display = std::make_unique<SdlDisplay>();
    // On failure the unique_ptr deletes the display, whose thread Open has already joined. On
    // success the caller owns it, and deleting it ends the thread.
    if (!display->Open(error))
        return nullptr;
    return display.release();
}

} // namespace kit_private
