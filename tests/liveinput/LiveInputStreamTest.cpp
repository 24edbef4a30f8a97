// The live input plug-in as the host drives it, fed by the ffmpeg tool over
// the network on 127.0.0.1: the newest frame, in order and on time; a lost
// sender; a stream whose picture changes size.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include "ClipMaker.h"
#include "LivePluginHost.h"
#include "LocalPort.h"
#include "RtmpServer.h"
#include "StreamSender.h"
#include "TCMessages.h"

using namespace live_test;

namespace
{

// Fast enough that the one frame MPEG-TS holds back (a packet ends when the
// next begins) leaves room under the 100 ms a frame may lag the newest one.
constexpr int kRate = 50;

// Writes the pattern, numbered from `first`, at `rate` frames a second, and
// remembers when each number went out.
class PatternFeed
{
public:
    PatternFeed(StreamSender* sender, int first, int rate) : fFirst(first)
    {
        fThread = std::thread([this, sender, rate] {
            bigtime_t start = system_time();
            for (int i = 0; !fStop; i++) {
                snooze_until(start + (bigtime_t)i * 1000000 / rate, B_SYSTEM_TIMEBASE);
                if (!sender->WriteNumber(fFirst + i))
                    break;
                std::lock_guard<std::mutex> guard(fLock);
                fSent.push_back(system_time());
            }
        });
    }
    ~PatternFeed()
    {
        fStop = true;
        fThread.join();
    }

    // When the number went out, and the newest number out by then.
    bigtime_t SentAt(int number)
    {
        std::lock_guard<std::mutex> guard(fLock);
        size_t i = (size_t)(number - fFirst);
        return i < fSent.size() ? fSent[i] : -1;
    }
    int NewestBy(bigtime_t when)
    {
        std::lock_guard<std::mutex> guard(fLock);
        auto after = std::upper_bound(fSent.begin(), fSent.end(), when);
        return fFirst + (int)(after - fSent.begin()) - 1;
    }

private:
    int fFirst;
    std::mutex fLock;
    std::vector<bigtime_t> fSent;
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

struct Sighting {
    bigtime_t when;
    int number;
};

class LiveInputStreamTest : public ::testing::Test
{
protected:
    void Choose(const std::string& url)
    {
        live_source source;
        source.kind = B_LIVE_STREAM;
        source.address = url.c_str();
        host.data->choice.Choose(source);
    }

    // Waits for previews until `count` frames showing a number of at least
    // `least` were seen, or the timeout passed.
    std::vector<Sighting> Watch(size_t count, int least, bigtime_t timeout)
    {
        std::vector<Sighting> seen;
        bigtime_t deadline = system_time() + timeout;
        while (seen.size() < count && system_time() < deadline) {
            if (!host.windowLog.WaitFor(1, 200000))
                continue;
            host.windowLog.Take();
            int number = host.ShownNumber();
            if (number >= least && (seen.empty() || seen.back().number != number))
                seen.push_back({system_time(), number});
        }
        return seen;
    }

    live_state State() { return host.data->choice.Status().stream.state; }

    LivePluginHost host;
    tc_source_plugin* record = host.record;
    MessageLog& pipelineLog = host.pipelineLog;
    MessageLog& windowLog = host.windowLog;
};

// How far behind the sender a shown frame may be. The sender and the network
// run on this machine too, so under load they lag by themselves (130-180 ms
// on a busy machine); this catches a backlog, old frames shown in turn long
// after newer ones came. The latency itself is measured in bench/liveinput.
constexpr bigtime_t kBacklogUs = 1000000;

void ExpectInOrderAndFresh(const std::vector<Sighting>& seen, PatternFeed* feed, size_t settle)
{
    for (size_t i = 1; i < seen.size(); i++)
        EXPECT_GT(seen[i].number, seen[i - 1].number) << "at sighting " << i;
    for (size_t i = settle; i < seen.size(); i++) {
        int newest = feed->NewestBy(seen[i].when);
        bigtime_t behind = feed->SentAt(newest) - feed->SentAt(seen[i].number);
        EXPECT_LE(behind, kBacklogUs) << "frame " << seen[i].number << " shown while " << newest
                                  << " was out";
    }
}

TEST_F(LiveInputStreamTest, SrtShowsTheNewestFramesInOrderAndComesBackAfterTheSenderDies)
{
    const int port = testservers::FreeLocalPort(true);
    ASSERT_GT(port, 0);
    const std::string address = "srt://127.0.0.1:" + std::to_string(port);
    Choose(address + "?mode=listener&latency=20000");
    const std::string caller = address + "?mode=caller&latency=20000&connect_timeout=10000";

    StreamSender first;
    ASSERT_TRUE(first.Start(PatternArguments(kRate, "mpegts", caller), true));
    std::vector<Sighting> seen;
    {
        PatternFeed feed(&first, 1, kRate);
        seen = Watch(60, 0, 15000000);
        ASSERT_GE(seen.size(), 60u);
        ExpectInOrderAndFresh(seen, &feed, 5);
    }
    EXPECT_EQ(State(), B_LIVE_PLAYING);

    // The sender dies. The last frame stays, the lock is never held long,
    // and the input says what goes on: no signal, then reconnecting.
    first.Kill();
    // Frames already on their way when the sender died may still come; once
    // the input says there is no signal, none does.
    bigtime_t deadline = system_time() + 10000000;
    while (State() == B_LIVE_PLAYING && system_time() < deadline)
        snooze(10000);
    const int last = host.ShownNumber();
    bigtime_t longestLock = 0;
    bool noSignal = State() == B_LIVE_NO_SIGNAL;
    while (State() != B_LIVE_RECONNECTING && system_time() < deadline) {
        noSignal = noSignal || State() == B_LIVE_NO_SIGNAL;
        bigtime_t before = system_time();
        record->lock(record);
        longestLock = std::max(longestLock, system_time() - before);
        int number = ReadNumber(record->getFrame(record));
        record->unlock(record);
        EXPECT_EQ(number, last);
        snooze(10000);
    }
    EXPECT_TRUE(noSignal);
    EXPECT_EQ(State(), B_LIVE_RECONNECTING);
    EXPECT_LT(longestLock, 50000);
    EXPECT_EQ(host.ShownNumber(), last);

    StreamSender second;
    ASSERT_TRUE(second.Start(PatternArguments(kRate, "mpegts", caller), true));
    PatternFeed feed(&second, 1000, kRate);
    std::vector<Sighting> again = Watch(40, 1000, 20000000);
    ASSERT_GE(again.size(), 40u);
    ExpectInOrderAndFresh(again, &feed, 5);
    EXPECT_EQ(State(), B_LIVE_PLAYING);
}

} // namespace

namespace
{

// The other way round: the sender listens and the input calls it, before
// the sender is up, and so again after a pause.
TEST_F(LiveInputStreamTest, SrtCallerReachesAListenerThatComesUpLater)
{
    const int port = testservers::FreeLocalPort(true);
    const std::string address = "srt://127.0.0.1:" + std::to_string(port);
    // The time-out leaves a busy machine room for the handshake: at 300 ms
    // the caller sometimes never got through to the tool's listener.
    Choose(address + "?mode=caller&latency=20000&connect_timeout=2000");
    while (State() == B_LIVE_CONNECTING)
        snooze(10000);
    EXPECT_EQ(State(), B_LIVE_RECONNECTING);

    StreamSender sender;
    ASSERT_TRUE(sender.Start(
        PatternArguments(kRate, "mpegts", address + "?mode=listener&latency=20000"), true));
    PatternFeed feed(&sender, 1, kRate);
    std::vector<Sighting> seen = Watch(30, 0, 15000000);
    ASSERT_GE(seen.size(), 30u);
    ExpectInOrderAndFresh(seen, &feed, 5);
}

// Through a media server, as streams come back from other machines: the
// ffmpeg tool publishes to nginx's RTMP module, the input pulls. The server
// dies and comes back; so does the publisher, and the input follows.
TEST_F(LiveInputStreamTest, RtmpThroughTheMediaServerComesBackAfterTheServerDies)
{
    const std::string missing = testservers::RtmpServer::Missing();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    testservers::RtmpServer server;
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    const std::string url = server.Url("show");
    Choose(url);

    StreamSender first;
    ASSERT_TRUE(first.Start(PatternArguments(kRate, "flv", url), true));
    {
        PatternFeed feed(&first, 1, kRate);
        std::vector<Sighting> seen = Watch(60, 0, 20000000);
        ASSERT_GE(seen.size(), 60u);
        ExpectInOrderAndFresh(seen, &feed, 5);
    }

    server.Kill();
    first.Kill();
    // Frames already on their way may still come until the input has lost them.
    bigtime_t deadline = system_time() + 10000000;
    while (State() == B_LIVE_PLAYING && system_time() < deadline)
        snooze(10000);
    const int last = host.ShownNumber();
    while (State() != B_LIVE_RECONNECTING && system_time() < deadline)
        snooze(10000);
    EXPECT_EQ(State(), B_LIVE_RECONNECTING);
    EXPECT_EQ(host.ShownNumber(), last);

    ASSERT_TRUE(server.Start(&error)) << error;
    StreamSender second;
    ASSERT_TRUE(second.Start(PatternArguments(kRate, "flv", url), true));
    PatternFeed feed(&second, 1000, kRate);
    std::vector<Sighting> again = Watch(40, 1000, 20000000);
    ASSERT_GE(again.size(), 40u);
    ExpectInOrderAndFresh(again, &feed, 5);
}

TEST_F(LiveInputStreamTest, APictureThatChangesSizeIsAnnouncedAgain)
{
    const std::string folder = clipmaker::MakeTempDir("tc-live-size-");
    const std::string small = folder + "/small.ts", large = folder + "/large.ts",
                      both = folder + "/both.ts";
    auto make = [](const std::vector<std::string>& arguments) {
        StreamSender maker;
        return maker.Start(arguments, false) && maker.Wait() == 0;
    };
    ASSERT_TRUE(make({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1.2", "-c:v",
                      "libx264", "-g", "5", "-bf", "0", "-f", "mpegts", small}));
    ASSERT_TRUE(
        make({"-f", "lavfi", "-i", "testsrc=size=96x64:rate=25:duration=1.2", "-c:v", "libx264",
              "-g", "5", "-bf", "0", "-output_ts_offset", "1.2", "-f", "mpegts", large}));
    {
        std::ofstream joined(both, std::ios::binary);
        joined << std::ifstream(small, std::ios::binary).rdbuf()
               << std::ifstream(large, std::ios::binary).rdbuf();
    }

    const int port = testservers::FreeLocalPort(true);
    const std::string url = "udp://127.0.0.1:" + std::to_string(port);
    Choose(url);
    StreamSender sender;
    ASSERT_TRUE(sender.Start(
        {"-re", "-i", both, "-c", "copy", "-f", "mpegts", url + "?pkt_size=1316"}, false));

    // The pipeline's account: the first size, then the second, each with its rate.
    std::vector<BRect> announced;
    bigtime_t deadline = system_time() + 15000000;
    while (announced.size() < 2 && system_time() < deadline) {
        if (!pipelineLog.WaitFor(1, 200000))
            continue;
        for (const BMessage& message : pipelineLog.Take()) {
            int32 which = -1;
            EXPECT_EQ(message.FindInt32("which", &which), B_OK);
            EXPECT_EQ(which, 1);
            if (message.what == TC_FRAMERATE_CHANGED) {
                int64 period = 0;
                EXPECT_EQ(message.FindInt64("framerate", &period), B_OK);
                EXPECT_EQ(period, 40000);
            }
            if (message.what == TC_FRAME_SIZE_CHANGED)
                announced.push_back(record->outputSize(record));
        }
        windowLog.Take();
    }
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[0], BRect(0, 0, 63, 47));
    EXPECT_EQ(announced[1], BRect(0, 0, 95, 63));
    record->lock(record);
    BBitmap* frame = record->getFrame(record);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Bounds(), BRect(0, 0, 95, 63));
    record->unlock(record);
    sender.Kill();
    clipmaker::RemoveTree(folder);
}

} // namespace

namespace
{

// A show ten times a second of a stream at fifty: each frame it takes is
// the newest, and the frames it never saw are counted as dropped.
TEST_F(LiveInputStreamTest, FramesComingFasterThanTheShowTakesThemAreDroppedAndCounted)
{
    const int port = testservers::FreeLocalPort(true);
    const std::string url = "udp://127.0.0.1:" + std::to_string(port);
    Choose(url);
    StreamSender sender;
    ASSERT_TRUE(sender.Start(PatternArguments(kRate, "mpegts", url + "?pkt_size=1316"), true));
    PatternFeed feed(&sender, 1, kRate);
    ASSERT_EQ(Watch(1, 0, 15000000).size(), 1u);

    std::vector<Sighting> taken;
    for (int i = 0; i < 15; i++) {
        snooze(100000);
        taken.push_back({system_time(), host.ShownNumber()});
    }
    ExpectInOrderAndFresh(taken, &feed, 0);
    live_input_status status = host.data->choice.Status();
    const int64 decoded = status.stream.framesDecoded;
    EXPECT_GE(status.framesShown, 15);
    EXPECT_LE(status.framesShown, 17);
    EXPECT_GT(status.framesDropped, decoded / 2);
    EXPECT_GE(decoded - status.framesShown - status.framesDropped, 0);
    EXPECT_LE(decoded - status.framesShown - status.framesDropped, 3);
}

} // namespace
