// Recording the show: the program's recorder writes 1080p H.264 (preset
// veryfast, 8000 kbit/s, MP4) while the two-source show runs (two 1080p
// pattern sources at 29.97 and 25 frames a second, a mixer and two
// filters). Each round is a fresh process that measures, once the
// recording runs, for the given seconds:
//   - the ticks the pipeline skipped as late, and the frames the recorder
//     dropped;
//   - the pipeline thread's added cost per tick (the recorder's tap, timed
//     between a tap joined before it and one joined after it) against a
//     memcpy of the same frame on the same thread, in the same tick, before
//     or after the recorder's turn by turns;
//   - the recorder's CPU per frame written (its looper's, its encoder's
//     and its writer's threads, x264's among them).
// Each round also runs the show alone, for the ticks it skips unrecorded.
// Beside each round the ffmpeg tool encodes frames of the same show with
// the same settings at the same pace, and its CPU per frame is taken.
// Medians over the rounds.
//
//   show_recording_bench [--rounds N] [--seconds S]     (defaults 5 and 60)

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <Bitmap.h>
#include <Message.h>
#include <TCMessages.h>

#include "AddOnDirectory.h"
#include "ChildProcess.h"
#include "ClipMaker.h"
#include "FrameTap.h"
#include "GraphicsPipeline.h"
#include "PluginManager.h"
#include "Recorder.h"
#include "SourceThread.h"
#include "addons/TestLog.h"

namespace {

constexpr const char* kSize = "1920x1080";
constexpr const char* kKbps = "8000";
// The output's rate: the faster source's.
constexpr const char* kRate = "30000/1001";
constexpr int kDumpedFrames = 64;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Counts the ticks that came while the show could make a frame and the
// ones among them that made none (skipped as late).
class CountingPipeline : public GraphicsPipeline {
public:
    void MessageReceived(BMessage* message) override
    {
        if (message->what != TC_GENERATE_FRAME) {
            GraphicsPipeline::MessageReceived(message);
            return;
        }
        const bool producing = !resync && mixer != nullptr && (sourceReady[0] || sourceReady[1]) &&
                               outputBitmap != nullptr;
        const uint64 before = framesMade.load(std::memory_order_relaxed);
        GraphicsPipeline::MessageReceived(message);
        if (!producing || !measuring.load(std::memory_order_relaxed))
            return;
        ticks++;
        if (framesMade.load(std::memory_order_relaxed) == before)
            skipped++;
    }

    std::atomic<bool> measuring{false};
    std::atomic<uint64> framesMade{0};
    std::atomic<uint64> ticks{0};
    std::atomic<uint64> skipped{0};
};

// A memcpy of the frame, timed, on every tick: before the recorder's part
// on even ticks and after it on odd ones, so that neither finds the frame
// warmer in the cache for the other having read it just before.
class CopyTimer {
public:
    explicit CopyTimer(size_t frameBytes) : fCopy(frameBytes) {}
    double Copy(const BBitmap* frame)
    {
        const bigtime_t start = system_time();
        std::memcpy(fCopy.data(), frame->Bits(), std::min<size_t>(fCopy.size(), frame->BitsLength()));
        return double(system_time() - start);
    }

private:
    std::vector<uint8> fCopy;
};

// Joins before the recorder's part: notes when the part's turn began.
class FirstTap : public FrameTap {
public:
    FirstTap(CountingPipeline* pipeline, CopyTimer* copier) : fPipeline(pipeline), fCopier(copier) {}
    void TakeFrame(const BBitmap* frame, bigtime_t, bigtime_t) override
    {
        const uint64 tick = fPipeline->framesMade.fetch_add(1, std::memory_order_relaxed);
        copyUs = tick % 2 == 0 ? fCopier->Copy(frame) : -1;
        began = system_time();
    }
    bigtime_t began = 0;
    double copyUs = -1;

private:
    CountingPipeline* fPipeline;
    CopyTimer* fCopier;
};

// Joins after the recorder's part: the time since FirstTap is what the
// part took.
class LastTap : public FrameTap {
public:
    LastTap(const FirstTap* first, CopyTimer* copier) : fFirst(first), fCopier(copier) {}
    void TakeFrame(const BBitmap* frame, bigtime_t, bigtime_t) override
    {
        const double tookUs = double(system_time() - fFirst->began);
        const double copyUs = fFirst->copyUs >= 0 ? fFirst->copyUs : fCopier->Copy(frame);
        if (!measuring.load(std::memory_order_relaxed) || fCount >= kMostSamples)
            return;
        tapUs[fCount] = tookUs;
        this->copyUs[fCount] = copyUs;
        fCount++;
        count.store(fCount, std::memory_order_release);
    }

    static constexpr size_t kMostSamples = 100000;
    std::atomic<bool> measuring{false};
    std::atomic<size_t> count{0};
    std::vector<double> tapUs = std::vector<double>(kMostSamples);
    std::vector<double> copyUs = std::vector<double>(kMostSamples);

private:
    const FirstTap* fFirst;
    CopyTimer* fCopier;
    size_t fCount = 0;
};

// Writes the first frames it sees to a file, then nothing.
class DumpTap : public FrameTap {
public:
    DumpTap(const std::string& path, int frames) : fOut(path, std::ios::binary), fLeft(frames) {}
    void TakeFrame(const BBitmap* frame, bigtime_t, bigtime_t) override
    {
        if (fLeft.load() <= 0)
            return;
        fOut.write(static_cast<const char*>(frame->Bits()), frame->BitsLength());
        if (--fLeft == 0)
            fOut.close();
    }
    bool Done() const { return fLeft.load() <= 0; }

private:
    std::ofstream fOut;
    std::atomic<int> fLeft;
};

class Sink : public BLooper {
public:
    explicit Sink(const char* name) : BLooper(name) {}
    void MessageReceived(BMessage*) override {}
};

void post_tap(GraphicsPipeline* pipeline, uint32 what, FrameTap* tap)
{
    BMessage message(what);
    message.AddPointer("tap", tap);
    BMessage reply;
    if (what == TC_REMOVE_TAP)
        BMessenger(pipeline).SendMessage(&message, &reply);
    else
        pipeline->PostMessage(&message);
}

void load(PluginManager* manager, const char* name, int32 type, int32 index, int32 which, BLooper* window)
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

// The show of the pacing bench, at 1080p, with its default output a sink.
struct Show {
    AddOnDirectory addOns;
    Sink* previews[2];
    Sink* output;
    Sink* application;
    SourceThread* threads[2];
    CountingPipeline* pipeline;
    PluginManager* manager;

    Show()
    {
        setenv("TC_PATTERN_SIZE", kSize, 1);
        testlog_enable(false);
        addOns.Copy("pattern_source", "pattern");
        addOns.Copy("recorder_plugins", "recorders");
        previews[0] = new Sink("Source 1");
        previews[1] = new Sink("Source 2");
        output = new Sink("Default Output");
        application = new Sink("application");
        for (BLooper* looper : Loopers())
            looper->Run();
        int32 ids[2];
        threads[0] = new SourceThread("Source0", &ids[0]);
        threads[1] = new SourceThread("Source1", &ids[1]);
        threads[0]->SetOutputWindow(previews[0]);
        threads[1]->SetOutputWindow(previews[1]);
        pipeline = new CountingPipeline();
        pipeline->Run();
        manager = new PluginManager(ids[0], ids[1], new BMessenger(pipeline), addOns.path.c_str(), application);
        manager->Run();
        BMessage attach(TC_SET_DEFAULT_OUTPUT);
        attach.AddPointer("window", output);
        pipeline->PostMessage(&attach);
        load(manager, "recorders", TC_MIXER_PLUGIN, 0, 0, nullptr);
        load(manager, "recorders", TC_FILTER_PLUGIN, 1, 0, nullptr);
        load(manager, "recorders", TC_FILTER_PLUGIN, 2, 1, nullptr);
        load(manager, "pattern", TC_SOURCE_PLUGIN, 0, 0, previews[0]);
        load(manager, "pattern", TC_SOURCE_PLUGIN, 1, 1, previews[1]);
        snooze(1000000);
    }

    // The process ends after the figures are out: what the show leaves
    // running goes with it.
    std::vector<BLooper*> Loopers() { return {previews[0], previews[1], output, application}; }
};

// The CPU seconds of this process's threads with one of these names.
double thread_cpu(const std::vector<std::string>& names)
{
    double seconds = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return 0;
    const double tick = double(sysconf(_SC_CLK_TCK));
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string base = std::string("/proc/self/task/") + entry->d_name;
        std::string name;
        std::getline(std::ifstream(base + "/comm"), name);
        if (std::find(names.begin(), names.end(), name) == names.end())
            continue;
        std::string stat;
        std::getline(std::ifstream(base + "/stat"), stat);
        // After the name in parentheses: state is field 3, utime 14, stime 15.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        unsigned long long utime = 0;
        unsigned long long stime = 0;
        if (std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                        &stime) == 2)
            seconds += double(utime + stime) / tick;
    }
    closedir(tasks);
    return seconds;
}

// A child: the show for `seconds`, recorded (once the recording runs) or
// not; one line of figures.
int run_round(bool record, int seconds, const std::string& directory)
{
    Show show;
    auto* recorder = new Recorder(BMessenger(show.pipeline));
    recorder->Run();
    CopyTimer copier(size_t(1920) * 1080 * 4);
    FirstTap first(show.pipeline, &copier);
    LastTap last(&first, &copier);
    post_tap(show.pipeline, TC_ADD_TAP, &first);

    if (record) {
        RecordingSettings settings = RecordingSettings::Defaults();
        settings.path = directory + "/show.mp4";
        settings.format = "mp4";
        settings.codec = "libx264";
        settings.fileBitRate = kKbps;
        recorder->SetSettings(settings);
        BMessenger(recorder).SendMessage(Recorder::kStart);
        // The encoder holds its first frames back for its look-ahead and its
        // threads; on a busy machine that takes a while.
        const bigtime_t giveUp = system_time() + 60000000;
        while (recorder->FileStatus().framesWritten == 0 && system_time() < giveUp)
            snooze(10000);
        if (recorder->FileStatus().framesWritten == 0) {
            std::fprintf(stderr, "the recording wrote nothing in a minute: %s %s\n",
                         recorder->StartProblem().c_str(), recorder->FileStatus().problem.c_str());
            return 2;
        }
    }
    post_tap(show.pipeline, TC_ADD_TAP, &last);
    // Past the encoder's first frames, as a show recorded for a while is.
    snooze(1000000);

    const std::vector<std::string> recorderThreads = {"Recorder", "media encoder", "media writer"};
    const bigtime_t durationBefore = show.pipeline->frameDuration;
    const RecordingStatus before = recorder->FileStatus();
    const double cpuBefore = thread_cpu(recorderThreads);
    show.pipeline->measuring.store(true);
    last.measuring.store(true);
    snooze(bigtime_t(seconds) * 1000000);
    show.pipeline->measuring.store(false);
    last.measuring.store(false);
    const double cpuAfter = thread_cpu(recorderThreads);
    const RecordingStatus after = recorder->FileStatus();
    post_tap(show.pipeline, TC_REMOVE_TAP, &last);

    if (record) {
        BMessenger(recorder).SendMessage(Recorder::kStop);
        while (recorder->FileStatus().phase != RecordingStatus::kStopped &&
               recorder->FileStatus().phase != RecordingStatus::kFailed)
            snooze(10000);
    }
    post_tap(show.pipeline, TC_REMOVE_TAP, &first);

    const size_t samples = last.count.load(std::memory_order_acquire);
    std::vector<double> tapUs(last.tapUs.begin(), last.tapUs.begin() + samples);
    std::vector<double> copyUs(last.copyUs.begin(), last.copyUs.begin() + samples);
    const int64 written = after.framesWritten - before.framesWritten;
    std::printf("%llu %llu %lld %lld %.6f %.2f %.2f %lld %lld\n", (unsigned long long)show.pipeline->ticks.load(),
                (unsigned long long)show.pipeline->skipped.load(),
                (long long)(after.framesDropped - before.framesDropped), (long long)written,
                written > 0 ? (cpuAfter - cpuBefore) / double(written) : 0.0, median(tapUs), median(copyUs),
                (long long)durationBefore, (long long)show.pipeline->frameDuration);
    std::fflush(stdout);
    _exit(0);
}

// A child: the show's first frames into a raw file, for the ffmpeg tool.
int run_dump(const std::string& path)
{
    Show show;
    DumpTap dump(path, kDumpedFrames);
    post_tap(show.pipeline, TC_ADD_TAP, &dump);
    while (!dump.Done())
        snooze(10000);
    post_tap(show.pipeline, TC_REMOVE_TAP, &dump);
    std::fflush(stdout);
    _exit(0);
}

struct RoundFigures {
    unsigned long long ticks = 0;
    unsigned long long skipped = 0;
    long long dropped = 0;
    long long written = 0;
    double cpuPerFrame = 0;
    double tapUs = 0;
    double copyUs = 0;
    long long durationBefore = 0;
    long long durationAfter = 0;

    bool Read(const std::string& line)
    {
        return std::sscanf(line.c_str(), "%llu %llu %lld %lld %lf %lf %lf %lld %lld", &ticks, &skipped, &dropped,
                           &written, &cpuPerFrame, &tapUs, &copyUs, &durationBefore, &durationAfter) == 9;
    }
};

// The writer's settings for libx264 at a bit rate: two seconds between key
// frames, the rate capped at itself over two seconds of buffer.
std::vector<std::string> tool_command(const std::string& framesPath, int64 frames, const std::string& outPath)
{
    const std::string bitRate = std::string(kKbps) + "k";
    return {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-re", "-stream_loop", "-1", "-f",
            "rawvideo", "-pix_fmt", "bgr0", "-s", kSize, "-r", kRate, "-i", framesPath, "-frames:v",
            std::to_string(frames), "-sws_flags", "bicubic+accurate_rnd", "-c:v", "libx264", "-preset",
            "veryfast", "-b:v", bitRate, "-maxrate", bitRate, "-bufsize", std::to_string(2 * std::atoi(kKbps)) + "k",
            "-g", "60", "-forced-idr", "1", "-pix_fmt", "yuv420p", outPath};
}

std::string join(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + word;
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && (std::strcmp(argv[1], "--record") == 0 || std::strcmp(argv[1], "--bare") == 0))
        return run_round(std::strcmp(argv[1], "--record") == 0, std::atoi(argv[2]), argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0)
        return run_dump(argv[2]);
    int rounds = 5;
    int seconds = 60;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(1, std::atoi(argv[i + 1]));
    }

    const std::string directory = clipmaker::MakeTempDir("tc-show-recording-bench-");
    const std::string framesPath = directory + "/frames.raw";
    const std::string self = argv[0];
    std::string dumped;
    double dumpCpu = 0;
    if (!run_child({self, "--dump", framesPath}, &dumped, &dumpCpu)) {
        std::fprintf(stderr, "cannot take the show's frames\n");
        return 1;
    }
    std::vector<double> tapUs, bareTapUs, copyUs, ourCpu, toolCpu, ratios;
    RoundFigures total;
    RoundFigures bareTotal;
    // One round of the show alone and one recorded, each a fresh process.
    auto run = [&](bool record, RoundFigures* figures) {
        std::string line;
        double processCpu = 0;
        return run_child({self, record ? "--record" : "--bare", std::to_string(seconds), directory}, &line,
                     &processCpu) &&
               figures->Read(line);
    };
    for (int round = 0; round < rounds; round++) {
        RoundFigures bare;
        RoundFigures recorded;
        if (!run(false, &bare) || !run(true, &recorded)) {
            std::fprintf(stderr, "round %d failed\n", round + 1);
            continue;
        }
        bareTotal.ticks += bare.ticks;
        bareTotal.skipped += bare.skipped;
        bareTapUs.push_back(bare.tapUs);
        total.ticks += recorded.ticks;
        total.skipped += recorded.skipped;
        total.dropped += recorded.dropped;
        total.written += recorded.written;
        tapUs.push_back(recorded.tapUs);
        copyUs.push_back(recorded.copyUs);
        ratios.push_back(recorded.copyUs > 0 ? recorded.tapUs / recorded.copyUs : 0);
        ourCpu.push_back(recorded.cpuPerFrame);
        std::string output;
        double toolSeconds = 0;
        if (run_child(tool_command(framesPath, recorded.written, directory + "/tool.mp4"), &output, &toolSeconds))
            toolCpu.push_back(toolSeconds / double(recorded.written));
        std::printf("round %d: alone %llu ticks, %llu skipped; recorded %llu ticks, %llu skipped, %lld written, "
                    "%lld dropped; tap %.0f us (%.1f us alone), memcpy %.0f us; recorder %.2f ms CPU a frame, the "
                    "tool %.2f ms; frame duration %lld us, %lld us at the end\n",
                    round + 1, bare.ticks, bare.skipped, recorded.ticks, recorded.skipped, recorded.written,
                    recorded.dropped, recorded.tapUs, bare.tapUs, recorded.copyUs, recorded.cpuPerFrame * 1e3,
                    toolCpu.empty() ? 0.0 : toolCpu.back() * 1e3, recorded.durationBefore, recorded.durationAfter);
        std::fflush(stdout);
    }
    clipmaker::RemoveTree(directory);

    std::printf("1080p H.264 veryfast at %s kbit/s recorded during the two-source show, %d rounds of %d s, fresh "
                "processes, medians\n",
                kKbps, rounds, seconds);
    std::printf("show:     recorded %llu ticks, %llu skipped; alone %llu ticks, %llu skipped\n", total.ticks,
                total.skipped, bareTotal.ticks, bareTotal.skipped);
    std::printf("recorder: %lld frames written, %lld dropped\n", total.written, total.dropped);
    std::printf("pipeline: the recorder's tap %.0f us a tick (%.1f us with no recorder between the timing taps), "
                "memcpy of the frame %.0f us: %.2fx (goal <= 1.2x)\n",
                median(tapUs), median(bareTapUs), median(copyUs), median(ratios));
    std::printf("recorder: %.2f ms CPU a frame, the ffmpeg tool %.2f ms: %.2fx (goal <= 1.1x)\n", median(ourCpu) * 1e3,
                median(toolCpu) * 1e3, median(toolCpu) > 0 ? median(ourCpu) / median(toolCpu) : 0.0);
    std::printf("the tool: %s\n", join(tool_command("frames.raw", total.written / std::max(rounds, 1), "tool.mp4")).c_str());
    return 0;
}
