// The whole program on a headless screen, playing a show as a performer
// sets it up: two movie loopers with 1080p clips whose decoding is real work
// (noise, key frames 250 apart), the alpha mixer, the invert and channel
// whacker filters, and the "Frame Probe" output beside the output window.
// Each clip carries its frame numbers in a band (BandedFrames.h), so the
// probe's log tells which frame of each source every output frame showed.
//
// Show.EveryFrameOnce plays for TC_SHOW_SECONDS (default 60) after a warm-up
// and counts, per source, the frames shown twice and the frames never shown,
// and the output's frame intervals; beside it, in the same process and the
// same seconds, a loop of empty sleeps to absolute deadlines at the source
// period gives the machine's own jitter. Show.RecoversFromSlowTicks makes 10
// ticks slow (3 periods each) and measures how long the frame duration takes
// to come back to the source period after the last of them ends.
//
// TC_SHOW_RATE is the clips' rate (30 or 30000/1001, default 30);
// TC_SHOW_NOISE the amplitude of their noise (default 12; 0 for clean clips);
// TC_SHOW_CLIPS a directory where the clips are kept between runs, and the
// probe's log of each run (probe-PID.log: time, top number, bottom number).
// Run by bench/engine/show; never by ctest.

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <AppDefs.h>
#include <EnvironmentSettings.h>
#include <ListView.h>
#include <OS.h>
#include <TCPlugin.h>

#include "BandedFrames.h"
#include "ClipMaker.h"
#include "DropView.h"
#include "FilterListView.h"
#include "GraphicsPipeline.h"
#include "MainWindow.h"
#include "PluginUIWindow.h"
#include "ProgramTestSupport.h"
#include "ResidentMemory.h"
#include "StatisticsWindow.h"

namespace
{

constexpr int kClipFrames = 300;
constexpr bigtime_t kWarmUpUs = 3000000;

struct Rate {
    int numerator = 30;
    int denominator = 1;

    bigtime_t FrameTime(int64 n) const { return bigtime_t(n * 1000000 * denominator / numerator); }
    double PeriodUs() const { return 1e6 * denominator / numerator; }
    std::string Text() const
    {
        return std::to_string(numerator) + "/" + std::to_string(denominator);
    }
};

Rate rate_from_environment()
{
    Rate rate;
    if (const char* text = getenv("TC_SHOW_RATE"))
        if (sscanf(text, "%d/%d", &rate.numerator, &rate.denominator) < 1 || rate.numerator <= 0 ||
            rate.denominator <= 0)
            rate = Rate{};
    return rate;
}

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

// A 1080p clip of kClipFrames frames whose band carries each frame's number.
bool make_banded_clip(const std::string& path, banded::Band band, const Rate& rate, int noise,
                      std::string* error)
{
    const int width = 1920, height = 1080;
    std::vector<uint8_t> bands, one;
    for (int i = 0; i < kClipFrames; i++) {
        banded::DrawBand(i, width, &one);
        bands.insert(bands.end(), one.begin(), one.end());
    }
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string y =
        band == banded::Band::kTop ? "0" : std::to_string(height - banded::kBandHeight);
    const std::string bandHeight = std::to_string(banded::kBandHeight);
    const std::string graph = "[0:v]drawbox=x=0:y=0:w=iw:h=" + bandHeight +
                              ":color=black:t=fill,drawbox=x=0:y=ih-" + bandHeight +
                              ":w=iw:h=" + bandHeight +
                              ":color=black:t=fill[picture];[picture][1:v]overlay=x=0:y=" + y +
                              ":eof_action=endall,format=yuv420p[out]";
    return clipmaker::RunTool(
               {"-y",
                "-loglevel",
                "error",
                "-f",
                "lavfi",
                "-i",
                "testsrc2=s=" + size + ":r=" + rate.Text() +
                    (noise > 0 ? ",noise=alls=" + std::to_string(noise) + ":allf=t" : ""),
                "-f",
                "rawvideo",
                "-pix_fmt",
                "gray",
                "-s",
                std::to_string(width) + "x" + bandHeight,
                "-r",
                rate.Text(),
                "-i",
                "pipe:0",
                "-filter_complex",
                graph,
                "-map",
                "[out]",
                "-frames:v",
                std::to_string(kClipFrames),
                "-c:v",
                "libx264",
                "-preset",
                "veryfast",
                "-g",
                "250",
                "-keyint_min",
                "250",
                "-sc_threshold",
                "0",
                path},
               bands, nullptr, error) == 0;
}

struct ProbeRecord {
    bigtime_t timeUs;
    int number[2];
};

std::vector<ProbeRecord> read_probe_log(const std::string& path)
{
    std::vector<ProbeRecord> records;
    std::ifstream in(path);
    long long time;
    int top, bottom;
    while (in >> time >> top >> bottom)
        records.push_back({bigtime_t(time), {top, bottom}});
    return records;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = size_t(share * double(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// What the output showed of one source: between two output frames its
// number moves on by one (a new frame), by none (a repeat) or by more (the
// frames between were skipped). Unread bands are counted apart.
struct SourceTally {
    int64 shown = 0;
    int64 repeats = 0;
    int64 skips = 0;
    int64 unread = 0;
};

SourceTally tally(const std::vector<ProbeRecord>& records, int slot)
{
    SourceTally result;
    int last = -1;
    for (const ProbeRecord& record : records) {
        const int number = record.number[slot];
        if (number < 0) {
            result.unread++;
            continue;
        }
        if (last >= 0) {
            const int step = (number - last + kClipFrames) % kClipFrames;
            if (step == 0)
                result.repeats++;
            else
                result.skips += step - 1;
        }
        result.shown++;
        last = number;
    }
    return result;
}

// Empty sleeps to the deadlines t0 + n × period, as long as `untilUs`: the
// wake-up times.
std::vector<bigtime_t> empty_sleeps(const Rate& rate, bigtime_t untilUs)
{
    std::vector<bigtime_t> wakes;
    const bigtime_t start = system_time() + 10000;
    for (int64 n = 0;; n++) {
        const bigtime_t due = start + rate.FrameTime(n);
        if (due > untilUs)
            break;
        snooze_until(due, B_SYSTEM_TIMEBASE);
        wakes.push_back(system_time());
    }
    return wakes;
}

std::vector<double> intervals(const std::vector<bigtime_t>& times)
{
    std::vector<double> result;
    for (size_t i = 1; i < times.size(); i++)
        result.push_back(double(times[i] - times[i - 1]));
    return result;
}

std::vector<double> deviations(const std::vector<double>& values, double from)
{
    std::vector<double> result;
    for (double value : values)
        result.push_back(std::fabs(value - from));
    return result;
}

class Show : public ProgramTest
{
protected:
    void SetUp() override
    {
        rate = rate_from_environment();
        noise = int(get_setting_integer("TC_SHOW_NOISE", 12, 0, 100));
        const char* kept = getenv("TC_SHOW_CLIPS");
        clipDirectory = kept != nullptr ? kept : clipmaker::MakeTempDir("tc-show-");
        removeClips = kept == nullptr;
        logPath = clipDirectory + "/probe-" + std::to_string(getpid()) + ".log";
        // The probe reads its settings when it is made; they are set before
        // the program's threads start.
        setenv("TC_FRAME_PROBE_LOG", logPath.c_str(), 1);
        if (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) ==
            "RecoversFromSlowTicks")
            setenv("TC_FRAME_PROBE_STALL", Stall().c_str(), 1);
        else
            unsetenv("TC_FRAME_PROBE_STALL");
        ProgramTest::SetUp();
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        // In a kept directory the probe's log stays beside the clips, to be looked at.
        if (removeClips)
            clipmaker::RemoveTree(clipDirectory);
    }

    MainWindow::MainView* View() { return app->mainWindow->mainView; }

    std::string Clip(banded::Band band)
    {
        const std::string name = std::string(band == banded::Band::kTop ? "top" : "bottom") + "-" +
                                 std::to_string(rate.numerator) + "-" +
                                 std::to_string(rate.denominator) + "-noise" +
                                 std::to_string(noise) + ".mp4";
        const std::string path = clipDirectory + "/" + name;
        std::string error;
        if (!exists(path)) {
            EXPECT_TRUE(make_banded_clip(path, band, rate, noise, &error)) << error;
        }
        return path;
    }

    template <typename Condition> void Occupied(Condition occupied)
    {
        // The load notice reaches the patch bay after the pipeline has the instance.
        ASSERT_TRUE(WaitUntil([&] {
            bool yes = false;
            WithLock(app->mainWindow, [&] { yes = occupied(); });
            return yes;
        }));
    }

    // A movie looper in the slot, the clip dropped on its list and its row clicked.
    void PlayClip(int32 source, const std::string& clip)
    {
        DragFromCatalogue("Movie Looper", Centre(View()->sourceDrops[source]));
        Occupied([&] { return View()->sourceDrops[source]->occupied; });
        ActivatePatchBay();
        Click(Centre(app->mainWindow->FindView(source == 0 ? "source1ui" : "source2ui")));
        BWindow* settings = app->mainWindow->sourceUIWindows[source];
        BListView* list = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            WithLock(settings,
                     [&] { list = dynamic_cast<BListView*>(settings->FindView("cliplist")); });
            return list != nullptr;
        }));
        Sync();
        screen->DropFiles(Centre(list), {clip});
        Sync();
        ASSERT_TRUE(WaitUntil([&] {
            int32 rows = 0;
            WithLock(settings, [&] { rows = list->CountItems(); });
            return rows == 1;
        }));
        Click(Centre(list) + BPoint(0, -(ScreenFrame(list).Height() / 2) + 6));
    }

    void SetUpShow()
    {
        PlayClip(0, Clip(banded::Band::kTop));
        PlayClip(1, Clip(banded::Band::kBottom));
        ActivatePatchBay();
        DragFromCatalogue("Alpha Mixer", Centre(View()->mixerDrop));
        Occupied([&] { return View()->mixerDrop->occupied; });
        for (const char* filter : {"Invert Filter", "Channel Whacker Filter"}) {
            int32 before = 0;
            WithLock(app->mainWindow, [&] { before = View()->filterList->CountItems(); });
            DragFromCatalogue(filter, Centre(View()->filterList));
            Occupied([&] { return View()->filterList->CountItems() == before + 1; });
        }
        DragFromCatalogue("Frame Probe", Centre(View()->outputDrop));
        Occupied([&] { return View()->outputDrop->occupied; });
        // Both bands read: both sources play into the output.
        ASSERT_TRUE(WaitUntil([&] {
            const std::vector<ProbeRecord> records = read_probe_log(logPath);
            return !records.empty() && records.back().number[0] >= 0 &&
                   records.back().number[1] >= 0;
        })) << "the output never showed both clips' numbers";
    }

    // The probe's records from fromUs to toUs, once it has written them.
    std::vector<ProbeRecord> RecordsBetween(bigtime_t fromUs, bigtime_t toUs)
    {
        std::vector<ProbeRecord> records;
        WaitUntil([&] {
            records = read_probe_log(logPath);
            return !records.empty() && records.back().timeUs > toUs;
        });
        std::vector<ProbeRecord> between;
        for (const ProbeRecord& record : records)
            if (record.timeUs >= fromUs && record.timeUs <= toUs)
                between.push_back(record);
        return between;
    }

    // The Statistics window, as its Options menu item opens it (the menu
    // item sends this message to the patch bay).
    void OpenStatistics()
    {
        app->mainWindow->PostMessage(StatisticsWindow::kOpen);
        ASSERT_TRUE(WaitUntil([&] { return WindowTitled("Statistics") != nullptr; }));
    }

    // The program's own figures as a script reads them from that window.
    std::string StatisticsLine()
    {
        std::string line;
        for (const char* name : StatisticsWindow::kValueNames) {
            BMessage request(B_GET_PROPERTY);
            request.AddSpecifier("Text");
            request.AddSpecifier("View", name);
            request.AddSpecifier("Window", "Statistics");
            BMessage reply;
            const char* text = "?";
            if (be_app_messenger.SendMessage(&request, &reply) == B_OK)
                reply.FindString("result", &text);
            line += std::string(line.empty() ? "" : ", ") + name + " " + text;
        }
        return line;
    }

    // The probe's frame 0 comes before the warm-up is over: the slow ticks
    // start some seconds into the show.
    int FirstSlow() const { return 8 * rate.numerator / rate.denominator; }
    bigtime_t SlowUs() const { return bigtime_t(3 * rate.PeriodUs()); }
    std::string Stall() const
    {
        return std::to_string(FirstSlow()) + "," + std::to_string(kSlowTicks) + "," +
               std::to_string(SlowUs());
    }

    static constexpr int kSlowTicks = 10;
    Rate rate;
    int noise = 12;
    std::string clipDirectory;
    bool removeClips = false;
    std::string logPath;
};

TEST_F(Show, EveryFrameOnce)
{
    const int64 seconds = get_setting_integer("TC_SHOW_SECONDS", 60, 1, 24 * 3600);
    SetUpShow();
    OpenStatistics();
    snooze(kWarmUpUs);

    const bigtime_t start = system_time();
    const std::vector<bigtime_t> wakes = empty_sleeps(rate, start + seconds * 1000000);
    const bigtime_t end = system_time();
    const std::vector<ProbeRecord> records = RecordsBetween(start, end);
    const std::string counters = StatisticsLine();
    ASSERT_GT(records.size(), size_t(1));

    std::vector<bigtime_t> times;
    for (const ProbeRecord& record : records)
        times.push_back(record.timeUs);
    const std::vector<double> output = intervals(times);
    const std::vector<double> empty = intervals(wakes);
    const double period = rate.PeriodUs();
    const double outputP99 = percentile(output, 0.99);
    const double emptyP99 = percentile(empty, 0.99);
    const double outputJitterP99 = percentile(deviations(output, period), 0.99);
    const double emptyJitterP99 = percentile(deviations(empty, period), 0.99);
    const SourceTally first = tally(records, 0), second = tally(records, 1);

    printf("show: rate=%s noise=%d seconds=%lld frames=%zu expected=%.0f"
           " repeats1=%lld skips1=%lld unread1=%lld repeats2=%lld skips2=%lld unread2=%lld"
           " interval_p50_us=%.0f interval_p99_us=%.0f interval_max_us=%.0f"
           " empty_p99_us=%.0f p99_ratio=%.3f"
           " jitter_p99_us=%.0f empty_jitter_p99_us=%.0f jitter_ratio=%.2f"
           " peak_resident_mb=%.0f threads=%d\n",
           rate.Text().c_str(), noise, (long long)seconds, records.size(),
           double(end - start) / period, (long long)first.repeats, (long long)first.skips,
           (long long)first.unread, (long long)second.repeats, (long long)second.skips,
           (long long)second.unread, percentile(output, 0.5), outputP99, percentile(output, 1.0),
           emptyP99, emptyP99 > 0 ? outputP99 / emptyP99 : 0.0, outputJitterP99, emptyJitterP99,
           emptyJitterP99 > 0 ? outputJitterP99 / emptyJitterP99 : 0.0, peak_resident_megabytes(),
           thread_count());
    printf("statistics window: %s\n", counters.c_str());
    printf("log: %s\n", logPath.c_str());
    fflush(stdout);
}

TEST_F(Show, RecoversFromSlowTicks)
{
    const int slowTicks = kSlowTicks, firstSlow = FirstSlow();
    const bigtime_t slowUs = SlowUs();
    SetUpShow();
    OpenStatistics();

    // The frame duration, sampled every millisecond until 3 s after the
    // slow ticks have passed.
    const bigtime_t period = bigtime_t(std::llround(rate.PeriodUs()));
    std::vector<std::pair<bigtime_t, bigtime_t>> durations;
    bigtime_t longest = 0;
    const bigtime_t start = system_time();
    bigtime_t lastSlowEnd = 0;
    for (int64 sample = 0; system_time() < start + 60000000; sample++) {
        const bigtime_t now = system_time();
        const bigtime_t duration = app->pipeline->Counters()->Read().frameDurationUs;
        durations.push_back({now, duration});
        longest = std::max(longest, duration);
        if (lastSlowEnd == 0 && sample % 100 == 0) {
            const std::vector<ProbeRecord> records = read_probe_log(logPath);
            if (records.size() > size_t(firstSlow + slowTicks + 1))
                lastSlowEnd = records[firstSlow + slowTicks - 1].timeUs + slowUs;
        } else if (lastSlowEnd != 0 && now > lastSlowEnd + 3000000) {
            break;
        }
        snooze(1000);
    }
    ASSERT_NE(lastSlowEnd, 0) << "the slow ticks never came";
    const std::vector<ProbeRecord> all = RecordsBetween(0, lastSlowEnd + 3000000);

    // Back when, after the last slow tick, the duration is the source's
    // period again (its whole milliseconds, as the pipeline keeps them).
    // A loaded machine makes a tick slow now and then after that: each
    // such lengthening is counted, with the longest time it lasted.
    const bigtime_t target = GraphicsPipeline::RoundToMs(period);
    auto atPeriod = [&](bigtime_t duration) { return duration == target || duration == period; };
    bigtime_t backAt = -1, lengthenedSince = -1, longestLater = 0;
    int laterLengthenings = 0;
    for (const auto& [when, duration] : durations) {
        if (when < lastSlowEnd)
            continue;
        if (backAt < 0) {
            if (atPeriod(duration))
                backAt = when;
        } else if (!atPeriod(duration) && lengthenedSince < 0) {
            lengthenedSince = when;
            laterLengthenings++;
        } else if (atPeriod(duration) && lengthenedSince >= 0) {
            longestLater = std::max(longestLater, when - lengthenedSince);
            lengthenedSince = -1;
        }
    }
    // The frames after the show is back: each shown once again.
    std::vector<ProbeRecord> after;
    for (const ProbeRecord& record : all)
        if (backAt >= 0 && record.timeUs > std::max(backAt, lastSlowEnd) + 200000)
            after.push_back(record);
    const SourceTally first = tally(after, 0), second = tally(after, 1);
    std::vector<bigtime_t> times;
    for (const ProbeRecord& record : after)
        times.push_back(record.timeUs);
    const std::vector<double> gaps = intervals(times);

    printf("recovery: rate=%s slow_ticks=%d slow_us=%lld longest_duration_us=%lld"
           " back_after_us=%lld later_lengthenings=%d longest_later_us=%lld after_frames=%zu"
           " repeats1=%lld skips1=%lld repeats2=%lld skips2=%lld after_interval_p50_us=%.0f\n",
           rate.Text().c_str(), slowTicks, (long long)slowUs, (long long)longest,
           backAt < 0 ? -1LL : (long long)(backAt - lastSlowEnd), laterLengthenings,
           (long long)longestLater, after.size(), (long long)first.repeats, (long long)first.skips,
           (long long)second.repeats, (long long)second.skips, percentile(gaps, 0.5));
    printf("statistics window: %s\n", StatisticsLine().c_str());
    fflush(stdout);
}

} // namespace
