// Showing a 320x240 window at 30 frames per second: every frame a 1920x1080
// bitmap is scaled into the view with DrawBitmap and the window presents it.
// Reported as the share of one core the process spends (all its threads,
// the display thread included), next to the same scaling into an offscreen
// bitmap, measured in the same run.

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>
#include <string>

#include "Bitmap.h"
#include "HeadlessDisplay.h"
#include "Messenger.h"
#include "View.h"
#include "Window.h"

using namespace kit_private;

namespace
{

bigtime_t process_cpu_us()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (bigtime_t)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

BBitmap* make_frame()
{
    BBitmap* frame = new BBitmap(BRect(0, 0, 1919, 1079), B_RGB32);
    uint32* bits = (uint32*)frame->Bits();
    int32 words = frame->BytesPerRow() / 4;
    for (int32 y = 0; y < 1080; y++)
        for (int32 x = 0; x < 1920; x++)
            bits[(size_t)y * words + x] = (uint32)(x * 7 + y * 13) & 0xffffff;
    return frame;
}

class FrameView : public BView
{
public:
    FrameView(BRect frame, const BBitmap* source)
        : BView(frame, "frame", B_FOLLOW_ALL, B_WILL_DRAW), fSource(source)
    {
        SetViewColor(B_TRANSPARENT_COLOR);
    }
    void Draw(BRect) override { DrawBitmap(fSource, Bounds()); }

private:
    const BBitmap* fSource;
};

void report(benchmark::State& state, bigtime_t cpuUs)
{
    double perFrameUs = (double)cpuUs / (double)state.iterations();
    state.counters["cpu_us_per_frame"] = perFrameUs;
    state.counters["core_share_at_30fps"] = perFrameUs * 30.0 / 1e6;
}

void show_frames(benchmark::State& state, const char* backend)
{
    std::string arg = std::string("--display=") + backend;
    char* argv[] = {(char*)"display_bench", arg.data(), nullptr};
    std::string error;
    if (start_display(2, argv, &error) != B_OK) {
        state.SkipWithError(error.c_str());
        return;
    }
    BBitmap* source = make_frame();
    BWindow* window = new BWindow(BRect(40, 40, 359, 279), "bench", B_TITLED_WINDOW, 0);
    FrameView* view = new FrameView(window->Bounds(), source);
    window->AddChild(view);
    window->Show();
    BMessenger messenger(window);
    BMessage reply;
    BMessage marker(kDisplaySyncMarker);
    messenger.SendMessage(&marker, &reply);

    bigtime_t cpuStart = process_cpu_us();
    for (auto _ : state) {
        if (window->Lock()) {
            view->Invalidate();
            window->Unlock();
        }
        BMessage sync(kDisplaySyncMarker);
        messenger.SendMessage(&sync, &reply);
    }
    report(state, process_cpu_us() - cpuStart);

    if (window->Lock())
        window->Quit();
    delete source;
    stop_display();
}

void BM_ShowFrameHeadless(benchmark::State& state)
{
    show_frames(state, "headless");
}
void BM_ShowFrameSdl(benchmark::State& state)
{
    show_frames(state, "sdl");
}

// The scaling alone, into an offscreen bitmap: the floor under both backends.
void BM_ScaleOffscreen(benchmark::State& state)
{
    BBitmap* source = make_frame();
    BBitmap target(BRect(0, 0, 319, 239), B_RGB32, true);
    FrameView* view = new FrameView(target.Bounds(), source);
    target.AddChild(view);
    bigtime_t cpuStart = process_cpu_us();
    for (auto _ : state) {
        target.Lock();
        view->Draw(target.Bounds());
        view->Sync();
        target.Unlock();
    }
    report(state, process_cpu_us() - cpuStart);
    delete source;
}

} // namespace

BENCHMARK(BM_ScaleOffscreen)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ShowFrameHeadless)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ShowFrameSdl)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK_MAIN();
