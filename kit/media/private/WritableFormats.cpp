/*
 * Holds two constant tables, one of codecs and one of file formats, tied together by bits: a
 * format's codecs field is the set of codec bits it accepts. The count and index functions list
 * the rows, the Find functions lead from the public structures back to a row by short name, and
 * the Describe functions fill those structures from a row. Returned pointers and references lead
 * into the static tables, so callers never free them.
 */
#include "private/WritableFormats.h"

#include <cstring>
#include <sstream>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace kit_private
{

namespace
{

const WritableCodec kCodecs[] = {
    {kH264, "libx264", "H.264 (libx264)", "libx264", AV_CODEC_ID_H264, AV_PIX_FMT_YUV420P, true},
    {kFfv1, "ffv1", "FFV1 lossless", "ffv1", AV_CODEC_ID_FFV1, AV_PIX_FMT_BGR0, false},
    {kProRes, "prores", "Apple ProRes 422", "prores_ks", AV_CODEC_ID_PRORES, AV_PIX_FMT_YUV422P10LE,
     false},
};

const WritableFormat kFormats[] = {
    {"mp4", "MPEG-4 movie", "video/mp4", "mp4", "mp4", kH264, nullptr},
    {"matroska", "Matroska movie", "video/x-matroska", "mkv", "matroska", kH264 | kFfv1 | kProRes,
     nullptr},
    {"mov", "QuickTime movie", "video/quicktime", "mov", "mov", kH264 | kProRes, nullptr},
    {"flv", "Flash video", "video/x-flv", "flv", "flv", kH264, "rtmp rtmps"},
    {"mpegts", "MPEG transport stream", "video/mp2t", "ts", "mpegts", kH264, "srt udp"},
};

// N comes from the destination array. The terminator is written by hand because strncpy adds none
// when the name fills the space: with N = 32, at most 31 characters are kept.
template <size_t N> void CopyName(char (&to)[N], const char* from)
{
    std::strncpy(to, from, N - 1);
    to[N - 1] = '\0';
}

} // namespace

int CountWritableFormats()
{
    return (int)(sizeof kFormats / sizeof kFormats[0]);
}

// index is not checked; it must lie between 0 and CountWritableFormats() - 1.
const WritableFormat& WritableFormatAt(int index)
{
    return kFormats[index];
}

int CountWritableCodecs()
{
    return (int)(sizeof kCodecs / sizeof kCodecs[0]);
}

const WritableCodec& WritableCodecAt(int index)
{
    return kCodecs[index];
}

const WritableFormat* FindWritableFormat(const media_file_format* format)
{
    if (!format)
        return nullptr;
    for (const WritableFormat& candidate : kFormats) {
        // The length limit keeps the comparison inside short_name even if the caller's array has
        // no terminator.
        if (std::strncmp(candidate.shortName, format->short_name, sizeof format->short_name) == 0)
            return &candidate;
    }
    return nullptr;
}

const WritableCodec* FindWritableCodec(const media_codec_info* codec)
{
    if (!codec)
        return nullptr;
    for (const WritableCodec& candidate : kCodecs) {
        // A codec in the table still yields null if the FFmpeg in use was built without its
        // encoder; WritableCodecAt makes no such check.
        if (std::strncmp(candidate.shortName, codec->short_name, sizeof codec->short_name) == 0)
            return avcodec_find_encoder_by_name(candidate.encoderName) ? &candidate : nullptr;
    }
    return nullptr;
}

// Compares whole words and case: "rtmp rtmps" matches "rtmp" but not "rtm" or "RTMP".
bool StreamsOver(const WritableFormat& format, const std::string& scheme)
{
    if (!format.schemes)
        return false;
    std::istringstream words(format.schemes);
    std::string word;
    while (words >> word) {
        if (word == scheme)
            return true;
    }
    return false;
}

void Describe(const WritableFormat& format, media_file_format* out)
{
    // Cleared first, so fields not filled below read as zero.
    std::memset(out, 0, sizeof *out);
    out->capabilities =
        B_WRITABLE | B_KNOWS_ENCODED_VIDEO | (format.schemes ? (uint32)B_STREAMABLE : 0u);
    CopyName(out->mime_type, format.mimeType);
    CopyName(out->pretty_name, format.prettyName);
    CopyName(out->short_name, format.shortName);
    CopyName(out->file_extension, format.extension);
}

void Describe(const WritableCodec& codec, media_codec_info* out)
{
    std::memset(out, 0, sizeof *out);
    CopyName(out->pretty_name, codec.prettyName);
    CopyName(out->short_name, codec.shortName);
    out->id = codec.id;
}

} // namespace kit_private
