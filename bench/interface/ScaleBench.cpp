// Nearest-neighbour scaling: BView::DrawBitmap into a bitmap and the bare
// kernel, each against pixman scaling the same pixels in the same run;
// BM_Interleaved alternates ours and pixman in every iteration and reports
// the ratio of their total times, which holds up on a busy machine.

#include <Bitmap.h>
#include <View.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "private/Raster.h"

namespace
{

// Source width and height, then destination width and height, in pixels.
struct Size {
    int32 sw, sh, dw, dh;
};

// Two reductions and one enlargement. A benchmark's argument is an index into this table, and
// RatioReporter uses the same index to find the results again.
const Size kSizes[] = {{1920, 1080, 320, 240}, {1920, 1080, 160, 120}, {640, 480, 1920, 1080}};

// Source pixels and a drawable target for one size.
struct Scene {
    BBitmap source;
    BBitmap target;
    BView* view;

    // BRect edges are inclusive, hence the "- 1". The target's third argument lets it take child
    // views, which DrawBitmap needs; the source is only read.
    explicit Scene(const Size& s)
        : source(BRect(0, 0, s.sw - 1, s.sh - 1), B_RGB32),
          target(BRect(0, 0, s.dw - 1, s.dh - 1), B_RGB32, true)
    {
        // The fixed seed gives scenes of the same size the same pixels, so ours and pixman scale
        // identical input.
        std::mt19937 rng(5);
        uint32* w = (uint32*)source.Bits();
        for (int32 i = 0; i < source.BitsLength() / 4; i++)
            w[i] = rng();
        view = new BView(target.Bounds(), "draw", B_FOLLOW_NONE, 0);
        target.AddChild(view);
    }
};

std::string label(const Size& s)
{
    return std::to_string(s.sw) + "x" + std::to_string(s.sh) + "->" + std::to_string(s.dw) + "x" +
           std::to_string(s.dh);
}

void BM_DrawBitmap(benchmark::State& state)
{
    const Size& s = kSizes[state.range(0)];
    Scene scene(s);
    // Drawing through an attached view needs the bitmap locked. Locking once, outside the loop,
    // keeps that cost out of the figures.
    scene.target.Lock();
    for (auto _ : state) {
        scene.view->DrawBitmap(&scene.source, scene.source.Bounds(), scene.target.Bounds());
        // Makes the target's memory count as used, so the compiler cannot drop the drawing.
        benchmark::DoNotOptimize(scene.target.Bits());
    }
    scene.target.Unlock();
    state.SetLabel(label(s));
}

void BM_Kernel(benchmark::State& state)
{
    const Size& s = kSizes[state.range(0)];
    Scene scene(s);
    for (auto _ : state) {
        // This kernel takes its strides in pixels, so the bytes per row are divided by the 4 bytes
        // of a B_RGB32 pixel. It writes straight to the target's memory, without the view or the
        // lock.
        kit_private::scale_rgb32((const uint32*)scene.source.Bits(), scene.source.BytesPerRow() / 4,
                                 s.sw, s.sh, (uint32*)scene.target.Bits(),
                                 scene.target.BytesPerRow() / 4, s.dw, s.dh);
        benchmark::DoNotOptimize(scene.target.Bits());
    }
    state.SetLabel(label(s));
}

void BM_Pixman(benchmark::State& state)
{
    const Size& s = kSizes[state.range(0)];
    Scene scene(s);
    // Pixman works on the scene's own memory here, not a copy, and takes its strides in bytes. The
    // scene therefore has to outlive both images.
    pixman_image_t* src = pixman_image_create_bits(
        PIXMAN_x8r8g8b8, s.sw, s.sh, (uint32_t*)scene.source.Bits(), scene.source.BytesPerRow());
    pixman_image_t* dst = pixman_image_create_bits(
        PIXMAN_x8r8g8b8, s.dw, s.dh, (uint32_t*)scene.target.Bits(), scene.target.BytesPerRow());
    pixman_transform_t transform;
    // A pixman transform maps destination coordinates back to source coordinates, so the factor is
    // source over destination: 1920 / 320 gives 6.0 for the first size, and 640 / 1920 gives about
    // 0.33 for the last.
    pixman_transform_init_scale(&transform, pixman_double_to_fixed((double)s.sw / s.dw),
                                pixman_double_to_fixed((double)s.sh / s.dh));
    pixman_image_set_transform(src, &transform);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        // The null image means no mask. The width and height are those of the destination; the
        // transform on src does the scaling.
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, s.dw, s.dh);
        benchmark::DoNotOptimize(scene.target.Bits());
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetLabel(label(s));
}

// Both in turn in every iteration, so that a busy machine slows both alike.
void BM_Interleaved(benchmark::State& state)
{
    const Size& s = kSizes[state.range(0)];
    // Equal pixels in separate memory, so neither side finds its data already cached by the other.
    Scene ours(s);
    Scene theirs(s);
    pixman_image_t* src = pixman_image_create_bits(
        PIXMAN_x8r8g8b8, s.sw, s.sh, (uint32_t*)theirs.source.Bits(), theirs.source.BytesPerRow());
    pixman_image_t* dst = pixman_image_create_bits(
        PIXMAN_x8r8g8b8, s.dw, s.dh, (uint32_t*)theirs.target.Bits(), theirs.target.BytesPerRow());
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed((double)s.sw / s.dw),
                                pixman_double_to_fixed((double)s.sh / s.dh));
    pixman_image_set_transform(src, &transform);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    using Clock = std::chrono::steady_clock;
    // Summed over all iterations; only their ratio is reported, so the clock's unit does not
    // matter.
    Clock::duration oursTime{}, pixmanTime{};
    ours.target.Lock();
    // Swapped after each iteration, so that neither side always gains or loses by running second.
    bool oursFirst = true;
    for (auto _ : state) {
        for (int k = 0; k < 2; k++) {
            Clock::time_point t0 = Clock::now();
            // True once per iteration. With oursFirst set, k = 0 draws ours and k = 1 pixman's;
            // with it clear, k = 0 fails the test and runs pixman, and k = 1 passes it and runs
            // ours.
            if (oursFirst == (k == 0)) {
                ours.view->DrawBitmap(&ours.source, ours.source.Bounds(), ours.target.Bounds());
                oursTime += Clock::now() - t0;
            } else {
                pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, s.dw,
                                         s.dh);
                pixmanTime += Clock::now() - t0;
            }
        }
        oursFirst = !oursFirst;
        benchmark::DoNotOptimize(ours.target.Bits());
        benchmark::DoNotOptimize(theirs.target.Bits());
    }
    ours.target.Unlock();
    pixman_image_unref(src);
    pixman_image_unref(dst);
    // Below 1 means DrawBitmap was the faster.
    state.counters["DrawBitmap/pixman"] = (double)oursTime.count() / (double)pixmanTime.count();
    state.SetLabel(label(s));
}

// The range is inclusive and covers the three entries of kSizes; a new size needs it widened here,
// in the three lines below and in RatioReporter::Finalize.
BENCHMARK(BM_DrawBitmap)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Interleaved)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Kernel)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pixman)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A label's cost, for scale: text is the other common drawing call.
void BM_DrawString(benchmark::State& state)
{
    BBitmap target(BRect(0, 0, 199, 29), B_RGB32, true);
    BView* view = new BView(target.Bounds(), "draw", B_FOLLOW_NONE, 0);
    target.AddChild(view);
    // Held for the whole loop, as in BM_DrawBitmap, so only the string drawing is timed.
    target.Lock();
    for (auto _ : state) {
        view->DrawString("Back & Forth", BPoint(5, 20));
        benchmark::DoNotOptimize(target.Bits());
    }
    target.Unlock();
}
BENCHMARK(BM_DrawString)->Unit(benchmark::kMicrosecond);

// The drawing-mode kernels over one 320 x 240 output frame, against memcpy
// of the same frame.
void BM_FrameMode(benchmark::State& state)
{
    // The argument is the enum's own value, so it ends up in the benchmark's name, where
    // RatioReporter::Finalize looks it up.
    drawing_mode mode = (drawing_mode)state.range(0);
    BBitmap target(BRect(0, 0, 319, 239), B_RGB32, true);
    BView* view = new BView(target.Bounds(), "draw", B_FOLLOW_NONE, 0);
    target.AddChild(view);
    target.Lock();
    view->SetDrawingMode(mode);
    view->SetHighColor(192, 192, 192, 128);
    for (auto _ : state) {
        view->FillRect(target.Bounds());
        benchmark::DoNotOptimize(target.Bits());
    }
    target.Unlock();
    state.SetLabel(mode == B_OP_COPY ? "copy" : mode == B_OP_BLEND ? "blend" : "alpha");
}
BENCHMARK(BM_FrameMode)
    ->Arg(B_OP_COPY)
    ->Arg(B_OP_BLEND)
    ->Arg(B_OP_ALPHA)
    ->Unit(benchmark::kMicrosecond);

void BM_FrameMemcpy(benchmark::State& state)
{
    // Both vectors are filled on construction, so their pages are already touched before timing
    // starts. The frame is 320 * 240 * 4 = 307200 bytes.
    std::vector<uint32> a(320 * 240, 1), b(320 * 240);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

// Prints each case's time as a ratio to pixman's.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Prints the usual table first, then keeps the time of each plain run. Aggregates such as
    // means are passed over; with repetitions, the last run's time is the one kept.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                fTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    // Runs after the last benchmark, when the times to compare have been collected.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (int i = 0; i < 3; i++) {
            std::string n = "/" + std::to_string(i);
            // A name that was not run, for instance because of a filter, reads as 0 from the map.
            // Without pixman's time there is nothing to divide by, so that size is skipped.
            double pixman = fTimes["BM_Pixman" + n];
            if (pixman <= 0)
                continue;
            std::printf("%-22s DrawBitmap/pixman %.2f  kernel/pixman %.2f\n",
                        label(kSizes[i]).c_str(), fTimes["BM_DrawBitmap" + n] / pixman,
                        fTimes["BM_Kernel" + n] / pixman);
        }
        // The same guard for the frame benchmarks. Dividing the times is sound because all of them
        // are registered in microseconds.
        double copy = fTimes["BM_FrameMemcpy"];
        if (copy > 0)
            for (int mode : {B_OP_COPY, B_OP_BLEND, B_OP_ALPHA})
                std::printf("FillRect 320x240 mode %d / memcpy %.2f\n", mode,
                            fTimes["BM_FrameMode/" + std::to_string(mode)] / copy);
    }

private:
    // Full benchmark name, such as "BM_Kernel/1", to its time per iteration.
    std::map<std::string, double> fTimes;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
