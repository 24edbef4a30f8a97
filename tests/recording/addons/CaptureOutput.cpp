// "capture_output": the "Frame Capture" output, which hands every frame it
// is given to the test's store (FrameCapture.h).

#include <TCPlugin.h>

#include "FrameCapture.h"

namespace {

void capture_output(tc_output_plugin*, BBitmap* frame) { capture_frame(frame); }

// The host deletes the record.
void capture_free(tc_output_plugin*) {}

BView* capture_ui(tc_output_plugin*) { return nullptr; }

void* instantiate_capture(void*)
{
    return new tc_output_plugin{capture_output, capture_free, capture_ui, nullptr};
}

tc_plugin gCapture = {TC_OUTPUT_PLUGIN, "Frame Capture", instantiate_capture};
tc_plugin* gPlugins[] = {&gCapture, nullptr};

} // namespace

TC_EXPORT tc_plugin** get_plugins()
{
    return gPlugins;
}
