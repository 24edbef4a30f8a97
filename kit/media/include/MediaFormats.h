#pragma once
// Descriptions of raw and encoded media, as tracks report and negotiate them.

#include "GraphicsDefs.h"
#include "MediaDefs.h"

enum {
    B_VIDEO_TOP_LEFT_RIGHT = 1,
    B_VIDEO_BOTTOM_LEFT_RIGHT = 2,
};

// Zero in any field means "any value" when a format is asked for.
struct media_video_display_info {
    color_space format;
    uint32 line_width;    // pixels per line
    uint32 line_count;    // lines
    uint32 bytes_per_row; // the caller's row stride
    uint32 pixel_offset;
    uint32 line_offset;
    uint32 flags;
};

struct media_raw_video_format {
    float field_rate;
    uint32 interlace;
    uint32 first_active;
    uint32 last_active;
    uint32 orientation;
    uint16 pixel_width_aspect;
    uint16 pixel_height_aspect;
    media_video_display_info display;

    static const media_raw_video_format wildcard;
};

struct media_encoded_video_format {
    // The picture the decoder delivers.
    media_raw_video_format output;
    float avg_bit_rate;
    float max_bit_rate;
    uint32 encoding; // the codec, as a number private to the media kit
    uint32 frame_size;
    int16 forward_history;
    int16 backward_history;

    static const media_encoded_video_format wildcard;
};

struct media_raw_audio_format {
    float frame_rate;
    uint32 channel_count;
    uint32 format;
    uint32 byte_order;
    size_t buffer_size;

    static const media_raw_audio_format wildcard;
};

struct media_encoded_audio_format {
    media_raw_audio_format output;
    float bit_rate;
    uint32 encoding;
    size_t frame_size;

    static const media_encoded_audio_format wildcard;
};

// A plain record: all-zero bytes are a valid, empty format of type 0.
struct media_format {
    media_type type;
    type_code user_data_type;
    uint32 flags;
    union {
        media_raw_video_format raw_video;
        media_encoded_video_format encoded_video;
        media_raw_audio_format raw_audio;
        media_encoded_audio_format encoded_audio;
        char _reserved[128];
    } u;
};

// An encoder the kit writes with.
struct media_codec_info {
    char pretty_name[96];
    char short_name[32]; // "libx264", "ffv1", "prores"
    int32 id;            // the encoding, as in media_encoded_video_format::encoding
    int32 sub_id;
};

// The encoders that can write frames of *input (raw or encoded video; zero
// fields match anything) into a file of *fileFormat, one per call, *cookie
// starting at 0; B_BAD_INDEX after the last. *output, if given, becomes the
// encoded format to hand to BMediaFile::CreateTrack.
status_t get_next_encoder(int32* cookie, const media_file_format* fileFormat, const media_format* input,
                          media_format* output, media_codec_info* codec);
