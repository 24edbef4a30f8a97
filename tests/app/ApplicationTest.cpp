/*
 * Runs the application object through construction, its message loop, quitting and destruction,
 * with the display swapped for one the tests supply. The display and the program arguments have to
 * be set before an application is constructed, because construction starts the display and passes
 * it the arguments. The loop tests let hooks record what happened and compare the record once Run
 * has returned. The single-launch test starts this same binary again through child_sees, which
 * hands the signature and the expected status to SingleLaunchChild in the environment and reads
 * the verdict from the exit code.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <AppDefs.h>
#include <Application.h>
#include <OS.h>

#include "ApplicationDisplay.h"
#include "NoDisplay.h"

extern char** environ;

namespace
{

// Every test runs against a fake display instead of the kit's.
class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kit_private::set_application_display(&fNoDisplay);
        const char* args[] = {"tapioca", "--display=headless", "clip.mp4"};
        kit_private::set_app_arguments(3, args);
    }
    // The installed pointer leads into the fixture, or to a local of the test, so it is dropped
    // before fNoDisplay is destroyed.
    void TearDown() override { kit_private::set_application_display(nullptr); }

private:
    NoDisplay fNoDisplay;
};

// Logs each hook as a word in call order and brings itself to an end: ReadyToRun posts the first
// quit request, and the refusal of that one posts the second.
class CycleApp : public BApplication
{
public:
    explicit CycleApp(const char* signature = "application/x-vnd.kit-test")
        : BApplication(signature)
    {
    }

    void ArgvReceived(int32 argc, char** argv) override
    {
        events.push_back("argv");
        for (int32 i = 0; i < argc; i++)
            args.push_back(argv[i]);
    }
    void ReadyToRun() override
    {
        events.push_back("ready");
        // Posting puts these behind messages already queued, which is why "pre" is logged before
        // "about".
        PostMessage(B_ABOUT_REQUESTED);
        PostMessage(B_QUIT_REQUESTED);
    }
    void AboutRequested() override { events.push_back("about"); }
    bool QuitRequested() override
    {
        // Refuse once, as the program does while its windows close.
        events.push_back("quit?");
        // The first call makes the count 1 and refuses; the second makes it 2 and lets the loop
        // end. Without the new post nothing would ask again and Run would not return.
        if (++quitRequests == 1) {
            PostMessage(B_QUIT_REQUESTED);
            return false;
        }
        return true;
    }
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'pre ')
            events.push_back("pre");
        else
            BApplication::MessageReceived(message);
    }

    std::vector<std::string> events;
    std::vector<std::string> args;
    int quitRequests = 0;
};

TEST_F(ApplicationTest, RunQuitCycleAndStartOrder)
{
    CycleApp app;
    ASSERT_EQ(app.InitCheck(), B_OK);
    EXPECT_EQ(be_app, &app);
    EXPECT_TRUE(be_app_messenger.IsValid());
    // Posted before Run: still handled after ReadyToRun.
    ASSERT_EQ(be_app_messenger.SendMessage('pre '), B_OK);

    // Run loops in the calling thread and blocks until the second quit request is granted, so the
    // records can be read afterwards without a lock.
    thread_id thread = app.Run();
    EXPECT_EQ(thread, find_thread(nullptr));
    EXPECT_EQ(app.events,
              (std::vector<std::string>{"argv", "ready", "pre", "about", "quit?", "quit?"}));
    EXPECT_EQ(app.args, (std::vector<std::string>{"tapioca", "--display=headless", "clip.mp4"}));
    // The messenger goes invalid with the end of the loop, while app itself still exists.
    EXPECT_FALSE(be_app_messenger.IsValid());
}

class IdleApp : public BApplication
{
public:
    IdleApp() : BApplication("application/x-vnd.kit-test") {}
    void ReadyToRun() override { ready = true; }
    // Written by the looping thread and polled by the other one, hence atomic.
    std::atomic<bool> ready{false};
};

TEST_F(ApplicationTest, QuitFromAnotherThreadEndsRun)
{
    IdleApp app;
    // Polls each millisecond until ReadyToRun has run, so Quit meets a running loop. Quit needs
    // the looper locked and gives the lock up itself, so no Unlock follows.
    std::thread other([&] {
        while (!app.ready)
            snooze(1000);
        ASSERT_TRUE(app.Lock());
        app.Quit();
    });
    app.Run();
    // The thread holds references to app, so it must end before app goes out of scope.
    other.join();
    EXPECT_TRUE(app.ready.load());
}

TEST_F(ApplicationTest, BadSignatureAndSecondApplicationFail)
{
    status_t status = B_OK;
    BApplication bad("text/plain", &status);
    EXPECT_EQ(status, B_BAD_VALUE);
    EXPECT_EQ(be_app, nullptr);
    // A failed constructor still leaves an object; Run returns the stored error instead of
    // looping.
    EXPECT_EQ(bad.Run(), B_BAD_VALUE);

    // The failed object above is still alive but never became be_app, so it does not block this
    // one.
    BApplication first("application/x-vnd.kit-test");
    BApplication second("application/x-vnd.kit-test", &status);
    EXPECT_EQ(status, B_NOT_ALLOWED);
    EXPECT_EQ(be_app, &first);
}

// Single-launch signatures are per process, so parallel test runs never meet.
std::string test_signature()
{
    return "application/x-vnd.kit-single-" + std::to_string(getpid());
}

TEST_F(ApplicationTest, AppInfoNamesTheExecutable)
{
    std::string signature = test_signature();
    BApplication app(signature.c_str(), B_SINGLE_LAUNCH, nullptr);
    ASSERT_EQ(app.InitCheck(), B_OK);
    app_info info;
    ASSERT_EQ(app.GetAppInfo(&info), B_OK);
    EXPECT_STREQ(info.signature, signature.c_str());
    EXPECT_EQ(info.flags, static_cast<uint32>(B_SINGLE_LAUNCH));
    EXPECT_EQ(info.team, getpid());
    // readlink adds no terminator; the zeroed buffer, read one byte short, supplies it.
    char path[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", path, sizeof(path) - 1), 0);
    EXPECT_EQ(info.ref.directory + "/" + info.ref.name, path);
    EXPECT_EQ(app.GetAppInfo(nullptr), B_BAD_VALUE);
}

// Records what the application asks of its display; `refusal` makes it fail to open.
class FakeDisplay : public kit_private::ApplicationDisplay
{
public:
    status_t Start(int argc, char** argv, std::string* error) override
    {
        // Counted before the refusal is looked at, so a failed start counts as well.
        starts++;
        for (int i = 0; i < argc; i++)
            args.push_back(argv[i]);
        if (refusal.empty())
            return B_OK;
        *error = refusal;
        return B_ERROR;
    }
    void Stop() override { stops++; }
    void SetCursorVisible(bool visible) override { cursor.push_back(visible); }

    std::string refusal;
    int starts = 0;
    int stops = 0;
    std::vector<bool> cursor;
    std::vector<std::string> args;
};

TEST_F(ApplicationTest, GivenDisplayFollowsTheApplication)
{
    FakeDisplay display;
    kit_private::set_application_display(&display);
    {
        BApplication app("application/x-vnd.kit-test");
        EXPECT_EQ(display.starts, 1);
        EXPECT_EQ(display.args[1], "--display=headless");
        EXPECT_FALSE(app.IsCursorHidden());
        app.HideCursor();
        EXPECT_TRUE(app.IsCursorHidden());
        app.ShowCursor();
        EXPECT_FALSE(app.IsCursorHidden());
        EXPECT_EQ(app.CountWindows(), 0);
        EXPECT_EQ(app.WindowAt(0), nullptr);
    }
    EXPECT_EQ(display.stops, 1);
    // One entry for each call, false for hiding and true for showing; starting and stopping add
    // none.
    EXPECT_EQ(display.cursor, (std::vector<bool>{false, true}));

    FakeDisplay refusing;
    refusing.refusal = "no display";
    kit_private::set_application_display(&refusing);
    {
        status_t status = B_OK;
        BApplication app("application/x-vnd.kit-test", &status);
        EXPECT_EQ(status, B_ERROR);
        EXPECT_EQ(app.Run(), B_ERROR);
    }
    EXPECT_EQ(refusing.starts, 1);
    // A display that refused to start is not stopped either.
    EXPECT_EQ(refusing.stops, 0);
}

// Runs this test binary's SingleLaunchChild with `signature`; true when the
// child saw `expected`.
bool child_sees(const std::string& signature, status_t expected)
{
    // Limits the child to the one helper test; unfiltered, it would run the spawning test as well.
    std::string filter = "--gtest_filter=ApplicationTest.SingleLaunchChild";
    std::string self = "/proc/self/exe";
    std::vector<std::string> env = {"TC_TEST_SIGNATURE=" + signature,
                                    "TC_TEST_EXPECT=" + std::to_string(expected)};
    for (char** e = environ; *e != nullptr; e++)
        env.emplace_back(*e);
    // Pointers are taken only once env is complete, since a growing vector moves its strings.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal counts as a failure, as does a non-zero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ApplicationTest, SingleLaunchRefusesASecondProcess)
{
    std::string signature = test_signature();
    {
        status_t status = B_ERROR;
        BApplication app(signature.c_str(), B_SINGLE_LAUNCH, &status);
        ASSERT_EQ(status, B_OK);
        EXPECT_TRUE(child_sees(signature, B_ALREADY_RUNNING));
    }
    // The application above is destroyed by now, so its signature is free for the child to claim.
    EXPECT_TRUE(child_sees(signature, B_OK));
}

TEST_F(ApplicationTest, SingleLaunchChild)
{
    const char* signature = getenv("TC_TEST_SIGNATURE");
    const char* expected = getenv("TC_TEST_EXPECT");
    // An ordinary run of the whole binary sets neither variable, so the helper skips itself.
    if (signature == nullptr || expected == nullptr)
        GTEST_SKIP() << "helper of SingleLaunchRefusesASecondProcess";
    status_t status = B_ERROR;
    BApplication app(signature, B_SINGLE_LAUNCH, &status);
    EXPECT_EQ(status, atoi(expected));
    EXPECT_EQ(app.InitCheck(), status);
}

} // namespace
