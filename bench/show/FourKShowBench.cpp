// The whole program playing a 4K show: two movie loopers, the alpha mixer,
// the invert and channel whacker filters, the output window, set up as a
// person does it, on the headless screen. After a warm-up it counts, over
// the measured seconds, the pipeline's ticks, the frames the output window
// is sent and the gaps between them, each tick's time until its frame is
// sent, the frames each source's preview is sent (the source's own rate)
// and the process's CPU time.
// Beside it, in the same run and before the show starts, the ffmpeg tool
// runs the equivalent graph on the same clips: decode both, into planar RGB,
// blend at the mixer's weight, negate, the whacker's channel factors, to the
// null muxer.
//   show_fourk_bench CLIP1 CLIP2 [SECONDS [WARMUP]]
// The last line it prints is "result" and name=value pairs, for scripts.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <MessageFilter.h>
#include <TCMessages.h>
#include <TCPlugin.h>

#include "ApplicationDisplay.h"
#include "DropView.h"
#include "FilterListView.h"
#include "GraphicsPipeline.h"
#include "MainWindow.h"
#include "ProgramTestSupport.h"
#include "VideoWindow.h"

namespace
{

struct Options {
    std::string clips[2];
    int seconds = 60;
    int warmupSeconds = 5;
} gOptions;

constexpr int kFfmpegFrames = 600;

double cpu_seconds(const rusage& usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

double process_cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpu_seconds(usage);
}

int thread_count()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::atoi(line.c_str() + 8);
    return -1;
}

struct ToolRun {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
};

// The tool's own CPU time, from its exit.
ToolRun run_tool(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ToolRun run;
    const bigtime_t start = system_time();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (child < 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return run;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.wallSeconds = double(system_time() - start) * 1e-6;
    run.cpuSeconds = cpu_seconds(usage);
    return run;
}

// The mixer's weight of 127 in 256 and the whacker's factors of 1, as the
// program starts them.
ToolRun run_ffmpeg_graph()
{
    return run_tool({"ffmpeg",
                     "-hide_banner",
                     "-loglevel",
                     "error",
                     "-nostdin",
                     "-stream_loop",
                     "-1",
                     "-i",
                     gOptions.clips[0],
                     "-stream_loop",
                     "-1",
                     "-i",
                     gOptions.clips[1],
                     "-filter_complex",
                     "[0:v]format=gbrp[a];[1:v]format=gbrp[b];"
                     "[b][a]blend=all_mode=normal:all_opacity=0.496,negate,"
                     "colorchannelmixer=rr=1:gg=1:bb=1",
                     "-frames:v",
                     std::to_string(kFfmpegFrames),
                     "-f",
                     "null",
                     "-"});
}

// Counts the messages of one code a looper is sent, with their arrival times.
class ArrivalCounter : public BMessageFilter
{
public:
    explicit ArrivalCounter(uint32 what) : BMessageFilter(what) {}
    filter_result Filter(BMessage*, BHandler**) override
    {
        std::lock_guard<std::mutex> guard(fLock);
        fTimes.push_back(system_time());
        return B_DISPATCH_MESSAGE;
    }
    // The arrivals from `from` to `to`.
    std::vector<bigtime_t> Between(bigtime_t from, bigtime_t to)
    {
        std::lock_guard<std::mutex> guard(fLock);
        std::vector<bigtime_t> times;
        for (bigtime_t t : fTimes)
            if (t >= from && t < to)
                times.push_back(t);
        return times;
    }

private:
    std::mutex fLock;
    std::vector<bigtime_t> fTimes;
};

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

class FourKShow : public ProgramTest
{
protected:
    MainWindow::MainView* View() { return app->mainWindow->mainView; }

    void Load(const char* row, BView* slot, int32 type, int32 which)
    {
        DragFromCatalogue(row, Centre(slot));
        ASSERT_TRUE(WaitUntil([&] { return app->pipeline->InstanceAt(type, which) != nullptr; }))
            << row;
    }

    void AddFilter(const char* row, int32 position)
    {
        DragFromCatalogue(row, Centre(View()->filterList));
        ASSERT_TRUE(WaitUntil([&] {
            return app->pipeline->InstanceAt(TC_FILTER_PLUGIN, position) != nullptr;
        })) << row;
    }

    void AddCounter(BLooper* looper, ArrivalCounter* counter)
    {
        ASSERT_TRUE(looper->Lock());
        looper->AddCommonFilter(counter);
        looper->Unlock();
    }
};

TEST_F(FourKShow, TwoSourcesTheAlphaMixerAndTwoFilters)
{
    const ToolRun tool = run_ffmpeg_graph();
    ASSERT_TRUE(tool.ok) << "the ffmpeg graph failed";

    auto* ticks = new ArrivalCounter(TC_GENERATE_FRAME);
    auto* frames = new ArrivalCounter(TC_DRAW);
    ArrivalCounter* previews[2] = {new ArrivalCounter(TC_DRAW), new ArrivalCounter(TC_DRAW)};
    AddCounter(app->pipeline, ticks);
    AddCounter(app->outputWindow, frames);
    AddCounter(app->sourceWindows[0], previews[0]);
    AddCounter(app->sourceWindows[1], previews[1]);

    Load("Movie Looper", View()->sourceDrops[0], TC_SOURCE_PLUGIN, 0);
    Load("Movie Looper", View()->sourceDrops[1], TC_SOURCE_PLUGIN, 1);
    Load("Alpha Mixer", View()->mixerDrop, TC_MIXER_PLUGIN, 0);
    AddFilter("Invert Filter", 0);
    AddFilter("Channel Whacker Filter", 1);
    PlayClip(0, gOptions.clips[0]);
    PlayClip(1, gOptions.clips[1]);

    snooze(bigtime_t(gOptions.warmupSeconds) * 1000000);
    const bigtime_t from = system_time();
    const double cpuFrom = process_cpu_seconds();
    snooze(bigtime_t(gOptions.seconds) * 1000000);
    const bigtime_t to = system_time();
    const double cpu = process_cpu_seconds() - cpuFrom;
    const int threads = thread_count();
    bigtime_t frameDurationUs = 0;
    ASSERT_TRUE(app->pipeline->Lock());
    frameDurationUs = app->pipeline->frameDuration;
    app->pipeline->Unlock();

    const std::vector<bigtime_t> tickTimes = ticks->Between(from, to);
    const std::vector<bigtime_t> frameTimes = frames->Between(from, to);
    ASSERT_GT(frameTimes.size(), 1u) << "the output window was sent no frames";
    std::vector<double> gapsMs;
    for (size_t i = 1; i < frameTimes.size(); i++)
        gapsMs.push_back(double(frameTimes[i] - frameTimes[i - 1]) * 1e-3);
    // A frame's tick is the last one that arrived before it.
    std::vector<double> tickWorkMs;
    for (bigtime_t frame : frameTimes) {
        auto after = std::upper_bound(tickTimes.begin(), tickTimes.end(), frame);
        if (after != tickTimes.begin())
            tickWorkMs.push_back(double(frame - *(after - 1)) * 1e-3);
    }
    const double seconds = double(to - from) * 1e-6;
    double sourceFps[2];
    for (int32 i = 0; i < 2; i++)
        sourceFps[i] = double(previews[i]->Between(from, to).size()) / seconds;
    const double fps = double(frameTimes.size()) / seconds;
    const double cpuMsPerFrame = cpu / double(frameTimes.size()) * 1e3;
    const double toolMsPerFrame = tool.cpuSeconds / kFfmpegFrames * 1e3;
    const long skipped = long(tickTimes.size()) - long(frameTimes.size());

    std::printf("show over %.1f s: %zu ticks, %zu output frames (%.2f a second), %ld ticks "
                "without a frame; frame gaps median %.1f ms, p99 %.1f ms, longest %.1f ms; "
                "frame duration at the end %.1f ms\n",
                seconds, tickTimes.size(), frameTimes.size(), fps, skipped, percentile(gapsMs, 0.5),
                percentile(gapsMs, 0.99), *std::max_element(gapsMs.begin(), gapsMs.end()),
                double(frameDurationUs) * 1e-3);
    std::printf("a tick until its frame is sent: median %.1f ms, p99 %.1f ms; sources' frames "
                "%.2f and %.2f a second\n",
                percentile(tickWorkMs, 0.5), percentile(tickWorkMs, 0.99), sourceFps[0],
                sourceFps[1]);
    // What a frame would cost if every source frame reached the output: the
    // sources decode at their own pace whatever the output's rate.
    const double cpuMsPerSourceFrame = cpu / (std::max(sourceFps[0], sourceFps[1]) * seconds) * 1e3;
    std::printf("program: %.0f %% CPU, %.1f ms of CPU per output frame (%.1f per source frame), "
                "%d threads\n",
                cpu / seconds * 100, cpuMsPerFrame, cpuMsPerSourceFrame, threads);
    std::printf("ffmpeg graph: %d frames in %.1f s (%.1f a second), %.0f %% CPU, %.1f ms of CPU "
                "per frame\n",
                kFfmpegFrames, tool.wallSeconds, kFfmpegFrames / tool.wallSeconds,
                tool.cpuSeconds / tool.wallSeconds * 100, toolMsPerFrame);
    std::printf("result fps=%.2f skipped=%ld gap_p99_ms=%.1f tick_ms=%.1f source1_fps=%.2f "
                "source2_fps=%.2f cpu_ms=%.1f source_frame_cpu_ms=%.1f ffmpeg_cpu_ms=%.1f "
                "cpu_ratio=%.2f threads=%d\n",
                fps, skipped, percentile(gapsMs, 0.99), percentile(tickWorkMs, 0.5), sourceFps[0],
                sourceFps[1], cpuMsPerFrame, cpuMsPerSourceFrame, toolMsPerFrame,
                cpuMsPerFrame / toolMsPerFrame, threads);
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: show_fourk_bench CLIP1 CLIP2 [SECONDS [WARMUP]]\n");
        return 2;
    }
    gOptions.clips[0] = argv[1];
    gOptions.clips[1] = argv[2];
    if (argc > 3)
        gOptions.seconds = std::max(1, std::atoi(argv[3]));
    if (argc > 4)
        gOptions.warmupSeconds = std::max(0, std::atoi(argv[4]));
    // The clips are played as a performer plays them, by drops: the program
    // is started without them, not asked to open them (and the seconds) as files.
    kit_private::set_app_arguments(1, argv);
    return RUN_ALL_TESTS();
}
