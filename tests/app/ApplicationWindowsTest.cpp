/*
 * Checks what quitting does to open windows. QuitRequested asks them and answers false when one
 * refuses, leaving that one open, whereas destroying the application closes a refusing window too.
 * The tests create windows with new and never delete them, because a window that quits ends its
 * own life.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <Application.h>
#include <Messenger.h>
#include <Window.h>

#include "ApplicationDisplay.h"

namespace
{

// The application object with the real window code on the in-memory display.
class ApplicationWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The last argument overwrites a value already in the environment, so an outside setting
        // cannot pick another display.
        setenv("TC_DISPLAY", "headless", 1);
        const char* args[] = {"tapioca"};
        kit_private::set_app_arguments(1, args);
    }
};

class RefusingWindow : public BWindow
{
public:
    RefusingWindow() : BWindow(BRect(10, 10, 109, 109), "refuses", B_TITLED_WINDOW, 0) {}
    bool QuitRequested() override { return false; }
};

TEST_F(ApplicationWindowsTest, QuitRequestedAsksEveryWindow)
{
    BApplication app("application/x-vnd.kit-test");
    ASSERT_EQ(app.InitCheck(), B_OK);
    auto* agreeing = new BWindow(BRect(10, 10, 109, 109), "agrees", B_TITLED_WINDOW, 0);
    agreeing->Show();
    ASSERT_EQ(app.CountWindows(), 1);
    EXPECT_EQ(app.WindowAt(0), agreeing);
    EXPECT_TRUE(app.QuitRequested());
    // The agreeing window is gone here, so its pointer must not be used again.
    EXPECT_EQ(app.CountWindows(), 0);

    auto* refusing = new RefusingWindow();
    refusing->Show();
    EXPECT_FALSE(app.QuitRequested());
    EXPECT_EQ(app.CountWindows(), 1);
}

TEST_F(ApplicationWindowsTest, WindowsLeftOpenQuitWithTheApplication)
{
    // Messengers can still be asked about a window after it is gone; the bare window pointers
    // could not.
    BMessenger shown, refusing;
    {
        BApplication app("application/x-vnd.kit-test");
        ASSERT_EQ(app.InitCheck(), B_OK);
        auto* window = new BWindow(BRect(0, 0, 99, 99), "shown", B_TITLED_WINDOW, 0);
        window->Show();
        shown = BMessenger(window);
        auto* refuser = new RefusingWindow();
        refuser->Show();
        refusing = BMessenger(refuser);
        EXPECT_EQ(app.CountWindows(), 2);
    }
    EXPECT_FALSE(shown.IsValid());
    EXPECT_FALSE(refusing.IsValid());
    BApplication next("application/x-vnd.kit-test");
    EXPECT_EQ(next.CountWindows(), 0);
}

} // namespace
