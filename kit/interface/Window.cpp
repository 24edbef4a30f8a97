#include "Window.h"

#include <algorithm>
#include <cmath>

#include "AppDefs.h"
#include "Application.h"
#include "InterfaceDefs.h"
#include "View.h"
#include "private/WindowState.h"

using kit_private::display;
using kit_private::WindowState;

namespace
{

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

} // namespace

int32 kit_private::display_window_of(const BWindow* window)
{
    return WindowState::IdOf(window);
}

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
    kit_private::add_window(this, this, s.title.c_str());
}

BWindow::~BWindow()
{
    kit_private::remove_window(this);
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
    case B_INPUT_METHOD_EVENT:
        // What is being composed goes where the keys go.
        if (forWindow && s.focus)
            handler = s.focus;
        break;
    case B_WINDOW_ACTIVATED:
        if (forWindow) {
            bool active = false;
            message->FindBool("active", &active);
            s.Activated(active);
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
    if (AnswerScript(message))
        return;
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
    kit_private::set_window_title(this, s.title.c_str());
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
    std::erase_if(fWindowState->shortcuts,
                  [&](const kit_private::WindowShortcut& s) { return s.Matches(key, modifiers); });
}

bool BWindow::HasShortcut(uint32 key, uint32 modifiers)
{
    return std::any_of(
        fWindowState->shortcuts.begin(), fWindowState->shortcuts.end(),
        [&](const kit_private::WindowShortcut& s) { return s.Matches(key, modifiers); });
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
