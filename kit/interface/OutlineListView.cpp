/*
 * Shows a flat list of items as a tree that can be folded. fFull holds every item in display
 * order, each parent directly followed by its descendants, and the nesting is expressed only by
 * outline levels. The visible list of the base class is derived from it: adding, removing,
 * expanding and collapsing change fFull or an item's flag and then call Rebuild. Full-list indices
 * and visible row indices are therefore different numbers; the drawing and input methods use
 * visible rows, the tree methods full-list positions.
 */
#include "OutlineListView.h"

#include <algorithm>
#include <cmath>

#include "InterfaceDefs.h"
#include "private/ControlLook.h"

using namespace kit_private;

namespace
{

constexpr float kLatchWidth = 14;
constexpr float kLevelIndent = 12;

} // namespace

BOutlineListView::BOutlineListView(BRect frame, const char* name, list_view_type type,
                                   uint32 resizingMode, uint32 flags)
    : BListView(frame, name, type, resizingMode, flags)
{
}

BOutlineListView::~BOutlineListView() = default;

// Returns the index just past the last descendant by scanning forward while levels stay deeper
// than the start. With levels 0, 1, 2, 1, 0, index 0 gives 4 and index 1 gives 3. The index must
// be valid, as it is not checked here.
int32 BOutlineListView::SubtreeEnd(int32 fullListIndex) const
{
    uint32 level = fFull[fullListIndex]->OutlineLevel();
    int32 end = fullListIndex + 1;
    while (end < int32(fFull.size()) && fFull[end]->OutlineLevel() > level)
        end++;
    return end;
}

void BOutlineListView::UpdateHeadings()
{
    // Since children directly follow their parent, looking at the next item alone is enough to
    // tell whether an item has any.
    for (size_t i = 0; i < fFull.size(); i++) {
        bool has = i + 1 < fFull.size() && fFull[i + 1]->OutlineLevel() > fFull[i]->OutlineLevel();
        fFull[i]->SetHasSubitems(has);
    }
}

// Recomputes the visible rows from fFull. It has to run after each change to the items, their
// levels or their expanded flags, or rows and headings go stale.
void BOutlineListView::Rebuild()
{
    // The loop below relies on HasSubitems, so the headings must be refreshed first.
    UpdateHeadings();
    std::vector<BListItem*>& visible = VisibleItems();
    visible.clear();
    bool deselected = false;
    for (size_t i = 0; i < fFull.size();) {
        BListItem* item = fFull[i];
        visible.push_back(item);
        if (item->HasSubitems() && !item->IsExpanded()) {
            // The whole subtree of a collapsed item is skipped. Expanded flags inside it are left
            // alone, so nested items reappear as they were when it is opened again.
            int32 end = SubtreeEnd(int32(i));
            for (int32 j = int32(i) + 1; j < end; j++) {
                if (fFull[j]->IsSelected()) {
                    // A hidden row must not stay selected, since the user could neither see nor
                    // change it.
                    fFull[j]->Deselect();
                    deselected = true;
                }
            }
            i = size_t(end);
        } else {
            i++;
        }
    }
    // The selection notice comes last, when the visible list is complete and its owner can query
    // it.
    ItemsChanged();
    if (deselected)
        SelectionDidChange();
}

bool BOutlineListView::AddItem(BListItem* item)
{
    return AddItem(item, FullListCountItems());
}

bool BOutlineListView::AddItem(BListItem* item, int32 fullListIndex)
{
    // An index equal to the count appends. An item may be in the list only once, because lookups
    // go by pointer and find the first match.
    if (item == nullptr || fullListIndex < 0 || fullListIndex > FullListCountItems() ||
        FullListHasItem(item))
        return false;
    fFull.insert(fFull.begin() + fullListIndex, item);
    Rebuild();
    return true;
}

bool BOutlineListView::AddUnder(BListItem* item, BListItem* superitem)
{
    int32 super = FullListIndexOf(superitem);
    if (item == nullptr || super < 0 || FullListHasItem(item))
        return false;
    item->SetOutlineLevel(superitem->OutlineLevel() + 1);
    // Inserting at the end of the subtree makes the item the last child, after all descendants of
    // earlier children.
    fFull.insert(fFull.begin() + SubtreeEnd(super), item);
    Rebuild();
    return true;
}

// Takes the item and its whole subtree out of the list. The item itself is handed back to the
// caller, while its descendants are deleted, so pointers to them are invalid afterwards.
BListItem* BOutlineListView::RemoveItem(int32 fullListIndex)
{
    if (fullListIndex < 0 || fullListIndex >= FullListCountItems())
        return nullptr;
    int32 end = SubtreeEnd(fullListIndex);
    BListItem* item = fFull[fullListIndex];
    bool selectionLost = false;
    // The selection has to be examined before the deletions; Rebuild sees only the remaining items
    // and could not report this loss.
    for (int32 i = fullListIndex; i < end; i++)
        selectionLost |= fFull[i]->IsSelected();
    item->Deselect();
    for (int32 i = fullListIndex + 1; i < end; i++)
        delete fFull[i];
    fFull.erase(fFull.begin() + fullListIndex, fFull.begin() + end);
    Rebuild();
    if (selectionLost)
        SelectionDidChange();
    return item;
}

bool BOutlineListView::RemoveItem(BListItem* item)
{
    int32 index = FullListIndexOf(item);
    return index >= 0 && RemoveItem(index) != nullptr;
}

void BOutlineListView::MakeEmpty()
{
    fFull.clear();
    BListView::MakeEmpty();
}

int32 BOutlineListView::FullListCountItems() const
{
    return int32(fFull.size());
}

BListItem* BOutlineListView::FullListItemAt(int32 fullListIndex) const
{
    if (fullListIndex < 0 || fullListIndex >= FullListCountItems())
        return nullptr;
    return fFull[fullListIndex];
}

int32 BOutlineListView::FullListIndexOf(BListItem* item) const
{
    auto it = std::find(fFull.begin(), fFull.end(), item);
    return it == fFull.end() ? -1 : int32(it - fFull.begin());
}

bool BOutlineListView::FullListHasItem(BListItem* item) const
{
    return FullListIndexOf(item) >= 0;
}

void BOutlineListView::Expand(BListItem* item)
{
    // The membership test comes first and also covers null, which is never inserted into fFull.
    if (!FullListHasItem(item) || item->IsExpanded())
        return;
    item->SetExpanded(true);
    Rebuild();
}

void BOutlineListView::Collapse(BListItem* item)
{
    if (!FullListHasItem(item) || !item->IsExpanded())
        return;
    item->SetExpanded(false);
    Rebuild();
}

bool BOutlineListView::IsExpanded(int32 fullListIndex) const
{
    BListItem* item = FullListItemAt(fullListIndex);
    return item != nullptr && item->IsExpanded();
}

BListItem* BOutlineListView::Superitem(const BListItem* item) const
{
    auto it = std::find(fFull.begin(), fFull.end(), item);
    if (it == fFull.end())
        return nullptr;
    uint32 level = item->OutlineLevel();
    // The nearest earlier item with a lower level is the parent. With levels 0, 1, 2, 2, the last
    // item skips its sibling and finds index 1; a top-level item finds nothing.
    while (it != fFull.begin()) {
        --it;
        if ((*it)->OutlineLevel() < level)
            return *it;
    }
    return nullptr;
}

int32 BOutlineListView::CountItemsUnder(BListItem* item, bool oneLevelOnly) const
{
    int32 index = FullListIndexOf(item);
    if (index < 0)
        return 0;
    int32 end = SubtreeEnd(index);
    if (!oneLevelOnly)
        return end - index - 1;
    // Only items exactly one level deeper count as direct children. For levels 0, 1, 2, 1 the
    // first item has three items under it but two at one level.
    int32 count = 0;
    for (int32 i = index + 1; i < end; i++)
        count += fFull[i]->OutlineLevel() == item->OutlineLevel() + 1;
    return count;
}

float BOutlineListView::RowIndent(int32 index) const
{
    BListItem* item = ItemAt(index);
    // Room for the latch is kept even on rows without children, so labels of one level line up.
    // Level 2 gives 14 + 2 * 12 = 38.
    return item ? kLatchWidth + kLevelIndent * item->OutlineLevel() : 0;
}

BRect BOutlineListView::LatchRect(int32 index) const
{
    BListItem* item = ItemAt(index);
    BRect frame = ItemFrame(index);
    if (item == nullptr || !frame.IsValid())
        return BRect();
    float left = frame.left + kLevelIndent * item->OutlineLevel();
    // Rectangle edges are inclusive, hence the -1: a latch starting at 0 ends at 13 and covers 14
    // pixels.
    return BRect(left, frame.top, left + kLatchWidth - 1, frame.bottom);
}

void BOutlineListView::Draw(BRect updateRect)
{
    // The base class paints the rows first, so that the latches end up on top of them.
    BListView::Draw(updateRect);
    PushState();
    for (int32 i = 0; i < CountItems(); i++) {
        BListItem* item = ItemAt(i);
        if (!item->HasSubitems())
            continue;
        BRect latch = LatchRect(i);
        if (!latch.Intersects(updateRect))
            continue;
        // Flooring and adding a half puts the centre in the middle of a pixel: edges 0 and 13 give
        // 6.5.
        float cx = std::floor((latch.left + latch.right) / 2) + 0.5f;
        float cy = std::floor((latch.top + latch.bottom) / 2) + 0.5f;
        SetHighColor(text_color(item->IsEnabled()));
        if (item->IsExpanded())
            FillTriangle(BPoint(cx - 4, cy - 2), BPoint(cx + 4, cy - 2), BPoint(cx, cy + 3));
        else
            FillTriangle(BPoint(cx - 2, cy - 4), BPoint(cx - 2, cy + 4), BPoint(cx + 3, cy));
    }
    PopState();
}

// Returns true when the press hit a latch and has been used up, false when it is an ordinary press
// on the row.
bool BOutlineListView::HandleRowPress(int32 index, BPoint where)
{
    BListItem* item = ItemAt(index);
    if (item == nullptr || !item->HasSubitems() || !LatchRect(index).Contains(where))
        return false;
    if (item->IsExpanded())
        Collapse(item);
    else
        Expand(item);
    return true;
}

void BOutlineListView::KeyDown(const char* bytes, int32 numBytes)
{
    // Left and right fold only a selected item with children, and are consumed even if it is
    // already in that state. Otherwise the key goes to the base class.
    if (numBytes == 1 && (bytes[0] == B_LEFT_ARROW || bytes[0] == B_RIGHT_ARROW)) {
        BListItem* item = ItemAt(CurrentSelection(0));
        if (item != nullptr && item->HasSubitems()) {
            if (bytes[0] == B_LEFT_ARROW)
                Collapse(item);
            else
                Expand(item);
            return;
        }
    }
    BListView::KeyDown(bytes, numBytes);
}
