#pragma once
// The filter chain: one row per loaded filter, in processing order; rows are
// reordered by dragging and removed by dragging them out.

#include <ListView.h>

class BButton;

class FilterListView : public BListView {
public:
    FilterListView(BRect frame, const char* name, uint32 dropCode);
    ~FilterListView() override;

    void AddFilterItem(const char* name);
    void RemoveFilterItem(int32 index);
    void SetUIButton(BButton* button);

    void MessageReceived(BMessage* message) override;
    void Draw(BRect update) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override;
    void SelectionChanged() override;
    bool InitiateDrag(BPoint point, int32 index, bool wasSelected) override;

    BRect hotRect;
    BButton* uiButton;
    uint32 dropCode;
    int32 dropIndex;
    int32 selectedIndex;
    float markY;
    bool highlighted;
    bool reordering;
    rgb_color highlightColor;

private:
    void HideFilterUI();
    void InvalidateMark();
};
