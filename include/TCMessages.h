#pragma once
// The message codes the program's loopers and the sources exchange.

#include "SupportDefs.h"

enum : uint32 {
    TC_INIT_TIMER = 'intm',          // GraphicsPipeline to itself: create the frame timer
    TC_GENERATE_FRAME = 'gnfm',      // frame timer: compose one frame
    TC_FRAMERATE_CHANGED = 'fmrt',   // "framerate" int64 period in µs, "which" int32
    TC_FRAME_SIZE_CHANGED = 'fmsz',  // "which" int32
    TC_SOURCE_READY = 'scrd',        // "which" int32
    // "bitmap" pointer, null for colour bars. The pointer is plain, and the
    // window reads the bitmap only when it handles the message, perhaps long
    // after it was sent, without the sender's lock. So a bitmap named in a
    // 'draw' is deleted only once that window has handled that 'draw', and
    // the one way to know is a TC_DRAW_FENCE sent after it and waited for
    // (wait_until_drawn and RetiredFrames, in RetiredFrames.h):
    // - the host frees a source only after the source's preview window has
    //   handled all the source sent before its exit returned, so a source
    //   that deletes its frames in free (and sends nothing after exit)
    //   needs nothing more;
    // - a source that replaces a frame while run goes on calls Sent before
    //   each 'draw', hands the frame it replaces to Retire (from any thread)
    //   and calls Collect on the thread that sends the 'draw's, between frames;
    // - the pipeline retires its output bitmap the same way.
    TC_DRAW = 'draw',
    TC_DRAW_FENCE = 'dfnc',          // waited for; any looper answers it by handling it
    TC_SOURCE_CHANGED = 'scch',      // "plugin" tc_source_plugin*, "which"
    TC_MIXER_CHANGED = 'mxch',       // "plugin" tc_mixer_plugin*, "which" -1
    TC_FILTER_ADDED = 'ftad',        // "plugin" tc_filter_plugin*, "which" position
    TC_OUTPUT_CHANGED = 'otch',      // "plugin" tc_output_plugin*, "which" -1
    TC_FILTER_MOVED = 'ftmv',        // "from" int32, "to" int32
    TC_SET_DEFAULT_OUTPUT = 'sdot',  // application adds "window" pointer
    TC_UNSET_DEFAULT_OUTPUT = 'udot',
    TC_SET_SOURCE_OUTPUTS = 'ssot',
    TC_START_SOURCE = 'stsc',        // "which"
    TC_STOP_SOURCE = 'spsc',         // "which"
    TC_GET_UI = 'ggui',              // "type", "which"; reply 'RPLY' with "view"
    TC_REPLY = 'RPLY',
    TC_LOAD_UI = 'ldui',             // "view" pointer
    TC_UNLOAD_UI = 'ului',           // "type", "which", "kill"
    TC_UNLOAD_PLUGIN = 'ulpi',       // "type", "which"/"plugin", "kill"
    TC_SOURCE_DRAG = 'sdnd',         // "name", "desc", "index"
    TC_MIXER_DRAG = 'mdnd',
    TC_FILTER_DRAG = 'fdnd',
    TC_OUTPUT_DRAG = 'odnd',
    TC_DRAG_OUT = 'cvdd',            // a loaded plug-in dragged out of its slot
    TC_LOAD_PLUGIN = 'ldpi',         // "name", "desc", "index", "which", "type"[, "window"]
    TC_PLUGIN_LOADED = 'pild',       // "desc", "type", "which"
    TC_GET_ALL_PLUGINS = 'gapi',     // reply: "sources", "mixers", "filters", "outputs", "leftout"
    TC_WINDOW_ADDED = 'wadd',
    TC_WINDOW_SUBTRACTED = 'wsub',
    TC_APP_IS_QUITTING = 'aiqt',
    TC_SEND_EMAIL = 'send',          // "which": button index of the about box
    // A plug-in instance faulted, threw or hung ("what" says how), or is held
    // by one that hung ("stranded"). To the plug-in manager: "site",
    // "plugin", "type", "what", "stranded"; from it to the application and
    // on to the main window, with "name" and, there, "which".
    TC_PLUGIN_FAILED = 'plfl',
    // The performer brings a plug-in left out back: "name" (library),
    // "index", "desc". The manager's reply: 'RPLY'.
    TC_BRING_BACK_PLUGIN = 'plbb',
    TC_FAILURE_ANSWERED = 'flan',    // "which": button index of the alert about a failed plug-in
};
