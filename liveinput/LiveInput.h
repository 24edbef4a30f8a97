#pragma once
// "Live Input": the source plug-in that shows a camera, the X screen or a
// stream from another machine, live. The glue between the source record,
// the kit's live stream and the settings view.
//
// The stream decodes on a thread of its own; the frame loop converts the
// newest frame into a bitmap the show does not read, then swaps it in under
// the frame lock, so the lock holds a frame still for the mixer and is
// never held across a decode or a network wait.

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "LiveChoice.h"
#include "LiveFrames.h"
#include "Locker.h"
#include "TCPlugin.h"

class LiveInputUI;

struct live_input_private {
    BMessenger* pipeline = nullptr;
    BMessenger* window = nullptr;
    int32 which = 0;
    LiveInputUI* view = nullptr;
    LiveChoice choice;

    // Guards frame, the counters below it and the swap of bitmaps.
    BLocker frame_lock{"live input frame"};
    BBitmap* frame = nullptr;
    int64 frame_sequence = 0; // the stream's number of the frame in `frame`
    int64 taken_sequence = 0; // the last one the show took
    bigtime_t taken_time = 0; // when it took it
    int64 frames_shown = 0;
    int64 frames_missed = 0; // swapped out before the show took them

    // Written by the frame loop only.
    LiveFrames frames;
    std::atomic<bigtime_t> next_frame_time{0};
    std::atomic<uint32> width{0};
    std::atomic<uint32> height{0};

    // Set when run has returned; exit waits for it. The host calls run once
    // for every instance, so exit also waits for a run that has not begun.
    std::mutex run_mutex;
    std::condition_variable run_changed;
    bool run_ended = false;
    std::atomic<bool> quit{false};
    std::atomic<bool> stopped{false};
    bool ready_sent = false;
};

void* live_input_instantiate(void* argument);

void live_input_start(tc_source_plugin* self);
void live_input_stop(tc_source_plugin* self);
void live_input_run(tc_source_plugin* self);
void live_input_exit(tc_source_plugin* self);
void live_input_free(tc_source_plugin* self);
void live_input_lock(tc_source_plugin* self);
void live_input_unlock(tc_source_plugin* self);
BView* live_input_getUI(tc_source_plugin* self);
BBitmap* live_input_getFrame(tc_source_plugin* self);
BRect live_input_outputSize(tc_source_plugin* self);
bigtime_t live_input_nextFrameTime(tc_source_plugin* self);
