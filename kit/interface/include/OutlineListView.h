#pragma once
// A list whose rows form a tree: a row with rows under it is a heading with
// a disclosure triangle, and collapsing it hides the rows under it.
//
// Indexes taken and returned by the BListView calls count the rows shown;
// the FullList calls count every row.

#include "ListView.h"

class BOutlineListView : public BListView
{
public:
    BOutlineListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
                     uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                     uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    ~BOutlineListView() override;

    void Draw(BRect updateRect) override;
    // Left and right collapse and expand the selected heading.
    void KeyDown(const char* bytes, int32 numBytes) override;

    // Appended at the end of the full list, at the item's own outline level.
    bool AddItem(BListItem* item) override;
    // At a full-list index.
    bool AddItem(BListItem* item, int32 fullListIndex) override;
    // Appended as the last row under superitem, one level below it.
    virtual bool AddUnder(BListItem* item, BListItem* superitem);
    // By full-list index. The rows under it are removed with it and deleted;
    // the item itself is returned to the caller.
    BListItem* RemoveItem(int32 fullListIndex) override;
    bool RemoveItem(BListItem* item) override;
    void MakeEmpty() override;

    int32 FullListCountItems() const;
    BListItem* FullListItemAt(int32 fullListIndex) const;
    int32 FullListIndexOf(BListItem* item) const;
    bool FullListHasItem(BListItem* item) const;

    void Expand(BListItem* item);
    void Collapse(BListItem* item);
    bool IsExpanded(int32 fullListIndex) const;

    BListItem* Superitem(const BListItem* item) const;
    int32 CountItemsUnder(BListItem* item, bool oneLevelOnly) const;

    // Frame of the disclosure triangle of the shown row at index.
    BRect LatchRect(int32 index) const;

protected:
    bool HandleRowPress(int32 index, BPoint where) override;
    float RowIndent(int32 index) const override;

private:
    void Rebuild();
    void UpdateHeadings();
    int32 SubtreeEnd(int32 fullListIndex) const;

    std::vector<BListItem*> fFull;
};
