// "frame_checker": one filter, "Frame Checker", that leaves the frame alone
// and writes into the test log whether it is, pixel for pixel, a frame of a
// pattern source (the first row: "checked intact" or "checked damaged").
// Placed last in a chain, it sees every frame as the output gets it, on the
// pipeline's own thread, with no window reading behind it.

#include <TCPlugin.h>

#include "PatternSource.h"
#include "TestLog.h"

namespace
{

void check(tc_filter_plugin*, BBitmap* frame)
{
    const auto* row = static_cast<const uint32*>(frame->Bits());
    const int64 number = row[0] & 0xFF;
    const int32 which = (row[0] & 0x00FF0000) != 0 ? 1 : 0;
    const int32 width = frame->Bounds().IntegerWidth() + 1;
    bool intact = true;
    for (int32 x = 0; x < width; x++)
        intact = intact && row[x] == pattern_pixel(x, 0, number, which);
    testlog_write(intact ? "checked intact" : "checked damaged");
}

void free_checker(tc_filter_plugin*) {}

BView* no_view(tc_filter_plugin*)
{
    return nullptr;
}

void* instantiate_checker(void*)
{
    return new tc_filter_plugin{check, free_checker, no_view, nullptr};
}

tc_plugin gChecker = {TC_FILTER_PLUGIN, "Frame Checker", instantiate_checker};
tc_plugin* gPlugins[] = {&gChecker, nullptr};

} // namespace

TC_EXPORT tc_plugin** get_plugins()
{
    return gPlugins;
}
