// Frame pacing of the engine: two pattern sources (33366 us and 40000 us,
// 640 x 480), the recording mixer and two filters, a default output that
// drops its frames. For every tick it measures how late the tick arrives
// against the moment the pipeline aimed for, whether it was skipped as late,
// and the work of the frame as a share of the interval; beside it, in the
// same run, a loop of empty absolute-deadline sleeps at the same period.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <Message.h>
#include <MessageRunner.h>
#include <TCMessages.h>

#include "AddOnDirectory.h"
#include "GraphicsPipeline.h"
#include "PluginManager.h"
#include "SourceThread.h"
#include "addons/TestLog.h"

namespace {

// The first clock reading of a tick is the moment GenerateFrame starts it.
std::atomic<int> gReadings{0};
// Written by the first reading of each tick and read back by MeasuredPipeline once the base class
// has handled that tick.
std::atomic<bigtime_t> gTickStart{0};

// Handed to GraphicsPipeline as its clock. fetch_add returns the count before the call, so only
// the first reading after gReadings was set to 0 stores its time; later ones just raise the count.
bigtime_t measured_clock()
{
    bigtime_t now = system_time();
    if (gReadings.fetch_add(1) == 0)
        gTickStart.store(now);
    return now;
}

// One measured tick. latenessUs is negative if the tick started before its aim; workShare is left
// out of the figures when skipped is set.
struct TickSample {
    bigtime_t latenessUs;
    bool skipped;
    double workShare;
};

// Wraps the pipeline's own tick handling and measures it from outside. Samples are added on the
// looper's thread and read by main, hence the lock.
class MeasuredPipeline : public GraphicsPipeline {
public:
    MeasuredPipeline() : GraphicsPipeline(measured_clock) {}

    // Each tick is measured against the moment the pipeline aimed it at,
    // which the tick before set.
    void MessageReceived(BMessage* message) override
    {
        if (message->what != TC_GENERATE_FRAME) {
            GraphicsPipeline::MessageReceived(message);
            return;
        }
        // Read before the base class runs, because handling the tick moves the deadline on to the
        // next one.
        bool wasResync = resync;
        bool producing = !resync && mixer != nullptr && (sourceReady[0] || sourceReady[1]) &&
                         outputBitmap != nullptr;
        bigtime_t interval = frameDuration;
        bigtime_t aimed = deadline;
        // Must come right before the base call, so that reading number one belongs to this tick.
        gReadings.store(0);
        GraphicsPipeline::MessageReceived(message);
        bigtime_t done = system_time();
        // Ticks without a source, mixer or output bitmap, or with no deadline set yet, have
        // nothing to be late against and are dropped.
        if (!producing || wasResync || aimed == 0 || !measuring.load())
            return;
        bigtime_t start = gTickStart.load();
        bool skipped = gReadings.load() == 1; // a late tick reads the clock only once
        // With an interval of 33000 us, a tick that starts 200 us after its aim and returns 3300
        // us later gives a lateness of 200 and a share of 0.10.
        TickSample sample{start - aimed, skipped, (double)(done - start) / (double)interval};
        std::lock_guard<std::mutex> guard(lock);
        samples.push_back(sample);
    }

    // Set by main and read on the looper's thread; while it is false, ticks run as usual but leave
    // no sample.
    std::atomic<bool> measuring{false};
    std::mutex lock;
    std::vector<TickSample> samples;
};

// A looper that only notes when each tick of its own runner arrives: what
// the kit's timer and message delivery alone cost, without the engine.
class TickProbe : public BLooper {
public:
    TickProbe() : BLooper("tick probe", B_DISPLAY_PRIORITY) {}

    // The base time is taken before the runner exists, so no tick can arrive before the fields it
    // is measured with are set.
    void Start(bigtime_t periodUs)
    {
        fPeriodUs = periodUs;
        fBase = system_time();
        BMessage tick('tick');
        // A count of -1 keeps the runner sending until Stop deletes it.
        fRunner = new BMessageRunner(BMessenger(this), &tick, periodUs, -1);
    }

    void MessageReceived(BMessage* message) override
    {
        if (message->what != 'tick') {
            BLooper::MessageReceived(message);
            return;
        }
        fTicks++;
        // Measured from the fixed base, so one late tick doesn't shift the next: at a period of
        // 33000 the third is due at 99000, and arriving at 99200 it is 200 us late.
        double late = (double)(system_time() - (fBase + fTicks * fPeriodUs));
        std::lock_guard<std::mutex> guard(lock);
        lateness.push_back(late);
    }

    // Ends the ticks, though one already queued may still be handled afterwards, so lateness has
    // to be read under the lock.
    void Stop()
    {
        delete fRunner;
        fRunner = nullptr;
    }

    std::mutex lock;
    std::vector<double> lateness;

private:
    BMessageRunner* fRunner = nullptr;
    bigtime_t fPeriodUs = 0;
    bigtime_t fBase = 0;
    int64 fTicks = 0;
};

// Swallows every message it receives; takes the place of the windows and the application, so that
// no drawing adds to the load.
class Sink : public BLooper {
public:
    explicit Sink(const char* name) : BLooper(name) {}
    void MessageReceived(BMessage*) override {}
};

// Nearest rank on a sorted copy: for 101 values and a share of 0.99, 99.5 is cut to index 99. No
// values give 0.
double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t at = (size_t)(share * (double)(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// Only queues the request and returns before the plug-in is loaded, which is why main sleeps after
// the last call.
void load(PluginManager* manager, const char* name, int32 type, int32 index, int32 which,
          BLooper* window)
{
    BMessage message(TC_LOAD_PLUGIN);
    message.AddString("name", name);
    message.AddInt32("index", index);
    message.AddInt32("which", which);
    message.AddInt32("type", type);
    if (window != nullptr)
        message.AddPointer("window", window);
    manager->PostMessage(&message);
}

void unload(PluginManager* manager, GraphicsPipeline* pipeline, int32 type, int32 which)
{
    BMessage message(TC_UNLOAD_PLUGIN);
    message.AddInt32("type", type);
    message.AddPointer("plugin", pipeline->InstanceAt(type, which));
    BMessage reply;
    manager->PostMessage(&message);
    // The manager takes its messages in order, so the answer to this synchronous request shows
    // that the unload before it has been handled. The next InstanceAt lookup relies on that.
    BMessage barrier(TC_GET_ALL_PLUGINS);
    BMessenger(manager).SendMessage(&barrier, &reply);
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = 60;
    int busyThreads = 0;
    // Options are read in pairs of name and value; a name at the end without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--seconds") == 0)
            seconds = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--busy") == 0)
            busyThreads = atoi(argv[i + 1]);
    }
    testlog_enable(false);

    AddOnDirectory dir;
    dir.Copy("pattern_source", "pattern");
    dir.Copy("recorder_plugins", "recorders");

    std::atomic<bool> running{true};
    std::vector<std::thread> busy;
    for (int i = 0; i < busyThreads; i++)
        busy.emplace_back([&running] {
            // volatile keeps the compiler from dropping a loop that has no other effect.
            volatile uint64 spin = 0;
            while (running.load(std::memory_order_relaxed))
                spin = spin + 1;
        });

    // Loopers are made with new because Quit deletes them.
    auto* previews0 = new Sink("Source 1");
    auto* previews1 = new Sink("Source 2");
    auto* output = new Sink("Default Output");
    auto* application = new Sink("application");
    for (BLooper* looper : {(BLooper*)previews0, (BLooper*)previews1, (BLooper*)output,
                            (BLooper*)application})
        looper->Run();

    // Filled through the pointers given to the source threads, which therefore have to be made
    // before the manager that takes the ids.
    int32 ids[2];
    auto* thread0 = new SourceThread("Source0", &ids[0]);
    auto* thread1 = new SourceThread("Source1", &ids[1]);
    thread0->SetOutputWindow(previews0);
    thread1->SetOutputWindow(previews1);
    auto* pipeline = new MeasuredPipeline();
    pipeline->Run();
    auto* manager =
        new PluginManager(ids[0], ids[1], new BMessenger(pipeline), dir.path.c_str(), application);
    manager->Run();
    BMessage attach(TC_SET_DEFAULT_OUTPUT);
    attach.AddPointer("window", output);
    pipeline->PostMessage(&attach);

    load(manager, "recorders", TC_MIXER_PLUGIN, 0, 0, nullptr);
    load(manager, "recorders", TC_FILTER_PLUGIN, 1, 0, nullptr);
    load(manager, "recorders", TC_FILTER_PLUGIN, 2, 1, nullptr);
    load(manager, "pattern", TC_SOURCE_PLUGIN, 0, 0, previews0);
    load(manager, "pattern", TC_SOURCE_PLUGIN, 1, 1, previews1);
    snooze(500000);

    auto* probe = new TickProbe();
    probe->Run();
    std::vector<double> emptyLateness;
    pipeline->measuring.store(true);
    probe->Start(33000);
    // The baseline loop. It alone writes emptyLateness, and main reads it only after the join, so
    // no lock is needed.
    std::thread empty([&] {
        // The shorter source period, 33366 us, in whole milliseconds.
        bigtime_t periodUs = 33000;
        bigtime_t next = system_time() + periodUs;
        bigtime_t end = next + (bigtime_t)seconds * 1000000;
        while (next < end) {
            snooze_until(next, B_SYSTEM_TIMEBASE);
            emptyLateness.push_back((double)(system_time() - next));
            // Steps from the deadline, not from the wake-up, so lateness never adds up; 60 seconds
            // make 1819 sleeps.
            next += periodUs;
        }
    });
    // This join is also what holds main for the length of the measurement.
    empty.join();
    pipeline->measuring.store(false);
    probe->Stop();
    std::vector<double> probeLateness;
    {
        std::lock_guard<std::mutex> guard(probe->lock);
        probeLateness = probe->lateness;
    }
    // Quit needs the looper locked and destroys it, so the samples are copied out first.
    if (probe->Lock())
        probe->Quit();

    std::vector<double> lateness;
    std::vector<double> work;
    size_t skipped = 0;
    {
        std::lock_guard<std::mutex> guard(pipeline->lock);
        for (const TickSample& sample : pipeline->samples) {
            // A skipped tick still counts for lateness, but did no frame's work, so it would pull
            // the work figures down.
            lateness.push_back((double)sample.latenessUs);
            if (sample.skipped)
                skipped++;
            else
                work.push_back(sample.workShare);
        }
    }
    // Read while both sources are still loaded.
    bigtime_t duration = pipeline->frameDuration;

    unload(manager, pipeline, TC_SOURCE_PLUGIN, 0);
    unload(manager, pipeline, TC_SOURCE_PLUGIN, 1);
    unload(manager, pipeline, TC_FILTER_PLUGIN, 0);
    // Index 0 again: with the first filter gone, the second has moved down to its place.
    unload(manager, pipeline, TC_FILTER_PLUGIN, 0);
    unload(manager, pipeline, TC_MIXER_PLUGIN, 0);
    delete thread0;
    delete thread1;
    if (pipeline->Lock())
        pipeline->Quit();
    if (manager->Lock())
        manager->Quit();
    // The sinks go after the threads, pipeline and manager, which were given pointers to them.
    for (BLooper* looper : {(BLooper*)previews0, (BLooper*)previews1, (BLooper*)output,
                            (BLooper*)application})
        if (looper->Lock())
            looper->Quit();
    // The flag has to fall before the joins, or the busy threads would spin for ever.
    running.store(false);
    for (std::thread& t : busy)
        t.join();

    double p99 = percentile(lateness, 0.99);
    double emptyP99 = percentile(emptyLateness, 0.99);
    printf("engine pacing: %d s, %d busy threads, frame duration %lld us, %zu ticks\n", seconds,
           busyThreads, (long long)duration, lateness.size());
    printf("  tick lateness   median %7.0f us  p99 %7.0f us\n", percentile(lateness, 0.5), p99);
    printf("  empty sleeps    median %7.0f us  p99 %7.0f us  (%zu)\n",
           percentile(emptyLateness, 0.5), emptyP99, emptyLateness.size());
    // Counts how often even a bare sleep overshot the pipeline's own tolerance, to set beside the
    // ticks it skipped.
    size_t emptyLate = 0;
    for (double late : emptyLateness)
        emptyLate += late > (double)GraphicsPipeline::kLateToleranceUs ? 1 : 0;
    printf("  bare runner     median %7.0f us  p99 %7.0f us  (%zu; kit timer to an empty looper)\n",
           percentile(probeLateness, 0.5), percentile(probeLateness, 0.99), probeLateness.size());
    // For example, 300 us against 200 us prints 1.50; without a baseline above zero it prints 0.
    printf("  p99 ratio       %.2f\n", emptyP99 > 0 ? p99 / emptyP99 : 0.0);
    printf("  empty sleeps later than %lld us: %zu (%.3f %%)\n",
           (long long)GraphicsPipeline::kLateToleranceUs, emptyLate,
           emptyLateness.empty() ? 0.0 : 100.0 * (double)emptyLate / (double)emptyLateness.size());
    printf("  skipped late    %zu of %zu (%.3f %%)\n", skipped, lateness.size(),
           lateness.empty() ? 0.0 : 100.0 * (double)skipped / (double)lateness.size());
    printf("  work per tick   median %.1f %%  p99 %.1f %% of the interval\n",
           100.0 * percentile(work, 0.5), 100.0 * percentile(work, 0.99));
    return 0;
}
