// A slow source beside a quick one: the movie looper plays a clip backwards
// whose decoding is slow (4K, key frames 250 apart) in Source 2, the pattern
// source (29.97 frames a second) in Source 1, through the recording mixer,
// whose output is Source 1's frame. Measures the intervals at which output
// frames reach the default output window (their 99th percentile against the
// output's period) and counts the pattern frames that reached it against
// the ones the pattern source drew.
//
//   engine_slow_source_bench <clip> [seconds]   (bench/engine/slow-source)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <Bitmap.h>
#include <TCMessages.h>

#include "AddOnDirectory.h"
#include "GraphicsPipeline.h"
#include "MessageLog.h"
#include "MovieLooper.h"
#include "PluginManager.h"
#include "SourceThread.h"
#include "VideoReader.h"
#include "addons/TestLog.h"

namespace {

// Nearest rank over a sorted copy, so the caller's list keeps its order. With 101 values and a
// share of 0.99 the index is 0.99 * 100 + 0.5 = 99.5, cut to 99; the min keeps the index inside
// the list.
double percentile(std::vector<double> values, double share)
{
    // Must come before the index below: size() is unsigned, so size() - 1 would wrap round for an
    // empty list.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min((size_t)(share * (double)(values.size() - 1) + 0.5), values.size() - 1)];
}

// Posts the request and blocks until the application log holds one more TC_PLUGIN_LOADED, so loads
// run one after another and a caller can use the plugin's instance as soon as this returns.
void load(PluginManager* manager, const char* name, int32 type, int32 index, int32 which,
          BLooper* window, MessageLog* application)
{
    // Counted before posting: an answer that came in before a later count would already be in it,
    // and the wait would be for one more that never comes.
    size_t before = count_of(application->Messages(), TC_PLUGIN_LOADED);
    BMessage message(TC_LOAD_PLUGIN);
    message.AddString("name", name);
    message.AddInt32("index", index);
    message.AddInt32("which", which);
    message.AddInt32("type", type);
    // The mixer has no preview window and passes null; the field is then absent from the message.
    if (window != nullptr)
        message.AddPointer("window", window);
    manager->PostMessage(&message);
    application->WaitForCount(TC_PLUGIN_LOADED, before + 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: engine_slow_source_bench <clip> [seconds]\n");
        return 2;
    }
    std::string path = argv[1];
    int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
    testlog_enable(false);
    AddOnDirectory dir;
    dir.Copy("pattern_source", "pattern");
    dir.Copy("recorder_plugins", "recorders");
    dir.Link("basepack", TC_BASEPACK_ADDON);

    auto* previews0 = new MessageLog("Source 1");
    auto* previews1 = new MessageLog("Source 2");
    auto* output = new MessageLog("Default Output");
    auto* application = new MessageLog("application");
    std::mutex lock;
    // arrivals and patternNumbers grow in step, one entry each per measured frame. The lock covers
    // both and measuring, which main flips while the hook is in place.
    std::vector<bigtime_t> arrivals;
    std::vector<int> patternNumbers;
    bool measuring = false;
    output->SetHook([&](BMessage* message) {
        void* pointer = nullptr;
        if (message->what != TC_DRAW || message->FindPointer("bitmap", &pointer) != B_OK || !pointer)
            return;
        std::lock_guard<std::mutex> guard(lock);
        if (!measuring)
            return;
        arrivals.push_back(system_time());
        // The low byte of the first pixel is the pattern's frame number. It survives to the output
        // because the mixer passes Source 1's frame on.
        patternNumbers.push_back(static_cast<const uint32*>(static_cast<BBitmap*>(pointer)->Bits())[0] & 0xFF);
    });
    for (BLooper* looper : {(BLooper*)previews0, (BLooper*)previews1, (BLooper*)output, (BLooper*)application})
        looper->Run();

    // Each source thread gets the address of its slot here, and the manager takes the two ids by
    // value, so the threads have to be made before the manager.
    int32 ids[2];
    auto* thread0 = new SourceThread("Source0", &ids[0]);
    auto* thread1 = new SourceThread("Source1", &ids[1]);
    thread0->SetOutputWindow(previews0);
    thread1->SetOutputWindow(previews1);
    auto* pipeline = new GraphicsPipeline();
    pipeline->Run();
    auto* manager = new PluginManager(ids[0], ids[1], new BMessenger(pipeline), dir.path.c_str(), application);
    manager->Run();
    // PostMessage copies the message, so this one stack object can go to both the pipeline and the
    // manager.
    BMessage attach(TC_SET_DEFAULT_OUTPUT);
    attach.AddPointer("window", output);
    pipeline->PostMessage(&attach);
    manager->PostMessage(&attach);

    load(manager, "recorders", TC_MIXER_PLUGIN, 0, 0, nullptr, application);
    load(manager, "pattern", TC_SOURCE_PLUGIN, 0, 0, previews0, application);
    load(manager, "basepack", TC_SOURCE_PLUGIN, 0, 1, previews1, application);
    // load has waited for the plugin, so the instance can be looked up at once. The cast of its
    // data holds only while index 0 of basepack's sources is the movie looper.
    auto* looper = static_cast<tc_source_plugin*>(pipeline->InstanceAt(TC_SOURCE_PLUGIN, 1));
    auto* movie = looper ? static_cast<movie_looper_private*>(looper->data) : nullptr;
    entry_ref ref;
    // The order matters: the instance is checked before its reader is touched, and ref is filled
    // in before LoadFile reads it.
    if (!movie || get_ref_for_path(path.c_str(), &ref) != B_OK || movie->reader->LoadFile(&ref) != B_OK) {
        std::fprintf(stderr, "cannot play %s\n", path.c_str());
        return 1;
    }
    // fLock is taken outside frame_lock and held until the direction is set as well; frame_lock
    // covers just the call that is handed movie->frame. Code taking both locks in the other order
    // could deadlock with this.
    movie->reader->fLock.Lock();
    movie->frame_lock.Lock();
    status_t loaded = movie->reader->LoadClipForPlaying(0, &movie->frame, false);
    movie->frame_lock.Unlock();
    if (loaded == B_OK)
        movie->reader->SetClipDirection(BACKWARDS);
    movie->reader->fLock.Unlock();
    // Two seconds for playback to settle. Frames from this time are left out, as measuring is
    // still false and the starting counts are read afterwards.
    snooze(2000000);

    // The logs have been counting since the start, so the draws of the measured time are a
    // difference. Both readings lie just outside the time when measuring is true, so drawn can
    // include a frame or so that the output list lacks.
    size_t drawnBefore = count_of(previews0->Messages(), TC_DRAW);
    size_t movieBefore = count_of(previews1->Messages(), TC_DRAW);
    {
        std::lock_guard<std::mutex> guard(lock);
        measuring = true;
    }
    // Widened before multiplying: as an int the product would overflow from 2148 seconds on.
    snooze((bigtime_t)seconds * 1000000);
    {
        // Once this is set under the lock the hook adds nothing more, which is why the two lists
        // are read below without it.
        std::lock_guard<std::mutex> guard(lock);
        measuring = false;
    }
    size_t drawn = count_of(previews0->Messages(), TC_DRAW) - drawnBefore;
    size_t movieDrawn = count_of(previews1->Messages(), TC_DRAW) - movieBefore;
    bigtime_t period = pipeline->frameDuration;

    std::vector<double> intervals;
    // Starts at 1 because n arrivals give n - 1 intervals; none or one arrival leaves the list
    // empty, and the figures print as 0.
    for (size_t i = 1; i < arrivals.size(); i++)
        intervals.push_back((double)(arrivals[i] - arrivals[i - 1]));
    double p99 = percentile(intervals, 0.99);
    std::printf("slow source: %d s, output period %lld us, %zu output frames, interval median %.0f us, "
                "p99 %.0f us (%.2f x the period; goal <= 1.5), worst %.0f us\n",
                seconds, (long long)period, arrivals.size(), percentile(intervals, 0.5), p99,
                p99 / (double)period, intervals.empty() ? 0.0 : *std::max_element(intervals.begin(), intervals.end()));
    // The pattern numbers its frames modulo 256; consecutive output frames
    // are far fewer than 256 pattern frames apart, so the step between two
    // numbers tells a repeat (0) and the frames skipped (step - 1).
    int64 repeated = 0, skipped = 0;
    for (size_t i = 1; i < patternNumbers.size(); i++) {
        // Adding 256 keeps the difference from going negative where the numbers wrap: from 254 to
        // 1 is (1 - 254 + 256) % 256 = 3, so two frames were skipped.
        const int step = (patternNumbers[i] - patternNumbers[i - 1] + 256) % 256;
        if (step == 0)
            repeated++;
        else
            skipped += step - 1;
    }
    std::printf("pattern frames drawn %zu, at the output %zu: %lld skipped, %lld repeated "
                "(goal 0 skipped); movie frames drawn %zu (%.1f a second)\n",
                drawn, patternNumbers.size(), (long long)skipped, (long long)repeated, movieDrawn,
                movieDrawn / (double)seconds);

    delete thread0;
    delete thread1;
    // Quit needs the looper locked and deletes it, so there is no Unlock or delete to follow.
    if (pipeline->Lock())
        pipeline->Quit();
    if (manager->Lock())
        manager->Quit();
    // The logs stop last, since they are the windows and the application that the objects above
    // were given to post to.
    for (MessageLog* log : {previews0, previews1, output, application})
        log->Stop();
    return 0;
}
