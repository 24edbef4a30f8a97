// List views, outline lists and scroll bars, used with the mouse and the keyboard.

#include <atomic>

#include "ControlsTestSupport.h"
#include "InterfaceDefs.h"
#include "ListView.h"
#include "OutlineListView.h"
#include "ScrollView.h"

namespace
{

// Drives list views, an outline list and a scroll bar with simulated mouse and key input, then
// checks the rows, selection and messages that result. The window tests build the list, add it to
// the panel and show the window before sending input, then read the list under with_lock, because
// the window handles input on a thread of its own. DragRecordingList overrides two hooks to record
// what the list reports, and its atomic counters can be read without that lock. The tests allocate
// the rows and have to delete them again, mostly through delete_items.
class DragRecordingList : public BListView
{
public:
    explicit DragRecordingList(BRect frame)
        : BListView(frame, "list", B_SINGLE_SELECTION_LIST, B_FOLLOW_LEFT | B_FOLLOW_TOP,
                    B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS)
    {
    }
    bool InitiateDrag(BPoint point, int32 index, bool wasSelected) override
    {
        dragIndex = index;
        dragPoint = point;
        dragWasSelected = wasSelected;
        // Counted last, so a test that sees the new count also finds the index, point and flag of
        // that drag filled in.
        drags++;
        return true;
    }
    void SelectionChanged() override { selectionChanges++; }

    std::atomic<int32> drags{0};
    std::atomic<int32> selectionChanges{0};
    // Plain fields, unlike the counters above: read them with the window locked.
    int32 dragIndex = -1;
    BPoint dragPoint;
    bool dragWasSelected = false;
};

// The rows stay the caller's to delete; call delete_items before the list goes away.
void fill(BListView* list, std::initializer_list<const char*> texts)
{
    for (const char* text : texts)
        list->AddItem(new BStringItem(text));
}

std::string text_at(BListView* list, int32 index)
{
    // A null from ItemAt, or a row of another class, becomes an empty string, so a wrong index
    // shows up as a failed comparison instead of a crash.
    auto* item = dynamic_cast<BStringItem*>(list->ItemAt(index));
    return item ? item->Text() : std::string();
}

void delete_items(BListView* list)
{
    // Takes row 0 until RemoveItem returns null for an empty list. The cast picks the overload
    // that takes an index and hands the item back, not the one that takes an item pointer.
    while (BListItem* item = list->RemoveItem(int32(0)))
        delete item;
}

} // namespace

TEST_F(ControlsTest, ClickingARowSelectsItAndSendsTheSelectionMessage)
{
    RecordingWindow* w = MakeWindow(BRect(20, 20, 219, 219));
    auto* list = new DragRecordingList(BRect(10, 10, 150, 150));
    fill(list, {"P", "Q", "R"});
    list->SetSelectionMessage(new BMessage('lvid'));
    Panel(w)->AddChild(list);
    Show(w);

    BRect row1 = with_lock(w, [&] { return list->ItemFrame(1); });
    // The top pixel line of a frame already belongs to its row.
    EXPECT_EQ(with_lock(w, [&] { return list->IndexOf(BPoint(5, row1.top)); }), 1);
    // The list is 140 high, so 149 lies below the last row and gives no index.
    EXPECT_EQ(with_lock(w, [&] { return list->IndexOf(BPoint(5, 149)); }), -1);
    Click(OnScreen(list, BPoint(20, (row1.top + row1.bottom) / 2)));
    // Delivery happens on the window's thread, so wait first; Take()[0] on an empty log would be
    // undefined.
    ASSERT_TRUE(log.WaitFor(1));
    BMessage got = log.Take()[0];
    EXPECT_EQ(got.what, uint32('lvid'));
    int32 index = -1;
    EXPECT_EQ(got.FindInt32("index", &index), B_OK);
    EXPECT_EQ(index, 1);
    void* source = nullptr;
    EXPECT_EQ(got.FindPointer("source", &source), B_OK);
    EXPECT_EQ(source, list);
    // CurrentSelection(n) gives the n-th selected row or -1, so -1 for n = 1 proves that a single
    // row is selected. The change count is read before DeselectAll so that it covers the click
    // alone.
    with_lock(w, [&] {
        EXPECT_EQ(list->CurrentSelection(0), 1);
        EXPECT_EQ(list->CurrentSelection(1), -1);
        EXPECT_EQ(list->selectionChanges.load(), 1);
        list->DeselectAll();
        EXPECT_EQ(list->CurrentSelection(0), -1);
        delete_items(list);
    });
}

TEST_F(ControlsTest, UpAndDownMoveTheSelectionOfAFocusedList)
{
    RecordingWindow* w = MakeWindow(BRect(20, 20, 219, 219));
    auto* list = new DragRecordingList(BRect(10, 10, 150, 150));
    fill(list, {"P", "Q", "R"});
    Panel(w)->AddChild(list);
    // Without the focus the keys typed below would not reach the list.
    with_lock(w, [&] { list->MakeFocus(true); });
    Show(w);

    struct Step {
        const char* key;
        int32 selection;
    };
    // The steps build on each other. The first Down, with nothing selected, picks row 0; the
    // fourth stays on row 2 because there is no row 3; Up goes to 1 and the last key jumps to the
    // first row.
    const Step steps[] = {{"\x1f", 0}, {"\x1f", 1}, {"\x1f", 2},
                          {"\x1f", 2}, {"\x1e", 1}, {"\x01", 0}};
    for (const Step& s : steps) {
        Type(s.key);
        // Read with no wait in between, so Type must not return before the window has handled the
        // key.
        EXPECT_EQ(with_lock(w, [&] { return list->CurrentSelection(0); }), s.selection);
    }
    with_lock(w, [&] { delete_items(list); });
}

TEST_F(ControlsTest, DraggingAPressedRowCallsInitiateDrag)
{
    RecordingWindow* w = MakeWindow(BRect(20, 20, 219, 219));
    auto* list = new DragRecordingList(BRect(10, 10, 150, 150));
    fill(list, {"P", "Q", "R"});
    Panel(w)->AddChild(list);
    Show(w);

    BRect row2 = with_lock(w, [&] { return list->ItemFrame(2); });
    BPoint press(30, (row2.top + row2.bottom) / 2);
    // A press that does not travel is a click, not a drag.
    Click(OnScreen(list, press));
    EXPECT_EQ(list->drags.load(), 0);
    // The pointer goes on moving after the drag has begun, yet the hook must be called just once
    // for the whole press.
    Drag(OnScreen(list, press), OnScreen(list, press + BPoint(0, 20)), 5);
    ASSERT_EQ(list->drags.load(), 1);
    with_lock(w, [&] {
        EXPECT_EQ(list->dragIndex, 2);
        // The click above had already selected row 2, so the hook is told it was selected before
        // this press.
        EXPECT_TRUE(list->dragWasSelected);
        // The hook gets the point of the press in list coordinates, not the place the pointer had
        // reached when the drag was noticed.
        EXPECT_EQ(list->dragPoint, press);
        delete_items(list);
    });
}

TEST_F(ControlsTest, MoveItemAndRemoveItemKeepTheOrder)
{
    struct Case {
        int32 from, to;
        const char* order;
    };
    // The target index counts after the row is taken out: moving 0 to 2 turns PQR into QR and then
    // QRP. Moving a row onto itself succeeds, while target 5 is out of range and must leave the
    // order alone.
    const Case cases[] = {
        {1, 1, "PQR"}, {1, 2, "PRQ"}, {1, 0, "QPR"}, {0, 2, "QRP"}, {2, 5, "PQR"}};
    for (const Case& c : cases) {
        // This list is in no window, so no lock is needed.
        BListView list(BRect(0, 0, 100, 100), "l");
        fill(&list, {"P", "Q", "R"});
        list.Select(c.from);
        bool moved = list.MoveItem(c.from, c.to);
        EXPECT_EQ(moved, c.to < 3);
        std::string order;
        for (int32 i = 0; i < list.CountItems(); i++)
            order += text_at(&list, i);
        EXPECT_EQ(order, c.order);
        // The selection travels with the row: the one selected at c.from is now at c.to.
        if (moved) {
            EXPECT_EQ(list.CurrentSelection(0), c.to);
        }
        // Row frames follow the new order without gaps.
        for (int32 i = 1; i < list.CountItems(); i++)
            EXPECT_EQ(list.ItemFrame(i).top, list.ItemFrame(i - 1).bottom + 1);
        delete_items(&list);
    }

    BListView list(BRect(0, 0, 100, 100), "l");
    fill(&list, {"P", "Q", "R"});
    BListItem* q = list.ItemAt(1);
    EXPECT_TRUE(list.RemoveItem(q));
    EXPECT_EQ(list.IndexOf(q), -1);
    EXPECT_EQ(text_at(&list, 1), "R");
    // An index past the end is refused with null and changes nothing.
    EXPECT_EQ(list.RemoveItem(int32(5)), nullptr);
    EXPECT_TRUE(list.AddItem(q, 0));
    EXPECT_EQ(text_at(&list, 0), "Q");
    // An item can be in the list once only; a second entry would make delete_items delete it
    // twice.
    EXPECT_FALSE(list.AddItem(q));
    delete_items(&list);
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(ControlsTest, OutlineHeadingsCollapseAndExpandOnTheirTriangle)
{
    RecordingWindow* w = MakeWindow(BRect(20, 20, 219, 219));
    auto* list = new BOutlineListView(BRect(10, 10, 150, 180), "pluginlist");
    auto* sources = new BStringItem("Sources", 0, true);
    auto* mixers = new BStringItem("Mixers", 0, true);
    list->AddItem(sources);
    list->AddUnder(new BStringItem("Movie Looper", 1, false), sources);
    list->AddItem(mixers);
    list->AddUnder(new BStringItem("Alpha Mixer", 1, false), mixers);
    list->AddUnder(new BStringItem("Experimental Mixer", 1, false), mixers);
    Panel(w)->AddChild(list);
    Show(w);

    // FullList calls count every row, the plain ones just the rows that are showing. With all
    // headings open both see Sources, Movie Looper, Mixers and its two rows, so Mixers is at 2.
    with_lock(w, [&] {
        EXPECT_EQ(list->FullListCountItems(), 5);
        EXPECT_EQ(list->CountItems(), 5);
        EXPECT_EQ(list->ItemAt(2), mixers);
        EXPECT_EQ(list->Superitem(list->ItemAt(4)), mixers);
        EXPECT_EQ(list->CountItemsUnder(mixers, true), 2);
    });
    BRect latch = with_lock(w, [&] { return list->LatchRect(0); });
    Click(OnScreen(list, BPoint((latch.left + latch.right) / 2, (latch.top + latch.bottom) / 2)));
    // Hiding Movie Looper leaves 5 - 1 = 4 visible rows and moves Mixers from 2 to 1, while index
    // 1 of the full list is still the hidden row at level 1.
    with_lock(w, [&] {
        EXPECT_FALSE(sources->IsExpanded());
        EXPECT_EQ(list->CountItems(), 4);
        EXPECT_EQ(list->FullListCountItems(), 5);
        EXPECT_EQ(list->ItemAt(1), mixers);
        EXPECT_EQ(list->FullListItemAt(1)->OutlineLevel(), 1u);
        // The click toggled the heading without selecting it.
        EXPECT_EQ(list->CurrentSelection(0), -1);
    });
    // The old latch rectangle still holds, as row 0 does not move when the rows below it are
    // hidden.
    Click(OnScreen(list, BPoint((latch.left + latch.right) / 2, (latch.top + latch.bottom) / 2)));
    with_lock(w, [&] {
        EXPECT_TRUE(sources->IsExpanded());
        EXPECT_EQ(list->CountItems(), 5);
        list->Collapse(mixers);
        EXPECT_EQ(list->CountItems(), 3);
        list->Expand(mixers);
        // Removing a heading removes the rows under it.
        EXPECT_EQ(list->RemoveItem(sources), true);
        // Sources and the row under it are gone: 5 - 2 = 3.
        EXPECT_EQ(list->FullListCountItems(), 3);
        // RemoveItem took the heading out of the list without deleting it.
        delete sources;
        while (BListItem* item = list->RemoveItem(int32(0)))
            delete item;
    });
}

TEST_F(ControlsTest, ScrollBarFollowsTheListAndScrollsIt)
{
    RecordingWindow* w = MakeWindow(BRect(20, 20, 259, 219));
    auto* list = new BListView(BRect(0, 0, 150, 99), "clips");
    for (int32 i = 0; i < 40; i++)
        list->AddItem(new BStringItem(("clip " + std::to_string(i)).c_str()));
    auto* scroll =
        new BScrollView("scrollclips", list, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true);
    Panel(w)->AddChild(scroll);
    Show(w);

    BScrollBar* bar = scroll->ScrollBar(B_VERTICAL);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(scroll->ScrollBar(B_HORIZONTAL), nullptr);
    // The list's frame runs from 0 to 99, which is 100 pixels. If 40 rows made 720 pixels, the
    // range would end at 620 and the proportion would be 100 / 720, about 0.139.
    with_lock(w, [&] {
        float minimum, maximum;
        bar->GetRange(&minimum, &maximum);
        EXPECT_FLOAT_EQ(minimum, 0);
        EXPECT_FLOAT_EQ(maximum, list->DataHeight() - 100);
        EXPECT_NEAR(bar->Proportion(), 100 / list->DataHeight(), 1e-4);
        EXPECT_EQ(list->Parent(), scroll);
    });

    // The arrow at the bottom of the bar scrolls by a row.
    BRect barFrame = ScreenFrame(bar);
    // Three pixels up from the bar's lower edge is inside the arrow.
    Click(BPoint((barFrame.left + barFrame.right) / 2, barFrame.bottom - 3));
    float row = with_lock(w, [&] { return list->ItemAt(0)->Height(); });
    with_lock(w, [&] {
        EXPECT_FLOAT_EQ(list->Bounds().top, row);
        EXPECT_FLOAT_EQ(bar->Value(), row);
        // The list scrolling itself moves the bar.
        list->Select(39);
        list->ScrollToSelection();
        // Scrolling down to a row stops as soon as its bottom edge is in view.
        EXPECT_FLOAT_EQ(list->Bounds().bottom, list->ItemFrame(39).bottom);
        EXPECT_FLOAT_EQ(bar->Value(), list->Bounds().top);
        // Fewer rows make a shorter range.
        while (list->CountItems() > 2)
            delete list->RemoveItem(list->CountItems() - 1);
        // Two rows need less than 100 pixels, so the maximum stops at 0 instead of going negative,
        // and the list, which was scrolled to its end, is brought back to the top.
        float minimum, maximum;
        bar->GetRange(&minimum, &maximum);
        EXPECT_FLOAT_EQ(maximum, 0);
        EXPECT_FLOAT_EQ(list->Bounds().top, 0);
        while (BListItem* item = list->RemoveItem(int32(0)))
            delete item;
    });
}
