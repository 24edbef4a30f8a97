#pragma once
// Media kinds, seek flags and the header that comes with each decoded buffer.

#include "SupportDefs.h"

enum media_type : int32 {
    B_MEDIA_NO_TYPE = -1,
    B_MEDIA_UNKNOWN_TYPE = 0,
    B_MEDIA_RAW_AUDIO = 1,
    B_MEDIA_RAW_VIDEO,
    B_MEDIA_VBL,
    B_MEDIA_TIMECODE,
    B_MEDIA_MIDI,
    B_MEDIA_TEXT,
    B_MEDIA_HTML,
    B_MEDIA_MULTISTREAM,
    B_MEDIA_PARAMETERS,
    B_MEDIA_ENCODED_AUDIO,
    B_MEDIA_ENCODED_VIDEO,
};

// Seeking a video track is exact: the next read delivers the frame asked for,
// whichever direction flag is given. A frame before 0 or after the last frame
// is clamped to 0 or to the end of the track (where reads fail).
enum media_seek_type : int32 {
    B_MEDIA_SEEK_CLOSEST_FORWARD = 1,
    B_MEDIA_SEEK_CLOSEST_BACKWARD = 2,
    B_MEDIA_SEEK_DIRECTION_MASK = 3,
};

// How playing will loop over a range of frames [start, end), told to a
// track so that the frames after each jump and turn are decoded before they
// are asked for.
enum media_loop_mode : int32 {
    B_MEDIA_NO_LOOP = 0,
    B_MEDIA_LOOP_FORWARD,        // after end - 1 the reads go on at start
    B_MEDIA_LOOP_BACKWARD,       // downward; after start they go on at end - 1
    B_MEDIA_LOOP_BACK_AND_FORTH, // upward to end, then downward to start, and so on
};

struct media_video_header {
    uint32 field_gamma;
    uint32 field_sequence; // the frame number, in presentation order
    uint16 field_number;
    uint16 pulldown_number;
    uint16 first_active_line;
    uint16 line_count;
};

struct media_header {
    media_type type;
    int32 size_used;      // bytes written into the caller's buffer
    bigtime_t start_time; // presentation time of the buffer, microseconds from the track's start
    union {
        media_video_header raw_video;
        char _reserved[64];
    } u;
};
