// Where the single-launch lock lives, and that no other user can reach it.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <Application.h>
#include <Errors.h>

#include "ApplicationDisplay.h"
#include "private/LaunchLock.h"

namespace
{

namespace fs = std::filesystem;
using kit_private::LaunchLock;

// Holds one environment variable at a chosen value for as long as the object lives; a null value
// means the variable is absent. Two objects for the same name must end in reverse order, because
// each one puts back what it found when it was built.
class Environment
{
public:
    Environment(const char* name, const char* value) : fName(name)
    {
        // The old value is copied before anything is changed, since the pointer from getenv may
        // not survive a later setenv or unsetenv.
        if (const char* old = getenv(name))
            fOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment()
    {
        if (fOld)
            setenv(fName.c_str(), fOld->c_str(), 1);
        else
            unsetenv(fName.c_str());
    }

private:
    std::string fName;
    // Empty when the variable was not set, which differs from being set to an empty string: the
    // destructor unsets it in the first case and sets it in the second.
    std::optional<std::string> fOld;
};

// Uses lstat, so a link reports its own mode and not its target's. If the path is missing, the
// zeroed struct makes the result 0, which matches none of the expected modes.
mode_t mode_of(const fs::path& path)
{
    struct stat info = {};
    lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Each test has a temporary directory of its own standing for /tmp, and no
// XDG_RUNTIME_DIR unless it sets one.
class LaunchLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array.
        char pattern[] = "/tmp/tc-launch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fTmp = pattern;
        fTmpDir.emplace("TMPDIR", fTmp.c_str());
        fRuntime.emplace("XDG_RUNTIME_DIR", nullptr);
    }
    void TearDown() override
    {
        // The variables are restored before the directory they refer to is removed, and the
        // error_code overload keeps a failed removal from throwing.
        fRuntime.reset();
        fTmpDir.reset();
        std::error_code ignored;
        fs::remove_all(fTmp, ignored);
    }

    // The private directory the lock falls back to.
    fs::path Private() const { return fTmp / ("kit-" + std::to_string(geteuid())); }
    const std::string kSignature = "application/x-vnd.kit-lock-test";

    fs::path fTmp;
    std::optional<Environment> fTmpDir;
    std::optional<Environment> fRuntime;
};

TEST_F(LaunchLockTest, OneInstancePerDisplay)
{
    LaunchLock first;
    std::string error;
    ASSERT_EQ(first.Acquire(kSignature, "x11-:1", &error), B_OK) << error;
    // All four locks live in one process, so a second object must be refused even there. Display
    // and signature together make the key: another display, or an empty one, gives a separate
    // lock.
    LaunchLock same, other, anywhere;
    EXPECT_EQ(same.Acquire(kSignature, "x11-:1", &error), B_ALREADY_RUNNING);
    EXPECT_EQ(other.Acquire(kSignature, "x11-:2", &error), B_OK) << error;
    EXPECT_EQ(anywhere.Acquire(kSignature, "", &error), B_OK) << error;
    EXPECT_NE(first.Path(), other.Path());
}

TEST_F(LaunchLockTest, WithoutARuntimeDirectoryTheLockIsInAPrivateOne)
{
    std::string error;
    // Declared outside the block so that the path can still be checked once the lock's destructor
    // has run.
    fs::path path;
    {
        LaunchLock lock;
        ASSERT_EQ(lock.Acquire(kSignature, "x11-:1", &error), B_OK) << error;
        path = lock.Path();
        EXPECT_EQ(path.parent_path(), Private());
        EXPECT_EQ(mode_of(Private()), 0700u);
        EXPECT_EQ(mode_of(path), 0600u);
    }
    EXPECT_FALSE(fs::exists(path)) << "the lock file stays after the lock is released";
}

TEST_F(LaunchLockTest, TheRuntimeDirectoryIsUsedOnlyWhenPrivate)
{
    fs::path runtime = fTmp / "runtime";
    fs::create_directory(runtime);
    Environment set("XDG_RUNTIME_DIR", runtime.c_str());
    // Mode 0700 puts the lock in the runtime directory; 0755 and 0777 both send it to Private().
    // The lock ends with each pass, so the third pass can take the one the second held.
    for (mode_t mode : {0700, 0755, 0777}) {
        chmod(runtime.c_str(), mode);
        LaunchLock lock;
        std::string error;
        ASSERT_EQ(lock.Acquire(kSignature, "", &error), B_OK) << error;
        EXPECT_EQ(fs::path(lock.Path()).parent_path(), mode == 0700 ? runtime : Private())
            << std::oct << mode;
    }
}

TEST_F(LaunchLockTest, AFallbackDirectoryOthersCouldReachIsRefused)
{
    fs::path elsewhere = fTmp / "elsewhere";
    fs::create_directory(elsewhere);
    // Private and owned by this user, so the link itself is the one thing left to object to in the
    // first case.
    chmod(elsewhere.c_str(), 0700);
    struct Case {
        const char* what;
        std::function<bool()> make;
        const char* reason;
    } cases[] = {
        {"a link to a directory someone chose",
         [&] {
             fs::create_directory_symlink(elsewhere, Private());
             return true;
         },
         "is a link"},
        {"a directory others may enter",
         [&] {
             fs::create_directory(Private());
             // Set with chmod because the mode given at creation is cut down by the umask.
             chmod(Private().c_str(), 0777);
             return true;
         },
         "other users may enter it (mode 0777)"},
        {"a file",
         [&] {
             FILE* f = fopen(Private().c_str(), "w");
             return f && fclose(f) == 0;
         },
         "not a directory"},
        {"another user's directory",
         [&] {
             fs::create_directory(Private());
             // Mode 0700 leaves ownership as the only ground for refusal.
             chmod(Private().c_str(), 0700);
             return chown(Private().c_str(), 65534, 65534) == 0;
         },
         "belongs to another user"},
    };
    for (const Case& c : cases) {
        // Only the superuser can give a directory away.
        if (geteuid() != 0 && std::string(c.reason) == "belongs to another user")
            continue;
        std::error_code ignored;
        // Clears what the previous case made. For a link this removes the link and not the
        // directory behind it, so elsewhere survives for the later checks.
        fs::remove_all(Private(), ignored);
        if (!c.make()) {
            ADD_FAILURE() << "could not make " << c.what;
            continue;
        }
        LaunchLock lock;
        std::string error;
        EXPECT_EQ(lock.Acquire(kSignature, "", &error), B_PERMISSION_DENIED) << c.what;
        EXPECT_NE(error.find(Private().string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.what << ": the lock was made through the link";
    }
}

// A display that opens as asked and shows nothing.
class NoDisplay : public kit_private::ApplicationDisplay
{
public:
    status_t Start(int, char**, std::string*) override { return B_OK; }
    void Stop() override {}
    void SetCursorVisible(bool) override {}
};

TEST_F(LaunchLockTest, AnApplicationThatCannotTakeItSaysWhy)
{
    // SetUp has unset XDG_RUNTIME_DIR, so the application must fall back to this directory, which
    // is open to others and therefore refused.
    fs::create_directory(Private());
    chmod(Private().c_str(), 0777);
    NoDisplay noDisplay;
    // Installed by address, so noDisplay must outlive the application; the pointer is cleared
    // again before the test returns.
    kit_private::set_application_display(&noDisplay);
    testing::internal::CaptureStderr();
    status_t status = B_OK;
    {
        // The inner block destroys the application while the display is still installed and stderr
        // is still captured.
        BApplication app("application/x-vnd.kit-lock-test", B_SINGLE_LAUNCH, &status);
    }
    std::string said = testing::internal::GetCapturedStderr();
    kit_private::set_application_display(nullptr);
    EXPECT_EQ(status, B_PERMISSION_DENIED);
    EXPECT_NE(said.find("cannot keep the launch lock in " + Private().string()), std::string::npos)
        << said;
}

} // namespace
