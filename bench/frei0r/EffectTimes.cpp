// Every installed frei0r effect's time per frame through the bridge on one
// core, at 1280x720 and 1920x1080, each effect in a fresh process: the
// first frame (building the effect and its first update, what a performer
// waits for on dropping it in) and the median of the frames after it.
// Prints a Markdown table; an effect is live at 30 frames a second when
// its median leaves room for the frame, 33.3 ms.
//
//   frei0r_effect_times [--only NAME]... [--frames N]

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <frei0r.h>

#include "Bitmap.h"
#include "Frei0rCatalogue.h"
#include "Frei0rInstance.h"
#include "Frei0rMixer.h"
#include "HostFrame.h"

namespace
{

using Clock = std::chrono::steady_clock;

// Both fields are -1 when there is no instance and -2 when the child sent no result. The struct
// crosses a pipe as raw bytes, so it must stay plain data without pointers.
struct Times {
    double firstMs;
    double medianMs;
};

// The generator is passed by reference and runs on, so successive frames differ. Rows are stepped
// by bytesPerRow, which may exceed the width.
std::unique_ptr<BBitmap> random_frame(int32 width, int32 height, std::mt19937& random)
{
    auto frame = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32);
    const HostFrame host(frame.get());
    for (int32 y = 0; y < height; y++)
        for (int32 x = 0; x < width; x++)
            host.bits[size_t(y) * (host.bytesPerRow / 4) + x] = random() & 0xFFFFFF;
    return frame;
}

// In the child: the effect on one core, as its slot runs it.
Times time_effect(const Frei0rEffectInfo& info, int32 width, int32 height, int frames)
{
    std::mt19937 random(2);
    auto first = random_frame(width, height, random);
    auto second = random_frame(width, height, random);
    auto output = random_frame(width, height, random);
    // Read after the input frames are filled, so their cost stays out, and before Create, so the
    // building of the effect is counted in the first frame.
    const Clock::time_point built = Clock::now();
    std::unique_ptr<Frei0rInstance> instance(Frei0rInstance::Create(info, width, height));
    Frei0rMixer mixer(instance.get());
    if (instance == nullptr)
        return {-1, -1};
    mixer.OutputSize(first->Bounds(), second->Bounds());
    std::vector<double> times;
    double firstMs = 0;
    // Makes frames + 1 passes: pass 0 gives firstMs and the rest go to the list. With 10 frames
    // the median is element 5 of 10, the upper middle. At least one frame is needed, which main
    // sees to.
    for (int frame = 0; frame <= frames; frame++) {
        const Clock::time_point start = frame == 0 ? built : Clock::now();
        const HostFrame host(output.get());
        // Each kind has its own path: a mixer goes through Mix with two inputs, a source runs
        // without input and has its result copied out by GiveFrame, and a filter takes one input
        // and has Run write straight into the output bitmap.
        if (info.type == F0R_PLUGIN_TYPE_MIXER2) {
            mixer.Mix(first.get(), second.get(), output.get());
        } else if (info.type == F0R_PLUGIN_TYPE_SOURCE) {
            if (instance->Prepare(width, height, 0)) {
                // Effect time moves on at 30 frames a second whatever the real speed: pass 15 is
                // at 0.5 s.
                instance->Run(frame / 30.0, nullptr, 0);
                instance->Frames().GiveFrame(host.bits, host.bytesPerRow);
            }
        } else if (instance->Prepare(width, height, 1)) {
            // Taking the input in is part of the timed work, as the source's GiveFrame is above.
            instance->Frames().TakeFrame(static_cast<uint32*>(first->Bits()), first->BytesPerRow(),
                                         0);
            instance->Run(frame / 30.0, host.bits, host.bytesPerRow);
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (frame == 0)
            firstMs = ms;
        else
            times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    return {firstMs, times[times.size() / 2]};
}

// Runs time_effect in a fresh process pinned to one core.
Times in_child(const Frei0rEffectInfo& info, int32 width, int32 height, int frames, int core)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {-1, -1};
    // Text still buffered would be copied into the child and could appear twice if anything there
    // flushed it.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        // Pinned before the effect is built, because threads it starts inherit the mask and so
        // share the one core.
        sched_setaffinity(0, sizeof one, &one);
        const Times times = time_effect(info, width, height, frames);
        if (write(pipeEnds[1], &times, sizeof times) != sizeof times)
            _exit(1);
        // _exit leaves out the exit handlers and buffers inherited from the parent.
        _exit(0);
    }
    // The parent's own write end must be closed before the read: while it is open, a child that
    // dies without writing would leave the read waiting for ever instead of at end of file.
    close(pipeEnds[1]);
    Times times{-1, -1};
    // A short read means the child ended before sending its times, which cell prints as crashed.
    if (read(pipeEnds[0], &times, sizeof times) != sizeof times)
        times = {-2, -2};
    close(pipeEnds[0]);
    int status;
    // Reaps the child, so a long table leaves no zombies behind. The exit status is not looked at;
    // the pipe has already told the outcome.
    waitpid(child, &status, 0);
    return times;
}

// -2 is tested before the general negative case, which would otherwise swallow it. Comparing
// exactly is fine, as the value is a whole number that was copied, not computed.
std::string cell(double ms)
{
    if (ms == -2)
        return "crashed";
    if (ms < 0)
        return "no instance";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", ms);
    return text;
}

// Types other than source and mixer2 read as filter, matching the last branch in time_effect.
const char* kind_of(int32 type)
{
    return type == F0R_PLUGIN_TYPE_SOURCE   ? "source"
           : type == F0R_PLUGIN_TYPE_MIXER2 ? "mixer"
                                            : "filter";
}

} // namespace

int main(int argc, char** argv)
{
    std::set<std::string> only;
    int frames = 10;
    // The bound makes sure a value follows the option, so an option left last on the line is
    // ignored.
    for (int i = 1; i + 1 < argc; i++) {
        if (std::strcmp(argv[i], "--only") == 0)
            only.insert(argv[++i]);
        else if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(1, std::atoi(argv[++i]));
    }
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof allowed, &allowed);
    int core = 0;
    // Ends with the highest-numbered core this process may use. Choosing from the allowed set
    // matters where it is restricted, since pinning to a core outside it would fail.
    for (int c = 0; c < CPU_SETSIZE; c++)
        if (CPU_ISSET(c, &allowed))
            core = c;

    std::printf("| Effect | Kind | 720p first ms | 720p ms | 1080p first ms | 1080p ms | live at "
                "30 fps |\n|---|---|---|---|---|---|---|\n");
    for (const Frei0rEffectInfo& info : Frei0rCatalogue::Scan(Frei0rCatalogue::SearchPath())) {
        // An empty set means no filter was given, so all effects are timed.
        if (!only.empty() && only.count(info.name) == 0)
            continue;
        // Each size has its own process, so the first frame at 1080p gains nothing from what the
        // 720p run set up.
        const Times hd = in_child(info, 1280, 720, frames, core);
        const Times fullHd = in_child(info, 1920, 1080, frames, core);
        // The lower bound is needed because the failure marks -1 and -2 are below 33.3 too and
        // would pass as live. Medians of 20 ms and 45 ms give "720p".
        const bool liveHd = hd.medianMs >= 0 && hd.medianMs < 1000.0 / 30;
        const bool liveFullHd = fullHd.medianMs >= 0 && fullHd.medianMs < 1000.0 / 30;
        const char* live = liveFullHd ? "720p and 1080p" : liveHd ? "720p" : "no";
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", info.name.c_str(), kind_of(info.type),
                    cell(hd.firstMs).c_str(), cell(hd.medianMs).c_str(),
                    cell(fullHd.firstMs).c_str(), cell(fullHd.medianMs).c_str(), live);
        std::fflush(stdout);
    }
    return 0;
}
