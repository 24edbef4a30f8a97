// "hostile_plugins": one library for every way a plug-in goes wrong once the
// host makes and calls its instances. Like hostile_table it does what the
// file name it is loaded under says; its table holds one plug-in, "Hostile
// Filter", "Hostile Mixer", "Hostile Output" or "Hostile Source" followed by
// that name ("Hostile Filter filter_hang"), of the kind the name is about,
// which does nothing wrong but what the name says.
//
//   instantiate_crash, instantiate_throw, instantiate_hang   a filter's instantiate
//   instantiate_kill   a filter's instantiate ends the process with SIGKILL
//   null_slots         a filter record without its filter slot
//   free_crash         a filter whose free faults
//   filter_crash       scribbles over the frame, then writes to page zero
//   filter_throw, filter_abort, filter_fpe, filter_ill, filter_stack,
//   filter_hang        throws, aborts, divides by zero, runs an illegal
//                      instruction, overflows its stack, never returns
//   filter_overrun     writes far past the end of its frame
//   getui_crash        a filter whose getUI faults
//   mix_crash, mix_hang, size_crash    a mixer's mix, or its getOutputSize
//   output_crash       an output that faults
//   run_crash          a source whose run faults at once
//   frame_garbage      a source whose getFrame returns a pointer to nothing
//   lock_hang          a source whose lock never returns
//
// The sound parts: a filter leaves its frame alone, a mixer copies its first
// input into the output, a source of 160 x 120 sends 'fmrt', 'fmsz' and
// 'scrd' and then waits for its exit.

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include <Bitmap.h>
#include <Message.h>
#include <TCMessages.h>
#include <TCPlugin.h>

#include "FaultMakers.h"

namespace
{

void* instantiate_any(void* argument);

tc_plugin gDescriptor = {TC_FILTER_PLUGIN, "Hostile Filter", instantiate_any};
tc_plugin* gTable[] = {&gDescriptor, nullptr};

const std::string& behaviour()
{
    static const std::string name = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&instantiate_any), &info) == 0 ||
            info.dli_fname == nullptr)
            return std::string();
        const char* slash = std::strrchr(info.dli_fname, '/');
        return std::string(slash != nullptr ? slash + 1 : info.dli_fname);
    }();
    return name;
}

bool is(const char* name)
{
    return behaviour() == name;
}

bool starts(const char* prefix)
{
    return behaviour().rfind(prefix, 0) == 0;
}

void hang()
{
    for (;;)
        pause();
}

// Runs the named fault if this library is loaded under that name.
TC_FOREIGN_CODE void misbehave(const char* name, BBitmap* frame = nullptr)
{
    if (!is(name))
        return;
    const std::string& what = behaviour();
    if (what.find("crash") != std::string::npos) {
        if (frame != nullptr)
            std::memset(frame->Bits(), 0x5A, size_t(frame->BitsLength()));
        fault_makers::write_to_null_page();
    }
    if (what.find("throw") != std::string::npos)
        throw std::runtime_error("the hostile plug-in throws");
    if (what.find("hang") != std::string::npos)
        hang();
    if (what == "instantiate_kill")
        raise(SIGKILL);
    if (what == "filter_abort")
        abort();
    if (what == "filter_fpe")
        fault_makers::divide_by_zero();
    if (what == "filter_ill")
        fault_makers::illegal_instruction();
    if (what == "filter_stack")
        fault_makers::overflow_stack(0);
    if (what == "filter_overrun" && frame != nullptr)
        fault_makers::write_past(static_cast<char*>(frame->Bits()) + frame->BitsLength() +
                                 (size_t(1) << 40));
}

BView* no_view(void*)
{
    return nullptr;
}

void filter_frame(tc_filter_plugin*, BBitmap* frame)
{
    misbehave("filter_crash", frame);
    for (const char* name : {"filter_throw", "filter_abort", "filter_fpe", "filter_ill",
                             "filter_stack", "filter_hang", "filter_overrun"})
        misbehave(name, frame);
}

void free_filter(tc_filter_plugin*)
{
    misbehave("free_crash");
}

BView* filter_ui(tc_filter_plugin*)
{
    misbehave("getui_crash");
    return nullptr;
}

void mix(tc_mixer_plugin*, BBitmap* first, BBitmap*, BBitmap* output)
{
    misbehave("mix_crash");
    misbehave("mix_hang");
    if (first != nullptr && first->BitsLength() == output->BitsLength())
        std::memcpy(output->Bits(), first->Bits(), size_t(output->BitsLength()));
}

BRect mixer_size(tc_mixer_plugin*, BRect first, BRect second)
{
    misbehave("size_crash");
    return first.IsValid() ? first : second;
}

void output_frame(tc_output_plugin*, BBitmap*)
{
    misbehave("output_crash");
}

struct Source {
    BMessenger* pipeline;
    BMessenger* window;
    int32 which;
    std::atomic<bool> exiting{false};
};

Source* source_of(tc_source_plugin* self)
{
    return static_cast<Source*>(self->data);
}

void send(Source* source, uint32 what)
{
    BMessage message(what);
    message.AddInt32("which", source->which);
    if (what == TC_FRAMERATE_CHANGED)
        message.AddInt64("framerate", 10000);
    source->pipeline->SendMessage(&message);
}

void run_source(tc_source_plugin* self)
{
    misbehave("run_crash");
    Source* source = source_of(self);
    send(source, TC_FRAMERATE_CHANGED);
    send(source, TC_FRAME_SIZE_CHANGED);
    send(source, TC_SOURCE_READY);
    while (!source->exiting.load())
        usleep(1000);
}

void exit_source(tc_source_plugin* self)
{
    source_of(self)->exiting.store(true);
}

void free_source(tc_source_plugin* self)
{
    Source* source = source_of(self);
    delete source->pipeline;
    delete source->window;
    delete source;
}

void lock_source(tc_source_plugin*)
{
    misbehave("lock_hang");
}

void nothing(tc_source_plugin*) {}

BBitmap* source_frame(tc_source_plugin*)
{
    static BBitmap frame(BRect(0, 0, 159, 119), B_RGB32);
    if (is("frame_garbage"))
        return reinterpret_cast<BBitmap*>(16);
    return &frame;
}

BRect source_size(tc_source_plugin*)
{
    return BRect(0, 0, 159, 119);
}

bigtime_t next_frame(tc_source_plugin*)
{
    return system_time() + 10000;
}

void* instantiate_any(void* argument)
{
    misbehave("instantiate_crash");
    misbehave("instantiate_throw");
    misbehave("instantiate_hang");
    misbehave("instantiate_kill");
    switch (gDescriptor.type) {
    case TC_MIXER_PLUGIN:
        return new tc_mixer_plugin{mix, [](tc_mixer_plugin*) {}, mixer_size,
                                   reinterpret_cast<BView* (*)(tc_mixer_plugin*)>(no_view),
                                   nullptr};
    case TC_OUTPUT_PLUGIN:
        return new tc_output_plugin{output_frame, [](tc_output_plugin*) {},
                                    reinterpret_cast<BView* (*)(tc_output_plugin*)>(no_view),
                                    nullptr};
    case TC_SOURCE_PLUGIN: {
        auto* args = static_cast<tc_source_args*>(argument);
        auto* source = new Source;
        source->pipeline = args->pipeline;
        source->window = args->window;
        source->which = args->which;
        return new tc_source_plugin{
            nothing,      nothing,
            run_source,   exit_source,
            free_source,  lock_source,
            nothing,      reinterpret_cast<BView* (*)(tc_source_plugin*)>(no_view),
            source_frame, source_size,
            next_frame,   source};
    }
    }
    return new tc_filter_plugin{is("null_slots") ? nullptr : filter_frame, free_filter, filter_ui,
                                nullptr};
}

__attribute__((constructor)) void choose_kind()
{
    static std::string name;
    name = "Hostile Filter";
    if (starts("mix_") || starts("size_")) {
        gDescriptor.type = TC_MIXER_PLUGIN;
        name = "Hostile Mixer";
    } else if (starts("output_")) {
        gDescriptor.type = TC_OUTPUT_PLUGIN;
        name = "Hostile Output";
    } else if (starts("run_") || starts("frame_") || starts("lock_")) {
        gDescriptor.type = TC_SOURCE_PLUGIN;
        name = "Hostile Source";
    }
    name += " " + behaviour();
    gDescriptor.name = name.c_str();
}

} // namespace

TC_EXPORT tc_plugin** get_plugins()
{
    return gTable;
}
