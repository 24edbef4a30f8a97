/*
 * Turns the messages of one window into calls on its views, and carries what the views draw to the
 * display. InvalidateRect collects dirty rectangles and posts one kWindowUpdate; Update draws the
 * view tree over them into the back buffer, and Present hands the drawn parts to the Display. The
 * mouse handlers first record the pointer, then look up the view under it from the top view. Views
 * are held as plain pointers, and a hook may remove any of them, so ViewRemoved drops them and
 * StillHere is asked before a remembered view is called.
 */
#include "private/WindowState.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "AppDefs.h"
#include "Bitmap.h"
#include "InterfaceDefs.h"
#include "MenuBar.h"
#include "OS.h"
#include "View.h"
#include "private/ViewState.h"

namespace kit_private
{

namespace
{

// Packed as 0x00RRGGBB without the alpha: the key {1, 0, 1} becomes 0x010001.
constexpr uint32 kOverlayKeyWord =
    ((uint32)kOverlayKey.red << 16) | ((uint32)kOverlayKey.green << 8) | kOverlayKey.blue;

// The event's point in the coordinates of the view that gets it.
void set_view_where(BMessage* message, BPoint local)
{
    // The same message goes to several views in turn, so the point of the previous view has to go
    // first; adding alone would leave two values under the name.
    message->RemoveName("be:view_where");
    message->AddPoint("be:view_where", local);
}

bool is_mouse_message(uint32 what)
{
    return what == B_MOUSE_DOWN || what == B_MOUSE_UP || what == B_MOUSE_MOVED;
}

// The modifiers a shortcut is told apart by: Ctrl reports both command and
// control, so control alone says nothing more.
uint32 shortcut_modifiers(uint32 modifiers)
{
    // Command is always set in the result, so a shortcut registered with shift alone equals one
    // with command and shift. Control and the lock keys drop out.
    return (modifiers & (B_COMMAND_KEY | B_SHIFT_KEY | B_OPTION_KEY)) | B_COMMAND_KEY;
}

// Parents come before their children and siblings in child order, which makes this the order of
// Tab navigation too.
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

bool WindowShortcut::Matches(uint32 otherKey, uint32 otherModifiers) const
{
    return tolower((int)key) == tolower((int)otherKey) &&
           shortcut_modifiers(modifiers) == shortcut_modifiers(otherModifiers);
}

int32 WindowState::Width() const
{
    // A frame's edges are both inside it: one from 0 to 99 has a width of 99 and covers 100
    // pixels. The minimum of 1 keeps the buffer from being empty for an invalid frame.
    return std::max<int32>(1, (int32)std::floor(frame.Width()) + 1);
}

int32 WindowState::Height() const
{
    return std::max<int32>(1, (int32)std::floor(frame.Height()) + 1);
}

// Rows are copied one by one because their length changes with the width. Going from 100x50 to
// 80x60 keeps 80 pixels of each of the 50 old rows, and the 10 new rows stay in the panel colour.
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

// The target points straight into the buffer, so it holds only until ResizeBuffer next replaces
// it. Before the first ResizeBuffer there is nothing to draw into and the answer is false.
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
    // Before the buffer exists its size is 0, the right and bottom edges are -1, and nothing gets
    // queued.
    BRect r = hostRect & BRect(0, 0, bufferWidth - 1, bufferHeight - 1);
    if (!r.IsValid())
        return;
    dirty.push_back(r);
    // One message in the queue is enough for any number of rectangles, since Update takes them
    // all.
    if (!updateQueued) {
        updateQueued = true;
        window->PostMessage(kWindowUpdate);
    }
}

void WindowState::Update()
{
    // Reset before anything else, so that an invalidation made while drawing posts a new message.
    // When updates are disabled the dirty rectangles stay, and a later Update draws them.
    updateQueued = false;
    if (updatesDisabled > 0 || dirty.empty() || !top)
        return;
    // One pass over the bounding box: every view it touches draws once.
    BRect area = dirty[0];
    // Two small rectangles in opposite corners, (0, 0, 9, 9) and (90, 90, 99, 99), therefore
    // redraw all of (0, 0, 99, 99).
    for (BRect r : dirty)
        area = area | r;
    // Emptied before DrawTree: rectangles that views add while drawing belong to the next update
    // and must not be lost.
    dirty.clear();
    top->DrawTree(area);
    drawn.push_back(area);
}

void WindowState::Present()
{
    // Comes before the early returns, because a view can move its overlay without anything having
    // been drawn.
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

// The next handler is changed only if it is the window after AddHandler; one that points elsewhere
// is kept.
void WindowState::ViewAdded(BView* view)
{
    views.push_back(view);
    window->AddHandler(view);
    // What a view does not take passes to its parent, and from the top view
    // to the window: a file dropped on a label reaches the panel around it.
    if (view->Parent() && view->NextHandler() == window)
        view->SetNextHandler(view->Parent());
}

// Each remembered pointer to the view is cleared here, so a new field that holds a view needs its
// line too. keyMenuBar is the exception: Shortcut checks it with StillHere before use.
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

// Compares addresses and never follows the pointer, so it can be asked about a view that has been
// deleted.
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
    // The new focus is stored before the old view is told. If MakeFocus(false) reports back here,
    // the old view is no longer the focus and the new one stays in place.
    BView* old = focus;
    focus = view;
    if (old && StillHere(old))
        old->MakeFocus(false);
}

// One view at a time gets all pointer events, the last to ask. A call without B_POINTER_EVENTS
// gives up only the caller's own claim, and MouseUp ends any claim.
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
    // With checkQueue false, a mouse message being handled answers with its own point and buttons,
    // so a hook sees the state of its event. Otherwise the display is asked, and its screen point
    // made relative to the window: (130, 70) with the frame at (100, 50) gives (30, 20). Without a
    // display the last recorded state serves.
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
    // A drag that cannot start still uses up the image, so the caller must not touch it after the
    // call.
    if (!d || !id) {
        delete image;
        return;
    }
    BView* under = top && window->Bounds().Contains(lastWhere) ? top->ViewAt(lastWhere) : nullptr;
    dragSeen = false;
    dragLeftBehind = under != view ? view : nullptr;
    d->StartDrag(id, message, image, offset, mode);
}

// The colour key is written only on success. The window has one overlay, so a second view's takes
// the place of the first. The bitmap pointer is kept and passed on again by FollowOverlay, so the
// bitmap must live until the overlay is cleared or replaced.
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
    // The flags hold four bits for each edge: left lowest, then right, top and bottom. The edges
    // are worked out from the bounds saved by SetViewOverlay, not from the last position, so
    // rounding cannot add up over many resizes. Bounds grown from a width of 99 to 149 give a dx
    // of 50.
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
    // A view whose overlay was since replaced must not take down the one of another view.
    if (view != overlayView)
        return;
    overlayView = nullptr;
    if (Display* d = display(); d && id)
        d->SetWindowOverlay(id, nullptr, BRect(), BRect(), 0);
}

// The order matters: the frame is stored first, then the buffer gets its new size, then the views
// are resized and may draw into it, and the window's hooks run last, when all of it agrees. A
// frame equal to the old one calls neither hook.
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
    // The click that only activates the window ends here, after its point was recorded but before
    // a view is marked as pressed.
    if (message->HasField(kDisplayActivatingClick) && !(flags & B_WILL_ACCEPT_FIRST_CLICK))
        return;
    BView* view = top ? top->ViewAt(where) : nullptr;
    if (!view)
        return;
    // Set before the hook runs: if MouseDown removes the view, ViewRemoved clears the pointer
    // again.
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
    // The pressed view is only a fallback. Pressed on A and released over B, only B hears of it;
    // released outside the window, A does, unless another view asked for pointer events.
    if (targets.empty() && pressed)
        targets.push_back(pressed);
    // Cleared before the hooks, so that a mask or a drag set up inside MouseUp survives it.
    pointerTarget = nullptr;
    pressed = nullptr;
    dragSeen = false;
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
    // Forgetting the previous view makes the one under the pointer get B_ENTERED_VIEW for the
    // drag, even if the pointer was in it all along.
    if (dragging && !dragSeen) {
        before = nullptr;
        leftBehind = StillHere(dragLeftBehind) ? dragLeftBehind : nullptr;
        dragLeftBehind = nullptr;
    }
    dragSeen = dragging;

    // Only the view that held the pointer, the one that holds it now, the
    // one that asked for every pointer event and a drag's source left
    // behind hear about the move.
    std::vector<BView*> targets;
    // One view can fill several of these roles but is told once. For a move from A to B while C
    // has the pointer events, A gets B_EXITED_VIEW, B gets B_ENTERED_VIEW and C gets
    // B_OUTSIDE_VIEW.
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
            // before is null on this first move, so the source can only come out as outside or
            // entered. Outside turns into exited; entered is preceded by an extra exited, and that
            // hook may remove the view.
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
    // The cast keeps bytes above 127 from turning into negative keys. A key that no shortcut takes
    // goes on to the steps below.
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

// Nothing is filtered here, so the focus view can get the release of a key whose press went to a
// shortcut or to navigation.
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
    for (WindowShortcut& s : shortcuts) {
        if (!s.Matches(key, modifiers))
            continue;
        // A copy is posted, so the registered message stays unstamped for the next press. The
        // first match wins, and the menu bar is asked only when none did.
        BMessage copy(*s.message);
        copy.AddInt64("when", system_time());
        if (s.target)
            window->PostMessage(&copy, s.target);
        else
            window->PostMessage(&copy);
        return true;
    }
    return keyMenuBar && StillHere(keyMenuBar) &&
           keyMenuBar->InvokeShortcut((uint32)tolower((int)key), shortcut_modifiers(modifiers));
}

void WindowState::Activated(bool isActive)
{
    if (isActive == active)
        return;
    active = isActive;
    window->WindowActivated(isActive);
    // The views are listed before any of them is told, and each is checked again at its turn,
    // because a hook may change the tree.
    std::vector<BView*> all;
    if (top)
        collect_views(top, &all);
    for (BView* v : all)
        if (StillHere(v))
            v->WindowActivated(isActive);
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
    // Wraps at both ends: with A, B and C, Tab on C goes to A and Shift-Tab on A goes to C. A
    // focus outside the list, or none, starts at the first or last view.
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
