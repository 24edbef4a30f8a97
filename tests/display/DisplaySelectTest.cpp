// Choosing the backend from the command line and the environment.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "HeadlessDisplay.h"

using namespace kit_private;

namespace
{

// Starts or names the display with made-up command lines and environments, then checks the
// backend, the screen size and the error text. The tests create an EnvGuard before they touch a
// setting: it saves the environment, and at the end it stops the display and puts everything back,
// since both are shared by the whole process. start adds a program name in front, because the
// first argument is not an option. Names are checked through display_name, which must leave
// display() null.
status_t start(std::vector<const char*> args, std::string* error)
{
    args.insert(args.begin(), "program");
    return start_display((int)args.size(), const_cast<char**>(args.data()), error);
}

struct EnvGuard {
    // All five are saved and restored, but the constructor clears just the first two; tests that
    // depend on the other three set them themselves.
    static constexpr const char* kNames[] = {"TC_DISPLAY", "TC_HEADLESS_SIZE", "DISPLAY",
                                             "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    EnvGuard()
    {
        for (const char* name : kNames)
            if (const char* v = getenv(name))
                saved.emplace_back(name, v);
        unsetenv("TC_DISPLAY");
        unsetenv("TC_HEADLESS_SIZE");
    }
    ~EnvGuard()
    {
        // The display goes first, while the environment it was started with is still in place.
        stop_display();
        // Clear every name before restoring: a variable that was not set at the start is not in
        // the saved list, so it would otherwise survive the test.
        for (const char* name : kNames)
            unsetenv(name);
        for (auto& [name, value] : saved)
            setenv(name.c_str(), value.c_str(), 1);
    }
    // Holds copies, because the pointers from getenv may not outlive later setenv and unsetenv
    // calls.
    std::vector<std::pair<std::string, std::string>> saved;
};

} // namespace

TEST(DisplaySelect, CommandLineWinsOverTheEnvironment)
{
    EnvGuard guard;
    setenv("TC_DISPLAY", "sdl", 1);
    setenv("TC_HEADLESS_SIZE", "640x480", 1);
    std::string error;
    ASSERT_EQ(start({"--display=headless"}, &error), B_OK) << error;
    ASSERT_NE(headless_display(), nullptr);
    // The command line picks the backend, but the size still comes from the environment. Frames
    // include the last pixel, so 640x480 ends at 639 and 479.
    EXPECT_EQ(display()->ScreenFrame(), BRect(0, 0, 639, 479));
    EXPECT_FALSE(display()->OverlaysAvailable(B_RGB32));
    ASSERT_EQ(display()->DisplayModes().size(), 1u);
    EXPECT_EQ(display()->DisplayModes()[0].width, 640);
}

TEST(DisplaySelect, EnvironmentChoosesHeadless)
{
    EnvGuard guard;
    setenv("TC_DISPLAY", "headless", 1);
    std::string error;
    ASSERT_EQ(start({}, &error), B_OK) << error;
    ASSERT_NE(headless_display(), nullptr);
    // With the size unset, the screen is 1280x1024.
    EXPECT_EQ(display()->ScreenFrame(), BRect(0, 0, 1279, 1023));
}

TEST(DisplaySelect, BadChoicesAreReported)
{
    // The line names the setting and the value that is wrong, and what to give instead.
    struct Case {
        const char* env;
        const char* size;
        const char* arg;
        std::vector<const char*> named;
    } cases[] = {
        {"headless", "wide", nullptr, {"TC_HEADLESS_SIZE", "\"wide\"", "1280x1024"}},
        {"headless", "0x10", nullptr, {"TC_HEADLESS_SIZE", "\"0x10\"", "1280x1024"}},
        {nullptr, nullptr, "--display=vga", {"\"vga\"", "--display=sdl", "--display=headless"}},
    };
    // The guard is made inside the loop, so a setting from one case cannot reach the next. A null
    // field leaves its setting out, and a width of 0 must be refused just like a word.
    for (const Case& c : cases) {
        EnvGuard guard;
        if (c.env)
            setenv("TC_DISPLAY", c.env, 1);
        if (c.size)
            setenv("TC_HEADLESS_SIZE", c.size, 1);
        std::string error;
        std::vector<const char*> args;
        if (c.arg)
            args.push_back(c.arg);
        EXPECT_NE(start(args, &error), B_OK);
        for (const char* name : c.named)
            EXPECT_NE(error.find(name), std::string::npos) << name << " in " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // A start that failed must leave no half-made display behind.
        EXPECT_EQ(display(), nullptr);
    }
}

TEST(DisplaySelect, NoReachableDisplayGivesOneClearLine)
{
    EnvGuard guard;
    // A display number where no server is expected; with the Wayland variable gone as well, there
    // is nothing to fall back on.
    setenv("DISPLAY", ":987", 1);
    unsetenv("WAYLAND_DISPLAY");
    std::string error;
    EXPECT_NE(start({"--display=sdl"}, &error), B_OK);
    // It says that no display opened and how to run without one.
    EXPECT_NE(error.find("display"), std::string::npos) << error;
    // The search minds case, so the variable's own name has to appear in the message.
    EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
    EXPECT_NE(error.find("--display=headless"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(display(), nullptr);
}

TEST(DisplaySelect, TheDisplayIsNamedWithoutOpeningIt)
{
    EnvGuard guard;
    // A screen number and a "unix" host are dropped, so ":1.0" and "unix:1" both give ":1", while
    // "studio:12.1" keeps its host. The headless name carries the process id.
    struct Case {
        std::vector<const char*> args;
        const char* display;
        const char* driver;
        std::string name;
    } cases[] = {
        {{}, ":1", nullptr, "x11-:1"},
        {{"--display=sdl"}, ":1.0", nullptr, "x11-:1"},
        {{}, "unix:1", nullptr, "x11-:1"},
        {{}, "studio:12.1", nullptr, "x11-studio:12"},
        {{}, ":2", nullptr, "x11-:2"},
        {{}, nullptr, nullptr, "wayland-wayland-1"},
        {{}, ":1", "wayland", "wayland-wayland-1"},
        {{"--display=headless"}, ":1", nullptr, "headless-" + std::to_string(getpid())},
    };
    // Set for all cases, which shows the order: DISPLAY wins over it, unless the driver variable
    // asks for Wayland.
    setenv("WAYLAND_DISPLAY", "wayland-1", 1);
    for (const Case& c : cases) {
        if (c.display)
            setenv("DISPLAY", c.display, 1);
        else
            unsetenv("DISPLAY");
        if (c.driver)
            setenv("SDL_VIDEODRIVER", c.driver, 1);
        else
            unsetenv("SDL_VIDEODRIVER");
        std::vector<const char*> args = c.args;
        args.insert(args.begin(), "program");
        EXPECT_EQ(display_name((int)args.size(), const_cast<char**>(args.data())), c.name)
            << (c.display ? c.display : "no DISPLAY");
        EXPECT_EQ(display(), nullptr);
    }
}
