#include "Window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>

#include "AppDefs.h"
#include "Application.h"
#include "Bitmap.h"
#include "InterfaceDefs.h"
#include "MenuBar.h"
#include "View.h"
#include "app/private/ApplicationHooks.h"
#include "app/private/DisplayDelivery.h"
#include "interface/private/ViewState.h"
#include "interface/private/WindowState.h"

using kit_private::display;
using kit_private::WindowState;

namespace
{

// Windows may still be closing on their own threads while the process exits,
// so the list is never destroyed.
std::mutex& windows_lock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::vector<BWindow*>& windows()
{
    static std::vector<BWindow*>* list = new std::vector<BWindow*>;
    return *list;
}

int32 count_windows()
{
    std::lock_guard<std::mutex> lock(windows_lock());
    return (int32)windows().size();
}

BWindow* window_at(int32 index)
{
    std::lock_guard<std::mutex> lock(windows_lock());
    return index >= 0 && index < (int32)windows().size() ? windows()[index] : nullptr;
}

void set_cursor_visible(bool visible)
{
    if (kit_private::Display* d = display())
        d->SetCursorVisible(visible);
}

uint32 current_modifiers()
{
    kit_private::Display* d = display();
    return d ? d->Modifiers() : 0;
}

constexpr uint32 kOverlayKeyWord = ((uint32)kit_private::kOverlayKey.red << 16) |
                                   ((uint32)kit_private::kOverlayKey.green << 8) |
                                   kit_private::kOverlayKey.blue;

bool overlays_available(color_space space)
{
    kit_private::Display* d = display();
    return d && d->OverlaysAvailable(space);
}

// The display and the window list are what the application object reaches
// through its hooks.
const bool sHooksInstalled = [] {
    kit_private::application_hooks& hooks = kit_private::app_hooks();
    hooks.startDisplay = kit_private::start_display;
    hooks.displayName = kit_private::display_name;
    hooks.stopDisplay = kit_private::stop_display;
    hooks.setCursorVisible = set_cursor_visible;
    hooks.countWindows = count_windows;
    hooks.windowAt = window_at;
    kit_private::set_modifiers_hook(current_modifiers);
    kit_private::set_can_overlay_hook(overlays_available);
    return true;
}();

// The event's point in the coordinates of the view that gets it.
void set_view_where(BMessage* message, BPoint local)
{
    message->RemoveName("be:view_where");
    message->AddPoint("be:view_where", local);
}

kit_private::display_window_kind kind_for(window_look look)
{
    switch (look) {
    case B_NO_BORDER_WINDOW_LOOK:
        return kit_private::DISPLAY_WINDOW_BORDERLESS;
    case B_FLOATING_WINDOW_LOOK:
        return kit_private::DISPLAY_WINDOW_FLOATING;
    case B_MODAL_WINDOW_LOOK:
        return kit_private::DISPLAY_WINDOW_MODAL;
    default:
        return kit_private::DISPLAY_WINDOW_NORMAL;
    }
}

bool is_mouse_message(uint32 what)
{
    return what == B_MOUSE_DOWN || what == B_MOUSE_UP || what == B_MOUSE_MOVED;
}

// The modifiers a shortcut is told apart by: Ctrl reports both command and
// control, so control alone says nothing more.
uint32 shortcut_modifiers(uint32 modifiers)
{
    return (modifiers & (B_COMMAND_KEY | B_SHIFT_KEY | B_OPTION_KEY)) | B_COMMAND_KEY;
}

void collect_views(BView* view, std::vector<BView*>* out)
{
    out->push_back(view);
    for (int32 i = 0; i < view->CountChildren(); i++)
        collect_views(view->ChildAt(i), out);
}

bool shown_in_tree(BView* view)
{
    for (BView* v = view; v; v = v->Parent())
        if (v->IsHidden())
            return false;
    return true;
}

} // namespace

namespace kit_private
{

int32 WindowState::Width() const
{
    return std::max<int32>(1, (int32)std::floor(frame.Width()) + 1);
}

int32 WindowState::Height() const
{
    return std::max<int32>(1, (int32)std::floor(frame.Height()) + 1);
}

void WindowState::ResizeBuffer()
{
    int32 w = Width(), h = Height();
    if (w == bufferWidth && h == bufferHeight)
        return;
    rgb_color c = ui_color(B_PANEL_BACKGROUND_COLOR);
    uint32 fill = 0xff000000u | ((uint32)c.red << 16) | ((uint32)c.green << 8) | c.blue;
    std::vector<uint32> next((size_t)w * h, fill);
    for (int32 y = 0; y < std::min(h, bufferHeight); y++)
        std::memcpy(&next[(size_t)y * w], &buffer[(size_t)y * bufferWidth],
                    sizeof(uint32) * std::min(w, bufferWidth));
    buffer = std::move(next);
    bufferWidth = w;
    bufferHeight = h;
}

bool WindowState::GetDrawTarget(DrawTarget* target)
{
    if (buffer.empty())
        return false;
    target->bits = buffer.data();
    target->bytesPerRow = bufferWidth * 4;
    target->width = bufferWidth;
    target->height = bufferHeight;
    target->space = B_RGB32;
    return true;
}

void WindowState::Drew(BRect hostRect)
{
    if (hostRect.IsValid())
        drawn.push_back(hostRect);
}

void WindowState::InvalidateRect(BRect hostRect)
{
    BRect r = hostRect & BRect(0, 0, bufferWidth - 1, bufferHeight - 1);
    if (!r.IsValid())
        return;
    dirty.push_back(r);
    if (!updateQueued) {
        updateQueued = true;
        window->PostMessage(kWindowUpdate);
    }
}

void WindowState::Update()
{
    updateQueued = false;
    if (updatesDisabled > 0 || dirty.empty() || !top)
        return;
    // One pass over the bounding box: every view it touches draws once.
    BRect area = dirty[0];
    for (BRect r : dirty)
        area = area | r;
    dirty.clear();
    top->DrawTree(area);
    drawn.push_back(area);
}

void WindowState::Present()
{
    FollowOverlay();
    if (drawn.empty() || !id)
        return;
    if (hideLevel > 0) {
        // Shown again, the window redraws all of itself anyway.
        drawn.clear();
        return;
    }
    if (Display* d = display())
        d->Present(id, buffer.data(), bufferWidth * 4, bufferWidth, bufferHeight, drawn);
    drawn.clear();
}

void WindowState::FlushHost()
{
    Present();
}

BPoint WindowState::ScreenOrigin() const
{
    return frame.LeftTop();
}

void WindowState::ViewAdded(BView* view)
{
    views.push_back(view);
    window->AddHandler(view);
    // What a view does not take passes to its parent, and from the top view
    // to the window: a file dropped on a label reaches the panel around it.
    if (view->Parent() && view->NextHandler() == window)
        view->SetNextHandler(view->Parent());
}

void WindowState::ViewRemoved(BView* view)
{
    std::erase(views, view);
    if (view->Parent() && view->NextHandler() == view->Parent())
        view->SetNextHandler(nullptr);
    window->RemoveHandler(view);
    if (focus == view)
        focus = nullptr;
    if (underPointer == view)
        underPointer = nullptr;
    if (pointerTarget == view)
        pointerTarget = nullptr;
    if (pressed == view)
        pressed = nullptr;
    if (dragLeftBehind == view)
        dragLeftBehind = nullptr;
    if (overlayView == view)
        ClearViewOverlay(view);
}

bool WindowState::StillHere(BView* view) const
{
    return view && std::find(views.begin(), views.end(), view) != views.end();
}

void WindowState::SetFocusView(BView* view, bool focused)
{
    if (!focused) {
        if (focus == view)
            focus = nullptr;
        return;
    }
    if (focus == view)
        return;
    BView* old = focus;
    focus = view;
    if (old && StillHere(old))
        old->MakeFocus(false);
}

void WindowState::SetMouseEventMask(BView* view, uint32 mask, uint32)
{
    if (mask & B_POINTER_EVENTS)
        pointerTarget = view;
    else if (pointerTarget == view)
        pointerTarget = nullptr;
}

void WindowState::GetMouse(BPoint* hostWhere, uint32* buttons, bool checkQueue)
{
    BMessage* current = window->CurrentMessage();
    BPoint where = lastWhere;
    uint32 pressedButtons = lastButtons;
    if (!checkQueue && current && is_mouse_message(current->what)) {
        int32 b = 0;
        current->FindPoint("where", &where);
        if (current->FindInt32("buttons", &b) == B_OK)
            pressedButtons = (uint32)b;
    } else if (Display* d = display()) {
        BPoint screen;
        d->GetPointer(&screen, &pressedButtons);
        where = screen - frame.LeftTop();
    }
    if (hostWhere)
        *hostWhere = where;
    if (buttons)
        *buttons = pressedButtons;
}

void WindowState::StartDrag(BView* view, const BMessage& message, BBitmap* image, drawing_mode mode,
                            BPoint offset, BHandler*)
{
    Display* d = display();
    if (!d || !id) {
        delete image;
        return;
    }
    BView* under = top && window->Bounds().Contains(lastWhere) ? top->ViewAt(lastWhere) : nullptr;
    dragBegun = true;
    dragLeftBehind = under != view ? view : nullptr;
    d->StartDrag(id, message, image, offset, mode);
}

status_t WindowState::SetViewOverlay(BView* view, const BBitmap* bitmap, BRect srcRect,
                                     BRect hostDestRect, rgb_color* colorKey, uint32 followFlags)
{
    Display* d = display();
    if (!d || !id || !bitmap || !d->OverlaysAvailable(bitmap->ColorSpace()))
        return B_UNSUPPORTED;
    *colorKey = kOverlayKey;
    overlayView = view;
    overlay.bitmap = bitmap;
    overlay.source = srcRect;
    overlay.dest = view->ConvertFromHost(hostDestRect);
    overlay.bounds = view->Bounds();
    overlay.followFlags = followFlags;
    overlay.shown = hostDestRect;
    d->SetWindowOverlay(id, bitmap, srcRect, hostDestRect, kOverlayKeyWord);
    return B_OK;
}

void WindowState::FollowOverlay()
{
    if (!overlayView || !id)
        return;
    BRect bounds = overlayView->Bounds();
    float dx = bounds.Width() - overlay.bounds.Width();
    float dy = bounds.Height() - overlay.bounds.Height();
    uint32 f = overlay.followFlags;
    BRect dest(follow_edge(f & 0xf, overlay.dest.left, dx),
               follow_edge((f >> 8) & 0xf, overlay.dest.top, dy),
               follow_edge((f >> 4) & 0xf, overlay.dest.right, dx),
               follow_edge((f >> 12) & 0xf, overlay.dest.bottom, dy));
    BRect shown = overlayView->ConvertToHost(dest);
    if (shown == overlay.shown)
        return;
    overlay.shown = shown;
    if (Display* d = display())
        d->SetWindowOverlay(id, overlay.bitmap, overlay.source, shown, kOverlayKeyWord);
}

void WindowState::ClearViewOverlay(BView* view)
{
    if (view != overlayView)
        return;
    overlayView = nullptr;
    if (Display* d = display(); d && id)
        d->SetWindowOverlay(id, nullptr, BRect(), BRect(), 0);
}

void WindowState::SetFrame(BRect newFrame, bool tellDisplay)
{
    bool resized = newFrame.Width() != frame.Width() || newFrame.Height() != frame.Height();
    bool moved = newFrame.LeftTop() != frame.LeftTop();
    frame = newFrame;
    if (tellDisplay && id)
        if (Display* d = display())
            d->SetWindowFrame(id, frame);
    if (resized) {
        ResizeBuffer();
        if (top)
            top->ResizeTo(frame.Width(), frame.Height());
        InvalidateRect(BRect(0, 0, bufferWidth - 1, bufferHeight - 1));
        window->FrameResized(frame.Width(), frame.Height());
    }
    if (moved)
        window->FrameMoved(frame.LeftTop());
}

BPoint WindowState::TakePointer(const BMessage* message)
{
    BPoint where;
    int32 buttons = 0;
    message->FindPoint("where", &where);
    message->FindInt32("buttons", &buttons);
    lastWhere = where;
    lastButtons = (uint32)buttons;
    return where;
}

void WindowState::MouseDown(BMessage* message)
{
    const BPoint where = TakePointer(message);
    if (message->HasField(kDisplayActivatingClick) && !(flags & B_WILL_ACCEPT_FIRST_CLICK))
        return;
    BView* view = top ? top->ViewAt(where) : nullptr;
    if (!view)
        return;
    pressed = view;
    BPoint local = view->ConvertFromHost(where);
    set_view_where(message, local);
    view->MouseDown(local);
}

void WindowState::MouseUp(BMessage* message)
{
    const BPoint where = TakePointer(message);
    BView* under = top && window->Bounds().Contains(where) ? top->ViewAt(where) : nullptr;
    std::vector<BView*> targets;
    if (under)
        targets.push_back(under);
    if (pointerTarget && pointerTarget != under)
        targets.push_back(pointerTarget);
    if (targets.empty() && pressed)
        targets.push_back(pressed);
    pointerTarget = nullptr;
    pressed = nullptr;
    dragBegun = false;
    dragLeftBehind = nullptr;
    for (BView* view : targets) {
        if (!StillHere(view))
            continue;
        BPoint local = view->ConvertFromHost(where);
        set_view_where(message, local);
        view->MouseUp(local);
    }
}

void WindowState::MouseMoved(BMessage* message)
{
    const BPoint where = TakePointer(message);
    BMessage drag;
    bool dragging = message->FindMessage(kDisplayDragMessage, &drag) == B_OK;
    bool left = message->HasField(kDisplayPointerLeft);
    BView* now = !left && top && window->Bounds().Contains(where) ? top->ViewAt(where) : nullptr;
    BView* before = StillHere(underPointer) ? underPointer : nullptr;
    underPointer = now;
    BView* leftBehind = nullptr;
    if (dragging && dragBegun) {
        before = nullptr;
        leftBehind = StillHere(dragLeftBehind) ? dragLeftBehind : nullptr;
        dragBegun = false;
        dragLeftBehind = nullptr;
    }

    // Only the view that held the pointer, the one that holds it now, the
    // one that asked for every pointer event and a drag's source left
    // behind hear about the move.
    std::vector<BView*> targets;
    for (BView* v : {before, now, pointerTarget, leftBehind})
        if (v && std::find(targets.begin(), targets.end(), v) == targets.end())
            targets.push_back(v);
    auto tell = [&](BView* view, uint32 transit) {
        BPoint local = view->ConvertFromHost(where);
        set_view_where(message, local);
        message->RemoveName("be:transit");
        message->AddInt32("be:transit", (int32)transit);
        view->MouseMoved(local, transit, dragging ? &drag : nullptr);
    };
    for (BView* view : targets) {
        if (!StillHere(view))
            continue;
        bool wasInside = view == before, isInside = view == now;
        uint32 transit = isInside ? (wasInside ? B_INSIDE_VIEW : B_ENTERED_VIEW)
                                  : (wasInside ? B_EXITED_VIEW : B_OUTSIDE_VIEW);
        // The drag began outside its source: it has left the source, even
        // when the pointer is back over it now.
        if (view == leftBehind) {
            if (transit != B_ENTERED_VIEW) {
                transit = B_EXITED_VIEW;
            } else {
                tell(view, B_EXITED_VIEW);
                if (!StillHere(view))
                    continue;
            }
        }
        tell(view, transit);
    }
}

void WindowState::KeyDown(BMessage* message)
{
    const char* bytes = nullptr;
    if (message->FindString("bytes", &bytes) != B_OK || !bytes)
        bytes = "";
    int32 modifiers = 0;
    message->FindInt32("modifiers", &modifiers);
    uint32 mods = (uint32)modifiers;
    if ((mods & B_COMMAND_KEY) && bytes[0] && Shortcut((uint8)bytes[0], mods))
        return;
    if (bytes[0] == B_TAB && !(mods & (B_COMMAND_KEY | B_OPTION_KEY))) {
        Navigate((mods & B_SHIFT_KEY) != 0);
        return;
    }
    // Without a focus view the window itself gets the key (a full-screen
    // window has no views to take it).
    if (focus)
        focus->KeyDown(bytes, (int32)strlen(bytes));
    else
        window->MessageReceived(message);
}

void WindowState::KeyUp(BMessage* message)
{
    const char* bytes = nullptr;
    if (message->FindString("bytes", &bytes) != B_OK || !bytes)
        bytes = "";
    if (focus)
        focus->KeyUp(bytes, (int32)strlen(bytes));
    else
        window->MessageReceived(message);
}

bool WindowState::Shortcut(uint32 key, uint32 modifiers)
{
    uint32 lower = (uint32)tolower((int)key);
    uint32 mods = shortcut_modifiers(modifiers);
    for (WindowShortcut& s : shortcuts) {
        if ((uint32)tolower((int)s.key) != lower || shortcut_modifiers(s.modifiers) != mods)
            continue;
        BMessage copy(*s.message);
        copy.AddInt64("when", system_time());
        if (s.target)
            window->PostMessage(&copy, s.target);
        else
            window->PostMessage(&copy);
        return true;
    }
    return keyMenuBar && StillHere(keyMenuBar) && keyMenuBar->InvokeShortcut(lower, mods);
}

void WindowState::Navigate(bool backwards)
{
    if (!top)
        return;
    std::vector<BView*> all, navigable;
    collect_views(top, &all);
    for (BView* v : all)
        if ((v->Flags() & B_NAVIGABLE) && shown_in_tree(v))
            navigable.push_back(v);
    if (navigable.empty())
        return;
    auto it = std::find(navigable.begin(), navigable.end(), focus);
    BView* next;
    if (it == navigable.end())
        next = backwards ? navigable.back() : navigable.front();
    else if (backwards)
        next = it == navigable.begin() ? navigable.back() : *(it - 1);
    else
        next = it + 1 == navigable.end() ? navigable.front() : *(it + 1);
    if (next != focus)
        next->MakeFocus(true);
}

void WindowState::Dropped(BMessage* message)
{
    BPoint screen = message->DropPoint();
    BPoint where = screen - frame.LeftTop();
    BView* view = top && window->Bounds().Contains(where) ? top->ViewAt(where) : nullptr;
    // The top view stands for the window itself.
    if (view && view != top)
        window->BLooper::DispatchMessage(message, view);
    else
        window->MessageReceived(message);
}

} // namespace kit_private

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
    : BLooper(title)
{
    window_look look = B_TITLED_WINDOW_LOOK;
    window_feel feel = B_NORMAL_WINDOW_FEEL;
    switch (type) {
    case B_DOCUMENT_WINDOW:
        look = B_DOCUMENT_WINDOW_LOOK;
        break;
    case B_MODAL_WINDOW:
        look = B_MODAL_WINDOW_LOOK;
        feel = B_MODAL_APP_WINDOW_FEEL;
        break;
    case B_FLOATING_WINDOW:
        look = B_FLOATING_WINDOW_LOOK;
        feel = B_FLOATING_APP_WINDOW_FEEL;
        break;
    case B_BORDERED_WINDOW:
        look = B_BORDERED_WINDOW_LOOK;
        break;
    case B_NO_BORDER_WINDOW:
        look = B_NO_BORDER_WINDOW_LOOK;
        break;
    default:
        break;
    }
    Init(frame, title, look, feel, flags, workspace);
    fWindowState->type = type;
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                 uint32 workspace)
    : BLooper(title)
{
    Init(frame, title, look, feel, flags, workspace);
}

void BWindow::Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                   uint32 workspace)
{
    fWindowState = std::make_unique<WindowState>(this);
    WindowState& s = *fWindowState;
    s.frame = frame;
    s.title = title ? title : "";
    s.look = look;
    s.feel = feel;
    s.flags = flags;
    s.workspaces = workspace;
    switch (look) {
    case B_DOCUMENT_WINDOW_LOOK:
        s.type = B_DOCUMENT_WINDOW;
        break;
    case B_MODAL_WINDOW_LOOK:
        s.type = B_MODAL_WINDOW;
        break;
    case B_FLOATING_WINDOW_LOOK:
        s.type = B_FLOATING_WINDOW;
        break;
    case B_BORDERED_WINDOW_LOOK:
        s.type = B_BORDERED_WINDOW;
        break;
    case B_NO_BORDER_WINDOW_LOOK:
        s.type = B_NO_BORDER_WINDOW;
        break;
    case B_TITLED_WINDOW_LOOK:
        s.type = B_TITLED_WINDOW;
        break;
    default:
        s.type = B_UNTYPED_WINDOW;
        break;
    }
    s.ResizeBuffer();

    s.top = new BView(Bounds(), "top view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    s.top->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    s.top->SetHost(&s, this);

    if (kit_private::Display* d = display()) {
        kit_private::display_window_spec spec;
        spec.frame = frame;
        spec.title = s.title;
        spec.kind = kind_for(look);
        spec.closable = !(flags & B_NOT_CLOSABLE);
        spec.resizable =
            (flags & B_NOT_RESIZABLE) == 0 && (flags & (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE)) !=
                                                  (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE);
        spec.avoidFocus = (flags & B_AVOID_FOCUS) != 0;
        spec.floating = feel == B_FLOATING_SUBSET_WINDOW_FEEL ||
                        feel == B_FLOATING_APP_WINDOW_FEEL || feel == B_FLOATING_ALL_WINDOW_FEEL;
        s.id = d->CreateWindow(spec, BMessenger(this, this));
    }
    std::lock_guard<std::mutex> lock(windows_lock());
    windows().push_back(this);
}

BWindow::~BWindow()
{
    {
        std::lock_guard<std::mutex> lock(windows_lock());
        std::erase(windows(), this);
    }
    WindowState& s = *fWindowState;
    if (s.id)
        if (kit_private::Display* d = display())
            d->DestroyWindow(s.id);
    s.id = 0;
    if (s.top) {
        BView* top = s.top;
        top->SetHost(nullptr, nullptr);
        s.top = nullptr;
        delete top;
    }
}

void BWindow::Quit()
{
    WindowState& s = *fWindowState;
    if (s.id)
        if (kit_private::Display* d = display()) {
            d->SetWindowRunning(s.id, false);
            d->DestroyWindow(s.id);
        }
    s.id = 0;
    BLooper::Quit();
}

bool BWindow::QuitRequested()
{
    return true;
}

thread_id BWindow::Run()
{
    WindowState& s = *fWindowState;
    s.started = true;
    if (s.id)
        if (kit_private::Display* d = display())
            d->SetWindowRunning(s.id, true);
    return BLooper::Run();
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    WindowState& s = *fWindowState;
    if (message->WasDropped() && (handler == this || handler == nullptr)) {
        s.Dropped(message);
        return;
    }
    bool forWindow = handler == this || handler == nullptr;
    switch (message->what) {
    case kit_private::kWindowUpdate:
        s.Update();
        return;
    case kit_private::kDisplaySyncMarker:
        s.Update();
        s.Present();
        message->SendReply(B_NO_REPLY);
        return;
    case B_MOUSE_DOWN:
        if (forWindow)
            return s.MouseDown(message);
        break;
    case B_MOUSE_UP:
        if (forWindow)
            return s.MouseUp(message);
        break;
    case B_MOUSE_MOVED:
        if (forWindow)
            return s.MouseMoved(message);
        break;
    case B_KEY_DOWN:
        if (forWindow)
            return s.KeyDown(message);
        break;
    case B_KEY_UP:
        if (forWindow)
            return s.KeyUp(message);
        break;
    case B_WINDOW_ACTIVATED:
        if (forWindow) {
            bool active = false;
            message->FindBool("active", &active);
            if (active == s.active)
                return;
            s.active = active;
            WindowActivated(active);
            std::vector<BView*> all;
            if (s.top)
                collect_views(s.top, &all);
            for (BView* v : all)
                if (s.StillHere(v))
                    v->WindowActivated(active);
            return;
        }
        break;
    case B_WINDOW_MOVED:
        if (forWindow) {
            BPoint where;
            if (message->FindPoint("where", &where) == B_OK)
                s.SetFrame(s.frame.OffsetToCopy(where), false);
            return;
        }
        break;
    case B_WINDOW_RESIZED:
        if (forWindow) {
            int32 width = 0, height = 0;
            if (message->FindInt32("width", &width) == B_OK &&
                message->FindInt32("height", &height) == B_OK)
                s.SetFrame(
                    BRect(s.frame.left, s.frame.top, s.frame.left + width, s.frame.top + height),
                    false);
            return;
        }
        break;
    case B_QUIT_REQUESTED:
        if (forWindow) {
            if (QuitRequested()) {
                if ((s.flags & B_QUIT_ON_WINDOW_CLOSE) && be_app)
                    be_app->PostMessage(B_QUIT_REQUESTED);
                Quit();
            }
            return;
        }
        break;
    default:
        break;
    }
    BLooper::DispatchMessage(message, handler);
}

void BWindow::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

void BWindow::DispatchFinished()
{
    fWindowState->Present();
}

void BWindow::Show()
{
    WindowState& s = *fWindowState;
    s.hideLevel--;
    if (s.hideLevel == 0) {
        if (s.id)
            if (kit_private::Display* d = display())
                d->SetWindowVisible(s.id, true);
        s.InvalidateRect(Bounds());
    }
    if (!s.started)
        Run();
}

void BWindow::Hide()
{
    WindowState& s = *fWindowState;
    s.hideLevel++;
    if (s.hideLevel == 1 && s.id)
        if (kit_private::Display* d = display())
            d->SetWindowVisible(s.id, false);
}

bool BWindow::IsHidden() const
{
    return fWindowState->hideLevel > 0;
}

void BWindow::Activate(bool active)
{
    WindowState& s = *fWindowState;
    if (active && s.id && !IsHidden())
        if (kit_private::Display* d = display())
            d->ActivateWindow(s.id);
}

bool BWindow::IsActive() const
{
    return fWindowState->active;
}

void BWindow::WindowActivated(bool) {}

void BWindow::FrameMoved(BPoint) {}

void BWindow::FrameResized(float, float) {}

void BWindow::MoveTo(BPoint leftTop)
{
    MoveTo(leftTop.x, leftTop.y);
}

void BWindow::MoveTo(float x, float y)
{
    WindowState& s = *fWindowState;
    s.SetFrame(s.frame.OffsetToCopy(std::round(x), std::round(y)), true);
}

void BWindow::MoveBy(float dx, float dy)
{
    BRect f = fWindowState->frame;
    MoveTo(f.left + dx, f.top + dy);
}

void BWindow::ResizeTo(float width, float height)
{
    WindowState& s = *fWindowState;
    width = std::max(0.0f, std::round(width));
    height = std::max(0.0f, std::round(height));
    s.SetFrame(BRect(s.frame.left, s.frame.top, s.frame.left + width, s.frame.top + height), true);
}

void BWindow::ResizeBy(float dx, float dy)
{
    BRect f = fWindowState->frame;
    ResizeTo(f.Width() + dx, f.Height() + dy);
}

BRect BWindow::Frame() const
{
    return fWindowState->frame;
}

BRect BWindow::Bounds() const
{
    BRect f = fWindowState->frame;
    return BRect(0, 0, f.Width(), f.Height());
}

void BWindow::SetTitle(const char* title)
{
    WindowState& s = *fWindowState;
    s.title = title ? title : "";
    SetName(s.title.c_str());
    if (s.id)
        if (kit_private::Display* d = display())
            d->SetWindowTitle(s.id, s.title.c_str());
}

const char* BWindow::Title() const
{
    return fWindowState->title.c_str();
}

window_look BWindow::Look() const
{
    return fWindowState->look;
}

window_feel BWindow::Feel() const
{
    return fWindowState->feel;
}

window_type BWindow::Type() const
{
    return fWindowState->type;
}

uint32 BWindow::Flags() const
{
    return fWindowState->flags;
}

status_t BWindow::SetFlags(uint32 flags)
{
    fWindowState->flags = flags;
    return B_OK;
}

uint32 BWindow::Workspaces() const
{
    return fWindowState->workspaces;
}

void BWindow::AddChild(BView* child, BView* before)
{
    if (fWindowState->top)
        fWindowState->top->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
    return fWindowState->top && fWindowState->top->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
    return fWindowState->top ? fWindowState->top->CountChildren() : 0;
}

BView* BWindow::ChildAt(int32 index) const
{
    return fWindowState->top ? fWindowState->top->ChildAt(index) : nullptr;
}

BView* BWindow::FindView(const char* name) const
{
    return fWindowState->top ? fWindowState->top->FindView(name) : nullptr;
}

BView* BWindow::FindView(BPoint point) const
{
    BView* top = fWindowState->top;
    if (!top || !Bounds().Contains(point))
        return nullptr;
    BView* view = top->ViewAt(point);
    return view == top ? nullptr : view;
}

BView* BWindow::CurrentFocus() const
{
    return fWindowState->focus;
}

BView* BWindow::LastMouseMovedView() const
{
    return fWindowState->underPointer;
}

void BWindow::SetKeyMenuBar(BMenuBar* bar)
{
    fWindowState->keyMenuBar = bar;
}

BMenuBar* BWindow::KeyMenuBar() const
{
    return fWindowState->keyMenuBar;
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message)
{
    AddShortcut(key, modifiers, message, nullptr);
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
    if (!message)
        return;
    RemoveShortcut(key, modifiers);
    fWindowState->shortcuts.push_back(
        {key, modifiers | B_COMMAND_KEY, std::unique_ptr<BMessage>(message), target});
}

void BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
    uint32 lower = (uint32)tolower((int)key), mods = shortcut_modifiers(modifiers);
    std::erase_if(fWindowState->shortcuts, [&](const kit_private::WindowShortcut& s) {
        return (uint32)tolower((int)s.key) == lower && shortcut_modifiers(s.modifiers) == mods;
    });
}

bool BWindow::HasShortcut(uint32 key, uint32 modifiers)
{
    uint32 lower = (uint32)tolower((int)key), mods = shortcut_modifiers(modifiers);
    for (const auto& s : fWindowState->shortcuts)
        if ((uint32)tolower((int)s.key) == lower && shortcut_modifiers(s.modifiers) == mods)
            return true;
    return false;
}

void BWindow::ConvertToScreen(BPoint* point) const
{
    *point += fWindowState->frame.LeftTop();
}

BPoint BWindow::ConvertToScreen(BPoint point) const
{
    ConvertToScreen(&point);
    return point;
}

void BWindow::ConvertFromScreen(BPoint* point) const
{
    *point -= fWindowState->frame.LeftTop();
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
    ConvertFromScreen(&point);
    return point;
}

void BWindow::ConvertToScreen(BRect* rect) const
{
    rect->OffsetBy(fWindowState->frame.LeftTop());
}

BRect BWindow::ConvertToScreen(BRect rect) const
{
    ConvertToScreen(&rect);
    return rect;
}

void BWindow::ConvertFromScreen(BRect* rect) const
{
    rect->OffsetBy(-fWindowState->frame.LeftTop());
}

BRect BWindow::ConvertFromScreen(BRect rect) const
{
    ConvertFromScreen(&rect);
    return rect;
}

void BWindow::UpdateIfNeeded()
{
    fWindowState->Update();
    fWindowState->Present();
}

bool BWindow::NeedsUpdate() const
{
    return !fWindowState->dirty.empty();
}

void BWindow::DisableUpdates()
{
    fWindowState->updatesDisabled++;
}

void BWindow::EnableUpdates()
{
    WindowState& s = *fWindowState;
    if (s.updatesDisabled > 0 && --s.updatesDisabled == 0 && !s.dirty.empty() && !s.updateQueued) {
        s.updateQueued = true;
        PostMessage(kit_private::kWindowUpdate);
    }
}

void BWindow::Flush() const
{
    fWindowState->Present();
}

void BWindow::Sync() const
{
    fWindowState->Present();
}
