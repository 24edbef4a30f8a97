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

// Writing movies.

// What a file format can do, in media_file_format::capabilities.
enum : uint32 {
    B_WRITABLE = 0x2,
    B_KNOWS_ENCODED_VIDEO = 0x40,
    // Can be sent to a URL as a live stream, as well as written to a file.
    B_STREAMABLE = 0x10000,
};

struct media_file_format {
    uint32 capabilities;
    char mime_type[64];
    char pretty_name[64];
    char short_name[32]; // "mp4", "matroska", "mov", "flv", "mpegts"
    char file_extension[8];
};

// The file formats the kit writes, one per call, *cookie starting at 0;
// B_BAD_INDEX after the last.
status_t get_next_file_format(int32* cookie, media_file_format* format);

enum : uint32 {
    B_MEDIA_KEY_FRAME = 0x1,
};

// What comes with each frame handed to a writing track.
struct media_encode_info {
    uint32 flags;         // B_MEDIA_KEY_FRAME asks for a key frame here
    bigtime_t start_time; // the frame's time on the caller's clock, microseconds
};

// Where a written movie is. A file goes from connecting (opening) to live
// at once; a stream whose far end goes away is lost, then reconnecting,
// then live again.
enum media_write_state : int32 {
    B_MEDIA_WRITE_CONNECTING = 0,
    B_MEDIA_WRITE_LIVE,
    B_MEDIA_WRITE_LOST,
    B_MEDIA_WRITE_RECONNECTING,
    B_MEDIA_WRITE_FAILED, // writing stopped for good: status says why
    B_MEDIA_WRITE_CLOSED,
};

struct media_write_stats {
    media_write_state state;
    // B_OK while all is well; else why writing failed, or why the last
    // connection was lost or could not be made.
    status_t status;
    bigtime_t elapsed; // from the first frame's time to the last one's
    int64 frames_written;
    int64 frames_dropped; // handed in but never written
    int64 bytes_written;
    int32 connection_attempts; // a stream's, the first one included
    int32 reconnections;       // the attempts that brought a lost stream back
};
