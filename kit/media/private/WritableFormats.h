#pragma once
// The file formats and encoders the media kit writes with, and which fit
// together: the one table behind get_next_file_format, get_next_encoder
// and the writer.

#include <string>

#include "MediaDefs.h"
#include "MediaFormats.h"

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/pixfmt.h>
}

namespace kit_private
{

enum WritableCodecBit : unsigned {
    kH264 = 1u << 0,
    kFfv1 = 1u << 1,
    kProRes = 1u << 2,
};

struct WritableCodec {
    unsigned bit;
    const char* shortName;
    const char* prettyName;
    const char* encoderName; // FFmpeg's
    AVCodecID id;
    AVPixelFormat pixelFormat; // what the B_RGB32 frames are converted to
    bool needsEvenSize;        // chroma subsampled in both directions
};

struct WritableFormat {
    const char* shortName;
    const char* prettyName;
    const char* mimeType;
    const char* extension;
    const char* muxerName; // FFmpeg's
    unsigned codecs;       // WritableCodecBit set
    const char* schemes;   // URL schemes it streams over, space separated; null: files only
};

int CountWritableFormats();
const WritableFormat& WritableFormatAt(int index);
int CountWritableCodecs();
const WritableCodec& WritableCodecAt(int index);

// By short name; null for a format or codec the kit does not write.
const WritableFormat* FindWritableFormat(const media_file_format* format);
const WritableCodec* FindWritableCodec(const media_codec_info* codec);

bool StreamsOver(const WritableFormat& format, const std::string& scheme);

void Describe(const WritableFormat& format, media_file_format* out);
void Describe(const WritableCodec& codec, media_codec_info* out);

} // namespace kit_private
