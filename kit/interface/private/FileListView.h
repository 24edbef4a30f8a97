#pragma once
// The rows of a file panel: one per entry of the folder, all of one height,
// so that only the rows in sight are ever measured or drawn, whatever the
// size of the folder.
//
// It tells its window when the selection changes (kListSelectionChanged)
// and when a row is opened (kListInvoked: a double click, or Enter), and
// asks for the parent folder with Backspace or Ctrl+Up (kListParent).
// Typed letters select the next name that starts with them.

#include <string>
#include <vector>

#include "View.h"
#include "private/DirectoryReader.h"

class BScrollBar;

namespace kit_private
{

enum : uint32 {
    kListSelectionChanged = '_FLS',
    kListInvoked = '_FLI',
    kListParent = '_FLP',
};

class FileListView : public BView
{
public:
    FileListView(BRect frame, bool multipleSelection);

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focused = true) override;
    void FrameResized(float width, float height) override;
    void TargetedByScrollView(BScrollView* scrollView) override;

    // Replaces the rows; nothing is selected and the list shows its top.
    void SetEntries(std::vector<PanelEntry> entries);
    const std::vector<PanelEntry>& Entries() const { return fEntries; }
    void SetMultipleSelection(bool multiple);

    // Selects one row (or adds it to the selection) and shows it, without
    // telling the window.
    void Select(int32 index, bool extend = false);
    void DeselectAll();
    bool IsSelected(int32 index) const;
    // The selected rows, top to bottom.
    std::vector<int32> Selection() const;
    BRect RowFrame(int32 index) const;
    int32 RowAt(BPoint where) const;

private:
    float RowHeight() const;
    void DrawRow(int32 index, BRect frame);
    void ShowRow(int32 index);
    void UpdateScrollBar();
    void Changed();
    // Selects from the anchor to index, as Shift does.
    void SelectRange(int32 index);
    void TypeAhead(const char* bytes);

    std::vector<PanelEntry> fEntries;
    std::vector<bool> fSelected;
    bool fMultiple;
    // The row the keyboard is on, and where a range starts.
    int32 fCurrent = -1;
    int32 fAnchor = -1;
    BScrollBar* fScrollBar = nullptr;
    std::string fTyped;
    bigtime_t fLastTypedUs = 0;
};

} // namespace kit_private
