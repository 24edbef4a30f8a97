// Streaming the show from the "Record & Stream" window, in the whole
// program: to nginx, pulled back by the ffmpeg tool, while the show is
// recorded into a file too; to the ffmpeg tool listening for SRT; and
// through the server's death and return while the show goes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ClipMaker.h"
#include "RecordWindow.h"
#include "Recorder.h"
#include "RecordingProgramSupport.h"
#include "RtmpServer.h"
#include "SrtListener.h"
#include "WriterTestSupport.h"

namespace {

// The Pattern Quick source's frames.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
// The stream's picture against the output's: after 4:2:0 and back, a
// frame scores above 43 dB, or 30.6 where the pattern's wrap from white to
// black lies inside the picture (a one-pixel edge that 4:2:0 cannot keep);
// a frame one off scores 27 there.
constexpr double kMinDecibels = 29;

// Each received frame against the output frame it was made from: "" when
// every frame is close to its own. The frames are placed on the output's in
// their order where they differ least from it in all (squared, so that a
// sharp edge one pixel off outweighs the coding's noise), leaving out no
// more output frames than the `dropped` ones the writer counted.
std::string compare_pictures(const std::vector<std::vector<uint8_t>>& received,
                             const std::vector<CapturedFrame>& output, int64 dropped = 0)
{
    if (received.empty())
        return "nothing was received";
    if (received.size() > output.size())
        return std::to_string(received.size()) + " frames received, more than the " +
               std::to_string(output.size()) + " the output was handed";
    const size_t frames = received.size();
    // Frame i sits at output frame i + offset; offsets only grow.
    const size_t offsets = output.size() - frames + 1;
    auto error = [&](size_t i, size_t at) {
        double sum = 0;
        for (size_t p = 0; p < received[i].size(); p++) {
            const double d = double(received[i][p]) - double(output[at].pixels[p]);
            sum += (p & 3) == 3 ? 0 : d * d;
        }
        return sum;
    };
    std::vector<std::vector<double>> errors(frames, std::vector<double>(offsets));
    for (size_t i = 0; i < frames; i++)
        for (size_t o = 0; o < offsets; o++)
            errors[i][o] = error(i, i + o);
    // From each first offset, the offsets up to `dropped` further on.
    const size_t band = size_t(std::min<int64>(dropped, int64(offsets) - 1)) + 1;
    double closest = INFINITY;
    std::vector<size_t> placed(frames);
    for (size_t first = 0; first < offsets; first++) {
        const size_t width = std::min(band, offsets - first);
        std::vector<std::vector<double>> best(frames, std::vector<double>(width));
        std::vector<std::vector<size_t>> from(frames, std::vector<size_t>(width));
        for (size_t i = 0; i < frames; i++) {
            double lowest = INFINITY;
            size_t lowestAt = 0;
            for (size_t o = 0; o < width; o++) {
                if (i > 0 && best[i - 1][o] < lowest) {
                    lowest = best[i - 1][o];
                    lowestAt = o;
                }
                // The run starts at the first offset.
                const double before = i > 0 ? lowest : (o == 0 ? 0 : INFINITY);
                best[i][o] = errors[i][first + o] + before;
                from[i][o] = lowestAt;
            }
        }
        size_t last = size_t(std::min_element(best[frames - 1].begin(), best[frames - 1].end()) -
                             best[frames - 1].begin());
        if (best[frames - 1][last] >= closest)
            continue;
        closest = best[frames - 1][last];
        for (size_t i = frames; i-- > 0;) {
            placed[i] = i + first + last;
            last = from[i][last];
        }
    }
    for (size_t i = 0; i < frames; i++) {
        const double decibels =
            writertest::Psnr(received[i].data(), output[placed[i]].pixels.data(), size_t(kWidth) * kHeight);
        if (decibels < kMinDecibels)
            return "frame " + std::to_string(i) + " scores " + std::to_string(decibels) + " dB";
    }
    return "";
}

// The gaps between the output's calls, in microseconds, sorted.
std::vector<bigtime_t> tick_intervals(const std::vector<CapturedFrame>& frames)
{
    std::vector<bigtime_t> gaps;
    for (size_t i = 1; i < frames.size(); i++)
        gaps.push_back(frames[i].when - frames[i - 1].when);
    std::sort(gaps.begin(), gaps.end());
    return gaps;
}

bigtime_t median(const std::vector<bigtime_t>& sorted)
{
    return sorted.empty() ? 0 : sorted[sorted.size() / 2];
}

bigtime_t p99(const std::vector<bigtime_t>& sorted)
{
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
}

class RecordStreamTest : public RecordingProgramTest {
protected:
    void StartRtmp()
    {
        const std::string missing = testservers::RtmpServer::Missing();
        if (!missing.empty())
            GTEST_SKIP() << missing;
        std::string error;
        ASSERT_TRUE(fServer.Start(&error)) << error;
    }

    // The window set to stream to `url` (and to record into `file`, if given).
    void SetUpWindow(const std::string& url, const std::string& file = "")
    {
        LoadShow();
        OpenRecordWindow();
        if (file.empty()) {
            ClickControl("record");
        } else {
            TypeInto("path", file);
            Choose("codec", "FFV1 lossless");
        }
        ClickControl("stream");
        TypeInto("url", url);
    }

    void Stop()
    {
        ClickControl("start");
        EXPECT_TRUE(WaitForPhase(true, RecordingStatus::kStopped)) << Text("streamstate");
    }

    testservers::RtmpServer fServer;
};

// One show both recorded and streamed: the file holds the output's
// frames exactly, and the player gets every frame the stream sent, close
// to the output's.
TEST_F(RecordStreamTest, RecordedAndStreamedToNginxAtOnce)
{
    StartRtmp();
    if (HasFatalFailure() || IsSkipped())
        return;
    writertest::Puller puller;
    ASSERT_TRUE(puller.Start(fServer, "show", fDirectory)) << fServer.Log();
    const std::string url = fServer.Url("show");
    SetUpWindow(url, Path("show.mkv"));
    capture_begin(true);
    ClickControl("start");
    EXPECT_TRUE(WaitUntil([&] { return Text("streamstate") == "Live: " + url; })) << Text("streamstate");
    ASSERT_TRUE(WaitForFrames(true, 150)) << Text("streamstate");
    ASSERT_TRUE(WaitForFrames(false, 150)) << Text("filestate");
    EXPECT_NE(Text("streamcounters").find(" frames written"), std::string::npos) << Text("streamcounters");
    Stop();
    EXPECT_TRUE(WaitForPhase(false, RecordingStatus::kStopped)) << Text("filestate");
    capture_end();
    const std::vector<CapturedFrame> output = capture_take();
    EXPECT_TRUE(WaitUntil([&] { return Text("streamstate") == "Streamed to " + url; })) << Text("streamstate");

    // A busy machine may make a writer drop frames; it counts them.
    const RecordingStatus stream = StreamStatus();
    EXPECT_EQ(stream.connectionAttempts, 1);
    EXPECT_GT(stream.bytesWritten, 0);
    int status = -1;
    ASSERT_TRUE(puller.process.Wait(20000, &status)) << "the player did not end with the stream";
    EXPECT_EQ(status, 0);
    const std::vector<std::vector<uint8_t>> pulled = writertest::ReadRawFrames(puller.path, kWidth, kHeight);
    EXPECT_EQ(int64(pulled.size()), stream.framesWritten);
    EXPECT_EQ(compare_pictures(pulled, output, stream.framesDropped), "");

    std::vector<std::vector<uint8_t>> recorded;
    std::string error;
    ASSERT_TRUE(clipmaker::DecodeAllWithTool(Path("show.mkv"), kWidth, kHeight, &recorded, &error)) << error;
    EXPECT_EQ(int64(recorded.size()), FileStatus().framesWritten);
    EXPECT_EQ(match_output_frames(recorded, output, FileStatus().framesDropped), "");
}

TEST_F(RecordStreamTest, SrtReachesTheToolListening)
{
    const std::string missing = testservers::SrtListener::Missing();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    testservers::SrtListener listener;
    const std::string received = listener.Directory() + "/received.raw";
    std::string error;
    ASSERT_TRUE(listener.Start({"-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "bgr0", received},
                               &error)) << error;
    SetUpWindow(listener.Url());
    capture_begin(true);
    ClickControl("start");
    ASSERT_TRUE(WaitForFrames(true, 120)) << Text("streamstate");
    EXPECT_EQ(Text("streamstate"), "Live: " + listener.Url());
    Stop();
    capture_end();
    const std::vector<CapturedFrame> output = capture_take();

    int status = -1;
    ASSERT_TRUE(listener.Finish(20000, &status)) << "the listener did not end with the stream";
    EXPECT_EQ(status, 0) << listener.Log();
    const std::vector<std::vector<uint8_t>> frames = writertest::ReadRawFrames(received, kWidth, kHeight);
    EXPECT_EQ(int64(frames.size()), StreamStatus().framesWritten);
    EXPECT_EQ(compare_pictures(frames, output, StreamStatus().framesDropped), "");
}

// nginx is killed while the show streams to it and started again: the
// window tells the loss and the retries, the program reconnects, and the
// show's ticks keep their pace meanwhile (the gaps between the output's
// calls, on the pipeline thread, keep the median and p99 they had while the
// stream was live). The pace before the stream is no measure: one late
// tick lengthens the pipeline's frame duration for good, and a busy
// machine makes one now and then.
TEST_F(RecordStreamTest, AServerThatDiesMidStreamIsReconnectedAndTheShowNeverStalls)
{
    StartRtmp();
    if (HasFatalFailure() || IsSkipped())
        return;
    const std::string url = fServer.Url("show");
    SetUpWindow(url);
    // A tick that waited for the network would take the writer's time-outs,
    // seconds.
    constexpr bigtime_t kStallUs = 500000;
    capture_begin(false);
    ClickControl("start");
    ASSERT_TRUE(WaitUntil([&] { return Text("streamstate") == "Live: " + url; })) << Text("streamstate");
    const std::vector<bigtime_t> connecting = tick_intervals(capture_take());
    ASSERT_FALSE(connecting.empty()) << "the show stalled";
    EXPECT_LT(connecting.back(), kStallUs) << "while connecting";
    capture_begin(false);
    ASSERT_TRUE(WaitForFrames(true, StreamStatus().framesWritten + 200)) << Text("streamstate");
    const std::vector<bigtime_t> usual = tick_intervals(capture_take());
    ASSERT_FALSE(usual.empty()) << "the show stalled";

    capture_begin(false);
    const int32 attempts = StreamStatus().connectionAttempts;
    fServer.Kill();
    EXPECT_TRUE(WaitUntil([&] {
        const std::string state = Text("streamstate");
        return state.rfind("Lost (", 0) == 0 || state.rfind("Reconnecting, attempt ", 0) == 0;
    })) << Text("streamstate");
    ASSERT_TRUE(WaitUntil([&] { return StreamStatus().connectionAttempts >= attempts + 2; }, 30000000))
        << Text("streamstate");
    const int64 writtenDown = StreamStatus().framesWritten;
    std::string error;
    ASSERT_TRUE(fServer.Start(&error)) << error;
    ASSERT_TRUE(WaitUntil([&] { return StreamStatus().state == B_MEDIA_WRITE_LIVE; }, 30000000))
        << Text("streamstate");
    const std::vector<bigtime_t> outage = tick_intervals(capture_take());
    ASSERT_FALSE(outage.empty()) << "the show stalled";
    std::printf("tick intervals: live median %lld us, p99 %lld us; while the server was away median %lld us, p99 "
                "%lld us, longest %lld us over %zu ticks; longest while connecting %lld us\n",
                (long long)median(usual), (long long)p99(usual), (long long)median(outage), (long long)p99(outage),
                (long long)outage.back(), outage.size(), (long long)connecting.back());
    // With room for a busy machine, whose intervals wander from one second
    // to the next; a tick that met a lock the reconnecting writer holds
    // would lengthen them all.
    EXPECT_LE(median(outage), median(usual) * 5 / 4 + 1000);
    EXPECT_LE(p99(outage), p99(usual) * 2 + 10000);
    EXPECT_LT(outage.back(), kStallUs);
    EXPECT_TRUE(WaitUntil([&] { return Text("streamstate") == "Live: " + url; })) << Text("streamstate");
    EXPECT_EQ(StreamStatus().phase, RecordingStatus::kRecording);

    // Before the player joins: what reaches it may have left the output a
    // little before, while it was being encoded.
    capture_begin(true);
    writertest::Puller puller;
    ASSERT_TRUE(puller.Start(fServer, "show", fDirectory)) << fServer.Log();
    const int64 joined = StreamStatus().framesWritten;
    const int64 droppedBefore = StreamStatus().framesDropped;
    EXPECT_GE(joined, writtenDown);
    // Past a key frame (one each two seconds).
    ASSERT_TRUE(WaitForFrames(true, joined + 350)) << Text("streamstate");
    Stop();
    capture_end();
    int status = -1;
    ASSERT_TRUE(puller.process.Wait(20000, &status)) << "the player did not end with the stream";
    const std::vector<std::vector<uint8_t>> pulled = writertest::ReadRawFrames(puller.path, kWidth, kHeight);
    EXPECT_GE(pulled.size(), 100u);
    EXPECT_EQ(compare_pictures(pulled, capture_take(), StreamStatus().framesDropped - droppedBefore), "");
    EXPECT_TRUE(WaitUntil([&] { return Text("streamstate") == "Streamed to " + url; })) << Text("streamstate");
}

} // namespace
