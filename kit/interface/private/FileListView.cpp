/*
 * Shows a folder's entries as rows of equal height and keeps the selection that mouse and keyboard
 * make in them. A row's place follows from its index and RowHeight, so drawing, hit testing and
 * scrolling need no stored positions. fSelected runs parallel to fEntries, and SetEntries replaces
 * both together. Input goes through Select or SelectRange, which change the state silently, and
 * then through Changed, which redraws and posts a message to the window. Opening a row or going to
 * the parent is just posted; the window acts on it.
 */
#include "private/FileListView.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "InterfaceDefs.h"
#include "ScrollView.h"
#include "Window.h"
#include "private/ControlLook.h"
#include "private/CurrentEvent.h"
#include "private/TextLayout.h"
#include "private/Utf8.h"

namespace kit_private
{

namespace
{

constexpr float kIconSize = 12;
// Typed letters within this time add up to one name.
constexpr bigtime_t kTypeAheadUs = 1000000;

// Compares byte by byte, folding case with tolower. An empty prefix matches any name.
bool starts_with_ignoring_case(const std::string& name, const std::string& prefix)
{
    if (name.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); i++)
        if (tolower(uint8(name[i])) != tolower(uint8(prefix[i])))
            return false;
    return true;
}

// Draws within r: a folder as a body with a small tab at its top left, anything else as a page. A
// broken link gets a page in the panel colour with a red stroke across it.
void draw_icon(BView* view, BRect r, const PanelEntry& entry)
{
    if (entry.folder) {
        rgb_color body = make_color(222, 184, 96);
        view->SetHighColor(body);
        view->FillRect(BRect(r.left, r.top + 2, r.right, r.bottom - 1));
        view->FillRect(BRect(r.left, r.top, r.left + 4, r.top + 1));
        view->SetHighColor(tint_color_by(body, 0.6f));
        view->StrokeRect(BRect(r.left, r.top + 2, r.right, r.bottom - 1));
        return;
    }
    BRect page(r.left + 1, r.top, r.right - 2, r.bottom);
    view->SetHighColor(entry.broken ? panel_color() : light_color());
    view->FillRect(page);
    view->SetHighColor(shadow_color());
    view->StrokeRect(page);
    if (entry.broken) {
        view->SetHighColor(make_color(200, 40, 40));
        view->StrokeLine(page.LeftBottom(), page.RightTop());
    }
}

} // namespace

FileListView::FileListView(BRect frame, bool multipleSelection)
    : BView(frame, "files", B_FOLLOW_ALL, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE),
      fMultiple(multipleSelection)
{
    SetViewColor(list_background_color());
    SetLowColor(list_background_color());
}

float FileListView::RowHeight() const
{
    return std::ceil(line_height(this)) + 4;
}

BRect FileListView::RowFrame(int32 index) const
{
    float h = RowHeight();
    BRect bounds = Bounds();
    // The bottom is one less than the next row's top, so neighbouring rows share no pixel line:
    // with rows of 20, row 2 covers 40 to 59.
    return BRect(bounds.left, index * h, bounds.right, (index + 1) * h - 1);
}

int32 FileListView::RowAt(BPoint where) const
{
    // The cast below cuts towards zero, so without this test a point just above the list would
    // land in row 0.
    if (where.y < 0)
        return -1;
    int32 row = int32(where.y / RowHeight());
    return row < int32(fEntries.size()) ? row : -1;
}

void FileListView::Draw(BRect updateRect)
{
    if (fEntries.empty())
        return;
    // Just the rows the update touches are drawn: with rows of 20, an update from 45 to 130 draws
    // rows 2 to 6.
    int32 first = std::max(0, int32(updateRect.top / RowHeight()));
    int32 last = std::min(int32(fEntries.size()) - 1, int32(updateRect.bottom / RowHeight()));
    for (int32 i = first; i <= last; i++)
        DrawRow(i, RowFrame(i));
}

void FileListView::DrawRow(int32 index, BRect frame)
{
    const PanelEntry& entry = fEntries[size_t(index)];
    SetHighColor(fSelected[size_t(index)] ? list_selection_color() : list_background_color());
    FillRect(frame);
    float top = std::floor(frame.top + (frame.Height() + 1 - kIconSize) / 2);
    BRect icon(frame.left + 4, top, frame.left + 4 + kIconSize - 1, top + kIconSize - 1);
    draw_icon(this, icon, entry);

    std::string name = TextLayout::Shown(entry.name, 0, int32(entry.name.size()));
    if (entry.broken)
        name += " (broken link)";
    float x = icon.right + 6;
    // The text may run up to four pixels before the right edge, and a name wider than that is
    // shortened.
    float room = frame.right - 4 - x;
    if (StringWidth(name.c_str()) > room) {
        // Cut at the end, a character at a time, to make room for the ellipsis.
        const std::string ellipsis = "\xe2\x80\xa6";
        while (!name.empty() && StringWidth((name + ellipsis).c_str()) > room)
            name.resize(size_t(utf8_previous(name, int32(name.size()))));
        name += ellipsis;
    }
    draw_label(this, name.c_str(), x, centered_baseline(this, frame), !entry.broken);
    if (IsFocus() && index == fCurrent)
        draw_focus_frame(this, frame);
}

void FileListView::MouseDown(BPoint where)
{
    if (!IsFocus())
        MakeFocus(true);
    int32 row = RowAt(where);
    int32 clicks = event_clicks(this);
    if (row < 0) {
        DeselectAll();
        return;
    }
    // The first click of a double click has normally selected the row already. A row that a click
    // with the command key has just taken out of the selection is not opened.
    if (clicks >= 2 && IsSelected(row)) {
        Window()->PostMessage(kListInvoked);
        return;
    }
    uint32 mods = event_modifiers(this);
    if (fMultiple && (mods & B_SHIFT_KEY)) {
        SelectRange(row);
    } else if (fMultiple && (mods & B_COMMAND_KEY)) {
        // Toggling one row leaves the others as they are, and the row becomes the start of the
        // next Shift range.
        fSelected[size_t(row)] = !fSelected[size_t(row)];
        fCurrent = fAnchor = row;
    } else {
        Select(row);
    }
    Changed();
}

void FileListView::KeyDown(const char* bytes, int32 numBytes)
{
    uint32 mods = event_modifiers(this);
    bool command = (mods & B_COMMAND_KEY) != 0;
    bool extend = fMultiple && (mods & B_SHIFT_KEY);
    int32 last = int32(fEntries.size()) - 1;
    // A page is one row less than fits, so that a row of the old view stays in sight: a height of
    // 210 with rows of 20 gives 10 - 1 = 9. A very low view still moves by one.
    int32 page = std::max(1, int32(Bounds().Height() / RowHeight()) - 1);
    int32 target;
    // A key that sends several bytes, such as an accented letter, becomes 0 here and so reaches
    // the default case.
    switch (numBytes == 1 ? bytes[0] : 0) {
    case B_UP_ARROW:
        if (command) {
            Window()->PostMessage(kListParent);
            return;
        }
        // With no current row, -1, Up starts at the last row; Down needs no such case, since -1 +
        // 1 is the first.
        target = fCurrent < 0 ? last : fCurrent - 1;
        break;
    case B_DOWN_ARROW:
        target = fCurrent + 1;
        break;
    case B_PAGE_UP:
        target = fCurrent - page;
        break;
    case B_PAGE_DOWN:
        target = fCurrent < 0 ? page : fCurrent + page;
        break;
    case B_HOME:
        target = 0;
        break;
    case B_END:
        target = last;
        break;
    case B_ENTER:
        if (!Selection().empty())
            Window()->PostMessage(kListInvoked);
        return;
    case B_BACKSPACE:
        Window()->PostMessage(kListParent);
        return;
    default:
        // Just the first byte is tested: lead bytes of longer UTF-8 characters lie above 0x20 and
        // count as typing, while control characters and delete go on to BView.
        if (!command && uint8(bytes[0]) >= 0x20 && bytes[0] != 0x7f) {
            TypeAhead(bytes);
            return;
        }
        BView::KeyDown(bytes, numBytes);
        return;
    }
    // An empty list makes last -1, and std::clamp must not be given an upper bound below the lower
    // one.
    if (fEntries.empty())
        return;
    target = std::clamp(target, 0, last);
    if (extend)
        SelectRange(target);
    else
        Select(target);
    Changed();
}

void FileListView::TypeAhead(const char* bytes)
{
    bigtime_t when = event_when(this);
    // After a pause of more than a second the letters start a new name; within it "d" and then "o"
    // look for "do".
    if (when - fLastTypedUs > kTypeAheadUs)
        fTyped.clear();
    fLastTypedUs = when;
    fTyped += bytes;
    // The search starts at the top each time and takes the first match. Without a match the
    // selection stays, and so do the typed letters until the pause.
    for (size_t i = 0; i < fEntries.size(); i++)
        if (starts_with_ignoring_case(fEntries[i].name, fTyped)) {
            Select(int32(i));
            Changed();
            return;
        }
}

void FileListView::MakeFocus(bool focused)
{
    BView::MakeFocus(focused);
    if (auto* scrollView = dynamic_cast<BScrollView*>(Parent()))
        scrollView->SetBorderHighlighted(focused);
    // The focus frame is drawn on the current row alone, so that row is all that needs redrawing
    // here.
    if (fCurrent >= 0)
        Invalidate(RowFrame(fCurrent));
}

void FileListView::FrameResized(float width, float height)
{
    BView::FrameResized(width, height);
    UpdateScrollBar();
    Invalidate();
}

void FileListView::TargetedByScrollView(BScrollView* scrollView)
{
    // Null means the list has left its scroll view; the pointer is cleared so that UpdateScrollBar
    // does not use the old bar.
    fScrollBar = scrollView ? scrollView->ScrollBar(B_VERTICAL) : nullptr;
    UpdateScrollBar();
}

void FileListView::UpdateScrollBar()
{
    if (!fScrollBar)
        return;
    float visible = Bounds().Height() + 1;
    float data = fEntries.size() * RowHeight();
    // The range ends where the last row touches the bottom. 50 rows of 20 make 1000; with 200
    // visible the range is 0 to 800, the proportion 0.2 and the large step 180, which keeps one
    // row in sight.
    fScrollBar->SetRange(0, std::max(0.0f, data - visible));
    fScrollBar->SetProportion(data > 0 ? std::min(1.0f, visible / data) : 1.0f);
    fScrollBar->SetSteps(RowHeight(), std::max(RowHeight(), visible - RowHeight()));
}

void FileListView::SetEntries(std::vector<PanelEntry> entries)
{
    fEntries = std::move(entries);
    fSelected.assign(fEntries.size(), false);
    // The old indexes mean nothing in the new list. The window is not told of the lost selection,
    // so the caller has to update what depends on it.
    fCurrent = fAnchor = -1;
    fTyped.clear();
    ScrollTo(0, 0);
    UpdateScrollBar();
    Invalidate();
}

void FileListView::SetMultipleSelection(bool multiple)
{
    fMultiple = multiple;
}

void FileListView::Select(int32 index, bool extend)
{
    if (index < 0 || index >= int32(fEntries.size()))
        return;
    if (!extend || !fMultiple)
        std::fill(fSelected.begin(), fSelected.end(), false);
    fSelected[size_t(index)] = true;
    fCurrent = index;
    // An extending call leaves the anchor alone, so a later Shift range still starts from the
    // earlier row.
    if (!extend)
        fAnchor = index;
    ShowRow(index);
}

void FileListView::SelectRange(int32 index)
{
    if (fAnchor < 0)
        fAnchor = index;
    std::fill(fSelected.begin(), fSelected.end(), false);
    // The range may run either way: anchor 5 and index 2 select rows 2 to 5. The anchor stays put,
    // so the next Shift click turns about the same row.
    for (int32 i = std::min(fAnchor, index); i <= std::max(fAnchor, index); i++)
        fSelected[size_t(i)] = true;
    fCurrent = index;
    ShowRow(index);
}

void FileListView::DeselectAll()
{
    // With nothing selected there is no change to report, so a click on empty space posts no
    // message.
    if (std::find(fSelected.begin(), fSelected.end(), true) == fSelected.end())
        return;
    std::fill(fSelected.begin(), fSelected.end(), false);
    Changed();
}

bool FileListView::IsSelected(int32 index) const
{
    return index >= 0 && index < int32(fSelected.size()) && fSelected[size_t(index)];
}

std::vector<int32> FileListView::Selection() const
{
    std::vector<int32> rows;
    for (size_t i = 0; i < fSelected.size(); i++)
        if (fSelected[i])
            rows.push_back(int32(i));
    return rows;
}

void FileListView::ShowRow(int32 index)
{
    BRect frame = RowFrame(index);
    BRect bounds = Bounds();
    // Scrolls no further than needed: a row above goes to the top edge, one below to the bottom
    // edge. With a height of 199, a row ending at 399 scrolls the view to 200.
    if (frame.top < bounds.top)
        ScrollTo(bounds.left, frame.top);
    else if (frame.bottom > bounds.bottom)
        ScrollTo(bounds.left, frame.bottom - bounds.Height());
}

void FileListView::Changed()
{
    Invalidate();
    if (BWindow* window = Window())
        window->PostMessage(kListSelectionChanged);
}

} // namespace kit_private
