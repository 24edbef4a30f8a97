#include "MenuField.h"

#include <algorithm>
#include <cmath>

#include "InterfaceDefs.h"
#include "MenuItem.h"
#include "MessageFilter.h"
#include "Window.h"
#include "private/ControlLook.h"
#include "private/MenuSession.h"

using namespace kit_private;

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
                       uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags | B_WILL_DRAW), fMenu(menu),
      fLabel(label ? label : ""), fDivider(0), fEnabled(true), fPressHeld(false),
      fSession(std::make_unique<MenuSession>(this)), fFilter(nullptr)
{
    if (fMenu != nullptr)
        fMenu->SetOwnerView(this);
    // A labelled field starts split in half: layouts made for the platform
    // shrink the label's part from there (the full-screen settings to two
    // thirds of it), which a divider fitted to the label would cut.
    fDivider = fLabel.empty() ? 0 : std::floor(frame.Width() / 2);
    fSession->onClosed = [this] {
        fPressHeld = false;
        Invalidate();
    };
}

BMenuField::~BMenuField()
{
    fSession.reset();
    delete fMenu;
}

void BMenuField::AttachedToWindow()
{
    if (Parent() != nullptr) {
        SetViewColor(Parent()->ViewColor());
        SetLowColor(Parent()->ViewColor());
    }
    BView::AttachedToWindow();
    if (Window() == nullptr)
        return;
    fFilter = fSession->CreateWindowFilter();
    Window()->AddCommonFilter(fFilter);
}

void BMenuField::DetachedFromWindow()
{
    fSession->Close();
    if (fFilter != nullptr) {
        Window()->RemoveCommonFilter(fFilter);
        delete fFilter;
        fFilter = nullptr;
    }
    BView::DetachedFromWindow();
}

BRect BMenuField::MenuFrame() const
{
    BRect bounds = Bounds();
    float height = std::min(bounds.Height(), std::ceil(line_height(this)) + 7);
    float top = std::floor(bounds.top + (bounds.Height() - height) / 2);
    return BRect(bounds.left + fDivider, top, bounds.right, top + height);
}

const char* BMenuField::MenuLabel() const
{
    if (fMenu == nullptr)
        return "";
    if (fMenu->IsLabelFromMarked()) {
        if (BMenuItem* marked = fMenu->FindMarked())
            return marked->Label();
    }
    return fMenu->Name() ? fMenu->Name() : "";
}

void BMenuField::Draw(BRect)
{
    BRect bounds = Bounds();
    bool enabled = IsEnabled();
    SetLowColor(ViewColor());
    if (!fLabel.empty())
        draw_label(this, fLabel.c_str(), bounds.left + 1, centered_baseline(this, bounds), enabled);
    BRect box = MenuFrame();
    rgb_color face = enabled ? tint_color_by(panel_color(), 1.15f) : panel_color();
    BRect inner = draw_bevel(this, box, face, IsMenuOpen());
    if (IsFocus() && enabled)
        draw_focus_frame(this, inner.InsetByCopy(-1, -1));
    SetLowColor(IsMenuOpen() ? tint_color_by(face, 0.85f) : face);
    float arrowRight = inner.right - 4;
    float cy = std::floor((inner.top + inner.bottom) / 2) + 0.5f;
    BRect textClip = inner;
    textClip.right = arrowRight - 12;
    draw_label(this, MenuLabel(), inner.left + 4, centered_baseline(this, box), enabled);
    SetHighColor(face);
    FillRect(BRect(textClip.right + 1, inner.top, inner.right, inner.bottom));
    SetHighColor(enabled ? make_color(0, 0, 0) : text_color(false));
    FillTriangle(BPoint(arrowRight - 8, cy - 2), BPoint(arrowRight, cy - 2),
                 BPoint(arrowRight - 4, cy + 2));
}

void BMenuField::OpenMenu(bool pressHeld)
{
    if (fMenu == nullptr || !IsEnabled() || Window() == nullptr)
        return;
    BRect box = MenuFrame();
    BPoint screen = ConvertToScreen(BPoint(box.left, box.bottom + 1));
    fSession->Open(fMenu, screen, box.Width() + 1, !pressHeld);
    fPressHeld = pressHeld;
    Invalidate();
}

void BMenuField::CloseMenu()
{
    fSession->Close();
}

bool BMenuField::IsMenuOpen() const
{
    return fSession->IsOpen();
}

void BMenuField::MouseDown(BPoint where)
{
    if (!IsEnabled())
        return;
    if (IsMenuOpen()) {
        CloseMenu();
        return;
    }
    if (!MenuFrame().Contains(where))
        return;
    SetMouseEventMask(B_POINTER_EVENTS);
    OpenMenu(true);
}

void BMenuField::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (fPressHeld && IsMenuOpen())
        fSession->PointerMoved(ConvertToScreen(where));
}

void BMenuField::MouseUp(BPoint where)
{
    if (!fPressHeld || !IsMenuOpen())
        return;
    fPressHeld = false;
    if (fSession->PointerReleased(ConvertToScreen(where)))
        return;
    if (!MenuFrame().Contains(where))
        CloseMenu();
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes == 1 && IsEnabled() && !IsMenuOpen() &&
        (bytes[0] == B_SPACE || bytes[0] == B_ENTER || bytes[0] == B_DOWN_ARROW)) {
        OpenMenu(false);
        return;
    }
    BView::KeyDown(bytes, numBytes);
}

void BMenuField::MakeFocus(bool focused)
{
    // The window unfocuses the old view after it moved the focus, so the
    // focus may already be elsewhere: redraw in any case.
    BView::MakeFocus(focused);
    Invalidate();
}

void BMenuField::MessageReceived(BMessage* message)
{
    if (fSession->HandleMessage(message))
        return;
    BView::MessageReceived(message);
}

void BMenuField::GetPreferredSize(float* width, float* height)
{
    float widest = 0;
    if (fMenu != nullptr)
        for (int32 i = 0; i < fMenu->CountItems(); i++)
            widest = std::max(widest, StringWidth(fMenu->ItemAt(i)->Label()));
    if (width)
        *width = std::ceil(fDivider + widest + 30);
    if (height)
        *height = std::ceil(line_height(this)) + 8;
}

BMenu* BMenuField::Menu() const
{
    return fMenu;
}

void BMenuField::SetLabel(const char* label)
{
    fLabel = label ? label : "";
    Invalidate();
}

const char* BMenuField::Label() const
{
    return fLabel.c_str();
}

void BMenuField::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    if (!enabled)
        CloseMenu();
    if (fMenu != nullptr)
        fMenu->SetEnabled(enabled);
    Invalidate();
}

bool BMenuField::IsEnabled() const
{
    return fEnabled;
}

void BMenuField::SetDivider(float divider)
{
    fDivider = std::max(0.0f, divider);
    Invalidate();
}

float BMenuField::Divider() const
{
    return fDivider;
}
