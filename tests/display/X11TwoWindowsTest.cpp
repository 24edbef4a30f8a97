// The SDL backend on a real X server, driven as a person would: two windows,
// a drag from one to the other with xdotool, pixels read back from the screen.
// Runs under scripts/with-xvfb; argv[1] is the twowindows program, argv[2]
// the xdnd-drop tool.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "XRootPixel.h"

extern char** environ;

namespace
{

std::string gProgram;
// One connection for the whole run: the server resets whenever its last
// client leaves, and refuses connections meanwhile.
Display* gX = nullptr;
std::string gDropTool;

// Runs a program to its end; argument vector, no shell.
int run(const std::vector<std::string>& args)
{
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

constexpr int kPatienceMs = 20000;

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class Child
{
public:
    bool Start(const std::vector<std::string>& args)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int rc = posix_spawn(&fPid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        fIn = in[1];
        fOut = out[0];
        return rc == 0;
    }

    // The next line of the child's output, or empty after the timeout.
    std::string ReadLine(int timeoutMs)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            size_t nl = fBuffer.find('\n');
            if (nl != std::string::npos) {
                std::string line = fBuffer.substr(0, nl);
                fBuffer.erase(0, nl + 1);
                return line;
            }
            int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                           deadline - std::chrono::steady_clock::now())
                           .count();
            if (left <= 0)
                return "";
            pollfd p = {fOut, POLLIN, 0};
            if (poll(&p, 1, left) <= 0)
                return "";
            char chunk[256];
            ssize_t n = read(fOut, chunk, sizeof(chunk));
            if (n <= 0)
                return "";
            fBuffer.append(chunk, (size_t)n);
        }
    }

    // Closing its input asks it to quit; returns its exit status.
    int Finish()
    {
        if (fIn >= 0)
            close(fIn);
        fIn = -1;
        int status = 0;
        for (int waited = 0; waited < kPatienceMs; waited += 50) {
            if (waitpid(fPid, &status, WNOHANG) == fPid) {
                fPid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            pause_ms(50);
        }
        kill(fPid, SIGKILL);
        waitpid(fPid, &status, 0);
        fPid = -1;
        return -1;
    }

    ~Child()
    {
        if (fPid > 0)
            Finish();
        if (fOut >= 0)
            close(fOut);
    }

private:
    pid_t fPid = -1;
    int fIn = -1;
    int fOut = -1;
    std::string fBuffer;
};

// Waits for the program to draw, up to the timeout; sanitizer builds on a
// loaded machine take their time.
bool wait_for_pixel(Display* x, int px, int py, uint32_t expected, int timeoutMs = kPatienceMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (root_pixel(x, px, py) == expected)
            return true;
        pause_ms(50);
    }
    return false;
}

bool wait_for_focus_under_pointer(Display* x)
{
    for (int waited = 0; waited < kPatienceMs; waited += 20) {
        Window root, child, focus;
        int rx, ry, wx, wy, revert;
        unsigned int mask;
        XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rx, &ry, &wx, &wy, &mask);
        XGetInputFocus(x, &focus, &revert);
        if (child != None && focus == child)
            return true;
        pause_ms(20);
    }
    return false;
}

} // namespace

TEST(X11TwoWindows, DragFromOneWindowToTheOther)
{
    Display* x = gX;
    ASSERT_NE(x, nullptr) << "no X display; run under scripts/with-xvfb";

    Child app;
    ASSERT_TRUE(app.Start({gProgram, "--display=sdl"}));
    ASSERT_EQ(app.ReadLine(20000), "ready");

    // Windows sit exactly at their frames: left (20, 20)-(219, 169) red,
    // right (300, 20)-(499, 169) green; the desktop around them is untouched.
    EXPECT_TRUE(wait_for_pixel(x, 20, 20, 0xff0000));
    EXPECT_TRUE(wait_for_pixel(x, 219, 169, 0xff0000));
    EXPECT_TRUE(wait_for_pixel(x, 300, 20, 0x00ff00));
    EXPECT_TRUE(wait_for_pixel(x, 499, 169, 0x00ff00));
    EXPECT_NE(root_pixel(x, 220, 95), 0xff0000u);
    EXPECT_NE(root_pixel(x, 299, 95), 0x00ff00u);

    ASSERT_EQ(run({"xdotool", "mousemove", "120", "95"}), 0);
    pause_ms(200);
    ASSERT_EQ(run({"xdotool", "mousedown", "1"}), 0);
    pause_ms(100);
    // Relative moves give SDL real motion, as a hand would.
    for (int i = 0; i < 28; i++) {
        ASSERT_EQ(run({"xdotool", "mousemove_relative", "--", "10", "0"}), 0);
        pause_ms(15);
    }
    pause_ms(200);
    ASSERT_EQ(run({"xdotool", "mouseup", "1"}), 0);

    std::string line = app.ReadLine(kPatienceMs);
    int dropX = -1, dropY = -1;
    ASSERT_EQ(sscanf(line.c_str(), "dropped tcdr at %d,%d", &dropX, &dropY), 2) << line;
    EXPECT_NEAR(dropX, 100, 2);
    EXPECT_NEAR(dropY, 75, 2);
    EXPECT_TRUE(wait_for_pixel(x, 400, 95, 0x0000ff));
    EXPECT_TRUE(wait_for_pixel(x, 120, 95, 0xff0000));

    EXPECT_EQ(app.Finish(), 0);
}

TEST(X11TwoWindows, FilesDroppedFromTheDesktop)
{
    Display* x = gX;
    ASSERT_NE(x, nullptr) << "no X display; run under scripts/with-xvfb";
    Child app;
    ASSERT_TRUE(app.Start({gProgram, "--display=sdl"}));
    ASSERT_EQ(app.ReadLine(20000), "ready");
    EXPECT_TRUE(wait_for_pixel(x, 400, 95, 0x00ff00));

    // The drag over the window before each drop is another test's.
    auto nextDrop = [&] {
        std::string line;
        do
            line = app.ReadLine(kPatienceMs);
        while (line.rfind("drag of ", 0) == 0);
        return line;
    };
    ASSERT_EQ(run({gDropTool, "410", "100", "/tmp/tc clips/one.mov", "/tmp/two.avi"}), 0);
    EXPECT_EQ(nextDrop(), "dropped refs /tmp/tc clips/one.mov at 110,80");
    EXPECT_EQ(nextDrop(), "dropped refs /tmp/two.avi at 110,80");

    // A source that is gone before the drop is answered costs the drop, not
    // the program: the next one still arrives.
    ASSERT_EQ(run({gDropTool, "--vanish", "410", "100", "/tmp/lost.mov"}), 0);
    ASSERT_EQ(run({gDropTool, "410", "100", "/tmp/three.mkv"}), 0);
    EXPECT_EQ(nextDrop(), "dropped refs /tmp/three.mkv at 110,80");

    EXPECT_EQ(app.Finish(), 0);
}

TEST(X11TwoWindows, AFileDragFromTheDesktopIsSeenOnItsWayAndLandsWhereLetGo)
{
    Display* x = gX;
    ASSERT_NE(x, nullptr) << "no X display; run under scripts/with-xvfb";
    Child app;
    ASSERT_TRUE(app.Start({gProgram, "--display=sdl"}));
    ASSERT_EQ(app.ReadLine(kPatienceMs), "ready");
    EXPECT_TRUE(wait_for_pixel(x, 400, 95, 0x00ff00));

    // From the desktop between the windows into the right one, held there:
    // the view hears the drag enter before anything is dropped.
    Child drag;
    ASSERT_TRUE(drag.Start(
        {gDropTool, "--from", "250", "100", "--hold", "410", "100", "/tmp/tc clips/one.mov"}));
    ASSERT_EQ(drag.ReadLine(kPatienceMs), "over");
    EXPECT_EQ(app.ReadLine(kPatienceMs), "drag of /tmp/tc clips/one.mov entered");
    // Let go: the drop lands where the drag was, not where SDL last saw the pointer.
    EXPECT_EQ(drag.Finish(), 0);
    EXPECT_EQ(app.ReadLine(kPatienceMs), "dropped refs /tmp/tc clips/one.mov at 110,80");

    // Into the window and out again without a drop: it sees the drag leave.
    Child away;
    ASSERT_TRUE(away.Start(
        {gDropTool, "--from", "250", "60", "--hold", "--leave", "350", "60", "/tmp/two.avi"}));
    ASSERT_EQ(away.ReadLine(kPatienceMs), "over");
    EXPECT_EQ(app.ReadLine(kPatienceMs), "drag of /tmp/two.avi entered");
    EXPECT_EQ(away.Finish(), 0);
    EXPECT_EQ(app.ReadLine(kPatienceMs), "drag of /tmp/two.avi exited");

    EXPECT_EQ(app.Finish(), 0);
}

TEST(X11TwoWindows, KeysReachTheFocusViewWithTheirModifiers)
{
    ASSERT_NE(gX, nullptr) << "no X display; run under scripts/with-xvfb";
    Child app;
    ASSERT_TRUE(app.Start({gProgram, "--display=sdl"}));
    ASSERT_EQ(app.ReadLine(20000), "ready");
    EXPECT_TRUE(wait_for_pixel(gX, 400, 95, 0x00ff00));
    ASSERT_EQ(run({"xdotool", "mousemove", "400", "95", "click", "1"}), 0);
    // Keys go where the keyboard is: wait until the click has moved it to
    // the window under the pointer.
    EXPECT_TRUE(wait_for_focus_under_pointer(gX));

    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {
        {"a", "key 61"},
        {"shift+a", "key 41 shift"},
        {"ctrl+q", "key 71 command control"},
        {"Escape", "key 1b"},
        {"Left", "key 1c"},
        {"Return", "key 0a"},
        {"shift+2", "key 40 shift"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run({"xdotool", "key", c.key}), 0);
        EXPECT_EQ(app.ReadLine(kPatienceMs), c.expected) << c.key;
    }
    EXPECT_EQ(app.Finish(), 0);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        fprintf(stderr, "usage: %s TWOWINDOWS XDND-DROP\n", argv[0]);
        return 2;
    }
    gProgram = argv[1];
    gDropTool = argv[2];
    gX = XOpenDisplay(nullptr);
    int result = RUN_ALL_TESTS();
    if (gX)
        XCloseDisplay(gX);
    return result;
}
