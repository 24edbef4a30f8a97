// What guarding a plug-in call costs, beside the same call unguarded in the
// same run: per call (an empty filter slot, called on a watched lane with a
// line in the record of calls in progress, as the pipeline calls it), and
// per 1080p frame through a whole chain (a copying mixer, two inverting
// filters and an output) made as the pipeline makes it, handed to its lane
// frame by frame, against the same chain called plainly on the lane's thread
// and against the tick of a 60 fps show.
//
//   engine_guard_bench [--calls N] [--frames N] [--rounds N]
//
// Each figure is the median of the rounds.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <Bitmap.h>
#include <OS.h>
#include <TCPlugin.h>

#include "CallRecord.h"
#include "PluginCall.h"
#include "PluginLane.h"
#include "PluginSite.h"

namespace
{

constexpr bigtime_t kTickUs = 16667;

__attribute__((noinline)) void empty_filter(tc_filter_plugin* self, BBitmap*)
{
    asm volatile("" ::"r"(self) : "memory");
}

__attribute__((noinline)) void copy_mix(tc_mixer_plugin*, BBitmap* first, BBitmap*, BBitmap* out)
{
    std::memcpy(out->Bits(), first->Bits(), size_t(out->BitsLength()));
}

__attribute__((noinline)) void invert(tc_filter_plugin*, BBitmap* frame)
{
    auto* words = static_cast<uint32*>(frame->Bits());
    const int32 count = frame->BitsLength() / 4;
    for (int32 i = 0; i < count; i++)
        words[i] ^= 0x00FFFFFF;
}

__attribute__((noinline)) void drop_output(tc_output_plugin* self, BBitmap*)
{
    asm volatile("" ::"r"(self) : "memory");
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int32 option(int argc, char** argv, const char* name, int32 fallback)
{
    for (int i = 1; i + 1 < argc; i++)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

struct Chain {
    tc_mixer_plugin mixer{copy_mix, nullptr, nullptr, nullptr, nullptr};
    tc_filter_plugin filters[2] = {{invert, nullptr, nullptr, nullptr},
                                   {invert, nullptr, nullptr, nullptr}};
    tc_output_plugin output{drop_output, nullptr, nullptr, nullptr};
    BBitmap source{BRect(0, 0, 1919, 1079), B_RGB32};
    BBitmap frame{BRect(0, 0, 1919, 1079), B_RGB32};
};

void plain_frame(Chain& chain)
{
    chain.mixer.mix(&chain.mixer, &chain.source, nullptr, &chain.frame);
    for (tc_filter_plugin& filter : chain.filters)
        filter.filter(&filter, &chain.frame);
    chain.output.output(&chain.output, &chain.frame);
}

void guarded_frame(Chain& chain, PluginSite* const (&sites)[4])
{
    plugin_call(sites[0], PluginSlot::kMix,
                [&] { chain.mixer.mix(&chain.mixer, &chain.source, nullptr, &chain.frame); });
    for (int i = 0; i < 2; i++) {
        tc_filter_plugin* filter = &chain.filters[i];
        plugin_call(sites[1 + i], PluginSlot::kFilter,
                    [&] { filter->filter(filter, &chain.frame); });
    }
    plugin_call(sites[3], PluginSlot::kOutput,
                [&] { chain.output.output(&chain.output, &chain.frame); });
}

} // namespace

int main(int argc, char** argv)
{
    const int32 calls = option(argc, argv, "--calls", 2000000);
    const int32 frames = option(argc, argv, "--frames", 60);
    const int32 rounds = option(argc, argv, "--rounds", 5);

    const std::string folder =
        (std::filesystem::temp_directory_path() / ("tc-guard-bench-" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(folder);
    {
        CallRecord record(folder);
        PluginLane lane("bench lane", B_NORMAL_PRIORITY);
        tc_filter_plugin filter{empty_filter, nullptr, nullptr, nullptr};
        PluginSite filterSite("bench", 0, "Empty Filter", TC_FILTER_PLUGIN);
        filterSite.SetInstance(&filter);
        filterSite.SetRecordLine(record.Take(filterSite));

        std::vector<double> plainNs;
        std::vector<double> guardedNs;
        for (int32 round = 0; round < rounds; round++) {
            lane.Run([&] {
                bigtime_t start = system_time();
                for (int32 i = 0; i < calls; i++)
                    filter.filter(&filter, nullptr);
                plainNs.push_back(double(system_time() - start) * 1000.0 / calls);
                start = system_time();
                for (int32 i = 0; i < calls; i++)
                    plugin_call(&filterSite, PluginSlot::kFilter,
                                [&] { filter.filter(&filter, nullptr); });
                guardedNs.push_back(double(system_time() - start) * 1000.0 / calls);
            });
        }
        const double perCall = median(guardedNs) - median(plainNs);
        printf(
            "per call: unguarded %.1f ns, guarded %.1f ns, the guard %.1f ns (goal <= 1000 ns)\n",
            median(plainNs), median(guardedNs), perCall);

        Chain chain;
        PluginSite mixerSite("bench", 1, "Copy Mixer", TC_MIXER_PLUGIN);
        PluginSite firstSite("bench", 2, "Invert A", TC_FILTER_PLUGIN);
        PluginSite secondSite("bench", 3, "Invert B", TC_FILTER_PLUGIN);
        PluginSite outputSite("bench", 4, "Drop Output", TC_OUTPUT_PLUGIN);
        PluginSite* const sites[4] = {&mixerSite, &firstSite, &secondSite, &outputSite};
        for (PluginSite* site : sites)
            site->SetRecordLine(record.Take(*site));
        mixerSite.SetInstance(&chain.mixer);
        firstSite.SetInstance(&chain.filters[0]);
        secondSite.SetInstance(&chain.filters[1]);
        outputSite.SetInstance(&chain.output);

        // Frame by frame, in pairs: the chain called plainly and guarded,
        // each handed to the lane as the pipeline hands it, so that a busy
        // machine slows both of a pair alike; the median of the pairs'
        // differences is the guard's. The hand-over itself, an empty job,
        // is the watchdog's cost beside it.
        std::vector<double> plainUs;
        std::vector<double> differencesUs;
        std::vector<double> handOverUs;
        for (int32 i = 0; i < frames * rounds; i++) {
            bigtime_t start = system_time();
            lane.Run([&] { plain_frame(chain); });
            const bigtime_t plain = system_time() - start;
            start = system_time();
            lane.Run([&] { guarded_frame(chain, sites); });
            const bigtime_t guarded = system_time() - start;
            start = system_time();
            lane.Run([] {});
            handOverUs.push_back(double(system_time() - start));
            plainUs.push_back(double(plain));
            differencesUs.push_back(double(guarded - plain));
        }
        const double perFrame = median(differencesUs);
        const double handOver = median(handOverUs);
        printf("per 1080p frame: the chain %.0f us; the guard %.1f us = %.3f %% of a %lld us tick; "
               "the hand-over to the lane %.1f us = %.3f %%; together %.3f %% (goal <= 1 %%)\n",
               median(plainUs), perFrame, perFrame * 100.0 / kTickUs,
               static_cast<long long>(kTickUs), handOver, handOver * 100.0 / kTickUs,
               (perFrame + handOver) * 100.0 / kTickUs);
        for (PluginSite* site : {&filterSite, &mixerSite, &firstSite, &secondSite, &outputSite}) {
            record.Give(site->RecordLine());
            site->Forget();
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
