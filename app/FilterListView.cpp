/*
 * Keeps the rows of the filter list in step with the window's filter chain through three gestures:
 * a plug-in dropped on it, a row dragged within it and a row dragged out of it. InitiateDrag
 * starts a row drag and sets reordering; MouseMoved then either unloads the filter when the
 * pointer leaves or works out markY and dropIndex, and MouseUp carries out the move. selectedIndex
 * is the row these steps act on, so it has to follow each change of selection or order.
 */
#include "FilterListView.h"

#include <Bitmap.h>
#include <Button.h>
#include <TCMessages.h>
#include <TCPlugin.h>

#include "MainWindow.h"

namespace {

// Null once the list has left the patch bay (as it does while the window closes).
MainWindow* main_window(BView* view)
{
    return dynamic_cast<MainWindow*>(view->Window());
}

} // namespace

FilterListView::FilterListView(BRect frame, const char* name, uint32 dropCode)
    : BListView(frame, name, B_SINGLE_SELECTION_LIST, B_FOLLOW_LEFT | B_FOLLOW_TOP,
                B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS),
      hotRect(Bounds().InsetByCopy(1, 1)),
      uiButton(nullptr),
      dropCode(dropCode),
      dropIndex(0),
      selectedIndex(-1),
      markY(0),
      highlighted(false),
      reordering(false),
      highlightColor{255, 0, 0, 255}
{
}

FilterListView::~FilterListView()
{
    // BListView does not own its items, so they are deleted here; going from the end means no
    // remaining row has to shift.
    while (CountItems() > 0)
        delete RemoveItem(CountItems() - 1);
}

void FilterListView::AddFilterItem(const char* name)
{
    AddItem(new BStringItem(name));
    if (uiButton != nullptr && CountItems() == 1)
        uiButton->SetEnabled(true);
}

void FilterListView::RemoveFilterItem(int32 index)
{
    // RemoveItem gives null for an index out of range, and deleting null does nothing.
    delete RemoveItem(index);
    if (uiButton != nullptr && CountItems() == 0)
        uiButton->SetEnabled(false);
}

void FilterListView::SetUIButton(BButton* button)
{
    uiButton = button;
    if (uiButton != nullptr)
        uiButton->SetEnabled(CountItems() > 0);
}


void FilterListView::HideFilterUI()
{
    MainWindow* window = main_window(this);
    if (window == nullptr)
        return;
    BMessage hide(TC_UNLOAD_UI);
    window->UnloadPluginUI(TC_FILTER_PLUGIN, selectedIndex, hide);
}

void FilterListView::InvalidateMark()
{
    const BRect b = Bounds();
    Invalidate(BRect(b.left, markY - 1, b.right, markY + 1));
}

void FilterListView::MessageReceived(BMessage* message)
{
    if (message->what != dropCode) {
        BListView::MessageReceived(message);
        return;
    }
    message->AddInt32("which", CountItems());
    main_window(this)->PluginDropped(message);
}

void FilterListView::SelectionChanged()
{
    // Must run before the new index is stored, as it closes the window of the filter that was
    // selected until now.
    HideFilterUI();
    selectedIndex = CurrentSelection(0);
}

bool FilterListView::InitiateDrag(BPoint point, int32 index, bool)
{
    if (index != selectedIndex) {
        HideFilterUI();
        selectedIndex = index;
    }
    BListItem* item = ItemAt(selectedIndex);
    if (item == nullptr)
        return false;

    BRect f = ItemFrame(selectedIndex);
    const BPoint imagePoint(point.x - f.left, point.y - f.top);
    f.OffsetTo(0, 0);
    BBitmap* image = new BBitmap(f, B_RGB32, true);
    // Attached to the bitmap, the view is deleted with it; DragMessage in turn takes over the
    // bitmap.
    BView* view = new BView(f, "view", 0, 0);
    image->AddChild(view);
    if (image->Lock()) {
        view->SetDrawingMode(B_OP_ALPHA);
        view->SetHighColor(0, 0, 0, 128);
        view->SetLowColor(255, 255, 255, 128);
        view->SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_COMPOSITE);
        view->StrokeRect(f, B_SOLID_LOW);
        // The item is drawn unselected so that the drag image lacks the selection colour, then
        // gets its state back.
        item->Deselect();
        item->DrawItem(view, f, true);
        item->Select();
        // Drawing is queued, so this waits until it has reached the bitmap.
        view->Sync();
        image->Unlock();
    }
    BMessage drag(TC_DRAG_OUT);
    DragMessage(&drag, image, B_OP_ALPHA, imagePoint, nullptr);
    reordering = true;
    // Without this a button released outside the view would not reach MouseUp.
    SetMouseEventMask(B_POINTER_EVENTS, 0);
    return true;
}

void FilterListView::MouseMoved(BPoint where, uint32 transit, const BMessage* drag)
{
    BListView::MouseMoved(where, transit, drag);
    if (drag == nullptr)
        return;
    if (drag->what == dropCode) {
        if (transit == B_ENTERED_VIEW || transit == B_EXITED_VIEW) {
            highlighted = transit == B_ENTERED_VIEW;
            Invalidate(Bounds());
        }
        return;
    }
    if (drag->what != TC_DRAG_OUT || !reordering)
        return;
    if (transit == B_EXITED_VIEW) {
        main_window(this)->UnloadPlugin(TC_FILTER_PLUGIN, selectedIndex);
        RemoveFilterItem(selectedIndex);
        InvalidateMark();
        // Ends the drag, so the MouseUp still to come returns early instead of moving another row.
        reordering = false;
        return;
    }
    // Below the last row IndexOf is negative: the last row is taken, and an empty list ends here.
    int32 row = IndexOf(where);
    if (row < 0)
        row = CountItems() - 1;
    if (row < 0)
        return;
    const BRect f = ItemFrame(row);
    const float mid = f.top + (f.bottom - f.top) * 0.5f;
    // dropIndex is the row's place after it has been taken out of its old one. Dragging row 1 to
    // the upper half of row 3 gives 2, as row 3 moves up by one; the lower half gives 3. Dragging
    // row 2 to the lower half of row 0 gives 1.
    if (where.y < mid) {
        markY = f.top;
        dropIndex = row > selectedIndex ? row - 1 : row;
    } else {
        markY = f.bottom;
        dropIndex = row < selectedIndex ? row + 1 : row;
    }
    Invalidate(BRect(f.left, f.top - 1, f.right, f.bottom + 1));
}

void FilterListView::MouseUp(BPoint where)
{
    BListView::MouseUp(where);
    if (highlighted) {
        highlighted = false;
        Invalidate(Bounds());
    }
    if (!reordering)
        return;
    reordering = false;
    // A release outside the list leaves the order as it was.
    if (!Bounds().Contains(where))
        return;
    MoveItem(selectedIndex, dropIndex);
    main_window(this)->MoveFilterPlugin(selectedIndex, dropIndex);
    // Set before Select, which can call SelectionChanged, and that reads selectedIndex.
    selectedIndex = dropIndex;
    Select(selectedIndex);
    InvalidateMark();
}

void FilterListView::Draw(BRect update)
{
    BListView::Draw(update);
    if (highlighted) {
        SetHighColor(highlightColor);
        StrokeRect(hotRect);
    }
    if (reordering) {
        SetHighColor(highlightColor);
        StrokeLine(BPoint(update.left, markY), BPoint(update.right, markY));
    }
}
