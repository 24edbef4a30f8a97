// Times every kernel as a ratio to memcpy of one output frame, both measured
// in the same run, interleaved round by round, over pools of frames larger
// than the last-level cache, so neither runs from cache. A kernel runs on
// one thread, as the ratio asks; "banded" spreads its rows over the worker
// pool at every size (its wall time, still over memcpy on one thread), so
// the two side by side show from which size bands pay (the program bands
// from RowBands::kFrameBytes up). Then runs the ffmpeg tool's nearest filters on the
// same frames and prints their time per frame against the same memcpy.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ExpMix.h"
#include "InvertFilt.h"
#include "SuperMix.h"
#include "WhackerFilt.h"

namespace
{

// At least 96 MiB a pool, in whole frames: 1920 x 1080 at 4 bytes a pixel is 8294400 bytes, so 12
// frames fit. At 3840 x 2160 only 3 would, and the minimum of 4 in the constructor takes over.
constexpr size_t kPoolBytes = size_t(96) << 20;

struct Pool {
    int32 width;
    int32 height;
    int32 count;
    // Must stay declared after count: members are initialised in declaration order, and the size
    // of words is computed from count.
    std::vector<uint32> words;

    Pool(int32 w, int32 h, uint32 seed)
        : width(w), height(h),
          count(static_cast<int32>(std::max<size_t>(4, kPoolBytes / (size_t(w) * h * 4)))),
          words(size_t(w) * h * count)
    {
        // A fixed seed gives the same pixels on every run, so timings of different runs compare
        // like with like.
        std::mt19937 random(seed);
        for (uint32& word : words)
            word = random();
    }
    // The index wraps round the pool, so callers pass a growing round number; it must not be
    // negative. A frame comes up again after count rounds, with whatever an in-place filter left
    // in it.
    uint32* Frame(int32 k) { return words.data() + size_t(width) * height * (k % count); }
    size_t FrameBytes() const { return size_t(width) * height * 4; }
};

// Takes a copy, so sorting leaves the caller's samples in order. Needs at least one value; with an
// even number it returns the upper of the middle two.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Medians of memcpy per size, kept for the ffmpeg comparison.
std::map<int32, double> gMemcpySeconds;

// One round: memcpy of one frame, then the kernel on a frame half a pool away.
void measure(benchmark::State& state, int32 width, int32 height,
             const std::function<void(int32 frame)>& kernel)
{
    // These two pools serve memcpy alone; the kernel works on pools of its own, allocated by the
    // caller, so all allocation and filling happens before the first timed round.
    Pool from(width, height, 1), to(width, height, 2);
    std::vector<double> copyTimes, kernelTimes;
    int32 round = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        std::memcpy(to.Frame(round), from.Frame(round), from.FrameBytes());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy or move
        // it out of the timed span.
        benchmark::ClobberMemory();
        copyTimes.push_back(seconds_since(start));
        start = Clock::now();
        // With 12 frames, round 0 copies frame 0 and hands the kernel index 6. The kernel's pool
        // wraps that index by its own count, which differs when its frames have another size.
        kernel(round + from.count / 2);
        benchmark::ClobberMemory();
        const double elapsed = seconds_since(start);
        kernelTimes.push_back(elapsed);
        // Only the kernel's span is reported as the iteration time; the memcpy would otherwise
        // count too. This relies on UseManualTime at registration.
        state.SetIterationTime(elapsed);
        round++;
    }
    const double copy = median(copyTimes), work = median(kernelTimes);
    // Keyed by width alone, so each size in register_all needs its own width. Later benchmarks of
    // the same width overwrite the value.
    gMemcpySeconds[width] = copy;
    state.counters["memcpy_ms"] = copy * 1e3;
    state.counters["kernel_ms"] = work * 1e3;
    state.counters["ratio"] = work / copy;
}

struct MixerPools {
    Pool back, over, out;
    MixerPools(int32 w, int32 h, int32 overW, int32 overH)
        : back(w, h, 3), over(overW, overH, 4), out(w, h, 5)
    {
    }
    // A template because the two mixers each have their own Frame type, filled here in the order
    // pixels, bytes per row, width, height. The view points into the pool, which must outlive it.
    template <class Frame> Frame View(Pool& pool, int32 k)
    {
        return Frame{pool.Frame(k), pool.width * 4, pool.width, pool.height};
    }
};

// One thread, or bands whatever the size.
RowBands bands_for(bool banded)
{
    RowBands bands;
    // Every frame meets a threshold of 0, while none reaches INT64_MAX, which keeps the kernel on
    // the calling thread.
    bands.minFrameBytes = banded ? 0 : INT64_MAX;
    return bands;
}

void bench_invert(benchmark::State& state, int32 w, int32 h, bool banded)
{
    Pool frames(w, h, 6);
    const RowBands bands = bands_for(banded);
    measure(state, w, h, [&](int32 k) { invert_frame(frames.Frame(k), w * 4, w, h, bands); });
}

void bench_whacker(benchmark::State& state, int32 w, int32 h, bool banded)
{
    Pool frames(w, h, 7);
    WhackerFilt whacker;
    whacker.bands = bands_for(banded);
    // The same three factors as in the colorchannelmixer graph below, so that the two do
    // comparable work.
    whacker.redScale = 0.3f;
    whacker.greenScale = 0.6f;
    whacker.blueScale = 0.9f;
    measure(state, w, h, [&](int32 k) { whacker.FilterFrame(frames.Frame(k), w * 4, w, h); });
}

// The divisor shrinks the overlay: 1 mixes equal sizes, 2 stretches a 960 x 540 overlay over a
// 1920 x 1080 background.
void bench_alpha(benchmark::State& state, int32 w, int32 h, int32 divisor, bool banded)
{
    MixerPools pools(w, h, w / divisor, h / divisor);
    SuperMix mixer;
    mixer.bands = bands_for(banded);
    mixer.SetAlpha(100);
    // BRect edges are inclusive, hence the -1: a width of 960 runs from 0 to 959. Set before
    // measure, so this call is not timed.
    mixer.SetScale(BRect(0, 0, w / divisor - 1, h / divisor - 1), BRect(0, 0, w - 1, h - 1));
    measure(state, w, h, [&](int32 k) {
        SuperMix::Frame back = pools.View<SuperMix::Frame>(pools.back, k);
        SuperMix::Frame over = pools.View<SuperMix::Frame>(pools.over, k);
        mixer.MixFrames(&back, &over, pools.View<SuperMix::Frame>(pools.out, k));
    });
}

void bench_exp(benchmark::State& state, int32 w, int32 h, int32 divisor, t_mix_op op, bool banded)
{
    MixerPools pools(w, h, w / divisor, h / divisor);
    ExpMix mixer;
    mixer.bands = bands_for(banded);
    mixer.SetMixOp(op);
    mixer.SetScale(BRect(0, 0, w / divisor - 1, h / divisor - 1), BRect(0, 0, w - 1, h - 1));
    measure(state, w, h, [&](int32 k) {
        ExpMix::Frame back = pools.View<ExpMix::Frame>(pools.back, k);
        ExpMix::Frame over = pools.View<ExpMix::Frame>(pools.over, k);
        mixer.MixFrames(&back, &over, pools.View<ExpMix::Frame>(pools.out, k));
    });
}

void register_all()
{
    // Larger frames get fewer rounds to bound the run time. The counts are odd, so the median is a
    // true middle sample.
    const struct {
        int32 w, h, rounds;
    } sizes[] = {
        {1920, 1080, 151}, {640, 480, 601}, {1280, 720, 301}, {2560, 1440, 91}, {3840, 2160, 41}};
    const struct {
        t_mix_op op;
        const char* name;
    } ops[] = {{MIX_OP_ADD, "add"}, {MIX_OP_SUB, "sub"}, {MIX_OP_MAX, "max"}, {MIX_OP_MIN, "min"}};
    for (const auto& s : sizes) {
        for (bool banded : {false, true}) {
            // Gives names such as invert/1920x1080 and invert/banded/1920x1080, which a benchmark
            // filter can select.
            const std::string at = std::string(banded ? "/banded/" : "/") + std::to_string(s.w) +
                                   "x" + std::to_string(s.h);
            auto add = [&](const std::string& name, auto&& body) {
                benchmark::RegisterBenchmark((name + at).c_str(), body)
                    ->Iterations(s.rounds)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            };
            // Copied into locals and captured by value, because the bodies run from main after
            // this function and its tables are gone.
            const int32 w = s.w, h = s.h;
            add("invert", [=](benchmark::State& st) { bench_invert(st, w, h, banded); });
            add("alpha", [=](benchmark::State& st) { bench_alpha(st, w, h, 1, banded); });
            for (const auto& o : ops) {
                const t_mix_op op = o.op;
                add(std::string("exp_") + o.name,
                    [=](benchmark::State& st) { bench_exp(st, w, h, 1, op, banded); });
            }
            add("whacker", [=](benchmark::State& st) { bench_whacker(st, w, h, banded); });
            add("alpha_stretched", [=](benchmark::State& st) { bench_alpha(st, w, h, 2, banded); });
            add("exp_add_stretched",
                [=](benchmark::State& st) { bench_exp(st, w, h, 2, MIX_OP_ADD, banded); });
        }
    }
}

// Wall time of one ffmpeg run, median of five.
double run_seconds(const std::string& command)
{
    // Includes starting the shell and the tool. A single failing run gives -1, which the caller
    // tests as a negative time.
    std::vector<double> times;
    for (int i = 0; i < 5; i++) {
        Clock::time_point start = Clock::now();
        if (std::system(command.c_str()) != 0)
            return -1;
        times.push_back(seconds_since(start));
    }
    return median(times);
}

// Reads the medians that measure stored, so it has to run after the benchmarks.
void compare_with_ffmpeg()
{
    // Frame counts make both sizes about 0.5 GB an input, so two inputs need about 1 GB in
    // /dev/shm.
    const struct {
        int32 w, h, frames;
    } sizes[] = {{1920, 1080, 60}, {640, 480, 400}};
    const struct {
        const char* name;
        int inputs;
        const char* graph;
    } filters[] = {
        {"negate (invert)", 1, "negate"},
        {"colorchannelmixer (whacker)", 1, "colorchannelmixer=rr=0.3:gg=0.6:bb=0.9"},
        {"blend normal 0.4 (alpha)", 2, "blend=all_mode=normal:all_opacity=0.4"},
        {"blend addition (add)", 2, "blend=all_mode=addition"},
        {"blend subtract (sub)", 2, "blend=all_mode=subtract"},
        {"blend lighten (max)", 2, "blend=all_mode=lighten"},
        {"blend darken (min)", 2, "blend=all_mode=darken"},
    };
    std::printf(
        "\nffmpeg tool, one filter thread, bgr0 raw frames from /dev/shm to the null muxer\n"
        "(its pixel format conversions included); net = the run minus a run that passes\n"
        "the same inputs through unfiltered, per frame.\n");
    std::printf("%-30s %-10s %10s %10s %12s\n", "filter", "size", "total_ms", "net_ms",
                "net/memcpy");
    for (const auto& s : sizes) {
        const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
        Pool a(s.w, s.h, 8), b(s.w, s.h, 9);
        const std::string pathA = "/dev/shm/tc-bench-a-" + size + ".raw";
        const std::string pathB = "/dev/shm/tc-bench-b-" + size + ".raw";
        for (auto [pool, path] : {std::pair{&a, pathA}, {&b, pathB}}) {
            FILE* file = std::fopen(path.c_str(), "wb");
            if (file == nullptr)
                return;
            for (int32 k = 0; k < s.frames; k++)
                std::fwrite(pool->Frame(k), 1, pool->FrameBytes(), file);
            std::fclose(file);
        }
        const std::string input = " -f rawvideo -pix_fmt bgr0 -s " + size + " -i ";
        const std::string head = "ffmpeg -hide_banner -loglevel error -nostdin -filter_threads 1 "
                                 "-filter_complex_threads 1";
        const std::string one = head + input + pathA;
        const std::string two = one + input + pathB;
        // Indexed by the number of inputs minus one. The second run still reads the second input
        // but sends it to nullsink, so that reading cost is subtracted too.
        const double passes[] = {
            run_seconds(one + " -vf null -f null -"),
            run_seconds(two + " -filter_complex '[1:v]nullsink;[0:v]null' -f null -")};
        // Stays 0 when no benchmark of this width ran, for instance under a filter; the ratio
        // column then prints 0 instead of dividing by zero.
        const double copy = gMemcpySeconds.count(s.w) ? gMemcpySeconds[s.w] : 0;
        for (const auto& f : filters) {
            const double pass = passes[f.inputs - 1];
            const double total = run_seconds(
                (f.inputs == 1 ? one + " -vf '" : two + " -filter_complex '[0:v][1:v]") + f.graph +
                "' -f null -");
            if (total < 0 || pass < 0) {
                std::printf("%-30s %-10s failed\n", f.name, size.c_str());
                continue;
            }
            // For example, 1.2 s in total against 0.6 s unfiltered over 60 frames is 10 ms net a
            // frame; with a 2 ms memcpy the ratio is 5.
            const double net = (total - pass) / s.frames;
            std::printf("%-30s %-10s %10.3f %10.3f %12.2f\n", f.name, size.c_str(),
                        total / s.frames * 1e3, net * 1e3, copy > 0 ? net / copy : 0);
        }
        // Frees the shared memory before the next size writes its own files.
        std::remove(pathA.c_str());
        std::remove(pathB.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    // --no-ffmpeg is this program's own flag, so it is taken out before the benchmark library
    // parses the rest.
    bool ffmpeg = true;
    std::vector<char*> args;
    for (int i = 0; i < argc; i++) {
        if (std::strcmp(argv[i], "--no-ffmpeg") == 0)
            ffmpeg = false;
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    register_all();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ffmpeg)
        compare_with_ffmpeg();
    return 0;
}
