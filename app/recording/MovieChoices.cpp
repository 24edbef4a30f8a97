/*
 * Asks the media kit which file formats and encoders it has and turns the answers into MovieChoice
 * entries. Encoders are looked up for raw B_RGB32 video of a given size, so the size passed in can
 * change which codecs are listed.
 */
#include "MovieChoices.h"

#include <cstring>

#include <MediaFormats.h>

namespace {

// On success *found is left at the matching entry; its content means nothing after a miss.
bool file_format_named(const std::string& shortName, media_file_format* found)
{
    int32 cookie = 0;
    while (get_next_file_format(&cookie, found) == B_OK) {
        if (shortName == found->short_name)
            return true;
    }
    return false;
}

std::vector<MovieChoice> codecs_taking(const std::string& format, int32 width, int32 height)
{
    std::vector<MovieChoice> codecs;
    media_file_format file;
    if (!file_format_named(format, &file))
        return codecs;
    media_format input = {};
    input.type = B_MEDIA_RAW_VIDEO;
    input.u.raw_video.display.format = B_RGB32;
    input.u.raw_video.display.line_width = uint32(width);
    input.u.raw_video.display.line_count = uint32(height);
    int32 cookie = 0;
    media_codec_info codec;
    while (get_next_encoder(&cookie, &file, &input, nullptr, &codec) == B_OK)
        codecs.push_back({codec.short_name, codec.pretty_name, ""});
    return codecs;
}

} // namespace

std::vector<MovieChoice> movie_file_formats()
{
    std::vector<MovieChoice> formats;
    int32 cookie = 0;
    media_file_format format;
    while (get_next_file_format(&cookie, &format) == B_OK)
        formats.push_back({format.short_name, format.pretty_name, format.file_extension});
    return formats;
}

std::vector<MovieChoice> movie_codecs_for(const std::string& format)
{
    // Zero is the kit's wildcard, so the picture size is left open.
    return codecs_taking(format, 0, 0);
}

const MovieChoice* find_movie_choice(const std::vector<MovieChoice>& choices,
                                     const std::string& shortName)
{
    for (const MovieChoice& choice : choices) {
        if (choice.shortName == shortName)
            return &choice;
    }
    return nullptr;
}

bool movie_codec_needs_even_size(const std::string& format, const std::string& codec)
{
    // Refused at 17x17 but offered at 18x18 means yes; a codec missing from both lists gives
    // false. The temporary vectors last until the whole expression ends, so the pointers are still
    // valid when compared.
    return find_movie_choice(codecs_taking(format, 17, 17), codec) == nullptr &&
           find_movie_choice(codecs_taking(format, 18, 18), codec) != nullptr;
}
