// What the "Record & Stream" window says about settings that cannot work,
// while the show goes on: nothing starts that cannot, nothing crashes, and
// the output keeps getting its frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <Control.h>

#include "LocalPort.h"
#include "PrivateMount.h"
#include "RecordWindow.h"
#include "Recorder.h"
#include "RecordingProgramSupport.h"

namespace {

// Each test starts with the show loaded, the window open and a capture running, so a body only
// sets controls and presses "start".
class RecordInputTest : public RecordingProgramTest {
protected:
    void SetUp() override
    {
        RecordingProgramTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be looked for here before the show is loaded.
        if (HasFatalFailure())
            return;
        LoadShow();
        OpenRecordWindow();
        capture_begin(false);
    }

    void SetFile(bool on) { SetBox("record", on); }
    void SetStream(bool on) { SetBox("stream", on); }
    // A click toggles a box, so it is clicked only when its value differs from the one wanted.
    // That lets table rows ask for a state without knowing what the row before left. The name has
    // to be that of a BControl in the window.
    void SetBox(const char* name, bool on)
    {
        bool checked = false;
        // The window's own thread may change the control, so the value is read under the window's
        // lock; the click comes after the lock is released.
        WithLock(Window(), [&] {
            checked = dynamic_cast<BControl*>(Window()->FindView(name))->Value() == B_CONTROL_ON;
        });
        if (checked != on)
            ClickControl(name);
    }
};

TEST_F(RecordInputTest, SettingsThatCannotStartSayWhyAndStartNothing)
{
    // A path that would work, so that a row using it is refused for its other settings.
    const std::string typed = Path("show.mkv");
    // A row's path and bit rate are typed only when its file box is on, its address and stream bit
    // rate only when its stream box is on; otherwise those columns have no effect. The numbers
    // fall on both sides of the range 16 to 1000000: 0 and -5 below it, 2000000 above it, and
    // 99999999999 too big even for 32 bits.
    const struct {
        const char* what;
        bool file;
        std::string path;
        std::string bitRate;
        bool stream;
        std::string url;
        std::string streamBitRate;
        std::string expected;
    } cases[] = {
        {"nothing to do", false, typed, "", false, "", "6000",
         "Choose a file to record to, a server to stream to, or both."},
        {"no path", true, "", "", false, "", "6000", "Choose the file to record to."},
        {"a path without its folder", true, "show.mkv", "", false, "", "6000",
         "The file needs its whole path, starting with / or ~/."},
        {"a folder as the file", true, fDirectory + "/", "", false, "", "6000",
         "The file needs a name after its folder."},
        {"a bit rate in words", true, typed, "lots", false, "", "6000",
         "The file's bit rate must be a whole number of kbit/s from 16 to 1000000. Leave it empty "
         "to record by quality."},
        {"a zero bit rate", true, typed, "0", false, "", "6000",
         "The file's bit rate must be a whole number of kbit/s from 16 to 1000000. Leave it empty "
         "to record by quality."},
        {"an absurd bit rate", true, typed, "99999999999", false, "", "6000",
         "The file's bit rate must be a whole number of kbit/s from 16 to 1000000. Leave it empty "
         "to record by quality."},
        {"no address", false, typed, "", true, "", "6000", "Type the address of the server to stream to."},
        {"an address of no kind we send to", false, typed, "", true, "http://127.0.0.1/live", "6000",
         "A stream goes to an rtmp://, rtmps://, srt:// or udp:// address."},
        {"a negative stream bit rate", false, typed, "", true, "rtmp://127.0.0.1/live/show", "-5",
         "The stream's bit rate must be a whole number of kbit/s from 16 to 1000000."},
        {"a huge stream bit rate", false, typed, "", true, "srt://127.0.0.1:9", "2000000",
         "The stream's bit rate must be a whole number of kbit/s from 16 to 1000000."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetFile(c.file);
        if (c.file) {
            TypeInto("path", c.path);
            TypeInto("bitrate", c.bitRate);
        }
        // The box comes before the typing, because the address field is enabled only while
        // streaming is chosen.
        SetStream(c.stream);
        if (c.stream) {
            TypeInto("url", c.url);
            TypeInto("streambitrate", c.streamBitRate);
        }
        ClickControl("start");
        EXPECT_TRUE(WaitUntil([&] { return Text("problem") == c.expected; })) << Text("problem");
        EXPECT_FALSE(app->recorder->Recording());
        EXPECT_EQ(Text("start"), "Start");
        ExpectShowGoesOn();
    }
    // Checked once after all rows: several of them named a file in this directory, and a refused
    // start must not have created it.
    EXPECT_TRUE(std::filesystem::is_empty(fDirectory));
}

// Paths that cannot be written are told at the start, before the show's
// next frame, in the file's status line.
TEST_F(RecordInputTest, PathsThatCannotBeWrittenAreToldAtOnce)
{
    std::filesystem::create_directory(Path("locked"));
    // Read and execute without write: the folder can be entered, but no file can be made in it.
    std::filesystem::permissions(Path("locked"), std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::owner_exec);
    const struct {
        const char* what;
        std::string path;
        std::string expected;
        // Set for the row that relies on a permission check, which does not bind the superuser.
        bool needsLimits;
    } cases[] = {
        {"a folder that does not exist", Path("nowhere/show.mkv"),
         "Cannot write show.mkv: the folder " + Path("nowhere") + " does not exist.", false},
        {"a folder without write permission", Path("locked/show.mkv"),
         "Cannot write " + Path("locked/show.mkv") + ": Permission denied.", true},
        {"a folder that is a file", "/dev/null/show.mkv",
         "Cannot write /dev/null/show.mkv: Not a directory.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The superuser writes anywhere.
        if (c.needsLimits && geteuid() == 0)
            continue;
        TypeInto("path", c.path);
        ClickControl("start");
        // These settings pass the window's own checks, so the error shows in the file's status
        // line and not in "problem".
        EXPECT_TRUE(WaitUntil([&] { return Text("filestate") == c.expected; })) << Text("filestate");
        EXPECT_EQ(FileStatus().phase, RecordingStatus::kFailed);
        EXPECT_FALSE(app->recorder->Recording());
        // Also needed by the next row, which types into the path field and so must find it enabled
        // again.
        EXPECT_TRUE(WaitUntil([&] { return Text("start") == "Start" && Enabled("path"); }));
        ExpectShowGoesOn();
    }
    std::filesystem::permissions(Path("locked"), std::filesystem::perms::owner_all);
}

// A stream to a port nobody listens on: the window says it cannot reach
// the server and tries again, the show goes on, and Stop ends it.
TEST_F(RecordInputTest, AStreamWithNoServerIsRetriedWhileTheShowGoesOn)
{
    SetFile(false);
    SetStream(true);
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(testservers::FreeLocalPort()) + "/live/show";
    TypeInto("url", url);
    ClickControl("start");
    // The second attempt is the proof of a retry; one alone would only show the first connection
    // failing.
    EXPECT_TRUE(WaitUntil([&] { return StreamStatus().connectionAttempts >= 2; })) << Text("streamstate");
    // The line changes between waiting and trying again, so a poll may meet either text. The rfind
    // at position 0 tests the beginning only, as the attempt's number varies.
    EXPECT_TRUE(WaitUntil([&] {
        const std::string state = Text("streamstate");
        return state == "Lost (Cannot connect to the stream's server): trying again" ||
               state.rfind("Reconnecting, attempt ", 0) == 0;
    })) << Text("streamstate");
    EXPECT_EQ(StreamStatus().status, B_MEDIA_CONNECTION_FAILED);
    EXPECT_EQ(StreamStatus().framesWritten, 0);
    ExpectShowGoesOn();
    // The same button stops the stream while one is under way.
    ClickControl("start");
    EXPECT_TRUE(WaitForPhase(true, RecordingStatus::kStopped));
    EXPECT_TRUE(WaitUntil([&] { return Text("streamstate") == "Stopped before anything reached " + url; }))
        << Text("streamstate");
    ExpectShowGoesOn();
}

// The program runs in a child process that has a small file system of its
// own, started only once that is mounted.
class FullDiskTest : public RecordingProgramTest {
protected:
    // Left empty so that the parent does not start the program; the test calls the base class's
    // SetUp and TearDown itself, inside the child.
    void SetUp() override {}
    void TearDown() override {}
};

size_t thread_count()
{
    // Linux lists one entry in this directory for each thread of the process.
    size_t threads = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        threads++;
    return threads;
}

TEST_F(FullDiskTest, AFullDiskStopsTheRecordingAndSaysSo)
{
    // Forking copies this thread only; others would leave their locks held.
    if (thread_count() != 1)
        GTEST_SKIP() << "runs alone in its process (ctest runs it so)";
    // 1536 << 10 is 1572864 bytes. An uncompressed 160x120 frame of 4 bytes a pixel takes 76800,
    // so about 20 would fit; lossless coding stretches that, but the disk still fills soon.
    const writertest::MountResult result =
        writertest::RunOnPrivateTmpfs(1536 << 10, false, [this](const std::string& disk) -> std::string {
            RecordingProgramTest::SetUp();
            if (!HasFatalFailure()) {
                LoadShow();
                OpenRecordWindow();
                TypeInto("path", disk + "/show.mkv");
                Choose("codec", "FFV1 lossless");
                capture_begin(false);
                ClickControl("start");
                EXPECT_TRUE(WaitForPhase(false, RecordingStatus::kFailed));
                // Taken after the failure, so that the elapsed time in the expected text is the
                // one the recording stopped at.
                const RecordingStatus status = FileStatus();
                EXPECT_EQ(status.status, B_DEVICE_FULL);
                EXPECT_GT(status.framesWritten, 0);
                const std::string expected =
                    "The disk is full: show.mkv stopped at " + elapsed_text(status.elapsedUs) + ".";
                EXPECT_TRUE(WaitUntil([&] { return Text("filestate") == expected; })) << Text("filestate");
                EXPECT_TRUE(WaitUntil([&] { return Text("start") == "Start"; }));
                EXPECT_FALSE(app->recorder->Recording());
                ExpectShowGoesOn();
                // What was written before the disk filled is kept. It has to be checked here, as
                // the parent cannot see into this mount.
                EXPECT_GT(std::filesystem::file_size(disk + "/show.mkv"), 0u);
            }
            // Called by hand and also after a failed SetUp, since the child leaves through _exit,
            // which runs no destructors.
            RecordingProgramTest::TearDown();
            // Failures are recorded in the child's copy of the test's state, which the parent
            // never sees; this text carries them over, and the details are in the child's output.
            return HasFailure() ? "the program in the private file system failed (above)" : "";
        });
    if (!result.ran)
        GTEST_SKIP() << "no private file system: " << result.skipReason << result.failures;
    EXPECT_EQ(result.failures, "");
}

} // namespace
