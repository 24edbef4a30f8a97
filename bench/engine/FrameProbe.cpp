// "Frame Probe", an output add-on for the show bench. For every output frame
// it writes a line to the file TC_FRAME_PROBE_LOG names: the time the frame
// reached the output, and the numbers its top and bottom bands carry (-1 for
// none). With TC_FRAME_PROBE_STALL=FIRST,COUNT,MICROSECONDS it makes COUNT
// ticks from output frame FIRST on slow, by sleeping that long in each.

#include <cstdio>
#include <cstdlib>

#include <Bitmap.h>
#include <OS.h>
#include <TCPlugin.h>

#include "BandedFrames.h"

namespace
{

struct probe {
    FILE* log = nullptr;
    int64 frames = 0;
    int64 stallFirst = -1;
    int64 stallCount = 0;
    bigtime_t stallUs = 0;
};

probe* probe_of(tc_output_plugin* self)
{
    return static_cast<probe*>(self->data);
}

void probe_output(tc_output_plugin* self, BBitmap* frame)
{
    probe* p = probe_of(self);
    const bigtime_t now = system_time();
    const BRect bounds = frame->Bounds();
    const int width = bounds.IntegerWidth() + 1, height = bounds.IntegerHeight() + 1;
    const int top =
        banded::Read(frame->Bits(), frame->BytesPerRow(), width, height, banded::Band::kTop);
    const int bottom =
        banded::Read(frame->Bits(), frame->BytesPerRow(), width, height, banded::Band::kBottom);
    if (p->log != nullptr) {
        fprintf(p->log, "%lld %d %d\n", (long long)now, top, bottom);
        // About once a second, so a reader is never far behind the show.
        if (p->frames % 30 == 29)
            fflush(p->log);
    }
    if (p->frames >= p->stallFirst && p->frames < p->stallFirst + p->stallCount)
        snooze(p->stallUs);
    p->frames++;
}

void probe_free(tc_output_plugin* self)
{
    probe* p = probe_of(self);
    if (p->log != nullptr)
        fclose(p->log);
    delete p;
}

BView* probe_ui(tc_output_plugin*)
{
    return nullptr;
}

void* probe_instantiate(void*)
{
    auto* p = new probe;
    if (const char* path = getenv("TC_FRAME_PROBE_LOG"))
        p->log = fopen(path, "w");
    if (const char* stall = getenv("TC_FRAME_PROBE_STALL")) {
        long long first = -1, count = 0, us = 0;
        if (sscanf(stall, "%lld,%lld,%lld", &first, &count, &us) == 3) {
            p->stallFirst = first;
            p->stallCount = count;
            p->stallUs = us;
        }
    }
    return new tc_output_plugin{probe_output, probe_free, probe_ui, p};
}

tc_plugin gProbe = {TC_OUTPUT_PLUGIN, "Frame Probe", probe_instantiate};
tc_plugin* gPlugins[] = {&gProbe, nullptr};

} // namespace

TC_EXPORT tc_plugin** get_plugins()
{
    return gPlugins;
}
