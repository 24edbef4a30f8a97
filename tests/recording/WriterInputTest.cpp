// What a performer may hand the writer by mistake, and what the disk or the
// network may do to it: each gets a clear status, and the caller is never
// held up.

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "ClipMaker.h"
#include "LocalPort.h"
#include "OS.h"
#include "PrivateMount.h"
#include "WriterTestSupport.h"

using namespace writertest;

namespace
{

// Each test gets a fixture object of its own, and with it a fresh temporary directory that is
// removed afterwards, so a movie left by one test is not there for the next. Paths in the tests
// are made by adding "/name" to fDirectory.
class WriterInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body. With an empty fDirectory, a path
        // such as fDirectory + "/take.mkv" would point into the root directory.
        fDirectory = clipmaker::MakeTempDir("tc-writer-input-");
        ASSERT_FALSE(fDirectory.empty());
    }
    void TearDown() override { clipmaker::RemoveTree(fDirectory); }

    std::string fDirectory;
};

TEST_F(WriterInputTest, PathsThatCannotBeWrittenAreRefusedAtOnce)
{
    // A directory with a movie's name has to exist before the second case opens it. The third case
    // needs no setup: /proc/version is a plain file on Linux, so nothing can lie beneath it.
    mkdir((fDirectory + "/folder.mkv").c_str(), 0755);
    struct Case {
        const char* what;
        std::string path;
        status_t status;
    } cases[] = {
        {"missing folder", fDirectory + "/nowhere/take.mkv", B_ENTRY_NOT_FOUND},
        {"a folder", fDirectory + "/folder.mkv", B_IS_A_DIRECTORY},
        {"a folder for a folder", "/proc/version/take.mkv", B_NOT_A_DIRECTORY},
    };
    media_file_format format = FileFormat("matroska");
    for (const Case& c : cases) {
        entry_ref ref = RefFor(c.path);
        BMediaFile file(&ref, &format);
        // The first failure sticks. InitCheck reports it, CreateTrack still returns an object
        // whose own InitCheck fails, and CommitHeader and CloseFile repeat the file's status, so a
        // caller who checks only at the end still learns the cause.
        EXPECT_EQ(file.InitCheck(), c.status) << c.what;
        media_format video = VideoFormat();
        media_codec_info codec = Codec("ffv1");
        BMediaTrack* track = file.CreateTrack(&video, &codec);
        ASSERT_NE(track, nullptr);
        EXPECT_NE(track->InitCheck(), B_OK) << c.what;
        EXPECT_EQ(file.CommitHeader(), c.status) << c.what;
        EXPECT_EQ(file.CloseFile(), c.status) << c.what;
    }
    // The cast picks the constructor that takes an entry_ref. BMediaFile has another for a URL
    // string, which a bare nullptr would fit as well.
    BMediaFile none((const entry_ref*)nullptr, &format);
    EXPECT_EQ(none.InitCheck(), B_BAD_VALUE);
    entry_ref ref = RefFor(fDirectory + "/take.avi");
    // If no listed format has this short name, FileFormat returns a zeroed record, and the
    // constructor has to refuse that instead of falling back on some default.
    media_file_format unknown = FileFormat("avi");
    BMediaFile avi(&ref, &unknown);
    EXPECT_EQ(avi.InitCheck(), B_MEDIA_BAD_FORMAT);
}

TEST_F(WriterInputTest, AFolderWithoutWritePermissionIsRefused)
{
    if (geteuid() == 0)
        GTEST_SKIP()
            << "root writes into any folder; the read-only file system case covers refusal";
    std::string folder = fDirectory + "/locked";
    // Mode 0555 allows listing and entering the folder but not creating files in it. The folder
    // stays empty, so it can be removed later through its writable parent.
    mkdir(folder.c_str(), 0555);
    entry_ref ref = RefFor(folder + "/take.mkv");
    media_file_format format = FileFormat("matroska");
    BMediaFile file(&ref, &format);
    EXPECT_EQ(file.InitCheck(), B_PERMISSION_DENIED);
}

TEST_F(WriterInputTest, AReadOnlyFileSystemIsRefused)
{
    // The lambda returns its verdict as text, empty for success, and the assertion is made out
    // here after the run. FillTheDisk keeps to the same convention.
    MountResult result =
        RunOnPrivateTmpfs(1 << 16, true, [](const std::string& directory) -> std::string {
            Writer writer = OpenFile(directory + "/take.mkv", "matroska", "ffv1");
            return writer.status == B_READ_ONLY_DEVICE ? ""
                                                       : "status " + std::to_string(writer.status);
        });
    // When the run did not take place nothing was tested, so the test counts as skipped, not
    // failed.
    if (!result.ran)
        GTEST_SKIP() << "no private file system: " << result.skipReason << result.failures;
    EXPECT_EQ(result.failures, "");
}

// Writes until the writer says the disk is full; "" or what went wrong.
std::string FillTheDisk(const std::string& path, const char* format, const char* codec)
{
    Writer writer = OpenFile(path, format, codec);
    if (writer.status != B_OK)
        return "open: " + std::to_string(writer.status);
    // The limit of 3000 frames, about 100 seconds of video at 33333 us each, ends the loop even if
    // the writer takes everything. WriteNumbered already flushes and retries once on
    // B_WOULD_BLOCK, so any status other than B_OK ends the loop and is judged below.
    status_t status = B_OK;
    int i = 0;
    for (; i < 3000 && status == B_OK; i++)
        status = WriteNumbered(writer.track, i);
    // Failures are gathered, not returned at the first one, so a single run shows how WriteFrames,
    // the stats and CloseFile each behaved. As i also counts the refused call, it is the number of
    // frames tried.
    std::string failures;
    if (status != B_DEVICE_FULL)
        failures += "WriteFrames gave " + std::to_string(status) + " after " + std::to_string(i) +
                    " frames; ";
    media_write_stats stats;
    writer.file->GetWriteStats(&stats);
    if (stats.state != B_MEDIA_WRITE_FAILED || stats.status != B_DEVICE_FULL)
        failures +=
            "stats " + std::to_string(stats.state) + "/" + std::to_string(stats.status) + "; ";
    // Closing must not hide the loss: CloseFile gives the same status as the failed write.
    status_t closed = writer.file->CloseFile();
    if (closed != B_DEVICE_FULL)
        failures += "CloseFile gave " + std::to_string(closed) + "; ";
    // The last frame tried was i - 1, so i + 1 has a later time and cannot be refused as a repeat.
    // The disk error also outlasts the close, whereas a file closed without error answers
    // B_NOT_ALLOWED, as the test of calls out of order expects.
    status_t again = WriteNumbered(writer.track, i + 1);
    if (again != B_DEVICE_FULL)
        failures += "WriteFrames after closing gave " + std::to_string(again) + "; ";
    return failures;
}

TEST_F(WriterInputTest, AFullDiskIsReported)
{
    struct Case {
        const char* format;
        const char* codec;
        bool fullBeforeTheHeader;
    } cases[] = {
        {"matroska", "ffv1", false},
        {"mp4", "libx264", false},
        {"matroska", "ffv1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) +
                     (c.fullBeforeTheHeader ? ", full before the header" : ""));
        // The file system holds 256 << 10 = 262144 bytes, less than one uncompressed frame of 320
        // x 240 x 4 = 307200 bytes, so even compressed video should fill it well within the 3000
        // frames.
        MountResult result =
            RunOnPrivateTmpfs(256 << 10, false, [&c](const std::string& directory) {
                // The ballast takes the remaining space in blocks of 4096 bytes until write gives
                // 0 or -1. FillTheDisk still expects the opening and CommitHeader to succeed, so
                // the full disk has to show up in WriteFrames.
                if (c.fullBeforeTheHeader) {
                    int fd = open((directory + "/ballast").c_str(), O_WRONLY | O_CREAT, 0644);
                    std::vector<char> block(4096, 'x');
                    while (write(fd, block.data(), block.size()) > 0) {
                    }
                    close(fd);
                }
                return FillTheDisk(directory + "/take." + c.format, c.format, c.codec);
            });
        // GTEST_SKIP returns from the whole test, so the remaining cases are not run either.
        if (!result.ran)
            GTEST_SKIP() << "no private file system: " << result.skipReason << result.failures;
        EXPECT_EQ(result.failures, "");
    }
}

TEST_F(WriterInputTest, AbsurdFormatsAreRefusedWithAReason)
{
    // NaN compares false with everything, so a check such as "rate < low || rate > high" lets it
    // through. That is why it has cases of its own beside the values that are merely out of range.
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInfinity = std::numeric_limits<float>::infinity();
    // Some cases pass one limit to reach another. 16384 x 16384 keeps each side at the limit named
    // above it, but makes 268435456 pixels. Rows of kWidth * 4 + 2 = 1282 bytes are long enough
    // for 320 pixels, but are no whole number of 4-byte pixels; rows of kWidth * 2 = 640 bytes are
    // simply too short.
    struct Case {
        const char* what;
        const char* codec;
        media_format format;
        status_t status;
    } cases[] = {
        {"no size", "ffv1", VideoFormat(0, 0), B_MEDIA_BAD_FORMAT},
        {"a tiny picture", "ffv1", VideoFormat(8, 8), B_MEDIA_BAD_FORMAT},
        {"a side beyond 16384", "ffv1", VideoFormat(100000, 16), B_MEDIA_BAD_FORMAT},
        {"too many pixels", "libx264", VideoFormat(16384, 16384), B_MEDIA_BAD_FORMAT},
        {"an odd width for H.264", "libx264", VideoFormat(321, 240), B_MEDIA_BAD_FORMAT},
        {"no frame rate", "libx264", VideoFormat(kWidth, kHeight, 0), B_BAD_VALUE},
        {"a negative frame rate", "libx264", VideoFormat(kWidth, kHeight, -30), B_BAD_VALUE},
        {"a frame rate that is no number", "libx264", VideoFormat(kWidth, kHeight, kNaN),
         B_BAD_VALUE},
        {"a million frames a second", "libx264", VideoFormat(kWidth, kHeight, 1e6f), B_BAD_VALUE},
        {"a negative bit rate", "libx264", VideoFormat(kWidth, kHeight, kRate, -1e6f), B_BAD_VALUE},
        {"a bit rate that is no number", "libx264", VideoFormat(kWidth, kHeight, kRate, kNaN),
         B_BAD_VALUE},
        {"an endless bit rate", "libx264", VideoFormat(kWidth, kHeight, kRate, kInfinity),
         B_BAD_VALUE},
        {"a terabit a second", "libx264", VideoFormat(kWidth, kHeight, kRate, 1e12f), B_BAD_VALUE},
        {"a hundred bits a second", "libx264", VideoFormat(kWidth, kHeight, kRate, 100),
         B_BAD_VALUE},
        {"rows shorter than the picture", "ffv1",
         VideoFormat(kWidth, kHeight, kRate, 0, kWidth * 2), B_BAD_VALUE},
        {"rows of odd length", "ffv1", VideoFormat(kWidth, kHeight, kRate, 0, kWidth * 4 + 2),
         B_BAD_VALUE},
        {"a codec the file cannot hold", "prores", VideoFormat(), B_MEDIA_BAD_FORMAT},
        {"an unknown codec", "cinepak", VideoFormat(), B_MEDIA_NO_HANDLER},
    };
    // These two formats differ in fields that VideoFormat has no parameter for, so they are
    // changed by hand and appended to a copy of the table.
    media_format palette = VideoFormat();
    palette.u.encoded_video.output.display.format = B_CMAP8;
    media_format raw = VideoFormat();
    raw.type = B_MEDIA_RAW_VIDEO;
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({"a palette picture", "ffv1", palette, B_MEDIA_BAD_FORMAT});
    all.push_back({"a raw format", "ffv1", raw, B_MEDIA_BAD_FORMAT});
    for (Case& c : all) {
        // Only ffv1 goes into Matroska; the other codecs get an MP4 file. This also makes the
        // prores case a known codec in a container that refuses it, unlike cinepak, which is not
        // known at all.
        bool mp4 = std::string(c.codec) != "ffv1";
        entry_ref ref = RefFor(fDirectory + "/absurd." + (mp4 ? "mp4" : "mkv"));
        media_file_format fileFormat = FileFormat(mp4 ? "mp4" : "matroska");
        BMediaFile file(&ref, &fileFormat);
        // The file itself must be fine, so that the status checked below can only come from the
        // track.
        ASSERT_EQ(file.InitCheck(), B_OK);
        media_codec_info codec = Codec(c.codec);
        BMediaTrack* track = file.CreateTrack(&c.format, &codec);
        ASSERT_NE(track, nullptr) << c.what;
        EXPECT_EQ(track->InitCheck(), c.status) << c.what;
        // Without a usable track there is nothing to commit, hence B_NO_INIT and not the track's
        // own status. Writing fails too, but closing gives B_OK because no movie was begun.
        EXPECT_EQ(file.CommitHeader(), B_NO_INIT) << c.what;
        std::vector<uint8> bits = Frame(0);
        EXPECT_NE(track->WriteFrames(bits.data(), 1), B_OK) << c.what;
        EXPECT_EQ(file.CloseFile(), B_OK) << c.what;
    }
}

TEST_F(WriterInputTest, SettingsAndCallsOutOfOrderAreRefused)
{
    entry_ref ref = RefFor(fDirectory + "/order.mp4");
    media_file_format fileFormat = FileFormat("mp4");
    BMediaFile file(&ref, &fileFormat);
    // 4e8 is 400 megabits a second: high, but accepted. The check below makes sure that
    // CreateTrack does not quietly lower the rate in the caller's format.
    media_format format = VideoFormat(kWidth, kHeight, kRate, 4e8f);
    media_codec_info codec = Codec("libx264");
    BMediaTrack* track = file.CreateTrack(&format, &codec);
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->InitCheck(), B_OK);
    EXPECT_EQ(format.u.encoded_video.avg_bit_rate, 4e8f);
    for (float quality : {-0.1f, 1.5f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(track->SetQuality(quality), B_BAD_VALUE) << quality;
    EXPECT_EQ(track->SetEncoderPreset("warp speed"), B_BAD_VALUE);
    EXPECT_EQ(track->SetEncoderPreset(nullptr), B_BAD_VALUE);
    // Quality and preset belong between CreateTrack and CommitHeader. The same SetQuality call
    // that is open to valid values here gives B_NOT_ALLOWED once the header is committed.
    EXPECT_EQ(track->SetEncoderPreset("superfast"), B_OK);
    std::vector<uint8> bits = Frame(0);
    EXPECT_EQ(track->WriteFrames(bits.data(), 1), B_NO_INIT);
    media_write_stats stats;
    EXPECT_EQ(file.GetWriteStats(&stats), B_NO_INIT);

    ASSERT_EQ(file.CommitHeader(), B_OK);
    EXPECT_EQ(file.CommitHeader(), B_NOT_ALLOWED);
    EXPECT_EQ(track->SetQuality(0.5f), B_NOT_ALLOWED);
    // The refused track still takes a place in the file: CountTracks gives 2 further down, and
    // TrackAt(1) is null only after ReleaseTrack.
    BMediaTrack* late = file.CreateTrack(&format, &codec);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->InitCheck(), B_NOT_ALLOWED);

    EXPECT_EQ(track->WriteFrames(nullptr, 1), B_BAD_VALUE);
    // The writer takes one frame a call, so a count of 2 is refused even though the buffer is
    // valid.
    EXPECT_EQ(track->WriteFrames(bits.data(), 2), B_BAD_VALUE);
    media_encode_info info = {0, 1000000};
    EXPECT_EQ(track->WriteFrames(bits.data(), 1, &info), B_OK);
    // The last accepted frame is at 1000000 us. The same time, a time 500 us later and an earlier
    // one are all refused, while 1001000, a full 1000 us later, is accepted. That also shows that
    // a refused frame does not move the time the next one is measured from, as 1001000 is only 500
    // us after the refused 1000500.
    for (bigtime_t time : {bigtime_t(1000000), bigtime_t(1000500), bigtime_t(0)}) {
        info.start_time = time;
        EXPECT_EQ(track->WriteFrames(bits.data(), 1, &info), B_BAD_VALUE) << time;
    }
    info.start_time = 1001000;
    EXPECT_EQ(track->WriteFrames(bits.data(), 1, &info), B_OK);

    // A written track is no track to read.
    int64 frame = 0;
    EXPECT_EQ(track->SeekToFrame(&frame), B_NOT_ALLOWED);
    int64 count;
    EXPECT_EQ(track->ReadFrames(bits.data(), &count), B_NOT_ALLOWED);
    EXPECT_EQ(track->CountFrames(), 0);
    media_format encoded;
    EXPECT_EQ(track->EncodedFormat(&encoded), B_OK);
    EXPECT_EQ(encoded.type, B_MEDIA_ENCODED_VIDEO);
    EXPECT_EQ(encoded.u.encoded_video.output.display.line_width, (uint32)kWidth);
    EXPECT_EQ(file.CountTracks(), 2);
    EXPECT_EQ(file.TrackAt(0), track);
    EXPECT_EQ(file.ReleaseTrack(late), B_OK);
    EXPECT_EQ(file.TrackAt(1), nullptr);

    ASSERT_EQ(file.CloseFile(), B_OK);
    EXPECT_EQ(file.CloseFile(), B_OK);
    // This time is later than the last frame's, so the refusal can only be due to the closed file.
    info.start_time = 2000000;
    EXPECT_EQ(track->WriteFrames(bits.data(), 1, &info), B_NOT_ALLOWED);
    EXPECT_EQ(track->Flush(), B_NOT_ALLOWED);
    // The stats can still be read after closing. Only the frames at 1000000 and 1001000 count as
    // written, and those refused for bad arguments do not count as dropped.
    file.GetWriteStats(&stats);
    EXPECT_EQ(stats.frames_written, 2);
    EXPECT_EQ(stats.frames_dropped, 0);

    // And a read track is none to write.
    BMediaFile reading(&ref);
    // Without a format the constructor opens the file for reading, which needs the movie finished
    // by the CloseFile above.
    ASSERT_EQ(reading.InitCheck(), B_OK);
    BMediaTrack* read = reading.TrackAt(0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->WriteFrames(bits.data(), 1), B_NOT_ALLOWED);
    EXPECT_EQ(read->SetQuality(0.5f), B_NOT_ALLOWED);
    EXPECT_EQ(reading.CommitHeader(), B_NOT_ALLOWED);
}

TEST_F(WriterInputTest, UrlsTheKitDoesNotSendToAreRefused)
{
    // The cases fall into three groups: schemes that are not sent to, rtmp addresses with a
    // missing host, a space or a line break, and well-formed addresses paired with a container
    // that does not suit them. The last group gives B_MEDIA_BAD_FORMAT, so a caller can tell a
    // wrong format from a wrong address.
    struct Case {
        const char* url;
        const char* format;
        status_t status;
    } cases[] = {
        {"file:///tmp/take.flv", "flv", B_BAD_VALUE},
        {"http://127.0.0.1:8080/live", "flv", B_BAD_VALUE},
        {"pipe:1", "mpegts", B_BAD_VALUE},
        {"rtmp://", "flv", B_BAD_VALUE},
        {"rtmp://127.0.0.1/live/a b", "flv", B_BAD_VALUE},
        {"rtmp://127.0.0.1/live/show\n", "flv", B_BAD_VALUE},
        {"rtmp://127.0.0.1/live/show", "mpegts", B_MEDIA_BAD_FORMAT},
        {"srt://127.0.0.1:9000", "flv", B_MEDIA_BAD_FORMAT},
        {"udp://127.0.0.1:9000", "matroska", B_MEDIA_BAD_FORMAT},
    };
    for (const Case& c : cases) {
        media_file_format format = FileFormat(c.format);
        BMediaFile file(c.url, &format);
        EXPECT_EQ(file.InitCheck(), c.status) << c.url;
    }
    media_file_format format = FileFormat("flv");
    BMediaFile none((const char*)nullptr, &format);
    EXPECT_EQ(none.InitCheck(), B_BAD_VALUE);
}

TEST_F(WriterInputTest, AStreamWithNoServerIsLostAndRetriedWithoutHoldingTheCallerUp)
{
    int port = testservers::FreeLocalPort();
    ASSERT_NE(port, 0);
    Writer writer =
        OpenStream("rtmp://127.0.0.1:" + std::to_string(port) + "/live/nobody", "flv", 1e6f);
    // Opening succeeds although nobody answers at the port. The missing server shows only later,
    // in the stats and in CloseFile.
    ASSERT_EQ(writer.status, B_OK);
    // Frames at the show's pace until the writer has tried again twice.
    std::vector<uint8> bits = Frame(0);
    media_write_stats stats = {};
    bigtime_t longestUs = 0;
    bool retried = false;
    bigtime_t start = system_time();
    // Ten seconds is the most the loop runs, and with a pause of 10000 us in each pass that is
    // about 1000 frames at most.
    for (int i = 0; !retried && system_time() - start < 10000000; i++) {
        media_encode_info info = {0, i * kFrameUs};
        bigtime_t before = system_time();
        status_t status = writer.track->WriteFrames(bits.data(), 1, &info);
        longestUs = std::max(longestUs, system_time() - before);
        // B_WOULD_BLOCK is a proper answer once the queue is full. The frame is let go without
        // Flush or a retry, as a live performer would do.
        EXPECT_TRUE(status == B_OK || status == B_WOULD_BLOCK) << status;
        writer.file->GetWriteStats(&stats);
        if (stats.state == B_MEDIA_WRITE_LOST || stats.state == B_MEDIA_WRITE_RECONNECTING) {
            EXPECT_EQ(stats.status, B_MEDIA_CONNECTION_FAILED);
            // Three attempts are the first one and two retries.
            retried = stats.connection_attempts >= 3;
        }
        snooze(10000);
    }
    EXPECT_TRUE(retried) << "state " << stats.state << ", " << stats.connection_attempts
                         << " attempts";
    // No attempt got through, so nothing was written, and failed retries must not count as
    // reconnections.
    EXPECT_EQ(stats.frames_written, 0);
    EXPECT_EQ(stats.reconnections, 0);
    bigtime_t before = system_time();
    EXPECT_EQ(writer.file->CloseFile(), B_MEDIA_CONNECTION_FAILED);
    std::printf("longest WriteFrames %lld us; CloseFile %lld us\n", (long long)longestUs,
                (long long)(system_time() - before));
    // Read afresh after closing, the stats must own up to the frames that reached no server.
    writer.file->GetWriteStats(&stats);
    EXPECT_GT(stats.frames_dropped, 0);
}

} // namespace
