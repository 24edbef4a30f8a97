// How long the plug-in manager's scan of an add-ons directory takes, each
// table read in a child process of its own, beside the same libraries loaded
// and asked for their tables in this process, in the same run.
//
//   engine_scan_bench [--libraries N] [--rounds N]
//
// The directory holds N copies of the recorder add-on under names of their
// own; each figure is the median of the rounds.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <OS.h>
#include <TCPlugin.h>
#include <image.h>

#include "AddOnDirectory.h"
#include "GraphicsPipeline.h"
#include "PluginManager.h"

namespace
{

int32 option(int argc, char** argv, const char* name, int32 fallback)
{
    for (int i = 1; i + 1 < argc; i++)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The table of every library, read in this process: what a scan without
// children would cost.
void scan_in_process(const std::string& directory)
{
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        image_id image = load_add_on(entry.path().c_str());
        if (image < 0)
            continue;
        void* symbol = nullptr;
        if (get_image_symbol(image, "get_plugins", B_SYMBOL_TYPE_TEXT, &symbol) == B_OK) {
            tc_plugin** table = reinterpret_cast<get_plugins_func>(symbol)();
            for (int32 i = 0; table != nullptr && table[i] != nullptr; i++)
                asm volatile("" ::"r"(table[i]->name) : "memory");
        }
        unload_add_on(image);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int32 libraries = option(argc, argv, "--libraries", 150);
    const int32 rounds = option(argc, argv, "--rounds", 5);
    AddOnDirectory dir;
    for (int32 i = 0; i < libraries; i++)
        dir.Copy("recorder_plugins", "recorders_" + std::to_string(i));

    auto* pipeline = new GraphicsPipeline();
    pipeline->Run();
    std::vector<double> childrenMs;
    std::vector<double> inProcessMs;
    int32 found = 0;
    for (int32 round = 0; round < rounds; round++) {
        bigtime_t start = system_time();
        auto* manager =
            new PluginManager(-1, -1, new BMessenger(pipeline), dir.path.c_str(), pipeline);
        childrenMs.push_back(double(system_time() - start) / 1000.0);
        type_code type;
        manager->filterCatalogue->GetInfo("desc", &type, &found);
        delete manager;
        start = system_time();
        scan_in_process(dir.path);
        inProcessMs.push_back(double(system_time() - start) / 1000.0);
    }
    printf("scan of %d libraries (%d filters found): in children %.0f ms, in this process "
           "%.0f ms (goal: start-up under 1000 ms)\n",
           libraries, found, median(childrenMs), median(inProcessMs));
    if (pipeline->Lock())
        pipeline->Quit();
    return 0;
}
