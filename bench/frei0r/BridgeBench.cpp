// The bridge's own cost per frame (colour swap, alpha, padding, copies)
// around an identity frei0r filter of our own, as a ratio to memcpy of one
// frame, all measured in the same run, round by round, over pools of frames
// larger than the last-level cache:
//   bridge cost = (the filter slot with the identity) - (the identity's own update)
//
//   frei0r_bridge_bench [width height [rounds]]     (default 1920 1080 101)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "Bitmap.h"
#include "FrameBuffer.h"
#include "Frei0rCatalogue.h"
#include "Frei0rEffect.h"
#include "Frei0rFilter.h"
#include "Frei0rLibraries.h"
#include "Frei0rLibrary.h"
#include "TCPlugin.h"

namespace
{

// The size of each pool, not of all together. A 1920x1080 frame takes 8,294,400 bytes, so 96 MiB
// holds 12 of them.
constexpr size_t kPoolBytes = size_t(96) << 20;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Needs at least one value. The default 101 rounds give index 50, the exact middle; an even count
// gives the upper of the two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times three things in each round: a memcpy, the identity called directly on plain buffers, and
// the same identity through the filter slot on a bitmap. The bridge's share is what the slot takes
// beyond the direct call.
void measure(const Frei0rEffectInfo& info, int32 width, int32 height, int rounds)
{
    const size_t frameWords = size_t(width) * height;
    // At least four frames even when they are huge, so that the three indices used in a round stay
    // different: with 4 they start at 0, 1 and 2.
    const int count = int(std::max<size_t>(4, kPoolBytes / (frameWords * 4)));
    // A fixed seed, so each run works on the same pixels.
    std::mt19937 random(1);
    std::vector<std::unique_ptr<BBitmap>> bitmaps;
    std::vector<FrameBuffer> from, to;
    for (int i = 0; i < count; i++) {
        bitmaps.push_back(std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32));
        from.emplace_back(frameWords);
        to.emplace_back(frameWords);
        uint32* bits = static_cast<uint32*>(bitmaps.back()->Bits());
        // The bitmap and the plain buffer get the same pixel, with its top byte zero.
        for (size_t j = 0; j < frameWords; j++)
            bits[j] = from.back().Words()[j] = random() & 0xFFFFFF;
    }

    std::string why;
    // Held until the Release at the end, as the identity is built from this library.
    Frei0rLibrary* library = Frei0rLibraries::Shared().Acquire(info.path, &why);
    std::unique_ptr<Frei0rEffect> identity = Frei0rEffect::Construct(library, width, height);
    auto* filter = static_cast<tc_filter_plugin*>(frei0r_filter_instantiate(info));
    if (identity == nullptr || filter == nullptr) {
        std::fprintf(stderr, "%s cannot be built\n", info.name.c_str());
        std::exit(1);
    }

    std::vector<double> copies, updates, slots;
    for (int round = 0; round < rounds; round++) {
        // The three steps work a third of the pool apart, at frames 0, 4 and 8 of 12 in the first
        // round, so none finds its frame in the cache because the step before it had just used it.
        const int a = round % count, b = (round + count / 3) % count,
                  c = (round + 2 * count / 3) % count;
        Clock::time_point start = Clock::now();
        std::memcpy(to[a].Words(), from[a].Words(), frameWords * 4);
        copies.push_back(seconds_since(start));
        start = Clock::now();
        identity->Update(0, from[b].Words(), to[b].Words());
        updates.push_back(seconds_since(start));
        start = Clock::now();
        filter->filter(filter, bitmaps[c].get());
        slots.push_back(seconds_since(start));
    }
    // Medians keep a few interrupted rounds from shifting the result. With a copy of 1 ms, an
    // update of 1.5 ms and a slot of 4 ms the bridge costs 2.5 ms, or 2.50 x memcpy.
    const double copy = median(copies), update = median(updates), slot = median(slots);
    std::printf("%-14s %dx%d  memcpy %6.3f ms  identity update %6.3f ms  filter slot %6.3f ms"
                "  bridge %6.3f ms = %.2f x memcpy\n",
                info.name.c_str(), int(width), int(height), copy * 1e3, update * 1e3, slot * 1e3,
                (slot - update) * 1e3, (slot - update) / copy);
    // free is called through the struct, so the struct itself can be deleted only afterwards.
    filter->free(filter);
    delete filter;
    // The effect has to go before its library is released, because its code lives there.
    identity.reset();
    Frei0rLibraries::Shared().Release(library);
}

} // namespace

int main(int argc, char** argv)
{
    // Width and height count only as a pair: a single argument leaves both at their defaults.
    const int32 width = argc > 2 ? std::atoi(argv[1]) : 1920;
    const int32 height = argc > 2 ? std::atoi(argv[2]) : 1080;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 101;
    // Scans the test effects' directory alone and passes over whatever else is found in it.
    for (const Frei0rEffectInfo& info : Frei0rCatalogue::Scan({TC_FREI0R_TEST_EFFECTS}))
        if (info.name == "Identity BGRA" || info.name == "Identity RGBA")
            measure(info, width, height, rounds);
    return 0;
}
