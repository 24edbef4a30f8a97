// The live input plug-in as the host drives it, fed by the ffmpeg tool over
// the network on 127.0.0.1: the newest frame, in order and on time; a lost
// sender; a stream whose picture changes size.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "ClipMaker.h"
#include "ControlsTestSupport.h"
#include "LiveInput.h"
#include "Looper.h"
#include "Messenger.h"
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
    void SetUp() override
    {
        sink = new BLooper("sink");
        pipelineHandler = new RecordingHandler("pipeline", &pipelineLog);
        windowHandler = new RecordingHandler("window", &windowLog);
        sink->Lock();
        sink->AddHandler(pipelineHandler);
        sink->AddHandler(windowHandler);
        sink->Unlock();
        sink->Run();
        tc_source_args args{new BMessenger(pipelineHandler, sink),
                            new BMessenger(windowHandler, sink), 1};
        record = static_cast<tc_source_plugin*>(live_input_instantiate(&args));
        ASSERT_NE(record, nullptr);
        data = static_cast<live_input_private*>(record->data);
        runner = std::thread([this] { record->run(record); });
    }

    void TearDown() override
    {
        record->exit(record);
        runner.join();
        record->free(record);
        delete record;
        if (sink->Lock()) {
            sink->RemoveHandler(pipelineHandler);
            sink->RemoveHandler(windowHandler);
            sink->Quit();
        }
        delete pipelineHandler;
        delete windowHandler;
    }

    void Choose(const std::string& url)
    {
        live_source source;
        source.kind = B_LIVE_STREAM;
        source.address = url.c_str();
        data->choice.Choose(source);
    }

    // As the pipeline takes a frame: under the source's lock.
    int ShownNumber()
    {
        record->lock(record);
        int number = ReadNumber(record->getFrame(record));
        record->unlock(record);
        return number;
    }

    // Waits for previews until `count` frames showing a number of at least
    // `least` were seen, or the timeout passed.
    std::vector<Sighting> Watch(size_t count, int least, bigtime_t timeout)
    {
        std::vector<Sighting> seen;
        bigtime_t deadline = system_time() + timeout;
        while (seen.size() < count && system_time() < deadline) {
            if (!windowLog.WaitFor(1, 200000))
                continue;
            windowLog.Take();
            int number = ShownNumber();
            if (number >= least && (seen.empty() || seen.back().number != number))
                seen.push_back({system_time(), number});
        }
        return seen;
    }

    live_state State() { return data->choice.Status().stream.state; }

    MessageLog pipelineLog, windowLog;
    BLooper* sink = nullptr;
    RecordingHandler* pipelineHandler = nullptr;
    RecordingHandler* windowHandler = nullptr;
    tc_source_plugin* record = nullptr;
    live_input_private* data = nullptr;
    std::thread runner;
};

void ExpectInOrderAndFresh(const std::vector<Sighting>& seen, PatternFeed* feed, size_t settle)
{
    for (size_t i = 1; i < seen.size(); i++)
        EXPECT_GT(seen[i].number, seen[i - 1].number) << "at sighting " << i;
    for (size_t i = settle; i < seen.size(); i++) {
        int newest = feed->NewestBy(seen[i].when);
        bigtime_t behind = feed->SentAt(newest) - feed->SentAt(seen[i].number);
        EXPECT_LE(behind, 100000) << "frame " << seen[i].number << " shown while " << newest
                                  << " was out";
    }
}

TEST_F(LiveInputStreamTest, SrtShowsTheNewestFramesInOrderAndComesBackAfterTheSenderDies)
{
    const int port = FreePort(true);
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
    // and the input says what goes on.
    first.Kill();
    const int last = ShownNumber();
    bigtime_t longestLock = 0;
    bigtime_t deadline = system_time() + 10000000;
    while (State() == B_LIVE_PLAYING && system_time() < deadline) {
        bigtime_t before = system_time();
        record->lock(record);
        longestLock = std::max(longestLock, system_time() - before);
        int number = ReadNumber(record->getFrame(record));
        record->unlock(record);
        EXPECT_EQ(number, last);
        snooze(10000);
    }
    EXPECT_NE(State(), B_LIVE_PLAYING);
    EXPECT_LT(longestLock, 50000);

    StreamSender second;
    ASSERT_TRUE(second.Start(PatternArguments(kRate, "mpegts", caller), true));
    PatternFeed feed(&second, 1000, kRate);
    std::vector<Sighting> again = Watch(40, 1000, 20000000);
    ASSERT_GE(again.size(), 40u);
    ExpectInOrderAndFresh(again, &feed, 5);
    EXPECT_EQ(State(), B_LIVE_PLAYING);
}

} // namespace
