/*
 * Works the settings view of the full-screen output plug-in as a person would, with clicks and
 * keys on a headless screen, then checks the screen's window list and the plug-in's private data.
 * SetUp creates the plug-in record and puts its view into a window; the tests click controls found
 * by view name or send messages straight to the view. Those are handled in other threads, so a
 * Sync has to stand between an action and its check. The alert test polls and sleeps instead while
 * the alert is open.
 */
#include <string>

#include <Alert.h>
#include <Application.h>
#include <Button.h>
#include <CheckBox.h>
#include <MenuField.h>
#include <TCPlugin.h>

#include "FullScreenOut.h"
#include "FullScreenTestSupport.h"
#include "FullScreenUI.h"
#include "OverlayWindow.h"
#include "VideoScreen.h"

namespace {

// The plug-in's settings view in a window of its own, on a screen that offers
// 640 x 480 and 800 x 600 but not 1024 x 768.
class FullScreenUITest : public FullScreenTest {
protected:
    void SetUp() override
    {
        // The display has to be in place before the application and its windows are created, as
        // they appear on it.
        SetUpScreen(800, 600, {{640, 480}, {800, 600}}, false);
        app = new BApplication("application/x-vnd.tapioca-circus-fullscreen-test");
        record = static_cast<tc_output_plugin*>(instantiate_fullscreen_output(nullptr));
        data = static_cast<fullscreen_output_private*>(record->data);
        window = new BWindow(BRect(20, 20, 219, 119), "Output UI", B_TITLED_WINDOW, 0);
        ui = record->getUI(record);
        window->AddChild(ui);
        window->Show();
        Sync();
        Click(BPoint(30, 30));
    }

    void TearDown() override
    {
        // Quit needs the window locked and destroys it along with its lock, so no Unlock follows.
        // The view is taken out first because a window deletes the views still attached to it. The
        // application goes after the windows, and the display last.
        window->Lock();
        ui->RemoveSelf();
        window->Quit();
        record->free(record);
        delete record;
        Sync();
        delete app;
        FullScreenTest::TearDown();
    }

    // Gives the middle of a named view in screen coordinates, as Click expects, rounded down to
    // whole pixels: edges at 20 and 99 give 59. The window is locked while its views are looked
    // up.
    BPoint Centre(const char* name)
    {
        BRect frame;
        window->Lock();
        BView* view = window->FindView(name);
        frame = view->ConvertToScreen(view->Bounds());
        window->Unlock();
        return BPoint(std::floor((frame.left + frame.right) / 2),
                      std::floor((frame.top + frame.bottom) / 2));
    }

    void Click(BPoint where)
    {
        screen->Click(where);
        Sync();
    }

    bool FullScreenShown()
    {
        for (const auto& w : screen->Windows())
            if (w.fullScreen && w.visible)
                return true;
        return false;
    }

    bool Visible(const char* title)
    {
        for (const auto& w : screen->Windows())
            if (w.title == title && w.visible)
                return true;
        return false;
    }

    // Sends the view a mode message with an index into the resolution table, where 1 is 800 x 600
    // and 2 is 1024 x 768. It does not wait for the result, because a refused mode opens an alert;
    // the caller chooses how to wait.
    void ChooseResolution(int32 which)
    {
        BMessage choose(TC_FULLSCREEN_SWITCH_MODE);
        choose.AddInt32("which", which);
        BMessenger(ui).SendMessage(&choose);
    }

    BApplication* app = nullptr;
    tc_output_plugin* record = nullptr;
    fullscreen_output_private* data = nullptr;
    BWindow* window = nullptr;
    BView* ui = nullptr;
};

TEST_F(FullScreenUITest, StartTakesTheScreenAndEscapeGivesItBack)
{
    // The plug-in already has a screen after SetUp, before any resolution is chosen.
    ASSERT_NE(data->screen, nullptr);
    Click(Centre("button"));
    EXPECT_TRUE(FullScreenShown());
    EXPECT_TRUE(data->screen->connected);
    screen->TypeKey("\x1b");
    Sync();
    EXPECT_FALSE(FullScreenShown());
    EXPECT_FALSE(data->screen->connected);
}

TEST_F(FullScreenUITest, UseOverlaySwitchesTheMenuAndTheStartButtonTogglesTheOverlay)
{
    Click(Centre("checkbox"));
    EXPECT_TRUE(data->useOverlay);
    window->Lock();
    EXPECT_FALSE(static_cast<BMenuField*>(window->FindView("menu"))->IsEnabled());
    window->Unlock();

    // The overlay covers the whole screen, so the person leaves it with
    // Escape; a second Start toggles it off as well.
    Click(Centre("button"));
    EXPECT_TRUE(Visible("overlay output"));
    screen->TypeKey("\x1b");
    Sync();
    EXPECT_FALSE(Visible("overlay output"));
    // The same message is sent twice: the first must show the overlay and the second hide it.
    for (bool shown : {true, false}) {
        BMessenger(ui).SendMessage(TC_FULLSCREEN_START);
        Sync();
        EXPECT_EQ(Visible("overlay output"), shown);
    }
    Click(Centre("checkbox"));
    EXPECT_FALSE(data->useOverlay);
    window->Lock();
    EXPECT_TRUE(static_cast<BMenuField*>(window->FindView("menu"))->IsEnabled());
    window->Unlock();
}

TEST_F(FullScreenUITest, AModeTheScreenCannotShowIsReportedAndLeavesNoScreen)
{
    // A mode that works comes first, so that the missing screen at the end is known to result from
    // the refused mode.
    ChooseResolution(1);
    Sync();
    ASSERT_NE(data->screen, nullptr);

    ChooseResolution(2);
    BAlert* alert = nullptr;
    // Looks for the alert every 10 ms for at most 3 seconds, so a missing alert fails the test
    // instead of hanging it.
    const bigtime_t end = system_time() + 3000000;
    while (alert == nullptr && system_time() < end) {
        for (int32 i = 0; i < app->CountWindows(); i++)
            if (auto* a = dynamic_cast<BAlert*>(app->WindowAt(i)))
                alert = a;
        snooze(10000);
    }
    ASSERT_NE(alert, nullptr);
    // The settings window waits in the alert: give the alert time to show
    // rather than waiting for every window.
    snooze(300000);
    BRect button;
    // The lock is held only to read the button and its place; it is released before the click so
    // that the alert's own thread can handle it.
    alert->Lock();
    ASSERT_EQ(alert->CountButtons(), 1);
    EXPECT_STREQ(alert->ButtonAt(0)->Label(), "Ok");
    button = alert->ButtonAt(0)->ConvertToScreen(alert->ButtonAt(0)->Bounds());
    alert->Unlock();
    screen->Click(BPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2));
    // Gives the alert time to close and the settings window time to carry on, after which Sync can
    // be used again.
    snooze(300000);
    Sync();
    EXPECT_EQ(data->screen, nullptr);

    Click(Centre("button"));
    EXPECT_FALSE(FullScreenShown()) << "Start without a screen does nothing";
    // Without a screen the plug-in must still accept a frame; the check is simply that the call
    // returns.
    BBitmap* frame = numbered_frame(64, 48);
    record->output(record, frame);
    delete frame;
}

} // namespace
