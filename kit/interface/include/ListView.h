#pragma once
// A vertical list of rows that the user selects with the mouse and the keyboard.

#include <vector>

#include "Invoker.h"
#include "ListItem.h"
#include "View.h"

enum list_view_type {
    B_SINGLE_SELECTION_LIST,
    B_MULTIPLE_SELECTION_LIST,
};

class BScrollBar;

class BListView : public BView, public BInvoker
{
public:
    BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
              uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    // Deletes nothing: the items belong to whoever added them.
    ~BListView() override;

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    // Up and down move the selection, Home and End go to the ends, Enter invokes.
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focused = true) override;
    void FrameResized(float width, float height) override;
    void TargetedByScrollView(BScrollView* scrollView) override;

    // Scripting: "Selection", the selected rows' indices from the top (-1
    // for none) to get, and to set as a user's click would select them.
    void MessageReceived(BMessage* message) override;
    BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 form,
                               const char* property) override;
    status_t GetSupportedSuites(BMessage* data) override;

    virtual bool AddItem(BListItem* item);
    virtual bool AddItem(BListItem* item, int32 atIndex);
    virtual BListItem* RemoveItem(int32 index);
    virtual bool RemoveItem(BListItem* item);
    // Moves the item at from so that it ends up at index to.
    bool MoveItem(int32 from, int32 to);
    bool SwapItems(int32 a, int32 b);
    // Removes every item without deleting it.
    virtual void MakeEmpty();

    BListItem* ItemAt(int32 index) const;
    BListItem* FirstItem() const;
    BListItem* LastItem() const;
    int32 CountItems() const;
    bool IsEmpty() const;
    bool HasItem(BListItem* item) const;
    int32 IndexOf(BListItem* item) const;
    // The index of the row under point, or -1.
    int32 IndexOf(BPoint point) const;
    BListItem* const* Items() const;
    BRect ItemFrame(int32 index) const;
    void InvalidateItem(int32 index);

    virtual void SetListType(list_view_type type);
    list_view_type ListType() const;

    void Select(int32 index, bool extend = false);
    void Select(int32 from, int32 to, bool extend = false);
    bool IsItemSelected(int32 index) const;
    void Deselect(int32 index);
    void DeselectAll();
    // The index-th selected row counted from the top, or -1.
    int32 CurrentSelection(int32 index = 0) const;

    // Hook: called after the selection changed.
    virtual void SelectionChanged();
    // Both messages are copied, with "when", "source" and "index" added.
    virtual void SetSelectionMessage(BMessage* message);
    BMessage* SelectionMessage() const;
    uint32 SelectionCommand() const;
    virtual void SetInvocationMessage(BMessage* message);
    BMessage* InvocationMessage() const;
    uint32 InvocationCommand() const;
    status_t Invoke(BMessage* message = nullptr) override;

    void ScrollToSelection();
    // Hook: a pressed row was dragged a few pixels. Return true when a drag
    // was started; the list then stops tracking the press.
    virtual bool InitiateDrag(BPoint point, int32 index, bool wasSelected);

    // The size of all rows together: what the scroll bars scroll over.
    float DataHeight() const;
    float DataWidth() const;

protected:
    // Kit-internal for outline lists: the rows shown.
    std::vector<BListItem*>& VisibleItems() { return fItems; }
    void ItemsChanged();
    // Hook: a press on a row before the selection is changed; return true
    // to swallow it (an outline list's disclosure triangle).
    virtual bool HandleRowPress(int32 index, BPoint where);
    // Horizontal offset where a row's text starts.
    virtual float RowIndent(int32 index) const;
    // Calls SelectionChanged and sends the selection message.
    void SelectionDidChange();

private:
    void SetSelectionByScript(BMessage* message, const char* property);
    void RecomputeHeights();
    void UpdateScrollBar();
    bool DoSelect(int32 index, bool extend);

    std::vector<BListItem*> fItems;
    std::vector<float> fTops;
    list_view_type fType;
    BMessage* fSelectionMessage;
    int32 fPressedIndex;
    bool fPressedWasSelected;
    bool fTracking;
    bool fDragTried;
    BPoint fPressPoint;
    BScrollBar* fVScroll;
    BScrollBar* fHScroll;
};
