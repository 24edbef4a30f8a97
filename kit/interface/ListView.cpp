/*
 * Shows a column of items, lets the user select them by mouse, keyboard or script, and sends
 * messages on selection and invocation. Items carry their own selected flag, and fTops holds the
 * top of each row; ItemsChanged rebuilds it after an edit, and hit testing, drawing and scrolling
 * then read it. Selection goes through DoSelect, which changes flags and redraws, while its
 * callers report the change once through SelectionDidChange. The list keeps pointers to items but
 * does not delete them.
 */
#include "ListView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "AppDefs.h"
#include "Font.h"
#include "InterfaceDefs.h"
#include "OS.h"
#include "PropertyInfo.h"
#include "ScrollView.h"
#include "Window.h"
#include "ScriptReplies.h"
#include "private/ControlLook.h"

using namespace kit_private;

namespace
{

// How far a pressed row must travel before it counts as a drag.
constexpr float kDragThreshold = 4;

} // namespace

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
                     uint32 flags)
    : BView(frame, name, resizingMode, flags), BInvoker(nullptr, nullptr), fType(type),
      fSelectionMessage(nullptr), fPressedIndex(-1), fPressedWasSelected(false), fTracking(false),
      fDragTried(false), fVScroll(nullptr), fHScroll(nullptr)
{
    // Draw fills rows and the empty space below them with the view colour, so this sets the
    // background of the list.
    SetViewColor(list_background_color());
    SetLowColor(list_background_color());
}

// Frees the selection message it owns. The items are left to whoever created them.
BListView::~BListView()
{
    delete fSelectionMessage;
}

void BListView::AttachedToWindow()
{
    BView::AttachedToWindow();
    // Measures again items that were added before the view was in a window, now with the font it
    // has there.
    ItemsChanged();
}

// Has each item measure itself and stacks the rows: heights 15, 15 and 20 give tops 0, 15 and 30.
// fTops must keep one entry for each item, in the same order.
void BListView::RecomputeHeights()
{
    BFont font;
    GetFont(&font);
    fTops.resize(fItems.size());
    float top = 0;
    for (size_t i = 0; i < fItems.size(); i++) {
        fItems[i]->Update(this, &font);
        fTops[i] = top;
        top += fItems[i]->Height();
    }
}

// Must follow each change to fItems. The heights come first because the scroll bars are set from
// them.
void BListView::ItemsChanged()
{
    RecomputeHeights();
    UpdateScrollBar();
    Invalidate();
}

float BListView::DataHeight() const
{
    if (fItems.empty())
        return 0;
    // The end of the last row is the total, so no summing is needed: 30 + 20 = 50 in the example
    // above.
    return fTops.back() + fItems.back()->Height();
}

// The widest row including its indent, which sets the horizontal scroll range.
float BListView::DataWidth() const
{
    float width = 0;
    for (size_t i = 0; i < fItems.size(); i++)
        width = std::max(width, RowIndent(int32(i)) + fItems[i]->Width());
    return width;
}

void BListView::UpdateScrollBar()
{
    if (fVScroll != nullptr) {
        // A rectangle's Height() is bottom minus top, one less than the pixel rows it covers.
        // Bounds from 0 to 99 show 100; with 250 of data the range ends at 150 and the proportion
        // is 0.4.
        float visible = Bounds().Height() + 1;
        float data = DataHeight();
        fVScroll->SetRange(0, std::max(0.0f, data - visible));
        fVScroll->SetProportion(data > 0 ? std::min(1.0f, visible / data) : 1.0f);
        // A small step is the first row's height, at least 1, or 16 for an empty list. A large
        // step leaves one row in view: with 100 visible and rows of 15 it moves 85.
        float row = fItems.empty() ? 16 : std::max(1.0f, fItems.front()->Height());
        fVScroll->SetSteps(row, std::max(row, visible - row));
    }
    if (fHScroll != nullptr) {
        float visible = Bounds().Width() + 1;
        float data = DataWidth();
        fHScroll->SetRange(0, std::max(0.0f, data - visible));
        fHScroll->SetProportion(data > 0 ? std::min(1.0f, visible / data) : 1.0f);
        fHScroll->SetSteps(10, std::max(10.0f, visible - 10));
    }
}

// A null scroll view clears both pointers, after which UpdateScrollBar does nothing.
void BListView::TargetedByScrollView(BScrollView* scrollView)
{
    fVScroll = scrollView ? scrollView->ScrollBar(B_VERTICAL) : nullptr;
    fHScroll = scrollView ? scrollView->ScrollBar(B_HORIZONTAL) : nullptr;
    UpdateScrollBar();
}

void BListView::FrameResized(float width, float height)
{
    BView::FrameResized(width, height);
    UpdateScrollBar();
    Invalidate();
}

void BListView::Draw(BRect updateRect)
{
    // Subclasses draw before and after the rows with their own colours.
    PushState();
    for (size_t i = 0; i < fItems.size(); i++) {
        BRect frame = ItemFrame(int32(i));
        if (frame.bottom < updateRect.top)
            continue;
        // Rows are stacked downwards, so once one starts below the update area the rest do too.
        if (frame.top > updateRect.bottom)
            break;
        // Set again for each row, because DrawItem may have changed the colour. The fill covers
        // the full width, before the indent is taken off.
        SetHighColor(ViewColor());
        FillRect(frame);
        frame.left += RowIndent(int32(i));
        fItems[i]->DrawItem(this, frame, false);
    }
    float bottom = DataHeight();
    // Clears the part of the update area below the last row, where removed rows may still show.
    if (bottom <= updateRect.bottom) {
        SetHighColor(ViewColor());
        FillRect(BRect(updateRect.left, std::max(bottom, updateRect.top), updateRect.right,
                       updateRect.bottom));
    }
    // Drawn after the rows, or their backgrounds would cover it. It marks the topmost selected
    // row.
    if (IsFocus() && Window() != nullptr && (Flags() & B_NAVIGABLE)) {
        int32 selected = CurrentSelection(0);
        if (selected >= 0)
            draw_focus_frame(this, ItemFrame(selected));
    }
    PopState();
}

// Draw and DataWidth both take the indent from here, so the drawn position and the scroll range
// agree.
float BListView::RowIndent(int32) const
{
    return 0;
}

// True means the press has been dealt with, and MouseDown then neither selects nor tracks.
bool BListView::HandleRowPress(int32, BPoint)
{
    return false;
}

void BListView::MouseDown(BPoint where)
{
    if ((Flags() & B_NAVIGABLE) && !IsFocus())
        MakeFocus(true);
    int32 index = IndexOf(where);
    if (index >= 0 && HandleRowPress(index, where))
        return;
    int32 clicks = 1;
    if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
        Window()->CurrentMessage()->FindInt32("clicks", &clicks);
    if (index < 0) {
        DeselectAll();
        return;
    }
    fPressedIndex = index;
    // Recorded before Select changes it; the double-click test and InitiateDrag need the state
    // from before the press.
    fPressedWasSelected = IsItemSelected(index);
    fPressPoint = where;
    fTracking = true;
    fDragTried = false;
    SetMouseEventMask(B_POINTER_EVENTS);
    // Shift adds to the selection and does not toggle: pressing a selected row with Shift leaves
    // it selected.
    bool extend = fType == B_MULTIPLE_SELECTION_LIST && (modifiers() & B_SHIFT_KEY);
    // A plain press on a selected row keeps the selection, so several selected rows can be dragged
    // together.
    if (!fPressedWasSelected || extend)
        Select(index, extend);
    // The first click selects the row, and the second finds it selected and invokes. A second
    // click that lands on a row not yet selected only selects it.
    if (clicks >= 2 && fPressedWasSelected)
        Invoke();
}

void BListView::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (!fTracking || fPressedIndex < 0)
        return;
    // A drag is offered once for each press, with the original point. A move of 3 by 2 is about
    // 3.6 and still counts as a click; 3 by 3 is about 4.2 and passes the threshold.
    if (!fDragTried) {
        float dx = where.x - fPressPoint.x;
        float dy = where.y - fPressPoint.y;
        if (std::sqrt(dx * dx + dy * dy) < kDragThreshold)
            return;
        fDragTried = true;
        if (InitiateDrag(fPressPoint, fPressedIndex, fPressedWasSelected)) {
            fTracking = false;
            return;
        }
    }
    // When no drag starts, the selection of a single-selection list follows the pointer; off the
    // rows it stays where it was.
    if (fType == B_SINGLE_SELECTION_LIST) {
        int32 index = IndexOf(where);
        if (index >= 0 && !IsItemSelected(index))
            Select(index);
    }
}

void BListView::MouseUp(BPoint)
{
    fTracking = false;
    fPressedIndex = -1;
}

// Refuses the drag, so MouseMoved goes on tracking.
bool BListView::InitiateDrag(BPoint, int32, bool)
{
    return false;
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes != 1 || fItems.empty()) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    // The topmost selected row is the starting point when several are selected.
    int32 current = CurrentSelection(0);
    int32 last = CountItems() - 1;
    int32 target;
    switch (bytes[0]) {
    case B_UP_ARROW:
        // Without a selection Up starts at the last row and Down at the first. At either end the
        // target stays put instead of wrapping round.
        target = current < 0 ? last : std::max(0, current - 1);
        break;
    case B_DOWN_ARROW:
        target = current < 0 ? 0 : std::min(last, current + 1);
        break;
    case B_HOME:
        target = 0;
        break;
    case B_END:
        target = last;
        break;
    // Both keys are consumed even when nothing is selected, so they do not reach BView.
    case B_ENTER:
    case B_SPACE:
        if (current >= 0)
            Invoke();
        return;
    default:
        BView::KeyDown(bytes, numBytes);
        return;
    }
    // Up on row 0 leaves the selection alone but still scrolls it into view.
    if (target != current)
        Select(target);
    ScrollToSelection();
}

void BListView::MakeFocus(bool focused)
{
    // The window unfocuses the old view after it moved the focus, so the
    // focus may already be elsewhere: redraw in any case.
    BView::MakeFocus(focused);
    if (auto* scrollView = dynamic_cast<BScrollView*>(Parent()))
        scrollView->SetBorderHighlighted(focused);
    // Only the row that carries the focus frame needs a redraw.
    int32 selected = CurrentSelection(0);
    if (selected >= 0)
        InvalidateItem(selected);
}

bool BListView::AddItem(BListItem* item)
{
    return AddItem(item, CountItems());
}

// Refuses null, a position past the end and an item already in the list; IndexOf finds items by
// pointer and could not tell two entries for one item apart. An index equal to the count appends.
bool BListView::AddItem(BListItem* item, int32 atIndex)
{
    if (item == nullptr || atIndex < 0 || atIndex > CountItems() || HasItem(item))
        return false;
    fItems.insert(fItems.begin() + atIndex, item);
    ItemsChanged();
    return true;
}

// Hands the item back deselected, and the caller decides whether to delete it.
BListItem* BListView::RemoveItem(int32 index)
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    BListItem* item = fItems[index];
    bool wasSelected = item->IsSelected();
    item->Deselect();
    fItems.erase(fItems.begin() + index);
    // Keeps a press in progress on the same item: with row 5 pressed, removing row 3 makes it row
    // 4. Removing the pressed row itself ends the tracking.
    if (fPressedIndex == index)
        fPressedIndex = -1;
    else if (fPressedIndex > index)
        fPressedIndex--;
    ItemsChanged();
    // Reported last, so that listeners see rows and heights that already match.
    if (wasSelected)
        SelectionDidChange();
    return item;
}

bool BListView::RemoveItem(BListItem* item)
{
    int32 index = IndexOf(item);
    return index >= 0 && RemoveItem(index) != nullptr;
}

// The target index applies after the item is taken out: moving 0 to 2 in A B C D gives B C A D.
// The selected flag travels with the item, and no selection change is reported.
bool BListView::MoveItem(int32 from, int32 to)
{
    if (from < 0 || from >= CountItems() || to < 0 || to >= CountItems())
        return false;
    if (from == to)
        return true;
    BListItem* item = fItems[from];
    fItems.erase(fItems.begin() + from);
    fItems.insert(fItems.begin() + to, item);
    ItemsChanged();
    return true;
}

bool BListView::SwapItems(int32 a, int32 b)
{
    if (a < 0 || a >= CountItems() || b < 0 || b >= CountItems())
        return false;
    std::swap(fItems[a], fItems[b]);
    ItemsChanged();
    return true;
}

void BListView::MakeEmpty()
{
    // Read before the items are deselected, since afterwards nothing would show that a change has
    // to be reported.
    bool hadSelection = CurrentSelection(0) >= 0;
    for (BListItem* item : fItems)
        item->Deselect();
    fItems.clear();
    fPressedIndex = -1;
    fTracking = false;
    ItemsChanged();
    if (hadSelection)
        SelectionDidChange();
}

BListItem* BListView::ItemAt(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    return fItems[index];
}

BListItem* BListView::FirstItem() const
{
    return ItemAt(0);
}
BListItem* BListView::LastItem() const
{
    return ItemAt(CountItems() - 1);
}
int32 BListView::CountItems() const
{
    return int32(fItems.size());
}
bool BListView::IsEmpty() const
{
    return fItems.empty();
}
bool BListView::HasItem(BListItem* item) const
{
    return IndexOf(item) >= 0;
}

int32 BListView::IndexOf(BListItem* item) const
{
    auto it = std::find(fItems.begin(), fItems.end(), item);
    return it == fItems.end() ? -1 : int32(it - fItems.begin());
}

int32 BListView::IndexOf(BPoint point) const
{
    if (point.y < 0 || fItems.empty())
        return -1;
    // Finds the first row that starts below the point and steps back one. With tops 0, 15 and 30,
    // y = 15 finds the entry 30 at index 2 and so gives row 1. The x position is not looked at.
    auto it = std::upper_bound(fTops.begin(), fTops.end(), point.y);
    int32 index = int32(it - fTops.begin()) - 1;
    if (index < 0 || point.y >= fTops[index] + fItems[index]->Height())
        return -1;
    return index;
}

// The array belongs to the list, and a change to the items may move it, so do not keep the
// pointer.
BListItem* const* BListView::Items() const
{
    return fItems.data();
}

BRect BListView::ItemFrame(int32 index) const
{
    // The size check covers the time when items have changed but the tops are not yet rebuilt. The
    // empty rectangle is invalid, which InvalidateItem and ScrollToSelection test for.
    if (index < 0 || index >= CountItems() || fTops.size() != fItems.size())
        return BRect();
    BRect bounds = Bounds();
    // A rectangle includes its bottom row, hence the -1: top 15 and height 15 end at 29.
    return BRect(bounds.left, fTops[index], bounds.right,
                 fTops[index] + fItems[index]->Height() - 1);
}

void BListView::InvalidateItem(int32 index)
{
    BRect frame = ItemFrame(index);
    if (frame.IsValid())
        Invalidate(frame);
}

void BListView::SetListType(list_view_type type)
{
    if (type == fType)
        return;
    // Changed before Select is called, so that DoSelect already follows the single-selection rule
    // and keeps just the topmost selected row.
    fType = type;
    if (type == B_SINGLE_SELECTION_LIST) {
        int32 first = CurrentSelection(0);
        if (first >= 0 && CurrentSelection(1) >= 0)
            Select(first);
    }
}

list_view_type BListView::ListType() const
{
    return fType;
}

// Returns whether a flag changed and reports nothing itself, so a range can be reported as one
// change. The index must be valid, as it is not checked here.
bool BListView::DoSelect(int32 index, bool extend)
{
    bool changed = false;
    if (!extend || fType == B_SINGLE_SELECTION_LIST) {
        for (size_t i = 0; i < fItems.size(); i++) {
            if (int32(i) != index && fItems[i]->IsSelected()) {
                fItems[i]->Deselect();
                InvalidateItem(int32(i));
                changed = true;
            }
        }
    }
    if (!fItems[index]->IsSelected()) {
        fItems[index]->Select();
        InvalidateItem(index);
        changed = true;
    }
    return changed;
}

void BListView::Select(int32 index, bool extend)
{
    if (index < 0 || index >= CountItems())
        return;
    if (DoSelect(index, extend))
        SelectionDidChange();
}

void BListView::Select(int32 from, int32 to, bool extend)
{
    if (from < 0 || to < from || to >= CountItems())
        return;
    // A range cannot be held in a single-selection list, so its last row is taken.
    if (fType == B_SINGLE_SELECTION_LIST) {
        Select(to, false);
        return;
    }
    // Only the first row uses the caller's extend flag, which clears the old selection if asked;
    // the rest must add, or each would deselect the one before.
    bool changed = DoSelect(from, extend);
    for (int32 i = from + 1; i <= to; i++)
        changed |= DoSelect(i, true);
    if (changed)
        SelectionDidChange();
}

bool BListView::IsItemSelected(int32 index) const
{
    BListItem* item = ItemAt(index);
    return item != nullptr && item->IsSelected();
}

void BListView::Deselect(int32 index)
{
    BListItem* item = ItemAt(index);
    if (item == nullptr || !item->IsSelected())
        return;
    item->Deselect();
    InvalidateItem(index);
    SelectionDidChange();
}

void BListView::DeselectAll()
{
    bool changed = false;
    for (size_t i = 0; i < fItems.size(); i++) {
        if (fItems[i]->IsSelected()) {
            fItems[i]->Deselect();
            InvalidateItem(int32(i));
            changed = true;
        }
    }
    if (changed)
        SelectionDidChange();
}

int32 BListView::CurrentSelection(int32 index) const
{
    for (size_t i = 0; i < fItems.size(); i++) {
        // The counter goes down only on selected rows, as the first test stops the second. With
        // rows 1 and 4 selected, index 1 gives row 4, and index 2 gives -1.
        if (fItems[i]->IsSelected() && index-- == 0)
            return int32(i);
    }
    return -1;
}

// The hook runs before the message is sent, so a subclass can react first.
void BListView::SelectionDidChange()
{
    SelectionChanged();
    if (fSelectionMessage != nullptr)
        Invoke(fSelectionMessage);
}

void BListView::SelectionChanged() {}

// Takes ownership of the message and frees the old one. Setting the same message again returns
// early, or it would be deleted while still in use.
void BListView::SetSelectionMessage(BMessage* message)
{
    if (message == fSelectionMessage)
        return;
    delete fSelectionMessage;
    fSelectionMessage = message;
}

BMessage* BListView::SelectionMessage() const
{
    return fSelectionMessage;
}
uint32 BListView::SelectionCommand() const
{
    return fSelectionMessage ? fSelectionMessage->what : 0;
}
void BListView::SetInvocationMessage(BMessage* message)
{
    SetMessage(message);
}
BMessage* BListView::InvocationMessage() const
{
    return Message();
}
uint32 BListView::InvocationCommand() const
{
    return Command();
}

status_t BListView::Invoke(BMessage* message)
{
    BMessage* model = message ? message : Message();
    if (model == nullptr)
        return B_BAD_VALUE;
    // A copy keeps the time, source and row fields from piling up in the stored message.
    BMessage copy(*model);
    copy.AddInt64("when", system_time());
    copy.AddPointer("source", this);
    // Adds one "index" per selected row, from the top; with nothing selected the field is absent.
    for (int32 i = 0, selected; (selected = CurrentSelection(i)) >= 0; i++)
        copy.AddInt32("index", selected);
    // Without a target the message goes to the list's own window, and fails if there is none.
    if (Target() == nullptr && !Messenger().IsValid()) {
        BWindow* window = Window();
        if (window == nullptr)
            return B_BAD_HANDLER;
        return window->PostMessage(&copy);
    }
    return BInvoker::Invoke(&copy);
}

// Moves only as far as needed. With 0 to 99 visible, a row from 105 to 119 scrolls the top to 119
// - 99 = 20; a row above the view is put at the top.
void BListView::ScrollToSelection()
{
    BRect frame = ItemFrame(CurrentSelection(0));
    if (!frame.IsValid())
        return;
    BRect bounds = Bounds();
    if (frame.top < bounds.top)
        ScrollTo(BPoint(bounds.left, frame.top));
    else if (frame.bottom > bounds.bottom)
        ScrollTo(BPoint(bounds.left, frame.bottom - bounds.Height()));
}

namespace
{

const property_info kListViewProperties[] = {
    {"Selection",
     {B_GET_PROPERTY, B_SET_PROPERTY},
     {},
     "int32: the selected rows from the top, -1 for none; setting selects as a click would",
     0,
     {B_INT32_TYPE}},
    {},
};

} // namespace

BHandler* BListView::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
                                      int32 form, const char* property)
{
    if (BPropertyInfo(kListViewProperties).FindMatch(message, index, form, property) >= 0)
        return this;
    return BView::ResolveSpecifier(message, index, specifier, form, property);
}

status_t BListView::GetSupportedSuites(BMessage* data)
{
    if (data == nullptr)
        return B_BAD_VALUE;
    status_t status =
        BPropertyInfo(kListViewProperties).AddSuite(data, "suite/x-vnd.kit-list-view");
    return status == B_OK ? BView::GetSupportedSuites(data) : status;
}

void BListView::MessageReceived(BMessage* message)
{
    int32 form = 0;
    const char* property = nullptr;
    // Messages that are not about this list's own property go on to BView.
    if (!kit_private::current_property(message, &form, &property) ||
        BPropertyInfo(kListViewProperties).FindMatch(message, 0, form, property) < 0) {
        BView::MessageReceived(message);
        return;
    }
    if (message->what == B_SET_PROPERTY) {
        SetSelectionByScript(message, property);
        return;
    }
    BMessage reply;
    for (int32 i = 0; CurrentSelection(i) >= 0; i++)
        reply.AddInt32("result", CurrentSelection(i));
    // An empty selection is answered with -1, the same value that clears it when set.
    if (reply.IsEmpty())
        reply.AddInt32("result", -1);
    kit_private::reply_script(message, &reply);
}

void BListView::SetSelectionByScript(BMessage* message, const char* property)
{
    using kit_private::reply_script_error;
    std::vector<int32> rows;
    type_code type = 0;
    int32 count = 0;
    // An int32 field may carry several rows. Data of another type is left to find_script_int32,
    // which yields a single row or an error.
    if (message->GetInfo("data", &type, &count) == B_OK && type == B_INT32_TYPE) {
        for (int32 i = 0; i < count; i++) {
            int32 row = 0;
            message->FindInt32("data", i, &row);
            rows.push_back(row);
        }
    } else {
        int32 row = 0;
        status_t status = kit_private::find_script_int32(message, &row);
        if (status != B_OK) {
            kit_private::reply_bad_data(message, status, property, this, "row numbers");
            return;
        }
        rows.push_back(row);
    }
    const std::string name = kit_private::script_handler_name(this);
    // Only a lone -1 clears the selection; among other rows it fails the range check below.
    if (rows.size() == 1 && rows[0] == -1) {
        DeselectAll();
        kit_private::reply_script_done(message);
        return;
    }
    if (rows.size() > 1 && fType == B_SINGLE_SELECTION_LIST) {
        reply_script_error(message, B_BAD_VALUE, name + " selects one row at a time");
        return;
    }
    // Checks all rows before selecting any, so a bad one leaves the selection untouched.
    for (int32 row : rows) {
        if (row < 0 || row >= CountItems()) {
            reply_script_error(message, B_BAD_INDEX,
                               name + " has no row " + std::to_string(row) + ": it has " +
                                   std::to_string(CountItems()));
            return;
        }
    }
    // The first row replaces the old selection and the others add to it. Each call reports its own
    // change, so setting several rows can send several selection messages.
    Select(rows[0], false);
    for (size_t i = 1; i < rows.size(); i++)
        Select(rows[i], true);
    ScrollToSelection();
    kit_private::reply_script_done(message);
}
