/*
 * Shows a label and, right of fDivider, a box that opens a menu through a MenuSession. A mouse
 * press opens it in press-and-drag mode, a key opens it with the first item highlighted. Scripting
 * takes another path: ResolveSpecifier claims the properties in the table, and MessageReceived
 * hands the message to AnswerScript, which reads or sets the value and replies. The field owns
 * both menu and session, and the menu may be null, so its uses are guarded.
 */
#include "MenuField.h"

#include <algorithm>
#include <cmath>

#include "AppDefs.h"
#include "InterfaceDefs.h"
#include "MenuItem.h"
#include "MessageFilter.h"
#include "PropertyInfo.h"
#include "Window.h"
#include "ScriptReplies.h"
#include "private/ControlLook.h"
#include "private/MenuSession.h"

using namespace kit_private;

namespace
{

// Stored as extra_data in the table below, so AnswerScript can tell the properties apart whatever
// their order there.
enum { kValue = 1, kLabel, kEnabled };

// The empty last entry marks the end for BPropertyInfo. AnswerScript uses the index from FindMatch
// directly in this array.
const property_info kMenuFieldProperties[] = {
    {"Value",
     {B_GET_PROPERTY, B_SET_PROPERTY},
     {},
     "int32: the marked item's index, -1 for none; set by index or by the item's label (string) "
     "as the user's choice would",
     kValue,
     {B_INT32_TYPE, B_STRING_TYPE}},
    {"Label", {B_GET_PROPERTY, B_SET_PROPERTY}, {}, "string: the label", kLabel, {B_STRING_TYPE}},
    {"Enabled",
     {B_GET_PROPERTY, B_SET_PROPERTY},
     {},
     "bool: whether the user may open the menu",
     kEnabled,
     {B_BOOL_TYPE}},
    {},
};

} // namespace

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
                       uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags | B_WILL_DRAW), fMenu(menu),
      fLabel(label ? label : ""), fDivider(0), fEnabled(true), fPressHeld(false),
      fSession(std::make_unique<MenuSession>(this)), fFilter(nullptr)
{
    // Lets the menu redraw this field when an item changes, and lets OwnerWindow find a window
    // while the menu itself is in none.
    if (fMenu != nullptr)
        fMenu->SetOwnerView(this);
    // A labelled field starts split in half: layouts made for the platform
    // shrink the label's part from there (the full-screen settings to two
    // thirds of it), which a divider fitted to the label would cut.
    fDivider = fLabel.empty() ? 0 : std::floor(frame.Width() / 2);
    // Runs when the session reports its closing, and redraws the box in its raised state.
    fSession->onClosed = [this] {
        fPressHeld = false;
        Invalidate();
    };
}

BMenuField::~BMenuField()
{
    // The session goes first, as it may still have the menu open that is deleted next.
    fSession.reset();
    delete fMenu;
}

void BMenuField::AttachedToWindow()
{
    // Takes over the parent's colour so that the area around the label blends in with it.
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
    // Closing comes before the filter is removed, and removal before the delete, so neither the
    // session nor the window works with a filter that is gone.
    fSession->Close();
    if (fFilter != nullptr) {
        Window()->RemoveCommonFilter(fFilter);
        delete fFilter;
        fFilter = nullptr;
    }
    BView::DetachedFromWindow();
}

// Centres the box vertically and caps its height. With bounds 30 high and a line height of 15, the
// box is min(30, 22) = 22 high and runs from floor(4) = 4 to 26. In a lower view it shrinks to the
// view's height.
BRect BMenuField::MenuFrame() const
{
    BRect bounds = Bounds();
    float height = std::min(bounds.Height(), std::ceil(line_height(this)) + 7);
    float top = std::floor(bounds.top + (bounds.Height() - height) / 2);
    return BRect(bounds.left + fDivider, top, bounds.right, top + height);
}

// Shows the marked item's label when the menu asks for that, and otherwise, or with nothing
// marked, the menu's name. A missing menu or name gives an empty string, so Draw can use the
// result unchecked.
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
    // This rectangle sets no clipping; it marks where the text should end. For inner.right = 150
    // the arrow ends at 146 and the text area at 134.
    textClip.right = arrowRight - 12;
    draw_label(this, MenuLabel(), inner.left + 4, centered_baseline(this, box), enabled);
    // Drawn after the label on purpose: painting the face from 135 on covers the end of a long
    // label, and the arrow then goes on top. Drawing the label last would run it through the
    // arrow.
    SetHighColor(face);
    FillRect(BRect(textClip.right + 1, inner.top, inner.right, inner.bottom));
    SetHighColor(enabled ? make_color(0, 0, 0) : text_color(false));
    FillTriangle(BPoint(arrowRight - 8, cy - 2), BPoint(arrowRight, cy - 2),
                 BPoint(arrowRight - 4, cy + 2));
}

// pressHeld is true for the mouse and false for the keyboard, where the first item is highlighted
// so that there is a starting point. The menu opens just below the box, and the box's width is
// passed along with it.
void BMenuField::OpenMenu(bool pressHeld)
{
    if (fMenu == nullptr || !IsEnabled() || Window() == nullptr)
        return;
    BRect box = MenuFrame();
    BPoint screen = ConvertToScreen(BPoint(box.left, box.bottom + 1));
    fSession->Open(fMenu, screen, box.Width() + 1, !pressHeld);
    // Set after Open, so that an onClosed call during opening could not clear it.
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
    // While the menu is open, a press anywhere in the field closes it, the label included. Opening
    // needs a press inside the box.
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

// Ends press-and-drag. If the session does not take the release, letting go over the box leaves
// the menu open, as after a plain click, and letting go elsewhere closes it.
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

// Space, Enter and Down open a closed menu. Other keys, and those arriving while it is open, go to
// BView.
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
    // The session is asked first; a message it takes is not looked at as a script request.
    if (fSession->HandleMessage(message) || AnswerScript(message))
        return;
    BView::MessageReceived(message);
}

BHandler* BMenuField::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
                                       int32 form, const char* property)
{
    // Claiming the message makes this field its target, so it comes back through MessageReceived
    // to AnswerScript.
    if (BPropertyInfo(kMenuFieldProperties).FindMatch(message, index, form, property) >= 0)
        return this;
    return BView::ResolveSpecifier(message, index, specifier, form, property);
}

status_t BMenuField::GetSupportedSuites(BMessage* data)
{
    if (data == nullptr)
        return B_BAD_VALUE;
    // The field's own suite is added before the inherited ones, and a failure here is returned
    // without asking BView.
    status_t status =
        BPropertyInfo(kMenuFieldProperties).AddSuite(data, "suite/x-vnd.kit-menu-field");
    return status == B_OK ? BView::GetSupportedSuites(data) : status;
}

// Returns false for a message that matches no property, which leaves it to BView. After a match it
// returns true even when the value was bad, because an error reply has then been sent. The table
// lists get and set alone, so what is not a get is handled as a set.
bool BMenuField::AnswerScript(BMessage* message)
{
    int32 form = 0;
    const char* property = nullptr;
    int32 match = -1;
    if (current_property(message, &form, &property))
        match = BPropertyInfo(kMenuFieldProperties).FindMatch(message, 0, form, property);
    if (match < 0)
        return false;
    const uint32 which = kMenuFieldProperties[match].extra_data;
    if (message->what == B_GET_PROPERTY) {
        BMessage reply;
        if (which == kValue)
            reply.AddInt32("result", fMenu != nullptr ? fMenu->FindMarkedIndex() : -1);
        else if (which == kLabel)
            reply.AddString("result", Label());
        else
            reply.AddBool("result", IsEnabled());
        reply_script(message, &reply);
        return true;
    }
    if (which == kValue) {
        ChooseByScript(message, property);
        return true;
    }
    status_t status = B_OK;
    if (which == kLabel) {
        const char* label = nullptr;
        status = find_script_string(message, &label);
        if (status == B_OK)
            SetLabel(label);
        else
            reply_bad_data(message, status, property, this, "a string");
    } else {
        bool enabled = false;
        status = find_script_bool(message, &enabled);
        if (status == B_OK)
            SetEnabled(enabled);
        else
            reply_bad_data(message, status, property, this, "a bool");
    }
    // Sent just on success, since reply_bad_data has already answered a failure and the sender
    // expects one reply.
    if (status == B_OK)
        reply_script_done(message);
    return true;
}

// Tries the data as a label first, then as an index. The failing paths reply with their own error
// and return, so the final reply is reached just after the choice.
void BMenuField::ChooseByScript(BMessage* message, const char* property)
{
    const std::string name = script_handler_name(this);
    const char* label = nullptr;
    int32 index = -1;
    BMenuItem* item = nullptr;
    if (find_script_string(message, &label) == B_OK) {
        item = fMenu != nullptr ? fMenu->FindItem(label) : nullptr;
        if (item == nullptr) {
            reply_script_error(message, B_NAME_NOT_FOUND, name + " has no item \"" + label + "\"");
            return;
        }
    } else if (status_t status = find_script_int32(message, &index); status == B_OK) {
        item = fMenu != nullptr ? fMenu->ItemAt(index) : nullptr;
        if (item == nullptr) {
            reply_script_error(message, B_BAD_INDEX,
                               name + " has no item " + std::to_string(index) + ": it has " +
                                   std::to_string(fMenu != nullptr ? fMenu->CountItems() : 0));
            return;
        }
    } else {
        // The status declared in the condition above is still in scope here, and it is the error
        // from the index lookup, not from the label lookup.
        reply_bad_data(message, status, property, this, "an item's index or label");
        return;
    }
    // Being found is not enough: a separator or an item that opens a submenu has nothing to
    // choose, and a disabled field or item refuses scripts as it refuses the user.
    if (!IsEnabled() || !item->IsEnabled() || item->IsSeparator() || item->Submenu() != nullptr) {
        reply_script_error(message, B_NOT_ALLOWED,
                           std::string("the item \"") + item->Label() + "\" of " + name +
                               " cannot be chosen now");
        return;
    }
    fMenu->ChooseItem(item);
    Invalidate();
    reply_script_done(message);
}

// Measures the labels of the menu's own items so that the box need not resize when the choice
// changes. A divider of 100 and a widest label of 62.4 give ceil(192.4) = 193.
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

// Null counts as an empty label. The divider stays where it is, so a caller who adds or drops a
// label has to set it as well.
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
    // An open menu is closed before it is disabled, so the user is not left with a menu in which
    // nothing can be chosen.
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

// Negative values become 0, which keeps the box from starting left of the view. There is no upper
// limit.
void BMenuField::SetDivider(float divider)
{
    fDivider = std::max(0.0f, divider);
    Invalidate();
}

float BMenuField::Divider() const
{
    return fDivider;
}
