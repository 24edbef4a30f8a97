// Alerts: buttons, keys, the asynchronous invoker and the waiting Go.

#include <future>

#include "Alert.h"
#include "Button.h"
#include "ControlsTestSupport.h"
#include "Invoker.h"

using namespace kit_private;

class AlertTest : public ControlsTest
{
protected:
    // Hidden windows are skipped even when the title matches. If nothing matches, the returned
    // value has visible set to false, so callers test that field and need no separate "not found"
    // result.
    headless_window_info AlertWindow(const char* title)
    {
        for (const headless_window_info& info : screen->Windows())
            if (info.visible && info.title == title)
                return info;
        return headless_window_info{-1, "", BRect(), false, false, false};
    }
    // The index counts the labels given to the constructor from 0. The button is used without a
    // null check, so the index must name a label that was given.
    BPoint ButtonCentre(BAlert* alert, int32 index)
    {
        BButton* button = alert->ButtonAt(index);
        return OnScreen(button);
    }
};

// With an invoker, Go returns while the alert is still open, so this thread can press the button
// itself. The chosen index then comes to the window in the "which" field of the invoker's message.
TEST_F(AlertTest, GoWithInvokerReturnsAtOnceAndSendsWhichLater)
{
    RecordingWindow* w = MakeWindow(BRect(10, 10, 109, 59), "app");
    Show(w);
    struct Case {
        const char* how;
        int32 which;
    };
    // Enter and Escape both expect 1, the index of "OK", the last button, though no shortcut is
    // set here.
    const Case cases[] = {{"click 0", 0}, {"click 1", 1}, {"enter", 1}, {"escape", 1}};
    for (const Case& c : cases) {
        auto* alert = new BAlert("about", "Tapioca Circus", "Email Author", "OK", nullptr,
                                 B_WIDTH_AS_USUAL, B_INFO_ALERT);
        EXPECT_EQ(alert->CountButtons(), 2);
        EXPECT_EQ(alert->Go(new BInvoker(new BMessage('send'), w)), B_OK);
        Sync();
        headless_window_info info = AlertWindow("about");
        ASSERT_TRUE(info.visible) << c.how;
        EXPECT_TRUE(info.active);
        std::string how = c.how;
        if (how == "enter")
            Type("\n");
        else if (how == "escape")
            Type("\x1b");
        else
            Click(ButtonCentre(alert, c.which));
        ASSERT_TRUE(log.WaitFor(1)) << c.how;
        // Take empties the log, so the next round's WaitFor(1) waits for its own message and not
        // this one.
        BMessage got = log.Take()[0];
        EXPECT_EQ(got.what, uint32('send'));
        int32 which = -1;
        EXPECT_EQ(got.FindInt32("which", &which), B_OK);
        EXPECT_EQ(which, c.which) << c.how;
        // A logged message does not prove that the alert's window has gone, so the display is
        // synced before looking.
        Sync();
        EXPECT_FALSE(AlertWindow("about").visible) << c.how;
    }
}

// Go without an invoker blocks until a button is pressed, so it runs on a second thread while this
// one plays the user.
TEST_F(AlertTest, GoWaitsForTheButtonAndReturnsItsIndex)
{
    auto* alert = new BAlert("", "Operation not supported", "Ok", nullptr, nullptr,
                             B_WIDTH_AS_USUAL, B_INFO_ALERT);
    BPoint ok;
    std::future<int32> result = std::async(std::launch::async, [alert] { return alert->Go(); });
    // The other thread opens the alert at its own pace, so this polls: 500 tries of 10000
    // microseconds give it up to 5 seconds.
    for (int32 i = 0; i < 500 && !AlertWindow("").visible; i++)
        snooze(10000);
    Sync();
    ASSERT_TRUE(AlertWindow("").visible);
    ok = ButtonCentre(alert, 0);
    // Running into the 50 ms timeout is the expected result: the alert is visible and Go has not
    // returned before the click.
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    Click(ok);
    ASSERT_EQ(result.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_EQ(result.get(), 0);
}

TEST_F(AlertTest, GoFromAWindowThreadDoesNotBlockTheAlert)
{
    // Go is called here from the window's own message handling. The answer is posted back to the
    // same window as 'answ', which falls through to RecordingWindow and lands in the log.
    class AskingWindow : public RecordingWindow
    {
    public:
        using RecordingWindow::RecordingWindow;
        void MessageReceived(BMessage* message) override
        {
            if (message->what == 'ask!') {
                auto* alert = new BAlert("question", "Really?", "No", "Yes");
                BMessage answer('answ');
                answer.AddInt32("which", alert->Go());
                PostMessage(&answer);
                // Returning here keeps 'ask!' out of the log, so the first message logged is the
                // answer.
                return;
            }
            RecordingWindow::MessageReceived(message);
        }
    };
    auto* w = new AskingWindow(BRect(10, 10, 109, 59), "asker", &log);
    // This window is not built by MakeWindow, so it is listed by hand for TearDown to quit. It has
    // no "panel" view either.
    windows.push_back(w);
    Show(w);
    w->PostMessage('ask!');
    for (int32 i = 0; i < 500 && !AlertWindow("question").visible; i++)
        snooze(10000);
    ASSERT_TRUE(AlertWindow("question").visible);
    Type("\n");
    ASSERT_TRUE(log.WaitFor(1));
    BMessage got = log.Take()[0];
    int32 which = -1;
    EXPECT_EQ(got.FindInt32("which", &which), B_OK);
    EXPECT_EQ(which, 1);
}

TEST_F(AlertTest, ShortcutsAndLayout)
{
    auto* alert = new BAlert("three", "Save changes?", "Cancel", "Don't Save", "Save",
                             B_WIDTH_FROM_WIDEST, B_WARNING_ALERT);
    alert->SetShortcut(0, B_ESCAPE);
    EXPECT_EQ(alert->Shortcut(0), B_ESCAPE);
    // Indices past the last button are tolerated: the shortcut is 0 here, and the button is a null
    // pointer below.
    EXPECT_EQ(alert->Shortcut(5), 0);
    EXPECT_TRUE(alert->ButtonAt(2)->IsDefault());
    EXPECT_FALSE(alert->ButtonAt(0)->IsDefault());
    EXPECT_EQ(alert->ButtonAt(3), nullptr);
    BRect b0 = alert->ButtonAt(0)->Frame();
    BRect b1 = alert->ButtonAt(1)->Frame();
    BRect b2 = alert->ButtonAt(2)->Frame();
    // "Cancel" and "Save" differ in length, so equal widths show that B_WIDTH_FROM_WIDEST was
    // applied.
    EXPECT_FLOAT_EQ(b0.Width(), b2.Width());
    EXPECT_LT(b0.right, b1.left);
    EXPECT_LT(b1.right, b2.left);
    EXPECT_LE(b2.right, alert->Bounds().right);

    RecordingWindow* w = MakeWindow(BRect(10, 10, 109, 59), "app");
    Show(w);
    alert->Go(new BInvoker(new BMessage('save'), w));
    Sync();
    // Escape now gives 0, because SetShortcut tied it to "Cancel". Without a shortcut the first
    // test expects 1 for the same key.
    Type("\x1b");
    ASSERT_TRUE(log.WaitFor(1));
    int32 which = -1;
    log.Take()[0].FindInt32("which", &which);
    EXPECT_EQ(which, 0);
}
