// Live streams to real servers on 127.0.0.1: nginx's RTMP module, pulled
// back by the ffmpeg tool; the ffmpeg tool listening for SRT; and a server
// that dies mid-stream and comes back.

#include <gtest/gtest.h>

#include <fstream>

#include "ClipMaker.h"
#include "OS.h"
#include "RtmpServer.h"
#include "SrtListener.h"
#include "WriterTestSupport.h"

using namespace writertest;

namespace
{

constexpr float kBitRate = 4e6f;
// The show's pace in these tests: faster than real time, slow enough that
// the encoder keeps up on a small machine.
constexpr bigtime_t kTickUs = 10000;

std::vector<std::vector<uint8_t>> ReadRawFrames(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> all((std::istreambuf_iterator<char>(in)), {});
    size_t size = (size_t)kWidth * kHeight * 4;
    std::vector<std::vector<uint8_t>> frames;
    for (size_t offset = 0; offset + size <= all.size(); offset += size)
        frames.emplace_back(all.begin() + offset, all.begin() + offset + size);
    return frames;
}

// Every frame carries the number after the one before, from first to last,
// and looks like the frame of that number (neighbouring frames of the
// pattern score below 20 dB against each other).
// Up to `dropped` numbers may be missing, where the writer said it dropped
// frames, but none repeats or goes back.
void ExpectRun(const std::vector<std::vector<uint8_t>>& frames, int first, int last,
               int64 dropped = 0)
{
    std::string numbers;
    for (const auto& frame : frames)
        numbers +=
            std::to_string(clipmaker::ReadFrameNumber(frame.data(), kWidth, kHeight, kWidth * 4)) +
            " ";
    ASSERT_LE(frames.size(), (size_t)(last - first + 1)) << numbers;
    ASSERT_GE((int64)frames.size(), (int64)(last - first + 1) - dropped) << numbers;
    int previous = first - 1;
    for (size_t i = 0; i < frames.size(); i++) {
        int number = clipmaker::ReadFrameNumber(frames[i].data(), kWidth, kHeight, kWidth * 4);
        if (dropped == 0)
            ASSERT_EQ(number, first + (int)i) << "frame " << i;
        ASSERT_GT(number, previous) << "frame " << i << ": " << numbers;
        ASSERT_LE(number, last) << "frame " << i;
        previous = number;
        EXPECT_GE(Psnr(frames[i].data(), Frame(number).data(), (size_t)kWidth * kHeight), 25)
            << "frame " << i;
    }
}

// The ffmpeg tool pulling a stream from the server into a raw file.
struct Puller {
    testservers::ToolProcess process;
    std::string path;

    bool Start(const testservers::RtmpServer& server, const std::string& stream,
               const std::string& directory)
    {
        path = directory + "/" + stream + ".raw";
        std::string error;
        bool started =
            process.Start("ffmpeg",
                          {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i",
                           server.Url(stream), "-fps_mode", "passthrough", "-f", "rawvideo",
                           "-pix_fmt", "bgr0", path},
                          directory + "/" + stream + ".log", &error);
        EXPECT_TRUE(started) << error;
        return started && server.WaitForLog("play: name='" + stream + "'", 10000);
    }
};

class StreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fDirectory = clipmaker::MakeTempDir("tc-stream-");
        ASSERT_FALSE(fDirectory.empty());
    }
    void TearDown() override { clipmaker::RemoveTree(fDirectory); }

    void StartRtmp()
    {
        std::string missing = testservers::RtmpServer::Missing();
        if (!missing.empty())
            GTEST_SKIP() << missing;
        std::string error;
        ASSERT_TRUE(fServer.Start(&error)) << error;
    }

    testservers::RtmpServer fServer;
    std::string fDirectory;
};

TEST_F(StreamTest, RtmpThroughNginxIsPulledBackWhole)
{
    StartRtmp();
    if (HasFatalFailure() || IsSkipped())
        return;
    Puller puller;
    ASSERT_TRUE(puller.Start(fServer, "show", fDirectory)) << fServer.Log();

    constexpr int kFrames = 150;
    Writer writer = OpenStream(fServer.Url("show"), "flv", kBitRate);
    ASSERT_EQ(writer.status, B_OK);
    for (int i = 0; i < kFrames; i++)
        ASSERT_EQ(WriteNumbered(writer.track, i), B_OK) << "frame " << i;
    ASSERT_EQ(writer.file->CloseFile(), B_OK);
    media_write_stats stats;
    writer.file->GetWriteStats(&stats);
    EXPECT_EQ(stats.frames_written, kFrames);
    EXPECT_EQ(stats.connection_attempts, 1);
    EXPECT_GT(stats.bytes_written, 0);

    int status = -1;
    ASSERT_TRUE(puller.process.Wait(20000, &status)) << "the puller did not end with the stream";
    EXPECT_EQ(status, 0);
    ExpectRun(ReadRawFrames(puller.path), 0, kFrames - 1);
}

TEST_F(StreamTest, SrtReachesTheToolListening)
{
    std::string missing = testservers::SrtListener::Missing();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    testservers::SrtListener listener;
    std::string received = listener.Directory() + "/received.raw";
    std::string error;
    ASSERT_TRUE(listener.Start({"-f", "rawvideo", "-pix_fmt", "bgr0", received}, &error)) << error;

    constexpr int kFrames = 90;
    Writer writer = OpenStream(listener.Url(), "mpegts", kBitRate);
    ASSERT_EQ(writer.status, B_OK);
    for (int i = 0; i < kFrames; i++)
        ASSERT_EQ(WriteNumbered(writer.track, i), B_OK) << "frame " << i;
    ASSERT_EQ(writer.file->CloseFile(), B_OK);
    media_write_stats stats;
    writer.file->GetWriteStats(&stats);
    EXPECT_EQ(stats.frames_written, kFrames);

    int status = -1;
    ASSERT_TRUE(listener.Finish(20000, &status)) << "the listener did not end with the stream";
    EXPECT_EQ(status, 0) << listener.Log();
    ExpectRun(ReadRawFrames(received), 0, kFrames - 1);
}

TEST_F(StreamTest, AServerThatDiesMidStreamIsReconnectedWhileTheCallerGoesOn)
{
    StartRtmp();
    if (HasFatalFailure() || IsSkipped())
        return;
    Writer writer = OpenStream(fServer.Url("show"), "flv", kBitRate);
    ASSERT_EQ(writer.status, B_OK);

    std::vector<uint8> bits = Frame(0);
    int n = 0;
    bigtime_t longestUs = 0;
    bigtime_t longestDuringOutageUs = 0;
    bool outage = false;
    media_write_stats stats = {};
    // One tick of the show: frame n, at the show's pace.
    auto tick = [&]() {
        bits = Frame(n);
        media_encode_info info = {0, n * kFrameUs};
        bigtime_t before = system_time();
        status_t status = writer.track->WriteFrames(bits.data(), 1, &info);
        bigtime_t tookUs = system_time() - before;
        longestUs = std::max(longestUs, tookUs);
        if (outage)
            longestDuringOutageUs = std::max(longestDuringOutageUs, tookUs);
        EXPECT_TRUE(status == B_OK || status == B_WOULD_BLOCK) << status;
        n++;
        writer.file->GetWriteStats(&stats);
        snooze(kTickUs);
    };
    auto tickUntil = [&](const std::function<bool()>& done) {
        bigtime_t start = system_time();
        while (!done() && system_time() - start < 15000000)
            tick();
        return done();
    };

    ASSERT_TRUE(tickUntil([&] { return stats.frames_written >= 30; })) << "state " << stats.state;
    int killedAt = n;
    fServer.Kill();
    outage = true;
    ASSERT_TRUE(tickUntil([&] { return stats.state == B_MEDIA_WRITE_LOST; }))
        << "state " << stats.state;
    EXPECT_EQ(stats.status, B_MEDIA_CONNECTION_LOST);
    int64 writtenBefore = stats.frames_written;
    // Down for a few retries.
    ASSERT_TRUE(tickUntil([&] { return stats.connection_attempts >= 3; }));
    EXPECT_EQ(stats.frames_written, writtenBefore);
    std::string error;
    ASSERT_TRUE(fServer.Start(&error)) << error;
    ASSERT_TRUE(tickUntil([&] { return stats.state == B_MEDIA_WRITE_LIVE; }))
        << "state " << stats.state;
    outage = false;
    const int64 droppedBeforeLive = stats.frames_dropped;
    EXPECT_EQ(stats.reconnections, 1);
    EXPECT_EQ(stats.status, B_OK);

    Puller puller;
    ASSERT_TRUE(puller.Start(fServer, "show", fDirectory)) << fServer.Log();
    int firstPulled = n;
    ASSERT_TRUE(tickUntil([&] { return n >= firstPulled + 150; }));
    ASSERT_EQ(writer.file->CloseFile(), B_OK);
    writer.file->GetWriteStats(&stats);
    EXPECT_EQ(stats.frames_written + stats.frames_dropped, n);
    // A loaded machine may make the writer drop frames after the outage too.
    const int64 droppedAfter = stats.frames_dropped - droppedBeforeLive;

    int status = -1;
    ASSERT_TRUE(puller.process.Wait(20000, &status));
    std::vector<std::vector<uint8_t>> frames = ReadRawFrames(puller.path);
    ASSERT_FALSE(frames.empty());
    int first = clipmaker::ReadFrameNumber(frames[0].data(), kWidth, kHeight, kWidth * 4);
    // Nothing from before the outage comes back, and the player waited
    // for a key frame no longer than the two seconds between them.
    EXPECT_GT(first, killedAt);
    EXPECT_LE(first, firstPulled + 60);
    ExpectRun(frames, first, n - 1, droppedAfter);
    std::printf("longest WriteFrames %lld us, %lld us while the server was down\n",
                (long long)longestUs, (long long)longestDuringOutageUs);
    // A call that waited for the network would take seconds (the writer's
    // connect and send time-outs are five).
    EXPECT_LT(longestDuringOutageUs, 200000);
}

} // namespace
