/*
 * Lists what the kit can write, one entry per call, from the tables of writable formats and
 * codecs. The caller's cookie is the table index at which the next call resumes, so no state is
 * kept here between calls. An encoder is offered only if the file format, the linked libavcodec
 * and the wanted picture all allow it.
 */
#include <cstring>

#include "MediaDefs.h"
#include "MediaFormats.h"
#include "private/WritableFormats.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

using namespace kit_private;

status_t get_next_file_format(int32* cookie, media_file_format* format)
{
    if (!cookie || !format)
        return B_BAD_VALUE;
    if (*cookie < 0 || *cookie >= CountWritableFormats())
        return B_BAD_INDEX;
    Describe(WritableFormatAt((*cookie)++), format);
    return B_OK;
}

status_t get_next_encoder(int32* cookie, const media_file_format* fileFormat,
                          const media_format* input, media_format* output, media_codec_info* codec)
{
    if (!cookie || !codec)
        return B_BAD_VALUE;
    const WritableFormat* format = FindWritableFormat(fileFormat);
    if (!format)
        return B_MEDIA_BAD_FORMAT;
    media_raw_video_format picture = media_raw_video_format::wildcard;
    if (input) {
        if (input->type == B_MEDIA_RAW_VIDEO)
            picture = input->u.raw_video;
        else if (input->type == B_MEDIA_ENCODED_VIDEO)
            picture = input->u.encoded_video.output;
        else if (input->type != B_MEDIA_UNKNOWN_TYPE)
            return B_BAD_INDEX;
        if (picture.display.format != B_NO_COLOR_SPACE && picture.display.format != B_RGB32)
            return B_BAD_INDEX;
    }
    // Skipped entries advance the cookie too: if entries 0 and 1 do not fit and 2 does, the caller
    // gets 2 back with the cookie at 3.
    for (; *cookie >= 0 && *cookie < CountWritableCodecs(); ++*cookie) {
        const WritableCodec& candidate = WritableCodecAt(*cookie);
        if (!(format->codecs & candidate.bit) ||
            !avcodec_find_encoder_by_name(candidate.encoderName))
            continue;
        // An unset size is 0 by 0, which counts as even, so it rules out no codec.
        bool odd = picture.display.line_width % 2 || picture.display.line_count % 2;
        if (candidate.needsEvenSize && odd)
            continue;
        Describe(candidate, codec);
        if (output) {
            // The picture was copied out of input earlier, so clearing output does no harm even if
            // both point to one format.
            std::memset(output, 0, sizeof *output);
            output->type = B_MEDIA_ENCODED_VIDEO;
            output->u.encoded_video.output = picture;
            output->u.encoded_video.output.display.format = B_RGB32;
            output->u.encoded_video.encoding = candidate.id;
        }
        ++*cookie;
        return B_OK;
    }
    return B_BAD_INDEX;
}
