/*
 * Turns SDL events into calls on the window stack, fStack, which add the messages they cause to
 * the caller's `out` list. HandleEvent is the entry point and passes window events, text and
 * desktop drags on to helpers. The Follow methods and UpdateDragCursor carry state the other way,
 * from the stack to SDL. Stack calls are made with fLock held, while SDL focus and capture calls
 * come after it is released. A desktop drag is spread over several steps: the enter message asks
 * for the file names, FollowDesktopDrag starts the drag when they arrive, and SDL's drop events
 * finish it.
 */
#include "SdlDisplay.h"

#include <algorithm>

#include "AppDefs.h"
#include "OS.h"
#include "SdlKeyMap.h"
#include "X11Peers.h"

namespace kit_private
{

namespace
{

// Only queues a copy of the message for the window's target, so it can be used while fLock is
// held.
void post_later(const DisplayWindow& w, const BMessage& message, std::vector<Delivery>& out)
{
    Delivery d;
    d.target = w.target;
    d.message = message;
    out.push_back(std::move(d));
}

} // namespace

// Searches fNative for the window behind an SDL id. The null test matters: without it, an id SDL
// no longer knows would match an entry that has no native window. The result is 0 when nothing
// matches, and the callers here hold fLock during the search.
display_window_id SdlDisplay::IdFor(Uint32 sdlWindowId) const
{
    SDL_Window* window = SDL_GetWindowFromID(sdlWindowId);
    for (const auto& [id, native] : fNative)
        if (native.window && native.window == window)
            return id;
    return 0;
}

// SDL gives mouse positions relative to the window, so the window's own position is added: a
// window at (100, 50) and an event at (20, 10) give (120, 60). For an unknown window the offset
// stays 0.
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
        // While the stack has a capture, positions outside the window are wanted, so the focus
        // test applies only without one.
        if (!fStack.Captured() && window && SDL_GetMouseFocus() != window)
            break;
        fStack.PointerMoved(p, now, &out);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        BPoint p = ScreenPoint(event.button.windowID, event.button.x, event.button.y);
        uint32 bit = button_bit(event.button.button);
        // Buttons without a bit leave the modifiers, the stack and the capture untouched.
        if (!bit)
            break;
        display_window_id captured;
        {
            std::lock_guard<std::mutex> lock(fLock);
            fStack.SetModifiers(modifiers_from_sdl(SDL_GetModState()));
            // The stack takes the whole set of held buttons, not the change. With 1 held, pressing
            // 2 passes 3; releasing 1 then passes 2.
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
            // SDL's capture ends only when ButtonsChanged reports no capturing window, so a
            // release that leaves the stack's capture in place keeps outside motion coming.
            SDL_CaptureMouse(SDL_FALSE);
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        std::string bytes = bytes_for_key(event.key.keysym.sym, event.key.keysym.mod);
        bool down = event.type == SDL_KEYDOWN;
        std::lock_guard<std::mutex> lock(fLock);
        // Modifiers go first, so that the key below is handled with the state that belongs to it.
        fStack.ModifiersChanged(modifiers_from_sdl(event.key.keysym.mod), now, &out);
        if (down && fTextInputOn && key_types_text(bytes, event.key.keysym.mod)) {
            // The press is held back here and sent by TypeText when SDL delivers the text, which
            // may differ from `bytes`. What is kept is what the text event lacks: scan code, raw
            // character and repeat. The key's release is not held back. Reading bytes[0] relies on
            // key_types_text having checked for exactly one byte.
            fPendingKey = PendingKey{(int32)event.key.keysym.scancode, (uint8)bytes[0],
                                     event.key.repeat != 0};
            break;
        }
        // A key that types nothing (Shift alone, say) only changes the modifiers.
        if (!bytes.empty())
            fStack.Key(down, (int32)event.key.keysym.scancode, bytes, (uint8)bytes[0],
                       event.key.repeat != 0, now, &out);
        break;
    }
    case SDL_TEXTINPUT:
        TypeText(event.text, out);
        break;
    case SDL_TEXTEDITING:
        ComposeText(event.edit, out);
        break;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window, out);
        break;
    case SDL_DROPBEGIN:
        // Names from a drop that never completed must not join this one.
        fDroppedFiles.clear();
        fDropWindow = event.drop.windowID;
        break;
    case SDL_DROPFILE:
        if (event.drop.file) {
            fDroppedFiles.push_back(event.drop.file);
            fDropWindow = event.drop.windowID;
            // SDL hands over ownership of the name, so it is freed once copied.
            SDL_free(event.drop.file);
        }
        break;
    case SDL_DROPCOMPLETE: {
        forget_drop_data(SDL_GetWindowFromID(event.drop.windowID));
        BPoint p;
        // Taken before the test for an empty drop, so that a drop without files does not leave its
        // point waiting for the next one.
        bool placed = fXdnd.TakeDropPoint(&p);
        if (fDroppedFiles.empty()) {
            // A drop whose source went away brings no files: the drag ends here.
            std::lock_guard<std::mutex> lock(fLock);
            fStack.CancelDrag(now, &out);
            break;
        }
        // SDL's drops carry no position: the drag's last one is where it
        // landed, else the pointer.
        if (!placed) {
            int gx = 0, gy = 0;
            SDL_GetGlobalMouseState(&gx, &gy);
            p = BPoint(gx, gy);
        }
        std::lock_guard<std::mutex> lock(fLock);
        display_window_id target = IdFor(fDropWindow);
        DisplayWindow* under = fStack.WindowAt(p);
        DisplayWindow* w = fStack.Find(target);
        // When the point lies over another window or none, it is moved to the nearest place inside
        // the window SDL named. With a frame starting at 100 and a width of 200, x is held to 100
        // through 299, so 350 becomes 299.
        if (w && (!under || under->id != target)) {
            BRect f = w->spec.frame;
            p.x = std::clamp(p.x, f.left, f.left + w->width - 1);
            p.y = std::clamp(p.y, f.top, f.top + w->height - 1);
        }
        fStack.DropFiles(p, fDroppedFiles, now, &out);
        fDroppedFiles.clear();
        break;
    }
    case SDL_SYSWMEVENT:
        HandleDesktopDrag(event, out);
        break;
    default:
        break;
    }
}

void SdlDisplay::HandleDesktopDrag(const SDL_Event& event, std::vector<Delivery>& out)
{
    BPoint p;
    switch (fXdnd.Handle(event, &p)) {
    case XdndReceiver::ENTERED: {
        // A drag whose drop never came to an end goes when the next begins.
        std::lock_guard<std::mutex> lock(fLock);
        fStack.CancelDrag(system_time(), &out);
        break;
    }
    case XdndReceiver::MOVED: {
        // Kept even when no drag has started, because the file names may arrive after the first
        // positions. FollowDesktopDrag then starts from here.
        fDesktopDragPoint = p;
        std::lock_guard<std::mutex> lock(fLock);
        if (fStack.Dragging())
            fStack.MoveExternalDrag(p, system_time(), &out);
        break;
    }
    case XdndReceiver::LEFT: {
        std::lock_guard<std::mutex> lock(fLock);
        fStack.CancelDrag(system_time(), &out);
        break;
    }
    // DROPPED needs no step here: SDL_DROPCOMPLETE ends the drag in HandleEvent, using the point
    // the receiver kept.
    default:
        break;
    }
}

// Starts the stack's drag once the file names have arrived, which can be some time after ENTERED.
// Until then MOVED only records the position.
void SdlDisplay::FollowDesktopDrag(std::vector<Delivery>& out)
{
    std::vector<std::string> paths;
    if (!fXdnd.TakeFiles(&paths) || paths.empty())
        return;
    std::lock_guard<std::mutex> lock(fLock);
    // Names that arrive during a running drag are discarded; TakeFiles has already consumed them.
    if (fStack.Dragging())
        return;
    fStack.StartExternalDrag(paths);
    // Places the new drag at the last known position at once, without waiting for the pointer to
    // move again.
    fStack.MoveExternalDrag(fDesktopDragPoint, system_time(), &out);
}

void SdlDisplay::HandleWindowEvent(const SDL_WindowEvent& event, std::vector<Delivery>& out)
{
    std::lock_guard<std::mutex> lock(fLock);
    display_window_id id = IdFor(event.windowID);
    DisplayWindow* w = fStack.Find(id);
    if (!w)
        return;
    // Indexing would insert an entry for an unknown id, so this comes after the window has been
    // found.
    Native& native = fNative[id];
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        fStack.CloseRequested(id, &out);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Recorded before activation so that FollowActive sees the focus as already in place and
        // does not raise the window again.
        fFocused = id;
        fStack.Activate(id, &out);
        break;
    case SDL_WINDOWEVENT_MOVED: {
        // In full screen the native window covers the monitor, so its position says nothing about
        // the window's frame, which is kept.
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
        // A resize invalidates the surface SDL gave out. It is dropped before the full screen test
        // because that case changes the native size too; CopyToSurface fetches a new one.
        native.surface = nullptr;
        native.RedrawWhole(*w);
        if (w->fullScreen || (event.data1 == w->width && event.data2 == w->height))
            break;
        BRect f = w->spec.frame;
        // The right and bottom edges are inclusive: a width of 300 at left 100 gives right 399.
        // The message below likewise carries 299, not 300.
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
        native.RedrawWhole(*w);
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

// Gives SDL's focus to the window the stack made active. The choice is made under fLock and the
// SDL calls follow after it is released. fFocused is updated even if no native window is found, so
// the same id is not tried again on the next call.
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
    fDragCursor.Follow(fStack.Drag());
}

} // namespace kit_private
