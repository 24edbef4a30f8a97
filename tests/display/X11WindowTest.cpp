// The behavioural window tests of the headless screen, repeated on the SDL
// backend in this process: pixels read back from the X server, input given
// with xdotool. Runs under scripts/with-xvfb.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "Display.h"
#include "Messenger.h"
#include "OS.h"
#include "TestViews.h"
#include "WindowScreen.h"
#include "XRootPixel.h"

// Handed on to the spawned tools, so that xdotool finds the same X display through its
// environment.
extern char** environ;

using namespace kit_private;

namespace
{

using Entries = std::vector<std::string>;

// Runs a program found through PATH, without a shell, and waits for it. Returns its exit status,
// or -1 if it could not be started or was ended by a signal.
int run(const std::vector<std::string>& args)
{
    // The pointers refer into the caller's strings, which outlive the call, and the list must end
    // with a null.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the SDL display once for all its tests, while each test makes its own windows and
// TearDown quits them. Tests act from outside through xdotool, then poll the log or the X server's
// pixels until the result shows up.
class SdlWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // One connection for the whole run keeps the server from resetting.
        sX = XOpenDisplay(nullptr);
        std::string error;
        char name[] = "test";
        char option[] = "--display=sdl";
        char* argv[] = {name, option, nullptr};
        // A failure is only kept here; SetUp checks it, so that every test reports it instead of
        // running without a display.
        sStatus = start_display(2, argv, &error);
        if (sStatus != B_OK)
            fprintf(stderr, "%s\n", error.c_str());
    }

    static void TearDownTestSuite()
    {
        // The backend goes first and this connection last, so the server keeps a client until the
        // end.
        stop_display();
        if (sX)
            XCloseDisplay(sX);
    }

    void SetUp() override
    {
        ASSERT_NE(sX, nullptr) << "no X display; run under scripts/with-xvfb";
        ASSERT_EQ(sStatus, B_OK);
    }

    void TearDown() override
    {
        // Quit needs the lock and deletes the window, so the pointers are dropped right after.
        for (BWindow* w : windows)
            if (w->Lock())
                w->Quit();
        windows.clear();
    }

    BWindow* MakeWindow(BRect frame, const char* title, uint32 flags = B_WILL_ACCEPT_FIRST_CLICK)
    {
        BWindow* w = new BWindow(frame, title, B_TITLED_WINDOW, flags | B_NOT_RESIZABLE);
        windows.push_back(w);
        return w;
    }

    // Every window has handled what it was sent and presented its drawing.
    void Settle()
    {
        for (BWindow* w : windows) {
            // A window handles its messages in order, so a reply to the marker means that
            // everything queued before it is done. Sending and replying may take two seconds each,
            // so a stuck window delays the test but does not hang it.
            BMessage marker(kDisplaySyncMarker), reply;
            BMessenger(w).SendMessage(&marker, &reply, 2000000, 2000000);
        }
    }

    uint32 Pixel(int x, int y) { return root_pixel(sX, x, y); }

    // With 20 ms between polls this makes about twenty seconds, plus the time spent settling.
    static constexpr int kPolls = 1000;

    bool WaitForPixel(int x, int y, uint32 expected)
    {
        for (int i = 0; i < kPolls; i++) {
            Settle();
            if (Pixel(x, y) == expected)
                return true;
            snooze(20000);
        }
        return false;
    }

    // The entries with `prefix`, once `count` of them have arrived (or
    // after twenty seconds: the X server hands SDL its events when it will).
    Entries WaitFor(const std::string& prefix, size_t count)
    {
        // Entries can arrive over several polls and each Take removes what it returns, so they are
        // gathered here. Extra entries from the last poll are kept, and so show up in the caller's
        // comparison.
        Entries got;
        for (int i = 0; i < kPolls && got.size() < count; i++) {
            Settle();
            for (const std::string& e : log.Take(prefix))
                got.push_back(e);
            if (got.size() < count)
                snooze(20000);
        }
        return got;
    }

    static ::Display* sX;
    static status_t sStatus;
    EventLog log;
    std::vector<BWindow*> windows;
};

::Display* SdlWindowTest::sX = nullptr;
// Anything but B_OK, so SetUp fails unless the display has really been started.
status_t SdlWindowTest::sStatus = B_NO_INIT;

} // namespace

TEST_F(SdlWindowTest, WindowsSitExactlyAtTheirFrames)
{
    BWindow* w = MakeWindow(BRect(20, 30, 59, 49), "plain");
    w->AddChild(new LogView(w->Bounds(), "v", &log, kRed));
    EXPECT_TRUE(w->IsHidden());
    w->Show();
    EXPECT_TRUE(WaitForPixel(20, 30, kRedPixel));
    EXPECT_TRUE(WaitForPixel(59, 49, kRedPixel));
    // Checked only after the window has been seen on the screen; before that, these would pass
    // without proving anything.
    EXPECT_NE(Pixel(60, 49), kRedPixel);
    EXPECT_NE(Pixel(59, 50), kRedPixel);

    ASSERT_TRUE(w->Lock());
    w->MoveTo(100, 100);
    w->Unlock();
    EXPECT_TRUE(WaitForPixel(100, 100, kRedPixel));
    // The window is 40 x 20 pixels, so from (100, 100) its last pixel is (139, 119).
    EXPECT_TRUE(WaitForPixel(139, 119, kRedPixel));
}

TEST_F(SdlWindowTest, UpdatesDrawParentsBeforeChildren)
{
    LogView* parent = new LogView(BRect(0, 0, 49, 49), "parent", &log, kBlue);
    parent->AddChild(new LogView(BRect(10, 10, 19, 19), "child", &log, kGreen));
    BWindow* w = MakeWindow(BRect(200, 100, 249, 149), "tree");
    w->AddChild(parent);
    w->Show();
    EXPECT_EQ(WaitFor("draw", 2), (Entries{"draw parent", "draw child"}));
    EXPECT_TRUE(WaitForPixel(200, 100, kBluePixel));
    EXPECT_TRUE(WaitForPixel(210, 110, kGreenPixel));
    // The child covers 210 to 219 across and 110 to 119 down, so this point is just past its
    // corner.
    EXPECT_TRUE(WaitForPixel(220, 120, kBluePixel));
}

TEST_F(SdlWindowTest, PointerTransitsAndClicksReachTheRightView)
{
    BWindow* w = MakeWindow(BRect(300, 300, 399, 349), "transit");
    w->AddChild(new LogView(BRect(0, 0, 49, 49), "left", &log, kRed));
    w->AddChild(new LogView(BRect(50, 0, 99, 49), "right", &log, kBlue));
    w->Show();
    ASSERT_TRUE(WaitForPixel(399, 349, kBluePixel));
    // The pointer may be anywhere at the start. Parking it outside the window makes the first step
    // a true entry, and the log is emptied of whatever this move caused.
    ASSERT_EQ(run({"xdotool", "mousemove", "5", "5"}), 0);
    Settle();
    log.Take();

    struct Step {
        const char* x;
        const char* y;
        Entries expected;
    } steps[] = {
        {"310", "310", {"moved left entered"}},
        {"320", "310", {"moved left inside"}},
        {"360", "310", {"moved left exited", "moved right entered"}},
        {"450", "310", {"moved right exited"}},
    };
    for (const Step& s : steps) {
        ASSERT_EQ(run({"xdotool", "mousemove", s.x, s.y}), 0);
        // Waiting for the expected number of entries before the next move keeps the steps apart; X
        // events arrive in their own time.
        EXPECT_EQ(WaitFor("moved", s.expected.size()), s.expected) << s.x;
    }

    ASSERT_EQ(run({"xdotool", "mousemove", "361", "322", "click", "1"}), 0);
    // WaitFor follows a single prefix, so presses and releases are gathered by hand, which also
    // keeps their order. The position is 361 - 300 - 50 = 11 and 322 - 300 = 22.
    Entries clicks;
    for (int i = 0; i < kPolls && clicks.size() < 2; i++) {
        Settle();
        for (const std::string& e : log.Take())
            if (e.rfind("down", 0) == 0 || e.rfind("up", 0) == 0)
                clicks.push_back(e);
        snooze(20000);
    }
    EXPECT_EQ(clicks, (Entries{"down right 11,22", "up right 11,22"}));
}

TEST_F(SdlWindowTest, TabAndKeysGoToTheFocusView)
{
    BWindow* w = MakeWindow(BRect(500, 100, 599, 199), "focus");
    LogView* a = new LogView(BRect(0, 0, 9, 9), "a", &log, kRed, B_WILL_DRAW | B_NAVIGABLE);
    LogView* b = new LogView(BRect(20, 0, 29, 9), "b", &log, kRed, B_WILL_DRAW | B_NAVIGABLE);
    w->AddChild(a);
    w->AddChild(b);
    w->Show();
    ASSERT_TRUE(WaitForPixel(500, 100, kRedPixel));
    // The click lands in the window but on neither view, giving it the keyboard without choosing a
    // focus. The first Tab then goes to a, the second to b, and the x must arrive there.
    ASSERT_EQ(run({"xdotool", "mousemove", "550", "150", "click", "1"}), 0);
    ASSERT_EQ(run({"xdotool", "key", "Tab", "Tab", "x"}), 0);
    EXPECT_EQ(WaitFor("key", 1), (Entries{"key b x"}));
    ASSERT_TRUE(w->Lock());
    EXPECT_EQ(w->CurrentFocus(), b);
    EXPECT_TRUE(w->IsActive());
    w->Unlock();
}

// The X server here has one monitor (Xvfb makes no second output): the
// kit reads it, with its own mode first, refuses any other, and a screen of
// the monitor's own size covers it.
TEST_F(SdlWindowTest, TheMonitorIsTheXScreenAndAScreenOfItsSizeCoversIt)
{
    const std::vector<screen_monitor_info> monitors = BWindowScreen::Monitors();
    ASSERT_EQ(monitors.size(), 1u);
    const BRect frame = display()->ScreenFrame();
    EXPECT_EQ(monitors[0].frame, frame);
    ASSERT_FALSE(monitors[0].modes.empty());
    // BRect's Width is right minus left, one less than the number of pixels.
    EXPECT_EQ(monitors[0].modes[0].width, int32(frame.Width()) + 1);
    EXPECT_EQ(monitors[0].modes[0].height, int32(frame.Height()) + 1);

    status_t error = B_OK;
    // Monitors are counted from zero, so 1 asks for a second one. The object exists despite the
    // error and still has to be locked and quit.
    auto* elsewhere = new BWindowScreen("elsewhere", 640, 480, 1, &error);
    EXPECT_EQ(error, B_BAD_INDEX);
    elsewhere->Lock();
    elsewhere->Quit();

    const int32 width = monitors[0].modes[0].width;
    const int32 height = monitors[0].modes[0].height;
    auto* screen = new BWindowScreen("native", width, height, 0, &error);
    ASSERT_EQ(error, B_OK);
    screen->Lock();
    screen->Show();
    screen->Unlock();
    // The frame buffer is used only once the screen is connected.
    ASSERT_TRUE(screen->IsConnected());
    uint32* pixels = static_cast<uint32*>(screen->CardInfo()->frame_buffer);
    // The pixels are written straight into the frame buffer with no drawing call or invalidation,
    // so the kit must bring them to the screen by itself.
    for (int32 i = 0; i < width * height; i++)
        pixels[i] = 0x00FF0000;
    EXPECT_TRUE(WaitForPixel(0, 0, 0xFF0000));
    EXPECT_TRUE(WaitForPixel(width - 1, height - 1, 0xFF0000));
    screen->Lock();
    // Neither screen was added to the windows list, so TearDown will not quit them and the test
    // does so itself.
    screen->Quit();
}
