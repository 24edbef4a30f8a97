// Real windows through SDL2. Every SDL call happens on the display thread;
// other threads queue requests and wake it with an SDL user event.
//
// A window draws through its surface, unless it shows an overlay: then an
// OverlayCompositor draws it through a renderer, until the overlay goes.

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "AppDefs.h"
#include "Bitmap.h"
#include "EnvironmentSettings.h"
#include "InterfaceDefs.h"
#include "OS.h"
#include "OverlayCompositor.h"
#include "X11Peers.h"
#include "display/private/Backends.h"
#include "display/private/DragImage.h"
#include "display/private/WindowStack.h"

namespace kit_private
{

namespace
{

uint32 modifiers_from_sdl(Uint16 mod)
{
    uint32 m = 0;
    if (mod & KMOD_LSHIFT)
        m |= B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
    if (mod & KMOD_RSHIFT)
        m |= B_SHIFT_KEY | B_RIGHT_SHIFT_KEY;
    // Ctrl is the shortcut key.
    if (mod & KMOD_LCTRL)
        m |= B_COMMAND_KEY | B_CONTROL_KEY | B_LEFT_COMMAND_KEY | B_LEFT_CONTROL_KEY;
    if (mod & KMOD_RCTRL)
        m |= B_COMMAND_KEY | B_CONTROL_KEY | B_RIGHT_COMMAND_KEY | B_RIGHT_CONTROL_KEY;
    if (mod & KMOD_LALT)
        m |= B_OPTION_KEY | B_LEFT_OPTION_KEY;
    if (mod & KMOD_RALT)
        m |= B_OPTION_KEY | B_RIGHT_OPTION_KEY;
    if (mod & KMOD_CAPS)
        m |= B_CAPS_LOCK;
    if (mod & KMOD_NUM)
        m |= B_NUM_LOCK;
    return m;
}

// The bytes a key gives, US layout; empty for keys that type nothing.
std::string bytes_for_key(SDL_Keycode sym, Uint16 mod)
{
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return std::string(1, (char)B_ENTER);
    case SDLK_BACKSPACE:
        return std::string(1, (char)B_BACKSPACE);
    case SDLK_TAB:
        return std::string(1, (char)B_TAB);
    case SDLK_ESCAPE:
        return std::string(1, (char)B_ESCAPE);
    case SDLK_LEFT:
        return std::string(1, (char)B_LEFT_ARROW);
    case SDLK_RIGHT:
        return std::string(1, (char)B_RIGHT_ARROW);
    case SDLK_UP:
        return std::string(1, (char)B_UP_ARROW);
    case SDLK_DOWN:
        return std::string(1, (char)B_DOWN_ARROW);
    case SDLK_DELETE:
        return std::string(1, (char)B_DELETE);
    case SDLK_HOME:
        return std::string(1, (char)B_HOME);
    case SDLK_END:
        return std::string(1, (char)B_END);
    case SDLK_PAGEUP:
        return std::string(1, (char)B_PAGE_UP);
    case SDLK_PAGEDOWN:
        return std::string(1, (char)B_PAGE_DOWN);
    case SDLK_INSERT:
        return std::string(1, (char)B_INSERT);
    default:
        break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return std::string(1, (char)B_FUNCTION_KEY);
    if (sym < 32 || sym > 126)
        return std::string();
    char c = (char)sym;
    bool shift = (mod & KMOD_SHIFT) != 0;
    if (c >= 'a' && c <= 'z') {
        if (shift != ((mod & KMOD_CAPS) != 0))
            c = (char)(c - 'a' + 'A');
        return std::string(1, c);
    }
    if (shift) {
        static const char kPlain[] = "`1234567890-=[]\\;',./";
        static const char kShifted[] = "~!@#$%^&*()_+{}|:\"<>?";
        if (const char* p = strchr(kPlain, c))
            c = kShifted[p - kPlain];
    }
    return std::string(1, c);
}

uint32 button_bit(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

void post_later(const DisplayWindow& w, const BMessage& message, std::vector<Delivery>& out)
{
    Delivery d;
    d.target = w.target;
    d.message = message;
    out.push_back(std::move(d));
}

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
    bool OverlaysAvailable(color_space space) const override;
    void SetWindowOverlay(display_window_id id, const BBitmap* bitmap, BRect source, BRect dest,
                          uint32 keyWord) override;
    void OverlayWritten(const BBitmap*) override
    {
        if (fComposing)
            Wake();
    }

private:
    struct Native {
        SDL_Window* window = nullptr;
        SDL_Surface* surface = nullptr;
        std::vector<BRect> pending;
    };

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
    void UpdateDragCursor();

    std::thread fThread;
    Uint32 fWakeEvent = 0;
    std::atomic<bool> fWakePending{false};
    std::atomic<bool> fQuit{false};

    mutable std::mutex fLock;
    WindowStack fStack;
    std::vector<std::function<void()>> fRequests;
    std::map<display_window_id, Native> fNative;
    BRect fScreen;
    std::vector<display_mode_info> fModes;
    std::vector<std::string> fDroppedFiles;
    Uint32 fDropWindow = 0;
    display_window_id fFocused = 0;

    // The render driver overlay windows use, -1 for none; chosen in Open.
    int fOverlayDriver = -1;
    // Cleared for good when a renderer fails.
    std::atomic<bool> fOverlaysWork{false};
    // Guards fOverlays and so the bitmaps they name: once SetWindowOverlay
    // has removed an overlay, its owner may free the bitmap.
    std::mutex fOverlayLock;
    std::map<display_window_id, window_overlay> fOverlays;

    // Display thread only.
    SDL_Cursor* fDragCursor = nullptr;
    bool fDragShown = false;
    std::map<display_window_id, std::unique_ptr<OverlayCompositor>> fCompositors;
    // Some window shows an overlay: a written overlay frame wakes the thread.
    std::atomic<bool> fComposing{false};
};

SdlDisplay::~SdlDisplay()
{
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
    fThread = std::thread([&, this] {
        std::string reason;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
        // SDL falls back to an invisible offscreen driver when no display
        // answers; that is no display for a person to look at.
        if (started && !getenv("SDL_VIDEODRIVER")) {
            const char* driver = SDL_GetCurrentVideoDriver();
            if (driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) {
                const char* name = getenv("DISPLAY");
                reason = name && *name
                             ? "no X server answers at DISPLAY=\"" + std::string(name) + "\""
                             : std::string("DISPLAY is not set");
                SDL_Quit();
                started = false;
            }
        }
        if (started) {
            if (const char* driver = SDL_GetCurrentVideoDriver(); driver && strcmp(driver, "x11") == 0)
                survive_x_errors();
            fWakeEvent = SDL_RegisterEvents(1);
            if (overlaysWanted)
                fOverlayDriver = choose_overlay_driver();
            fOverlaysWork = fOverlayDriver >= 0;
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(0, &bounds) == 0) {
                std::lock_guard<std::mutex> lock(fLock);
                fScreen =
                    BRect(bounds.x, bounds.y, bounds.x + bounds.w - 1, bounds.y + bounds.h - 1);
                fStack.SetScreen(fScreen);
                for (int i = 0; i < SDL_GetNumDisplayModes(0); i++) {
                    SDL_DisplayMode mode;
                    if (SDL_GetDisplayMode(0, i, &mode) == 0 &&
                        std::none_of(fModes.begin(), fModes.end(), [&](auto& d) {
                            return d.width == mode.w && d.height == mode.h;
                        }))
                        fModes.push_back({mode.w, mode.h});
                }
            } else {
                reason = SDL_GetError();
                SDL_Quit();
                started = false;
            }
        } else if (reason.empty()) {
            reason = SDL_GetError();
        }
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

void SdlDisplay::Wake()
{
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
        fRequests.push_back(std::move(work));
    }
    Wake();
}

void SdlDisplay::Run()
{
    while (!fQuit) {
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 100))
            continue;
        std::vector<Delivery> out;
        do {
            if (event.type == fWakeEvent) {
                fWakePending = false;
                std::vector<std::function<void()>> requests;
                {
                    std::lock_guard<std::mutex> lock(fLock);
                    requests.swap(fRequests);
                }
                for (auto& work : requests)
                    work();
            } else {
                HandleEvent(event, out);
            }
        } while (!fQuit && SDL_PollEvent(&event));
        FollowActive();
        UpdateDragCursor();
        ComposeOverlays();
        PresentPending();
        post_deliveries(out);
    }
    fCompositors.clear();
    std::lock_guard<std::mutex> lock(fLock);
    for (auto& [id, native] : fNative)
        if (native.window)
            SDL_DestroyWindow(native.window);
    fNative.clear();
    if (fDragCursor)
        SDL_FreeCursor(fDragCursor);
    fDragCursor = nullptr;
}

display_window_id SdlDisplay::IdFor(Uint32 sdlWindowId) const
{
    SDL_Window* window = SDL_GetWindowFromID(sdlWindowId);
    for (const auto& [id, native] : fNative)
        if (native.window && native.window == window)
            return id;
    return 0;
}

BPoint SdlDisplay::ScreenPoint(Uint32 sdlWindowId, int x, int y) const
{
    int wx = 0, wy = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(sdlWindowId))
        SDL_GetWindowPosition(window, &wx, &wy);
    return BPoint(wx + x, wy + y);
}

void SdlDisplay::HandleEvent(const SDL_Event& event, std::vector<Delivery>& out)
{
    bigtime_t now = system_time();
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        BPoint p = ScreenPoint(event.motion.windowID, event.motion.x, event.motion.y);
        std::lock_guard<std::mutex> lock(fLock);
        // Leaving a window, SDL reports the pointer clamped to the window's
        // edge; the leave event that follows tells where it really is.
        SDL_Window* window = SDL_GetWindowFromID(event.motion.windowID);
        if (!fStack.Captured() && window && SDL_GetMouseFocus() != window)
            break;
        fStack.PointerMoved(p, now, &out);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        BPoint p = ScreenPoint(event.button.windowID, event.button.x, event.button.y);
        uint32 bit = button_bit(event.button.button);
        if (!bit)
            break;
        display_window_id captured;
        {
            std::lock_guard<std::mutex> lock(fLock);
            fStack.SetModifiers(modifiers_from_sdl(SDL_GetModState()));
            uint32 buttons = event.type == SDL_MOUSEBUTTONDOWN ? fStack.Buttons() | bit
                                                               : fStack.Buttons() & ~bit;
            captured = fStack.ButtonsChanged(p, buttons, now, &out);
        }
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            // Without a window manager the keyboard otherwise stays with the
            // last window created; capture keeps motion and the release coming
            // to the pressed window even outside it.
            if (SDL_Window* window = SDL_GetWindowFromID(event.button.windowID)) {
                SDL_SetWindowInputFocus(window);
                SDL_RaiseWindow(window);
            }
            SDL_CaptureMouse(SDL_TRUE);
        } else if (!captured) {
            SDL_CaptureMouse(SDL_FALSE);
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        std::string bytes = bytes_for_key(event.key.keysym.sym, event.key.keysym.mod);
        std::lock_guard<std::mutex> lock(fLock);
        fStack.ModifiersChanged(modifiers_from_sdl(event.key.keysym.mod), now, &out);
        // A key that types nothing (Shift alone, say) only changes the modifiers.
        if (!bytes.empty())
            fStack.Key(event.type == SDL_KEYDOWN, (int32)event.key.keysym.scancode, bytes,
                       (uint8)bytes[0], event.key.repeat != 0, now, &out);
        break;
    }
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window, out);
        break;
    case SDL_DROPBEGIN:
        fDroppedFiles.clear();
        fDropWindow = event.drop.windowID;
        break;
    case SDL_DROPFILE:
        if (event.drop.file) {
            fDroppedFiles.push_back(event.drop.file);
            fDropWindow = event.drop.windowID;
            SDL_free(event.drop.file);
        }
        break;
    case SDL_DROPCOMPLETE: {
        forget_drop_data(SDL_GetWindowFromID(event.drop.windowID));
        if (fDroppedFiles.empty())
            break;
        // Drops carry no position: the pointer is where they landed.
        int gx = 0, gy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        BPoint p(gx, gy);
        std::lock_guard<std::mutex> lock(fLock);
        display_window_id target = IdFor(fDropWindow);
        DisplayWindow* under = fStack.WindowAt(p);
        DisplayWindow* w = fStack.Find(target);
        if (w && (!under || under->id != target)) {
            BRect f = w->spec.frame;
            p.x = std::clamp(p.x, f.left, f.left + w->width - 1);
            p.y = std::clamp(p.y, f.top, f.top + w->height - 1);
        }
        fStack.DropFiles(p, fDroppedFiles, now, &out);
        fDroppedFiles.clear();
        break;
    }
    default:
        break;
    }
}

void SdlDisplay::HandleWindowEvent(const SDL_WindowEvent& event, std::vector<Delivery>& out)
{
    std::lock_guard<std::mutex> lock(fLock);
    display_window_id id = IdFor(event.windowID);
    DisplayWindow* w = fStack.Find(id);
    if (!w)
        return;
    Native& native = fNative[id];
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        fStack.CloseRequested(id, &out);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        fFocused = id;
        fStack.Activate(id, &out);
        break;
    case SDL_WINDOWEVENT_MOVED: {
        if (w->fullScreen)
            break;
        BRect f = w->spec.frame;
        if (f.left == event.data1 && f.top == event.data2)
            break;
        f.OffsetTo(event.data1, event.data2);
        fStack.SetFrame(id, f);
        BMessage m(B_WINDOW_MOVED);
        m.AddInt64("when", system_time());
        m.AddPoint("where", f.LeftTop());
        post_later(*w, m, out);
        break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        native.surface = nullptr;
        native.pending.assign(1, BRect(0, 0, w->width - 1, w->height - 1));
        if (w->fullScreen || (event.data1 == w->width && event.data2 == w->height))
            break;
        BRect f = w->spec.frame;
        f.right = f.left + event.data1 - 1;
        f.bottom = f.top + event.data2 - 1;
        fStack.SetFrame(id, f);
        BMessage m(B_WINDOW_RESIZED);
        m.AddInt64("when", system_time());
        m.AddInt32("width", event.data1 - 1);
        m.AddInt32("height", event.data2 - 1);
        post_later(*w, m, out);
        break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
        native.pending.assign(1, BRect(0, 0, w->width - 1, w->height - 1));
        break;
    case SDL_WINDOWEVENT_LEAVE:
        if (!fStack.Captured()) {
            int gx = 0, gy = 0;
            SDL_GetGlobalMouseState(&gx, &gy);
            fStack.PointerMoved(BPoint(gx, gy), system_time(), &out);
        }
        break;
    default:
        break;
    }
}

void SdlDisplay::FollowActive()
{
    display_window_id active;
    SDL_Window* window = nullptr;
    {
        std::lock_guard<std::mutex> lock(fLock);
        active = fStack.ActiveWindow();
        if (active == fFocused || !active)
            return;
        fFocused = active;
        auto it = fNative.find(active);
        if (it != fNative.end())
            window = it->second.window;
    }
    if (window) {
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
    }
}

void SdlDisplay::UpdateDragCursor()
{
    std::lock_guard<std::mutex> lock(fLock);
    const DragState* drag = fStack.Drag();
    if (drag && !fDragShown) {
        fDragShown = true;
        argb_image image = drag_image_argb(drag->image.get(), drag->mode);
        if (image.width <= 0 || image.height <= 0)
            return;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32,
                                                              SDL_PIXELFORMAT_ARGB8888);
        if (!surface)
            return;
        for (int32 y = 0; y < image.height; y++) {
            uint32* row = (uint32*)((uint8*)surface->pixels + (size_t)y * surface->pitch);
            for (int32 x = 0; x < image.width; x++) {
                // X cursors take premultiplied colours.
                uint32 p = image.pixels[(size_t)y * image.width + x];
                uint32 a = p >> 24;
                uint32 r = ((p >> 16) & 0xff) * a / 255, g = ((p >> 8) & 0xff) * a / 255,
                       b = (p & 0xff) * a / 255;
                row[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        int hx = std::clamp((int)drag->offset.x, 0, image.width - 1);
        int hy = std::clamp((int)drag->offset.y, 0, image.height - 1);
        fDragCursor = SDL_CreateColorCursor(surface, hx, hy);
        SDL_FreeSurface(surface);
        if (fDragCursor)
            SDL_SetCursor(fDragCursor);
    } else if (!drag && fDragShown) {
        fDragShown = false;
        SDL_SetCursor(SDL_GetDefaultCursor());
        if (fDragCursor)
            SDL_FreeCursor(fDragCursor);
        fDragCursor = nullptr;
    }
}

void SdlDisplay::CopyToSurface(display_window_id id, Native& native,
                               const std::vector<BRect>& rects)
{
    DisplayWindow* w = fStack.Find(id);
    if (!w || !native.window)
        return;
    if (!native.surface)
        native.surface = SDL_GetWindowSurface(native.window);
    SDL_Surface* s = native.surface;
    if (!s || s->format->BytesPerPixel != 4)
        return;
    if (w->fullScreen) {
        CopyScaled(*w, s);
        SDL_UpdateWindowSurface(native.window);
        return;
    }
    std::vector<SDL_Rect> update;
    SDL_LockSurface(s);
    for (BRect r : rects) {
        int x0 = std::max(0, (int)r.left), y0 = std::max(0, (int)r.top);
        int x1 = std::min({(int)r.right, w->width - 1, s->w - 1});
        int y1 = std::min({(int)r.bottom, w->height - 1, s->h - 1});
        if (x0 > x1 || y0 > y1)
            continue;
        for (int y = y0; y <= y1; y++)
            memcpy((uint8*)s->pixels + (size_t)y * s->pitch + (size_t)x0 * 4,
                   &w->pixels[(size_t)y * w->width + x0], (size_t)(x1 - x0 + 1) * 4);
        update.push_back({x0, y0, x1 - x0 + 1, y1 - y0 + 1});
    }
    SDL_UnlockSurface(s);
    if (!update.empty())
        SDL_UpdateWindowSurfaceRects(native.window, update.data(), (int)update.size());
}

Placement SdlDisplay::NativePlacement(const DisplayWindow& w) const
{
    if (!w.fullScreen)
        return {0, 0, 1};
    // The native window covers the screen from its origin.
    Placement p = fStack.PlacementOf(w);
    p.left -= (int32)fScreen.left;
    p.top -= (int32)fScreen.top;
    return p;
}

void SdlDisplay::CopyScaled(const DisplayWindow& w, SDL_Surface* s)
{
    Placement p = NativePlacement(w);
    SDL_FillRect(s, nullptr, 0);
    SDL_LockSurface(s);
    for (int32 y = 0; y < w.height * p.scale; y++) {
        int32 sy = p.top + y;
        if (sy < 0 || sy >= s->h)
            continue;
        const uint32* row = &w.pixels[(size_t)(y / p.scale) * w.width];
        uint32* dst = (uint32*)((uint8*)s->pixels + (size_t)sy * s->pitch);
        int32 x1 = std::min(w.width * p.scale, s->w - p.left);
        for (int32 x = std::max(0, -p.left); x < x1; x++)
            dst[p.left + x] = row[x / p.scale];
    }
    SDL_UnlockSurface(s);
}

void SdlDisplay::PresentPending()
{
    std::lock_guard<std::mutex> lock(fLock);
    for (auto& [id, native] : fNative) {
        if (native.pending.empty() || fCompositors.count(id))
            continue;
        std::vector<BRect> rects;
        rects.swap(native.pending);
        CopyToSurface(id, native, rects);
    }
}

void SdlDisplay::ComposeOverlays()
{
    std::lock_guard<std::mutex> overlayLock(fOverlayLock);
    if (fOverlaysWork) {
        for (const auto& [id, overlay] : fOverlays) {
            if (!ComposeWindow(id, overlay)) {
                fprintf(stderr, "TapiocaCircus: overlays are off: %s\n", SDL_GetError());
                fOverlaysWork = false;
                break;
            }
        }
    }
    fComposing = fOverlaysWork && !fOverlays.empty();
    for (auto it = fCompositors.begin(); it != fCompositors.end();) {
        if (fOverlaysWork && fOverlays.count(it->first)) {
            ++it;
            continue;
        }
        std::lock_guard<std::mutex> lock(fLock);
        auto native = fNative.find(it->first);
        DisplayWindow* w = fStack.Find(it->first);
        if (native != fNative.end() && w) {
            native->second.surface = nullptr;
            native->second.pending.assign(1, BRect(0, 0, w->width - 1, w->height - 1));
        }
        it = fCompositors.erase(it);
    }
}

bool SdlDisplay::ComposeWindow(display_window_id id, const window_overlay& overlay)
{
    OverlayCompositor* compositor;
    Placement placement;
    {
        std::lock_guard<std::mutex> lock(fLock);
        auto it = fNative.find(id);
        DisplayWindow* w = fStack.Find(id);
        if (it == fNative.end() || !it->second.window || !w)
            return true;
        Native& native = it->second;
        // Showing the window again redraws it whole.
        if (!w->visible || w->width <= 0) {
            native.pending.clear();
            return true;
        }
        std::unique_ptr<OverlayCompositor>& slot = fCompositors[id];
        if (!slot) {
            slot = OverlayCompositor::Create(native.window, fOverlayDriver);
            if (!slot) {
                fCompositors.erase(id);
                return false;
            }
            native.pending.assign(1, BRect(0, 0, w->width - 1, w->height - 1));
        }
        // A frame not written since it was shown is not uploaded again.
        if (native.pending.empty() && !slot->OverlayChanged(overlay))
            return true;
        if (!slot->UpdateContent(*w, native.pending, overlay.keyWord))
            return false;
        native.pending.clear();
        placement = NativePlacement(*w);
        compositor = slot.get();
    }
    return compositor->UpdateOverlay(overlay) && compositor->Present(placement);
}

display_window_id SdlDisplay::CreateWindow(const display_window_spec& spec,
                                           const BMessenger& target)
{
    display_window_id id;
    {
        std::lock_guard<std::mutex> lock(fLock);
        id = fStack.Add(spec, target);
        fNative[id];
    }
    Request([this, id, spec] {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (spec.kind == DISPLAY_WINDOW_BORDERLESS)
            flags |= SDL_WINDOW_BORDERLESS;
        if (spec.resizable)
            flags |= SDL_WINDOW_RESIZABLE;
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
        std::lock_guard<std::mutex> lock(fOverlayLock);
        fOverlays.erase(id);
    }
    post_deliveries(out);
    Request([this, id] {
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
        it->second.surface = nullptr;
    });
}

void SdlDisplay::SetWindowTitle(display_window_id id, const char* title)
{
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
    Wake();
}

void SdlDisplay::SetWindowRunning(display_window_id id, bool running)
{
    std::lock_guard<std::mutex> lock(fLock);
    if (DisplayWindow* w = fStack.Find(id))
        w->running = running;
}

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
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStack.StartDrag(message, image, offset, mode);
    }
    Wake();
}

std::vector<display_mode_info> SdlDisplay::DisplayModes() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fModes;
}

status_t SdlDisplay::SetFullScreen(display_window_id id, bool fullScreen)
{
    BRect frame;
    {
        std::lock_guard<std::mutex> lock(fLock);
        status_t status = fStack.SetFullScreen(id, fullScreen);
        if (status != B_OK)
            return status;
        frame = fullScreen ? fScreen : fStack.Find(id)->spec.frame;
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
        if (w->spec.kind != DISPLAY_WINDOW_BORDERLESS)
            SDL_SetWindowBordered(window, fullScreen ? SDL_FALSE : SDL_TRUE);
        SDL_SetWindowPosition(window, (int)frame.left, (int)frame.top);
        SDL_SetWindowSize(window, std::max(1, (int)frame.Width() + 1),
                          std::max(1, (int)frame.Height() + 1));
        it->second.surface = nullptr;
        it->second.pending.assign(1, BRect(0, 0, w->width - 1, w->height - 1));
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
        if (bitmap && fOverlaysWork)
            fOverlays[id] = {bitmap, source, dest, keyWord & 0xffffff};
        else
            fOverlays.erase(id);
    }
    Wake();
}

} // namespace

Display* create_sdl_display(std::string* error)
{
    auto display = std::make_unique<SdlDisplay>();
    if (!display->Open(error))
        return nullptr;
    return display.release();
}

} // namespace kit_private
