// Menu bars, pop-up menus in menu fields, keyboard shortcuts and menu keys.

#include <cmath>

#include "ControlsTestSupport.h"
#include "Font.h"
#include "InterfaceDefs.h"
#include "MenuBar.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PopUpMenu.h"

using namespace kit_private;

namespace
{

// Rows of a pop-up menu are one line of the plain font plus 6 pixels.
float row_height()
{
    font_height fh;
    be_plain_font->GetHeight(&fh);
    // The sum is rounded up before the 6 is added: 9.3 + 2.4 + 0.5 = 12.2 gives 13, so a row is 19
    // high. Row aims its clicks with this, so it has to agree with the menu's own layout.
    return std::ceil(fh.ascent + fh.descent + fh.leading) + 6;
}

// Pointers for the tests to look at; the struct deletes nothing, as the items belong to their
// menus and the bar to the window.
struct Bar {
    BMenuBar* bar;
    BMenuItem* about;
    BMenuItem* quit;
    BMenuItem* disable;
};

// Call it before the window is shown, since it adds the bar without locking. The tests rely on the
// positions made here: File is title 0 and Options title 1.
Bar make_bar(BWindow* window)
{
    Bar b;
    b.bar = new BMenuBar(window->Bounds(), "menubar");
    auto* file = new BMenu("File");
    b.about = new BMenuItem("About", new BMessage('abou'), 'A');
    b.quit = new BMenuItem("Quit", new BMessage('quit'), 'Q');
    file->AddItem(b.about);
    // The separator takes an index of its own, which makes Quit item 2 and not 1.
    file->AddSeparatorItem();
    file->AddItem(b.quit);
    auto* options = new BMenu("Options");
    b.disable = new BMenuItem("Disable Default Output", new BMessage('udot'));
    options->AddItem(b.disable);
    b.bar->AddItem(file);
    b.bar->AddItem(options);
    window->AddChild(b.bar);
    return b;
}

} // namespace

class MenuTest : public ControlsTest
{
protected:
    // The visible pop-up menu windows.
    std::vector<headless_window_info> Popups()
    {
        // Asks the screen what is showing instead of asking the menu objects. Pop-ups are told
        // apart by their title, so a test window must not be called "menu".
        std::vector<headless_window_info> found;
        for (const headless_window_info& info : screen->Windows())
            if (info.visible && info.title == "menu")
                found.push_back(info);
        return found;
    }
    // The centre of a row of the only open pop-up, in screen coordinates.
    BPoint Row(int32 index, float separatorsAbove = 0)
    {
        std::vector<headless_window_info> popups = Popups();
        // ASSERT cannot be used in a function that returns a value, so a missing pop-up is
        // reported here and a point off the screen is returned below.
        EXPECT_EQ(popups.size(), 1u);
        if (popups.empty())
            return BPoint(-1, -1);
        BRect f = popups[0].frame;
        // The index counts separators, which are 7 pixels high, so they are taken out of the row
        // count and added by themselves. Row(2, 1) with 19-pixel rows is 1 + 7 + 19 * 1.5 = 36.5
        // below the top, the middle of Quit.
        return BPoint(f.left + 30, f.top + 1 + separatorsAbove * 7 +
                                       row_height() * (index - separatorsAbove + 0.5f));
    }
    BPoint Title(BMenuBar* bar, int32 index)
    {
        // The item's frame is in the bar's coordinates, and the lock comes from bar->Window(), so
        // the bar must already be in a window.
        BRect frame = with_lock(bar->Window(), [&] { return bar->ItemAt(index)->Frame(); });
        return OnScreen(bar, BPoint((frame.left + frame.right) / 2, 5));
    }
};

TEST_F(MenuTest, ClickingATitleOpensItsMenuAndClickingAnItemSendsItsMessage)
{
    RecordingWindow* w = MakeWindow(BRect(50, 50, 349, 249));
    Bar b = make_bar(w);
    Show(w);
    // Nothing set the key menu bar explicitly; adding the bar to the window was enough.
    EXPECT_TRUE(with_lock(w, [&] { return w->KeyMenuBar() == b.bar; }));
    float barHeight = with_lock(w, [&] { return b.bar->Bounds().Height(); });
    EXPECT_GT(barHeight, 10);
    EXPECT_LT(barHeight, 30);

    Click(Title(b.bar, 0));
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_EQ(with_lock(w, [&] { return b.bar->OpenIndex(); }), 0);
    BRect popup = Popups()[0].frame;
    BRect barOnScreen = ScreenFrame(b.bar);
    // Frames include their last pixel, so a menu that touches the bar starts one below its bottom.
    EXPECT_EQ(popup.top, barOnScreen.bottom + 1);

    Click(Row(2, 1));
    ASSERT_TRUE(log.WaitFor(1));
    BMessage got = log.Take()[0];
    EXPECT_EQ(got.what, uint32('quit'));
    void* source = nullptr;
    EXPECT_EQ(got.FindPointer("source", &source), B_OK);
    EXPECT_EQ(source, b.quit);
    int32 index = -1;
    EXPECT_EQ(got.FindInt32("index", &index), B_OK);
    // The same index the item has in the menu, separator included.
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(with_lock(w, [&] { return b.bar->OpenIndex(); }), -1);
}

TEST_F(MenuTest, PressDragReleaseChoosesAndEscapeOrAClickElsewhereCloses)
{
    RecordingWindow* w = MakeWindow(BRect(50, 50, 349, 249));
    Bar b = make_bar(w);
    auto* handler = new RecordingHandler("window target", &log);
    with_lock(w, [&] {
        // The handler joins the window first, because a target is reached through the looper it
        // belongs to.
        w->AddHandler(handler);
        b.disable->SetTarget(handler);
    });
    Show(w);

    // Click would release the button too early, so the press, the move and the release are
    // separate here. The Sync after the press lets the menu open, as Row(0) needs its window to
    // find the place.
    screen->MovePointer(Title(b.bar, 1));
    screen->PressButtons(B_PRIMARY_MOUSE_BUTTON);
    Sync();
    ASSERT_EQ(Popups().size(), 1u);
    screen->MovePointerTo(Row(0), 6);
    Sync();
    screen->ReleaseButtons();
    Sync();
    ASSERT_TRUE(log.WaitFor(1));
    EXPECT_EQ(log.Take()[0].what, uint32('udot'));
    EXPECT_TRUE(Popups().empty());

    Click(Title(b.bar, 0));
    ASSERT_EQ(Popups().size(), 1u);
    Type("\x1b");
    EXPECT_TRUE(Popups().empty());

    Click(Title(b.bar, 0));
    ASSERT_EQ(Popups().size(), 1u);
    // The point has to lie outside the open pop-up, or it could choose an item.
    Click(OnScreen(Panel(w), BPoint(150, 150)));
    EXPECT_TRUE(Popups().empty());
    // Clicking the open title again closes its menu too.
    Click(Title(b.bar, 0));
    Click(Title(b.bar, 0));
    EXPECT_TRUE(Popups().empty());
    // The log was emptied by Take above, so a count of 0 shows that none of these ways of closing
    // sent a message.
    EXPECT_EQ(log.Count(), 0u);
    // Taken out under the lock before it is deleted, so the window keeps no pointer to a dead
    // handler.
    with_lock(w, [&] { w->RemoveHandler(handler); });
    delete handler;
}

TEST_F(MenuTest, MenuKeysMoveSkipSeparatorsAndChoose)
{
    RecordingWindow* w = MakeWindow(BRect(50, 50, 349, 249));
    Bar b = make_bar(w);
    Show(w);
    // A menu opened with the mouse starts with no item highlighted, so the first Down lands on
    // About.
    Click(Title(b.bar, 0));
    Type("\x1f"); // About
    Type("\x1f"); // over the separator to Quit
    Type("\n");
    ASSERT_TRUE(log.WaitFor(1));
    EXPECT_EQ(log.Take()[0].what, uint32('quit'));

    // Right moves to the next menu, with its first item highlighted.
    Click(Title(b.bar, 0));
    Type("\x1d");
    EXPECT_EQ(with_lock(w, [&] { return b.bar->OpenIndex(); }), 1);
    // No Down is needed here, as Options was opened with the keyboard and its first item is
    // already highlighted.
    Type("\n");
    ASSERT_TRUE(log.WaitFor(1));
    EXPECT_EQ(log.Take()[0].what, uint32('udot'));
}

TEST_F(MenuTest, CtrlShortcutsInvokeTheKeyMenuBarsItems)
{
    RecordingWindow* w = MakeWindow(BRect(50, 50, 349, 249));
    Bar b = make_bar(w);
    Show(w);
    // The item was made with just 'Q'; the Ctrl part of the text is added for it.
    EXPECT_EQ(with_lock(w, [&] { return b.quit->ShortcutText(); }), "Ctrl+Q");
    EXPECT_EQ(with_lock(w, [&] { return b.disable->ShortcutText(); }), "");

    // The typed letter is lower case and the shortcut upper case, so case must not matter in the
    // match.
    Type("q", B_COMMAND_KEY | B_CONTROL_KEY);
    ASSERT_TRUE(log.WaitFor(1));
    EXPECT_EQ(log.Take()[0].what, uint32('quit'));

    // A disabled item, and a shortcut with other modifiers, do nothing.
    with_lock(w, [&] { b.about->SetEnabled(false); });
    Type("a", B_COMMAND_KEY | B_CONTROL_KEY);
    Type("q", B_COMMAND_KEY | B_CONTROL_KEY | B_SHIFT_KEY);
    // Nothing should arrive, so the full time is waited; 0.1 seconds instead of the usual 3 keeps
    // the test short.
    EXPECT_FALSE(log.WaitFor(1, 100000));
}

TEST_F(MenuTest, MarksAreToggledByTheOwnerAndShownInTheMenu)
{
    RecordingWindow* w = MakeWindow(BRect(50, 50, 349, 249));
    Bar b = make_bar(w);
    Show(w);
    with_lock(w, [&] {
        EXPECT_FALSE(b.disable->IsMarked());
        b.disable->SetMarked(true);
        EXPECT_TRUE(b.disable->IsMarked());
    });
    Click(Title(b.bar, 1));
    // The check mark is drawn in the item text colour left of the label.
    BPoint row = Row(0);
    // Row aims 30 pixels right of the pop-up's left edge, so this area covers pixels 1 to 16 of
    // the menu, 6 above and below the row's centre.
    BRect markArea(row.x - 29, row.y - 6, row.x - 14, row.y + 6);
    // The sum runs from 0 for black to 765 for white: below 150 a dark mark is there, above 300 it
    // is not.
    EXPECT_LT(DarkestSum(markArea), 150);
    // Close the menu first, as a click on the title of an open menu would close it and not show it
    // again.
    Type("\x1b");
    with_lock(w, [&] { b.disable->SetMarked(false); });
    Click(Title(b.bar, 1));
    EXPECT_GT(DarkestSum(markArea), 300);
    Type("\x1b");
}

TEST_F(MenuTest, PopUpMenuFieldMarksTheChosenItemAndShowsItsLabel)
{
    RecordingWindow* w = MakeWindow(BRect(50, 50, 349, 249));
    // The two flags make the menu keep one item marked and make the field show that item's label.
    auto* menu = new BPopUpMenu("res menu", true, true, B_ITEMS_IN_COLUMN);
    const char* labels[3] = {"640x480x32bpp", "800x600x32bpp", "1024x768x32bpp"};
    for (int32 i = 0; i < 3; i++) {
        auto* message = new BMessage('swch');
        message->AddInt32("which", i);
        menu->AddItem(new BMenuItem(labels[i], message));
    }
    auto* field = new BMenuField(BRect(5, 5, 250, 30), "menu", "Resolution: ", menu);
    auto* handler = new RecordingHandler("settings", &log);
    Panel(w)->AddChild(field);
    with_lock(w, [&] {
        w->AddHandler(handler);
        // Comes after the items are added, since it sets the target of those already in the menu.
        menu->SetTargetForItems(handler);
        menu->ItemAt(0)->SetMarked(true);
        field->SetDivider(field->Divider() * 2 / 3);
    });
    Show(w);
    EXPECT_STREQ(with_lock(w, [&] { return field->MenuLabel(); }), labels[0]);

    // Read after the divider has moved, because that moves the box as well.
    BRect box = with_lock(w, [&] { return field->MenuFrame(); });
    BPoint boxCentre =
        OnScreen(field, BPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
    Click(boxCentre);
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_GE(Popups()[0].frame.Width(), box.Width());
    Click(Row(1));
    ASSERT_TRUE(log.WaitFor(1));
    BMessage got = log.Take()[0];
    EXPECT_EQ(got.what, uint32('swch'));
    int32 which = -1;
    EXPECT_EQ(got.FindInt32("which", &which), B_OK);
    EXPECT_EQ(which, 1);
    // Choosing item 1 also clears the mark set on item 0 earlier, and the field's label follows
    // without a call from the test.
    with_lock(w, [&] {
        EXPECT_TRUE(menu->ItemAt(1)->IsMarked());
        EXPECT_FALSE(menu->ItemAt(0)->IsMarked());
        EXPECT_EQ(menu->FindMarkedIndex(), 1);
        EXPECT_STREQ(field->MenuLabel(), labels[1]);
    });

    // A disabled field does not open.
    with_lock(w, [&] { field->SetEnabled(false); });
    Click(boxCentre);
    EXPECT_TRUE(Popups().empty());
    with_lock(w, [&] { field->SetEnabled(true); });
    // The keyboard opens a focused field, with the first item highlighted.
    with_lock(w, [&] { field->MakeFocus(true); });
    Type(" ");
    ASSERT_EQ(Popups().size(), 1u);
    // The highlight starts on item 0 although item 1 is marked, so two Downs reach item 2.
    Type("\x1f");
    Type("\x1f");
    Type("\n");
    ASSERT_TRUE(log.WaitFor(1));
    EXPECT_STREQ(with_lock(w, [&] { return field->MenuLabel(); }), labels[2]);
    log.Take();
    with_lock(w, [&] { w->RemoveHandler(handler); });
    delete handler;
}
