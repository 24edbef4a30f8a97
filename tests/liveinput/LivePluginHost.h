#pragma once
// A Live Input instance driven as the host drives it: messengers to a
// recording pipeline and preview window, its frame loop on a thread of its
// own, and exit and free at the end.

#include <thread>

#include "ControlsTestSupport.h"
#include "LiveInput.h"
#include "Looper.h"

class LivePluginHost
{
public:
    LivePluginHost();
    ~LivePluginHost();
    LivePluginHost(const LivePluginHost&) = delete;
    LivePluginHost& operator=(const LivePluginHost&) = delete;

    // As the pipeline takes a frame: the number of the pattern it shows, under the lock.
    int ShownNumber();

    MessageLog pipelineLog, windowLog;
    tc_source_plugin* record = nullptr;
    live_input_private* data = nullptr;

private:
    BLooper* fSink = nullptr;
    RecordingHandler* fPipeline = nullptr;
    RecordingHandler* fWindow = nullptr;
    std::thread fRunner;
};
