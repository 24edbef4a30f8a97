#pragma once
// The file formats and codecs the media kit writes, as the recorder offers
// them: by the kit's short names, with the names people read.

#include <string>
#include <vector>

struct MovieChoice {
    std::string shortName;  // "matroska", "libx264"
    std::string prettyName; // "Matroska movie", "H.264 (libx264)"
    std::string extension;  // a file format's, without the dot; "" for a codec
};

std::vector<MovieChoice> movie_file_formats();
// The codecs a file of that format can hold; none for a format the kit does not write.
std::vector<MovieChoice> movie_codecs_for(const std::string& format);
const MovieChoice* find_movie_choice(const std::vector<MovieChoice>& choices,
                                     const std::string& shortName);
// Whether the codec takes only even picture sizes in that format.
bool movie_codec_needs_even_size(const std::string& format, const std::string& codec);
