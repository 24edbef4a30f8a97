#pragma once
// "Movie Looper": the source plug-in that plays clips of movie files. The
// glue between the source record, its video reader and its settings view.

#include <atomic>

#include "Locker.h"
#include "TCPlugin.h"

class MovieLooperUI;
class VideoReader;

struct movie_looper_private {
    BMessenger* pipeline;
    BMessenger* window;
    VideoReader* reader;
    MovieLooperUI* view;
    // Replaced by every clip change on the settings view's thread, and by
    // every new frame on the run thread, under frame_lock; the settings view
    // holds the reader's lock too.
    BBitmap* frame;
    BLocker frame_lock;
    // Held by run for as long as it loops; exit takes it to wait for the end.
    BLocker run_lock;
    std::atomic<bool> quit;
    bool ready_sent;
    std::atomic<bool> stopped;
    int32 which;
    // The reader sets a time of its own for the next frame while it decodes
    // one ahead of its time; meanwhile (decoding odd) the next frame is
    // still the one due at decoding_next.
    std::atomic<int64> decoding{0};
    std::atomic<bigtime_t> decoding_next{0};
};

void* movie_looper_instantiate(void* argument);

void movie_looper_start(tc_source_plugin* self);
void movie_looper_stop(tc_source_plugin* self);
void movie_looper_run(tc_source_plugin* self);
void movie_looper_exit(tc_source_plugin* self);
void movie_looper_free(tc_source_plugin* self);
void movie_looper_lock(tc_source_plugin* self);
void movie_looper_unlock(tc_source_plugin* self);
BView* movie_looper_getUI(tc_source_plugin* self);
BBitmap* movie_looper_getFrame(tc_source_plugin* self);
BRect movie_looper_outputSize(tc_source_plugin* self);
bigtime_t movie_looper_nextFrameTime(tc_source_plugin* self);
