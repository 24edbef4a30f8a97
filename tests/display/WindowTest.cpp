// Windows on the headless screen: showing, drawing, input to the right view.

#include <gtest/gtest.h>

#include <atomic>

#include "AppDefs.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "Screen.h"
#include "TestViews.h"
#include "private/Png.h"

using namespace kit_private;

namespace
{

using Entries = std::vector<std::string>;

// Invalidates its view three times on one message.
class InvalidatingWindow : public BWindow
{
public:
    // The view is only borrowed: the constructor does not add it to the window, so the test has to
    // call AddChild itself before it posts 'invl'.
    InvalidatingWindow(BRect frame, BView* view)
        : BWindow(frame, "invalidating", B_TITLED_WINDOW, 0), fView(view)
    {
    }
    void MessageReceived(BMessage* message) override
    {
        // All three calls happen inside one message, before the window's thread gets back to its
        // loop. The middle one asks for a 2 x 2 pixel corner, since BRect edges are inclusive, and
        // lies within the other two.
        if (message->what == 'invl') {
            fView->Invalidate();
            fView->Invalidate(BRect(0, 0, 1, 1));
            fView->Invalidate();
            return;
        }
        // Anything else must reach the base class, or the messages the kit itself relies on would
        // be swallowed here.
        BWindow::MessageReceived(message);
    }

private:
    BView* fView;
};

// Counts how often it is asked to close and gives a fixed answer. The counter belongs to the test
// and is atomic because the window's thread raises it while the test's thread reads it.
class CloseWindow : public BWindow
{
public:
    CloseWindow(BRect frame, uint32 flags, std::atomic<int>* asked, bool agree)
        : BWindow(frame, "closing", B_TITLED_WINDOW, flags), fAsked(asked), fAgree(agree)
    {
    }
    bool QuitRequested() override
    {
        (*fAsked)++;
        // True lets the window quit and delete itself, after which the test may not touch it;
        // false keeps it open.
        return fAgree;
    }

private:
    std::atomic<int>* fAsked;
    bool fAgree;
};

} // namespace

TEST_F(HeadlessTest, NewWindowIsHiddenAndShowPutsItOnScreen)
{
    BWindow* w = MakeWindow(BRect(20, 30, 59, 49), "plain");
    EXPECT_TRUE(w->IsHidden());
    EXPECT_EQ(w->Frame(), BRect(20, 30, 59, 49));
    // Both edges of a BRect belong to it: 20 to 59 is 40 pixels, so the bounds, which start at
    // zero, end at 39, and 30 to 49 ends at 19.
    EXPECT_EQ(w->Bounds(), BRect(0, 0, 39, 19));
    w->AddChild(new LogView(w->Bounds(), "v", &log, kRed));
    ShowAndSync(w);
    EXPECT_FALSE(w->IsHidden());
    // The first and last pixel of the frame must be red, and the pixels just past the right,
    // bottom and left edges must still be desktop.
    EXPECT_EQ(Pixel(20, 30), kRedPixel);
    EXPECT_EQ(Pixel(59, 49), kRedPixel);
    EXPECT_EQ(Pixel(60, 49), HeadlessDisplay::kDesktopColor);
    EXPECT_EQ(Pixel(59, 50), HeadlessDisplay::kDesktopColor);
    EXPECT_EQ(Pixel(19, 30), HeadlessDisplay::kDesktopColor);
}

TEST_F(HeadlessTest, ShowAndHideNest)
{
    BWindow* w = MakeWindow(BRect(0, 0, 9, 9), "nested");
    // Hiding is counted, and a new window starts out hidden once. Hide makes it two and Show
    // brings it back to one, so one more Show is still needed.
    w->Hide();
    w->Show();
    // The first Show started the thread; the window stays hidden.
    ASSERT_GT(w->Thread(), 0);
    // From here on the window has a running thread, so its state is read and changed under its
    // lock.
    ASSERT_TRUE(w->Lock());
    EXPECT_TRUE(w->IsHidden());
    w->Unlock();
    Sync();
    ASSERT_EQ(screen->Windows().size(), 1u);
    EXPECT_FALSE(screen->Windows()[0].visible);

    ASSERT_TRUE(w->Lock());
    w->Show();
    EXPECT_FALSE(w->IsHidden());
    // From zero, two Hides give two; the next Show leaves one, still hidden, and only the Show
    // after that reaches zero.
    w->Hide();
    w->Hide();
    w->Show();
    EXPECT_TRUE(w->IsHidden());
    w->Show();
    EXPECT_FALSE(w->IsHidden());
    w->Unlock();
    // There is no Sync before this check, so the last Show must have reached the screen by the
    // time it returned.
    EXPECT_TRUE(screen->Windows()[0].visible);
}

TEST_F(HeadlessTest, InvalidationsBecomeOneUpdateParentsFirst)
{
    LogView* parent = new LogView(BRect(0, 0, 49, 49), "parent", &log, kBlue);
    parent->AddChild(new LogView(BRect(10, 10, 19, 19), "child", &log, kGreen));
    InvalidatingWindow* w = new InvalidatingWindow(BRect(100, 100, 149, 149), parent);
    windows.push_back(w);
    w->AddChild(parent);
    ShowAndSync(w);
    EXPECT_EQ(log.Take("draw"), (Entries{"draw parent", "draw child"}));

    w->PostMessage('invl');
    Sync();
    // Three invalidations give one draw per view; an update for each call would log more than this
    // pair. The parent comes first because the child has to paint over it.
    EXPECT_EQ(log.Take("draw"), (Entries{"draw parent", "draw child"}));
    EXPECT_EQ(Pixel(100, 100), kBluePixel);
    // The child spans 10 to 19 in a window at 100, so it covers 110 to 119 on the screen, and 120
    // is the parent's blue again.
    EXPECT_EQ(Pixel(110, 110), kGreenPixel);
    EXPECT_EQ(Pixel(119, 119), kGreenPixel);
    EXPECT_EQ(Pixel(120, 120), kBluePixel);
}

TEST_F(HeadlessTest, ScreenshotStacksWindowsAndWritesPng)
{
    // The frames overlap from 60 to 109 in both directions. Point (80, 80) therefore shows
    // whichever window is on top, while (30, 30) belongs to the back window alone.
    BWindow* back = MakeWindow(BRect(10, 10, 109, 109), "back");
    back->AddChild(new LogView(back->Bounds(), "b", &log, kRed));
    BWindow* front = MakeWindow(BRect(60, 60, 159, 159), "front");
    front->AddChild(new LogView(front->Bounds(), "f", &log, kGreen));
    ShowAndSync(back);
    ShowAndSync(front);
    EXPECT_EQ(Pixel(80, 80), kGreenPixel);
    EXPECT_EQ(Pixel(30, 30), kRedPixel);
    // The order runs from the front window to the rearmost.
    EXPECT_EQ(screen->StackingOrder(), (std::vector<display_window_id>{IdOf(front), IdOf(back)}));

    // A click on the back window brings it forward.
    screen->Click(BPoint(20, 20));
    Sync();
    // The same overlap pixel has turned from green to red, so the click changed what is drawn and
    // not just which window is active.
    EXPECT_EQ(Pixel(80, 80), kRedPixel);
    ASSERT_TRUE(back->Lock());
    EXPECT_TRUE(back->IsActive());
    back->Unlock();

    const char* path = "/tmp/tc-window-screenshot.png";
    ASSERT_EQ(screen->WriteScreenshot(path), B_OK);
    std::vector<uint32> pixels;
    int32 width = 0, height = 0;
    ASSERT_EQ(read_png(path, &pixels, &width, &height), B_OK);
    remove(path);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    // Pixels are stored row by row, 400 to a row, so (80, 80) is at index 32080. The next probe,
    // (150, 150), lies beyond the back window's last pixel at 109 and stays green whatever the
    // stacking.
    EXPECT_EQ(pixels[80 * 400 + 80], kRedPixel);
    EXPECT_EQ(pixels[150 * 400 + 150], kGreenPixel);
    EXPECT_EQ(pixels[0], HeadlessDisplay::kDesktopColor);
}

TEST_F(HeadlessTest, MovingAndResizingFollowTheFrame)
{
    BWindow* w = MakeWindow(BRect(0, 0, 19, 19), "mover");
    LogView* v = new LogView(BRect(0, 0, 19, 19), "v", &log, kRed);
    // With this mode the view grows with the window; otherwise it would keep its 20 x 20 size and
    // the bounds check below would fail.
    v->SetResizingMode(B_FOLLOW_ALL_SIDES);
    w->AddChild(v);
    ShowAndSync(w);
    ASSERT_TRUE(w->Lock());
    w->MoveTo(50, 60);
    // The arguments are the new right and bottom of the bounds, one less than the size in pixels.
    // 29 and 9 make 30 x 10 pixels, and from (50, 60) the frame ends at (79, 69).
    w->ResizeTo(29, 9);
    EXPECT_EQ(w->Frame(), BRect(50, 60, 79, 69));
    EXPECT_EQ(w->Bounds(), BRect(0, 0, 29, 9));
    EXPECT_EQ(v->Bounds(), BRect(0, 0, 29, 9));
    // Moving shifts both sides, 50 to 40 and 79 to 69; resizing then moves only the bottom, 69 to
    // 79.
    w->MoveBy(-10, 0);
    w->ResizeBy(0, 10);
    EXPECT_EQ(w->Frame(), BRect(40, 60, 69, 79));
    // Converting adds the frame's top left corner: 1 + 40 and 2 + 60.
    EXPECT_EQ(w->ConvertToScreen(BPoint(1, 2)), BPoint(41, 62));
    w->Unlock();
    Sync();
    EXPECT_EQ(Pixel(40, 60), kRedPixel);
    EXPECT_EQ(Pixel(69, 79), kRedPixel);
    // This point was inside the window's first frame, so the place it left must show the desktop
    // again.
    EXPECT_EQ(Pixel(10, 10), HeadlessDisplay::kDesktopColor);
    EXPECT_EQ(BScreen(w).Frame(), BRect(0, 0, 399, 299));
    EXPECT_EQ(BScreen().Frame(), BRect(0, 0, 399, 299));
}

TEST_F(HeadlessTest, TitleAndChildrenOfTheTopView)
{
    BWindow* w = MakeWindow(BRect(0, 0, 99, 99), "first");
    LogView* a = new LogView(BRect(0, 0, 9, 9), "a", &log, kRed);
    LogView* b = new LogView(BRect(20, 0, 29, 9), "b", &log, kRed);
    w->AddChild(a);
    w->AddChild(b);
    EXPECT_EQ(w->CountChildren(), 2);
    EXPECT_EQ(w->ChildAt(1), b);
    EXPECT_EQ(w->FindView("b"), b);
    // Lookup by point uses window coordinates: x 25 falls within b's 20 to 29, while (50, 50) is
    // in neither child and gives null.
    EXPECT_EQ(w->FindView(BPoint(25, 5)), b);
    EXPECT_EQ(w->FindView(BPoint(50, 50)), nullptr);
    EXPECT_EQ(a->Window(), w);
    EXPECT_TRUE(w->RemoveChild(a));
    EXPECT_EQ(a->Window(), nullptr);
    EXPECT_EQ(w->CountChildren(), 1);
    // Removing a view detaches it without deleting it, so it belongs to the caller again.
    delete a;
    w->SetTitle("second");
    EXPECT_STREQ(w->Title(), "second");
    // The window has never been shown, yet the screen must already know it by its new title.
    EXPECT_NE(screen->FindWindow("second"), 0);
}

TEST_F(HeadlessTest, PointerTransitsPerView)
{
    BWindow* w = MakeWindow(BRect(100, 100, 199, 149), "transit");
    w->AddChild(new LogView(BRect(0, 0, 49, 49), "left", &log, kRed));
    w->AddChild(new LogView(BRect(50, 0, 99, 49), "right", &log, kBlue));
    ShowAndSync(w);
    log.Take();

    // On the screen the left view covers x 100 to 149 and the right one 150 to 199. Crossing from
    // 110 to 160 logs the exit before the entry; 250 is past the window, and moving on to 260
    // concerns no view.
    struct Step {
        BPoint to;
        Entries expected;
    } steps[] = {
        {{110, 110}, {"moved left entered"}},
        {{120, 110}, {"moved left inside"}},
        {{160, 110}, {"moved left exited", "moved right entered"}},
        {{250, 110}, {"moved right exited"}},
        {{260, 110}, {}},
    };
    for (const Step& s : steps) {
        screen->MovePointer(s.to);
        // Syncing after each move ties its entries to its own step; otherwise they could turn up
        // in a later one.
        Sync();
        EXPECT_EQ(log.Take("moved"), s.expected) << s.to.x;
    }
}

TEST_F(HeadlessTest, PressAndReleaseGoToTheViewUnderThePointer)
{
    BWindow* w = MakeWindow(BRect(100, 100, 199, 149), "clicks", B_WILL_ACCEPT_FIRST_CLICK);
    w->AddChild(new LogView(BRect(0, 0, 49, 49), "left", &log, kRed));
    w->AddChild(new LogView(BRect(50, 0, 99, 49), "right", &log, kBlue));
    ShowAndSync(w);
    screen->Click(BPoint(160, 120));
    Sync();
    // Views get their own coordinates: 160 - 100 for the window - 50 for the view is 10, and 120 -
    // 100 is 20.
    EXPECT_EQ(log.Take("down"), (Entries{"down right 10,20"}));
    screen->Click(BPoint(101, 102));
    Sync();
    // The first click's release is not expected here, so the Take above must empty the whole log,
    // not just the entries it returns.
    EXPECT_EQ(log.Take("up"), (Entries{"up left 1,2"}));
}

TEST_F(HeadlessTest, FirstClickOnlyActivatesUnlessAccepted)
{
    // The first round runs without the flag, the second with it, each with new windows.
    for (uint32 flags : {0u, (uint32)B_WILL_ACCEPT_FIRST_CLICK}) {
        BWindow* target = MakeWindow(BRect(0, 0, 49, 49), "target", flags);
        target->AddChild(new LogView(target->Bounds(), "t", &log, kRed));
        BWindow* other = MakeWindow(BRect(100, 0, 149, 49), "other");
        ShowAndSync(target);
        // Shown last, this window takes the activation, so the target is inactive when it is
        // clicked. Their frames do not overlap.
        ShowAndSync(other);
        log.Take();
        screen->Click(BPoint(10, 10));
        Sync();
        // Without the flag the first press is used up by activating the window; with it, the view
        // gets the press as well.
        EXPECT_EQ(log.Take("down").size(), flags ? 1u : 0u);
        screen->Click(BPoint(10, 10));
        Sync();
        // The target is active by now, so the second click arrives in both rounds.
        EXPECT_EQ(log.Take("down").size(), 1u);
        // Quit must be called with the window locked and deletes it, so the list is cleared before
        // its pointers can be used again.
        for (BWindow* w : windows)
            if (w->Lock())
                w->Quit();
        windows.clear();
    }
}

TEST_F(HeadlessTest, PointerMaskKeepsEventsUntilRelease)
{
    BWindow* w = MakeWindow(BRect(100, 100, 199, 149), "mask", B_WILL_ACCEPT_FIRST_CLICK);
    LogView* left = new LogView(BRect(0, 0, 49, 49), "left", &log, kRed);
    left->maskOnPress = true;
    w->AddChild(left);
    w->AddChild(new LogView(BRect(50, 0, 99, 49), "right", &log, kBlue));
    ShowAndSync(w);
    screen->MovePointer(BPoint(110, 110));
    screen->PressButtons();
    screen->MovePointer(BPoint(160, 110));
    screen->MovePointer(BPoint(300, 110));
    screen->MovePointer(BPoint(301, 110));
    screen->ReleaseButtons();
    Sync();
    // Four moves give six entries. At 160 the left view exits and the right one enters; at 300 the
    // right one exits and the left one, holding the mask, hears "outside"; at 301 only the mask
    // holder hears anything.
    EXPECT_EQ(log.Take("moved"),
              (Entries{"moved left entered", "moved left exited", "moved right entered",
                       "moved right exited", "moved left outside", "moved left outside"}));

    // Without a mask the release outside the window still ends the press.
    screen->MovePointer(BPoint(160, 110));
    screen->PressButtons();
    screen->MovePointer(BPoint(300, 110));
    screen->ReleaseButtons();
    Sync();
    // The position is still relative to the pressed view, even far beyond its bounds of 0 to 49:
    // 300 - 100 - 50 is 150.
    EXPECT_EQ(log.Take("up"), (Entries{"up right 150,10"}));
}

TEST_F(HeadlessTest, TabMovesFocusAmongNavigableViews)
{
    BWindow* w = MakeWindow(BRect(0, 0, 99, 99), "focus");
    LogView* a = new LogView(BRect(0, 0, 9, 9), "a", &log, kRed, B_WILL_DRAW | B_NAVIGABLE);
    LogView* plain = new LogView(BRect(10, 0, 19, 9), "plain", &log, kRed);
    LogView* box = new LogView(BRect(0, 20, 49, 49), "box", &log, kRed);
    LogView* b = new LogView(BRect(0, 0, 9, 9), "b", &log, kRed, B_WILL_DRAW | B_NAVIGABLE);
    // It is navigable like a and b, so only being hidden keeps Tab from stopping here.
    LogView* hidden = new LogView(BRect(20, 0, 29, 9), "hidden", &log, kRed, B_NAVIGABLE);
    box->AddChild(b);
    box->AddChild(hidden);
    hidden->Hide();
    w->AddChild(a);
    w->AddChild(plain);
    w->AddChild(box);
    ShowAndSync(w);

    // Tab follows the view tree: a, past plain, into box to reach b, then round to a. Shift goes
    // backwards and wraps the same way, from a to b.
    struct Step {
        const char* key;
        uint32 modifiers;
        BView* focus;
    } steps[] = {
        {"\t", 0, a}, {"\t", 0, b}, {"\t", 0, a}, {"\t", B_SHIFT_KEY, b}, {"\t", B_SHIFT_KEY, a},
    };
    for (const Step& s : steps) {
        screen->TypeKey(s.key, s.modifiers);
        Sync();
        ASSERT_TRUE(w->Lock());
        EXPECT_EQ(w->CurrentFocus(), s.focus);
        EXPECT_TRUE(s.focus->IsFocus());
        w->Unlock();
    }
    screen->TypeKey("x");
    Sync();
    // The log was not emptied during the loop, so this also shows that the Tabs moved the focus
    // without reaching a view as keys.
    EXPECT_EQ(log.Take("key"), (Entries{"key a x"}));
}

TEST_F(HeadlessTest, CommandShortcutsPostTheirMessage)
{
    BWindow* w = MakeWindow(BRect(0, 0, 99, 99), "shortcuts");
    LogView* target =
        new LogView(BRect(0, 0, 9, 9), "target", &log, kRed, B_WILL_DRAW | B_NAVIGABLE);
    w->AddChild(target);
    w->AddShortcut('a', B_COMMAND_KEY, new BMessage('abou'), target);
    // The letter matches in either case, but an added Shift makes it a different shortcut.
    EXPECT_TRUE(w->HasShortcut('A', B_COMMAND_KEY));
    EXPECT_FALSE(w->HasShortcut('a', B_COMMAND_KEY | B_SHIFT_KEY));
    ShowAndSync(w);
    ASSERT_TRUE(w->Lock());
    target->MakeFocus(true);
    w->Unlock();

    // The shortcut was added with Command alone, yet it fires when Control is down too. With
    // Shift, or with no modifier, the key goes to the focus view.
    struct Step {
        uint32 modifiers;
        Entries expected;
    } steps[] = {
        {B_COMMAND_KEY | B_CONTROL_KEY, {"message target abou"}},
        {B_COMMAND_KEY | B_CONTROL_KEY | B_SHIFT_KEY, {"key target a"}},
        {0, {"key target a"}},
    };
    for (const Step& s : steps) {
        log.Take();
        screen->TypeKey("a", s.modifiers);
        Sync();
        Entries got;
        // The whole log is compared, apart from drawing, so a key that both fired the shortcut and
        // reached the view would be noticed.
        for (const std::string& e : log.Take())
            if (e.rfind("draw", 0) != 0)
                got.push_back(e);
        EXPECT_EQ(got, s.expected) << s.modifiers;
    }

    ASSERT_TRUE(w->Lock());
    w->RemoveShortcut('a', B_COMMAND_KEY);
    w->Unlock();
    screen->TypeKey("a", B_COMMAND_KEY | B_CONTROL_KEY);
    Sync();
    // Once the shortcut is removed, the same keystroke falls through to the focus view.
    EXPECT_EQ(log.Take("key"), (Entries{"key target a"}));
}

TEST_F(HeadlessTest, CloseBoxAsksTheWindow)
{
    std::atomic<int> asked{0};
    CloseWindow* keep = new CloseWindow(BRect(0, 0, 9, 9), 0, &asked, false);
    windows.push_back(keep);
    CloseWindow* noBox = new CloseWindow(BRect(20, 0, 29, 9), B_NOT_CLOSABLE, &asked, true);
    windows.push_back(noBox);
    ShowAndSync(keep);
    ShowAndSync(noBox);
    auto list = screen->Windows();
    ASSERT_EQ(list.size(), 2u);
    for (const auto& info : list)
        screen->Close(info.id);
    Sync();
    // Both windows were sent a close, but the one without a close box is never asked, and the
    // other refuses. Hence one question and two windows left.
    EXPECT_EQ(asked.load(), 1);
    EXPECT_EQ(screen->Windows().size(), 2u);

    // It is kept out of the windows list because it deletes itself when it agrees to close.
    CloseWindow* leave = new CloseWindow(BRect(40, 0, 49, 9), 0, &asked, true);
    ShowAndSync(leave);
    // The id is fetched before closing, as the window may be gone right afterwards.
    display_window_id id = IdOf(leave);
    screen->Close(id);
    // It quits on its own thread.
    for (int i = 0; i < 2000 && screen->Windows().size() != 2u; i++)
        snooze(5000);
    // The wait above lasts at most 2000 x 5 ms, ten seconds. The count is the earlier refusal plus
    // this one agreement.
    EXPECT_EQ(asked.load(), 2);
    EXPECT_EQ(screen->Windows().size(), 2u);
}

TEST_F(HeadlessTest, ActivationReachesWindowAndViews)
{
    BWindow* a = MakeWindow(BRect(0, 0, 49, 49), "a");
    BWindow* b = MakeWindow(BRect(100, 0, 149, 49), "b");
    ShowAndSync(a);
    ShowAndSync(b);
    ASSERT_TRUE(a->Lock());
    EXPECT_FALSE(a->IsActive());
    a->Activate();
    a->Unlock();
    Sync();
    ASSERT_TRUE(a->Lock());
    EXPECT_TRUE(a->IsActive());
    a->Unlock();
    ASSERT_TRUE(b->Lock());
    EXPECT_FALSE(b->IsActive());
    b->Unlock();
    EXPECT_EQ(screen->StackingOrder().front(), IdOf(a));
}

TEST_F(HeadlessTest, FullScreenScalesByAWholeFactorCentredOnBlack)
{
    BWindow* w = MakeWindow(BRect(10, 10, 109, 89), "full", B_WILL_ACCEPT_FIRST_CLICK);
    w->AddChild(new LogView(w->Bounds(), "v", &log, kRed));
    // It fills the whole screen, so black around the scaled window shows that the full-screen
    // picture covers other windows too.
    BWindow* other = MakeWindow(BRect(0, 0, 399, 299), "other");
    ShowAndSync(other);
    ShowAndSync(w);
    ASSERT_EQ(screen->SetFullScreen(IdOf(w), true), B_OK);
    // 100 x 80 on 400 x 300: three times, at (50, 30).
    struct Case {
        int32 x, y;
        uint32 pixel;
    } cases[] = {{50, 30, kRedPixel}, {349, 269, kRedPixel}, {49, 30, 0},
                 {50, 29, 0},         {350, 100, 0},         {100, 270, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(c.x, c.y), c.pixel) << c.x << "," << c.y;

    log.Take();
    screen->Click(BPoint(80, 90));
    Sync();
    // The click is scaled back: (80 - 50) / 3 is 10 and (90 - 30) / 3 is 20.
    EXPECT_EQ(log.Take("down"), (Entries{"down v 10,20"}));

    ASSERT_EQ(screen->SetFullScreen(IdOf(w), false), B_OK);
    EXPECT_EQ(Pixel(10, 10), kRedPixel);
    // Both points lie just right of the restored window, over the other one. They are compared
    // with each other because the test sets no colour for that window.
    EXPECT_EQ(Pixel(110, 10), Pixel(111, 10));

    BWindow* big = MakeWindow(BRect(0, 0, 499, 99), "big");
    // At 500 pixels wide it does not fit the 400 of the screen even once, so there is no whole
    // factor to use.
    EXPECT_EQ(screen->SetFullScreen(IdOf(big), true), B_BAD_VALUE);
}

TEST_F(HeadlessTest, CursorHidesAndShows)
{
    EXPECT_TRUE(screen->CursorVisible());
    screen->SetCursorVisible(false);
    EXPECT_FALSE(screen->CursorVisible());
}
