// A single-launch application reached from outside: it listens where only
// its user can reach, is found by its signature or its process, and stops
// listening when it goes.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <RemoteMessenger.h>
#include <Roster.h>

#include "ApplicationDisplay.h"
#include "NoDisplay.h"
#include "ScriptReplyChecks.h"

// Runs real applications inside the test process and reaches them through BRemoteMessenger, with
// display, arguments and directories supplied by the fixture. Start runs an application on a
// thread and returns once its constructor has given a status; Stop or TearDown asks it to quit and
// joins the thread. A second start needs a process of its own, so StartAgain spawns this same
// binary, limited to SecondStartChild, passes its inputs in environment variables and reads the
// result from the exit status. Display and environment belong to the whole process, so TearDown
// puts them back after each test.
extern char** environ;

namespace
{

// Parent and child share it, so the child counts as a second start of the same application.
constexpr const char* kSignature = "application/x-vnd.kit-remote-test";

// A display whose name the test chooses.
class NamedDisplay : public NoDisplay
{
public:
    // Reads the field at each call, so a test can change displays while its application runs.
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
        // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
        char pattern[] = "/tmp/tc-remote-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDirectory = pattern;
        // An empty string stands for a variable that was not set; restore then unsets it.
        fSavedRuntime = getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "";
        fSavedTmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
        runtime = fDirectory + "/runtime";
        // Open to its owner only, which the application asks of a runtime directory; the test with
        // 0755 shows it passed over.
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("TMPDIR", fDirectory.c_str(), 1);
    }
    void TearDown() override
    {
        // True for tests that do not call Stop and for those an assertion ended early. The
        // application must be gone before its directories and its display are taken away.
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
        // Blocks until the constructor is done, so the caller can look the application up at once.
        // Run may not have begun by then.
        return ready.get();
    }
    void Stop()
    {
        be_app_messenger.SendMessage(B_QUIT_REQUESTED);
        // After the join the application is deleted, so a test can check what it left behind, and
        // TearDown finds no thread to join.
        fAppThread.join();
    }

    static BMessage CountWindows()
    {
        BMessage count(B_COUNT_PROPERTIES);
        count.AddSpecifier("Window");
        return count;
    }

    // Runs this binary's SecondStartChild in `directory` as a second start
    // with `args` after the program's name; true when it ended with `expected`.
    bool StartAgain(const std::vector<std::string>& args, const char* directory,
                    status_t expected) const
    {
        // Names the running binary whatever the working directory is, which changes below.
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=ApplicationRemoteTest.SecondStartChild";
        // One argument a line, so spaces survive: "clip one.mp4" stays one argument. With no
        // arguments the value is empty but still set, and the child runs.
        std::string joined = "TC_TEST_SECOND_START=";
        for (const std::string& arg : args)
            joined += arg + "\n";
        std::vector<std::string> env = {joined, "TC_TEST_RUNTIME=" + runtime,
                                        "TC_TEST_EXPECT=" + std::to_string(expected)};
        for (char** e = environ; *e != nullptr; e++)
            env.emplace_back(*e);
        // Filled only when env is complete: a growing vector moves its strings, and pointers taken
        // earlier would dangle.
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {self.data(), filter.data(), nullptr};
        std::string here = std::filesystem::current_path();
        // The child inherits the working directory, so this process steps into it for the spawn
        // and back again.
        std::filesystem::current_path(directory);
        pid_t pid;
        int spawned = posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data());
        std::filesystem::current_path(here);
        int status = 0;
        // The order matters: pid is set only if the spawn succeeded, and status only if the wait
        // did. A child ended by a signal counts as failed.
        return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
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
    // Starts at -1, so the 0 expected below can only come from the reply.
    int32 windows = -1;
    ASSERT_EQ(reply.FindInt32("result", &windows), B_OK);
    EXPECT_EQ(windows, 0);

    BRemoteMessenger byProcess;
    // The application runs in this very process, so its id is getpid().
    EXPECT_EQ(byProcess.SetTo(kSignature, getpid()), B_OK);
    EXPECT_STREQ(byProcess.Path(), byName.Path());
    BRemoteMessenger elsewhere;
    EXPECT_EQ(elsewhere.SetTo(kSignature, 1), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(elsewhere.SetTo("application/x-vnd.kit-nobody"), B_ENTRY_NOT_FOUND);

    // Only scripting comes in.
    BMessage quit(B_QUIT_REQUESTED);
    // Sending succeeds because an answer arrives; the refusal is the error inside that answer.
    ASSERT_EQ(byName.SendMessage(&quit, &reply), B_OK);
    EXPECT_EQ(reply_error(reply), B_NOT_ALLOWED);

    Stop();
    // The messenger still holds its path, but nobody answers there now.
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
    // Changed before the start, since the application picks its directory then.
    chmod(runtime.c_str(), 0755);
    ASSERT_EQ(Start(B_SINGLE_LAUNCH), B_OK);
    BRemoteMessenger messenger;
    ASSERT_EQ(messenger.SetTo(kSignature), B_OK);
    const std::filesystem::path used = std::filesystem::path(messenger.Path()).parent_path();
    EXPECT_NE(used, runtime);
    // The replacement is named after the effective user, so user 1000 gets "kit-1000".
    EXPECT_EQ(used.filename(), "kit-" + std::to_string(geteuid()));
    struct stat info;
    ASSERT_EQ(stat(used.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions, which must again be the
    // owner's alone.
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

namespace
{

// Records what second starts hand it.
class LaunchedApp : public BApplication
{
public:
    explicit LaunchedApp(status_t* status) : BApplication(kSignature, B_SINGLE_LAUNCH, status) {}

    // Records one line, the arguments joined by spaces and then " in " with the sender's
    // directory, which is read from the message being handled.
    void ArgvReceived(int32 argc, char** argv) override
    {
        std::string line;
        for (int32 i = 0; i < argc; i++)
            line += std::string(i > 0 ? " " : "") + argv[i];
        const char* cwd = nullptr;
        if (CurrentMessage()->FindString("cwd", &cwd) == B_OK)
            line += std::string(" in ") + cwd;
        Record(line);
    }
    void MessageReceived(BMessage* message) override
    {
        if (message->what == B_SILENT_RELAUNCH)
            Record("relaunched");
        else
            BApplication::MessageReceived(message);
    }
    // Waits for the `count`th record.
    std::string Await(size_t count)
    {
        // Counts from 1. Records are kept, so one that came before the call is found at once.
        // After 20 seconds without it the result is "nothing", and the test fails instead of
        // hanging.
        std::unique_lock<std::mutex> lock(fMutex);
        fChanged.wait_for(lock, std::chrono::seconds(20), [&] { return fRecords.size() >= count; });
        return fRecords.size() >= count ? fRecords[count - 1] : "nothing";
    }

private:
    void Record(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fRecords.push_back(line);
        fChanged.notify_all();
    }
    std::mutex fMutex;
    std::condition_variable fChanged;
    std::vector<std::string> fRecords;
};

} // namespace

TEST_F(ApplicationRemoteTest, ASecondStartHandsItsArgumentsToTheRunningOne)
{
    status_t status = B_ERROR;
    // Made here and not by Start, because the test needs the object itself for Await.
    LaunchedApp* app = new LaunchedApp(&status);
    ASSERT_EQ(status, B_OK);
    std::thread running([app] { app->Run(); });
    // The fixture's own directory, reached through its child. It differs from this process's
    // working directory, so the record shows that the second start's directory was sent.
    const std::string elsewhere = std::filesystem::path(runtime).parent_path();

    EXPECT_TRUE(
        StartAgain({"clip one.mp4", "/tmp/show.tcsetup"}, elsewhere.c_str(), B_ALREADY_RUNNING));
    EXPECT_EQ(app->Await(1), "tapioca clip one.mp4 /tmp/show.tcsetup in " + elsewhere);
    EXPECT_TRUE(StartAgain({}, runtime.c_str(), B_ALREADY_RUNNING));
    // Without arguments there is no ArgvReceived, only the relaunch message.
    EXPECT_EQ(app->Await(2), "relaunched");

    be_app_messenger.SendMessage(B_QUIT_REQUESTED);
    // The application may be deleted only after Run has returned on its thread.
    running.join();
    delete app;
    // With nobody running, a start runs.
    EXPECT_TRUE(StartAgain({}, runtime.c_str(), B_OK));
}

// The second start of the test above, in the first one's runtime directory.
TEST_F(ApplicationRemoteTest, SecondStartChild)
{
    // In an ordinary run of all tests these are not set, and the test skips itself.
    const char* given = getenv("TC_TEST_SECOND_START");
    const char* first = getenv("TC_TEST_RUNTIME");
    const char* expected = getenv("TC_TEST_EXPECT");
    if (given == nullptr || first == nullptr || expected == nullptr)
        GTEST_SKIP() << "helper of ASecondStartHandsItsArgumentsToTheRunningOne";
    // SetUp gave this process a runtime directory of its own. The first start's must replace it
    // before the application is made, or the two would not meet.
    setenv("XDG_RUNTIME_DIR", first, 1);
    std::vector<std::string> args = {"tapioca"};
    // The newline after the last argument adds no empty one: "a\nb\n" gives a and b.
    std::istringstream lines(given);
    for (std::string line; std::getline(lines, line);)
        args.push_back(line);
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    kit_private::set_app_arguments(int(argv.size()), argv.data());
    status_t status = B_ERROR;
    BApplication app(kSignature, B_SINGLE_LAUNCH, &status);
    // A mismatch fails this test, the process exits with an error, and StartAgain returns false.
    EXPECT_EQ(status, atoi(expected));
}
