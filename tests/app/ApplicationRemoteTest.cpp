// A single-launch application reached from outside: it listens where only
// its user can reach, is found by its signature or its process, and stops
// listening when it goes.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <RemoteMessenger.h>
#include <Roster.h>

#include "ApplicationDisplay.h"
#include "NoDisplay.h"
#include "ScriptReplyChecks.h"

namespace
{

constexpr const char* kSignature = "application/x-vnd.kit-remote-test";

// A display whose name the test chooses.
class NamedDisplay : public NoDisplay
{
public:
    std::string Name(int, char**) const override { return name; }
    std::string name;
};

class ApplicationRemoteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kit_private::set_application_display(&display);
        const char* args[] = {"tapioca"};
        kit_private::set_app_arguments(1, args);
        char pattern[] = "/tmp/tc-remote-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDirectory = pattern;
        fSavedRuntime = getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "";
        fSavedTmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
        runtime = fDirectory + "/runtime";
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("TMPDIR", fDirectory.c_str(), 1);
    }
    void TearDown() override
    {
        if (fAppThread.joinable()) {
            be_app_messenger.SendMessage(B_QUIT_REQUESTED);
            fAppThread.join();
        }
        restore("XDG_RUNTIME_DIR", fSavedRuntime);
        restore("TMPDIR", fSavedTmp);
        kit_private::set_application_display(nullptr);
        std::filesystem::remove_all(fDirectory);
    }

    // Runs an application on a thread of its own, as the main thread would.
    status_t Start(uint32 flags)
    {
        std::promise<status_t> started;
        std::future<status_t> ready = started.get_future();
        fAppThread = std::thread([&started, flags] {
            status_t status = B_OK;
            auto* app = new BApplication(kSignature, flags, &status);
            started.set_value(status);
            if (status == B_OK)
                app->Run();
            delete app;
        });
        return ready.get();
    }
    void Stop()
    {
        be_app_messenger.SendMessage(B_QUIT_REQUESTED);
        fAppThread.join();
    }

    static BMessage CountWindows()
    {
        BMessage count(B_COUNT_PROPERTIES);
        count.AddSpecifier("Window");
        return count;
    }

    std::string runtime;
    NamedDisplay display;

private:
    static void restore(const char* name, const std::string& value)
    {
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }

    std::string fDirectory;
    std::string fSavedRuntime;
    std::string fSavedTmp;
    std::thread fAppThread;
};

} // namespace

TEST_F(ApplicationRemoteTest, ASingleLaunchApplicationIsFoundBySignatureAndByProcess)
{
    ASSERT_EQ(Start(B_SINGLE_LAUNCH), B_OK);
    BRemoteMessenger byName;
    ASSERT_EQ(byName.SetTo(kSignature), B_OK);
    EXPECT_EQ(std::filesystem::path(byName.Path()).parent_path(), runtime);
    BMessage reply;
    BMessage count = CountWindows();
    ASSERT_EQ(byName.SendMessage(&count, &reply), B_OK);
    EXPECT_EQ(reply_error(reply), B_OK);
    int32 windows = -1;
    ASSERT_EQ(reply.FindInt32("result", &windows), B_OK);
    EXPECT_EQ(windows, 0);

    BRemoteMessenger byProcess;
    EXPECT_EQ(byProcess.SetTo(kSignature, getpid()), B_OK);
    EXPECT_STREQ(byProcess.Path(), byName.Path());
    BRemoteMessenger elsewhere;
    EXPECT_EQ(elsewhere.SetTo(kSignature, 1), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(elsewhere.SetTo("application/x-vnd.kit-nobody"), B_ENTRY_NOT_FOUND);

    // Only scripting comes in.
    BMessage quit(B_QUIT_REQUESTED);
    ASSERT_EQ(byName.SendMessage(&quit, &reply), B_OK);
    EXPECT_EQ(reply_error(reply), B_NOT_ALLOWED);

    Stop();
    EXPECT_EQ(byName.SendMessage(&count, &reply), B_ENTRY_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(byName.Path()));
}

TEST_F(ApplicationRemoteTest, AMultipleLaunchApplicationDoesNotListen)
{
    ASSERT_EQ(Start(B_MULTIPLE_LAUNCH), B_OK);
    BRemoteMessenger messenger;
    EXPECT_EQ(messenger.SetTo(kSignature), B_ENTRY_NOT_FOUND);
    EXPECT_TRUE(std::filesystem::is_empty(runtime));
}

TEST_F(ApplicationRemoteTest, ARuntimeDirectoryOthersMayEnterIsPassedOver)
{
    chmod(runtime.c_str(), 0755);
    ASSERT_EQ(Start(B_SINGLE_LAUNCH), B_OK);
    BRemoteMessenger messenger;
    ASSERT_EQ(messenger.SetTo(kSignature), B_OK);
    const std::filesystem::path used = std::filesystem::path(messenger.Path()).parent_path();
    EXPECT_NE(used, runtime);
    EXPECT_EQ(used.filename(), "kit-" + std::to_string(geteuid()));
    struct stat info;
    ASSERT_EQ(stat(used.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    BMessage reply;
    BMessage count = CountWindows();
    ASSERT_EQ(messenger.SendMessage(&count, &reply), B_OK);
    EXPECT_EQ(reply_error(reply), B_OK);
}

TEST_F(ApplicationRemoteTest, EachDisplayHasItsOwnAndAProcessIsFoundOnAny)
{
    display.name = "x11-:7";
    ASSERT_EQ(Start(B_SINGLE_LAUNCH), B_OK);
    BRemoteMessenger here;
    ASSERT_EQ(here.SetTo(kSignature), B_OK);

    // Seen from another display, the program is not this display's.
    display.name = "x11-:8";
    BRemoteMessenger there;
    EXPECT_EQ(there.SetTo(kSignature), B_ENTRY_NOT_FOUND);
    BRemoteMessenger byProcess;
    ASSERT_EQ(byProcess.SetTo(kSignature, getpid()), B_OK);
    EXPECT_STREQ(byProcess.Path(), here.Path());
    BMessage reply;
    BMessage count = CountWindows();
    ASSERT_EQ(byProcess.SendMessage(&count, &reply), B_OK);
    EXPECT_EQ(reply_error(reply), B_OK);
}
