#pragma once
// The plug-in contract: the only things the program and an add-on share.
//
// An add-on exports one C symbol, get_plugins, returning a null-terminated
// array of descriptors (static data, same order on every load). A
// descriptor's instantiate creates an instance record with the global new;
// the host calls the record's slots and deletes the record with the global
// delete right after its free slot returns.

#include "Bitmap.h"
#include "Messenger.h"
#include "Rect.h"
#include "SupportDefs.h"

class BView;

enum : int32 {
    TC_SOURCE_PLUGIN = 1,
    TC_MIXER_PLUGIN = 2,
    TC_FILTER_PLUGIN = 3,
    TC_OUTPUT_PLUGIN = 4,
};

struct tc_plugin {
    int32 type;
    // Display name; copied by the host, so it need only live while the add-on is loaded.
    const char* name;
    // Sources get a tc_source_args*, the others null. Returns a new record or null.
    void* (*instantiate)(void* argument);
};

// Lives only for the instantiate call. The two messengers were made by the
// host with new and belong to the instance from then on: it deletes them in free.
struct tc_source_args {
    BMessenger* pipeline; // gets 'fmrt', 'fmsz', 'scrd', each with "which"
    // The slot's preview window; gets 'draw' after each frame. How long a
    // frame named in a 'draw' must live: see TC_DRAW in TCMessages.h.
    BMessenger* window;
    int32 which;          // source slot: 0 or 1
};

// Threads: [app] application looper, [pm] plug-in manager looper,
// [gp] graphics pipeline looper, [st] the slot's source thread.
struct tc_source_plugin {
    void (*start)(tc_source_plugin* self);           // [app] resume producing frames
    void (*stop)(tc_source_plugin* self);            // [app] pause; run keeps running
    void (*run)(tc_source_plugin* self);             // [st] frame loop, returns after exit
    // [pm] make run return; wait for it. Not called when run never began
    // (the hand-over to the slot's thread failed): free follows at once.
    void (*exit)(tc_source_plugin* self);
    // [pm] release all but the record, frames included: by now the preview
    // window has drawn every 'draw' the instance sent.
    void (*free)(tc_source_plugin* self);
    void (*lock)(tc_source_plugin* self);            // [gp] hold the current frame still
    void (*unlock)(tc_source_plugin* self);          // [gp] end of lock
    BView* (*getUI)(tc_source_plugin* self);         // [app] settings view, owned by the instance
    BBitmap* (*getFrame)(tc_source_plugin* self);    // [gp] between lock/unlock; null if none
    BRect (*outputSize)(tc_source_plugin* self);     // [gp] on 'fmsz'
    bigtime_t (*nextFrameTime)(tc_source_plugin* self); // [gp] on 'fmrt' and 'scrd'
    void* data;                                      // private to the plug-in
};

struct tc_mixer_plugin {
    // [gp] each frame; either input may be null; output belongs to the host and
    // may be replaced between frames, so never keep it.
    void (*mix)(tc_mixer_plugin* self, BBitmap* first, BBitmap* second, BBitmap* output);
    void (*free)(tc_mixer_plugin* self);                         // [pm]
    BRect (*getOutputSize)(tc_mixer_plugin* self, BRect first, BRect second); // [gp]
    BView* (*getUI)(tc_mixer_plugin* self);                      // [app]
    void* data;
};

struct tc_filter_plugin {
    void (*filter)(tc_filter_plugin* self, BBitmap* frame); // [gp] in place
    void (*free)(tc_filter_plugin* self);                   // [pm]
    BView* (*getUI)(tc_filter_plugin* self);                // [app]
    void* data;
};

struct tc_output_plugin {
    void (*output)(tc_output_plugin* self, BBitmap* frame); // [gp]
    void (*free)(tc_output_plugin* self);                   // [pm]
    BView* (*getUI)(tc_output_plugin* self);                // [app]
    void* data;
};

typedef tc_plugin** (*get_plugins_func)();

#define TC_EXPORT extern "C" __attribute__((visibility("default")))
