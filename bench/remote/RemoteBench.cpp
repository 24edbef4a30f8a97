// From an OSC message setting the alpha mixer's slider to the new colour in
// the output bitmap the output window receives, and on the headless screen, over two pattern
// sources (red 0 and red 255, a frame every 10 ms): the median and 99th percentile against the goal
// of one frame period and 2 ms. Then the intervals between the frames the output window receives,
// for as long without messages and under a flood of slider messages, and the ratio of their 99th
// percentiles.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <AppDefs.h>
#include <Bitmap.h>
#include <HeadlessDisplay.h>
#include <MessageFilter.h>
#include <OS.h>
#include <TCMessages.h>

#include "OscClient.h"
#include "TCApp.h"
#include "VideoWindow.h"
#include "remote/RemoteControl.h"

namespace
{

// Also sets the goal printed at the end and the pause between rounds.
constexpr bigtime_t kFramePeriodUs = 10000;

// Guards both vectors below, which the window's thread fills while main reads them. An index
// stands for the same bitmap in both, so they must grow under one hold of the lock.
std::mutex gDrawLock;
std::vector<bigtime_t> gDraws;
// The red of picture pixel (100, 100) of each output bitmap, beside gDraws.
std::vector<int32> gDrawReds;

// Notes when each output bitmap reaches the output window, and its colour.
class DrawClock : public BMessageFilter
{
public:
    DrawClock() : BMessageFilter(TC_DRAW) {}
    filter_result Filter(BMessage* message, BHandler**) override
    {
        // Read before taking the lock, so a wait for main's scan of the log does not count as
        // latency.
        const bigtime_t now = system_time();
        void* pointer = nullptr;
        // Stays -1 for a missing or too small bitmap, which is far from 219 and 39, the reds the
        // rounds look for.
        int32 red = -1;
        if (message->FindPointer("bitmap", &pointer) == B_OK && pointer != nullptr) {
            const BBitmap* bitmap = static_cast<const BBitmap*>(pointer);
            if (bitmap->Bounds().IntegerWidth() > 100 && bitmap->Bounds().IntegerHeight() > 100) {
                // Steps by BytesPerRow, as rows may be padded. A pixel takes four bytes with red
                // third, so red of column 100 is byte 402 of the row.
                const uint8* row =
                    static_cast<const uint8*>(bitmap->Bits()) + 100 * bitmap->BytesPerRow();
                red = row[100 * 4 + 2];
            }
        }
        std::lock_guard<std::mutex> hold(gDrawLock);
        gDraws.push_back(now);
        gDrawReds.push_back(red);
        return B_DISPATCH_MESSAGE;
    }
};

// When the first output bitmap after sentUs held that red, or 0.
bigtime_t bitmap_shown(bigtime_t sentUs, int32 wanted)
{
    // The filter waits while this scan runs, so it is called only after a round's screen time is
    // taken.
    std::lock_guard<std::mutex> hold(gDrawLock);
    for (size_t i = 0; i < gDraws.size(); i++)
        if (gDraws[i] > sentUs && std::abs(gDrawReds[i] - wanted) <= 1)
            return gDraws[i];
    return 0;
}

// Takes a copy, so sorting leaves the caller's order alone. With 200 values a share of 0.5 picks
// index 100 and 0.99 picks index 198; the min keeps a share of 1 on the last value. No values give
// 0.
bigtime_t percentile(std::vector<bigtime_t> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// Both ends must lie in the span, so a gap that straddles the start of the flood counts for
// neither the quiet nor the flooded period.
std::vector<bigtime_t> intervals_between(bigtime_t fromUs, bigtime_t toUs)
{
    std::lock_guard<std::mutex> hold(gDrawLock);
    std::vector<bigtime_t> intervals;
    for (size_t i = 1; i < gDraws.size(); i++)
        if (gDraws[i - 1] >= fromUs && gDraws[i] <= toUs)
            intervals.push_back(gDraws[i] - gDraws[i - 1]);
    return intervals;
}

int32 red_at(kit_private::HeadlessDisplay* screen, BPoint where)
{
    return int32((screen->PixelAt(int32(where.x), int32(where.y)) >> 16) & 0xFF);
}

// Tests the condition before the clock, so it runs at least once. The 100 µs sleep between tests
// is the grain of the screen latencies measured through it.
bool wait_for(const std::function<bool()>& condition, bigtime_t timeoutUs)
{
    const bigtime_t until = system_time() + timeoutUs;
    while (!condition()) {
        if (system_time() > until)
            return false;
        snooze(100);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    const int floodSeconds = argc > 2 ? std::atoi(argv[2]) : 10;
    const int perSecond = argc > 3 ? std::atoi(argv[3]) : 10000;
    // Set before the application thread exists, because setenv must not run beside a thread that
    // reads the environment.
    setenv("TC_DISPLAY", "headless", 1);
    setenv("TC_HEADLESS_SIZE", "1024x768", 1);
    setenv("TC_OSC_PORT", "0", 1);

    std::promise<TCApp*> started;
    // Run blocks until the application quits, so it gets a thread of its own, which also creates
    // and deletes the object. Main is left free to send and measure.
    std::thread appThread([&] {
        status_t status = B_OK;
        TCApp* app = new TCApp(kAppSignature, B_MULTIPLE_LAUNCH, &status);
        // Null tells main that the start failed.
        started.set_value(status == B_OK ? app : nullptr);
        if (status == B_OK)
            app->Run();
        delete app;
    });
    TCApp* app = started.get_future().get();
    if (app == nullptr) {
        std::fprintf(stderr, "remote_bench: the program did not start\n");
        return 1;
    }
    kit_private::HeadlessDisplay* screen = kit_private::headless_display();
    // The promise is kept before Run is called, so these members may still be null here.
    if (!wait_for([&] { return app->remote != nullptr && app->outputWindow != nullptr; }, 10000000))
        return 1;
    app->remote->Settle();
    const std::string listening = app->remote->CurrentStatus().listening;
    OscClient client;
    // The port is the number after the last colon: a text ending in ":9000" gives 9000. Without a
    // colon rfind returns npos, adding 1 wraps to 0, and the whole text is parsed.
    client.SetServer(uint16_t(std::atoi(listening.c_str() + listening.rfind(':') + 1)));
    client.SendStrings("/tc/patch/load", {"source1", "pattern_source", "Pattern Quick"});
    client.SendStrings("/tc/patch/load", {"source2", "pattern_source", "Pattern Quick"});
    client.SendStrings("/tc/patch/load", {"mixer", "BasePack", "Alpha Mixer"});
    app->remote->Settle();

    BWindow* output = app->outputWindow;
    BRect frame;
    // A looper must be locked while a filter is added; the looper then owns the filter. The frame
    // is read under the same lock.
    if (output->Lock()) {
        frame = output->Frame();
        output->AddCommonFilter(new DrawClock());
        output->Unlock();
    }
    // The same picture pixel (100, 100) that DrawClock samples, with the picture starting 5 pixels
    // inside the window's frame.
    const BPoint where(frame.left + 5 + 100, frame.top + 5 + 100);
    client.SendInt("/tc/Mixer_UI/alpha", 0);
    app->remote->Settle();
    if (!wait_for([&] { return red_at(screen, where) == 0; }, 10000000)) {
        std::fprintf(stderr, "remote_bench: the output never showed the mix\n");
        return 1;
    }

    std::vector<bigtime_t> latencies;
    std::vector<bigtime_t> bitmapLatencies;
    for (int i = 0; i < rounds; i++) {
        // Alternating 220 and 40 makes the wanted red 219, then 39. They lie far beyond the
        // tolerance of 1, so a frame left from the round before cannot pass as the new one.
        const int32 alpha = i % 2 == 0 ? 220 : 40;
        const int32 wanted = (255 * alpha) >> 8;
        // Waits from 15 ms to just under 25 ms. The added part runs 0, 1237, 2474 µs and so on,
        // wrapping at 10000, so messages fall at different points of the frame period instead of
        // at one phase.
        snooze(kFramePeriodUs * 3 / 2 + (i * 1237) % kFramePeriodUs);
        const bigtime_t sentUs = system_time();
        client.SendInt("/tc/Mixer_UI/alpha", alpha);
        if (!wait_for([&] { return std::abs(red_at(screen, where) - wanted) <= 1; }, 2000000)) {
            std::fprintf(stderr, "remote_bench: round %d never showed\n", i);
            return 1;
        }
        latencies.push_back(system_time() - sentUs);
        // Zero means no logged bitmap matched. Such a round is left out, so this vector can be
        // shorter than the number of rounds and is printed with its own size.
        if (const bigtime_t shownUs = bitmap_shown(sentUs, wanted))
            bitmapLatencies.push_back(shownUs - sentUs);
    }
    std::printf("OSC message to the output bitmap, %zu rounds: median %.2f ms, p99 %.2f ms "
                "(goal %.2f ms: a frame period and 2 ms)\n",
                bitmapLatencies.size(), percentile(bitmapLatencies, 0.5) / 1000.0,
                percentile(bitmapLatencies, 0.99) / 1000.0, (kFramePeriodUs + 2000) / 1000.0);
    std::printf("OSC message to the screen, %d rounds: median %.2f ms, p99 %.2f ms\n", rounds,
                percentile(latencies, 0.5) / 1000.0, percentile(latencies, 0.99) / 1000.0);

    const bigtime_t quietFromUs = system_time();
    snooze(bigtime_t(floodSeconds) * 1000000);
    const bigtime_t floodFromUs = system_time();
    const uint64 before = app->remote->CurrentStatus().messages;
    const bigtime_t gapUs = 1000000 / perSecond;
    int64 sent = 0;
    // Each due time follows from the last due time, not from the clock, so a late send is caught
    // up without sleeping and the rate holds. At 10000 a second the gap is 100 µs.
    for (bigtime_t next = floodFromUs; next < floodFromUs + bigtime_t(floodSeconds) * 1000000;
         next += gapUs) {
        if (system_time() < next)
            snooze_until(next, B_SYSTEM_TIMEBASE);
        client.SendInt("/tc/Mixer_UI/alpha", int32(sent++ % 256));
    }
    // Taken before Settle, so the wait there neither stretches the flood's span nor lowers the
    // printed rate.
    const bigtime_t floodToUs = system_time();
    app->remote->Settle();
    const RemoteControl::Status after = app->remote->CurrentStatus();
    const std::vector<bigtime_t> quiet = intervals_between(quietFromUs, floodFromUs);
    const std::vector<bigtime_t> flood = intervals_between(floodFromUs, floodToUs);
    const double quietP99 = percentile(quiet, 0.99) / 1000.0;
    const double floodP99 = percentile(flood, 0.99) / 1000.0;
    std::printf("output frame intervals, %d s each: quiet median %.2f ms p99 %.2f ms (%zu frames); "
                "flood of %lld messages (%.0f a second) median %.2f ms p99 %.2f ms (%zu frames); "
                "p99 flood / quiet %.2f\n",
                floodSeconds, percentile(quiet, 0.5) / 1000.0, quietP99, quiet.size(),
                (long long)sent, sent * 1e6 / double(floodToUs - floodFromUs),
                percentile(flood, 0.5) / 1000.0, floodP99, flood.size(),
                quietP99 > 0 ? floodP99 / quietP99 : 0.0);
    std::printf("remote control: %llu messages handled in the flood, %llu dropped by the system\n",
                (unsigned long long)(after.messages - before), (unsigned long long)after.dropped);

    // Quitting ends Run, after which the thread deletes the application. The join must come before
    // main returns, since destroying a joinable thread terminates the process.
    be_app_messenger.SendMessage(B_QUIT_REQUESTED);
    appThread.join();
    return 0;
}
