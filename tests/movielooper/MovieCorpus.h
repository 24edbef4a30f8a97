#pragma once
// Movie files as a performer's drive holds them, made by the ffmpeg tool at
// test time: the containers and codecs FFmpeg reads, odd widths, 10-bit,
// 4:2:2 and 4:4:4 pictures, variable frame rates, rotation, many streams,
// cover art, stills, damaged and truncated files and sounds. Each is played
// through the video reader forwards, backwards and back and forth.
//
// The suite plays a small share (tiny pictures, few frames); bench/media
// plays all of it, one process a file (media_corpus, bench/media/corpus).

#include <string>
#include <vector>

#include "SupportDefs.h"

namespace corpus
{

enum class Damage {
    None,
    TruncatedHalf,  // cut at half its length
    TruncatedTenth, // cut at a tenth
    Corrupted,      // every 97th byte of its second half changed
    Undecodable,    // an MP4 whose picture bytes are all zero
};

// What a file must do: a movie plays, or is refused with why; a sound (or
// anything else that is no movie) is skipped without a word.
enum class Kind {
    Movie,
    Sound,
};

struct Entry {
    std::string file;                   // name with extension; the extension picks the container
    std::vector<std::string> arguments; // for the ffmpeg tool, before the output
    Kind kind = Kind::Movie;
    Damage damage = Damage::None;
};

// The suite's share, or the whole corpus.
std::vector<Entry> Entries(bool whole);

// Makes entry in directory; false with the tool's complaint in error.
bool Make(const std::string& directory, const Entry& entry, std::string* path, std::string* error);

struct Outcome {
    status_t added = B_NO_INIT;
    std::string note;
    int64 frames = 0;
    int64 frameDurationUs = 0;
    // Frames shown forwards, backwards and back and forth: each read that put
    // a picture into the bitmap.
    int64 shown[3] = {};
};

// Adds the file to a video reader as the settings view does and, if it was
// added, plays up to readsPerDirection frames in each direction.
Outcome Play(const std::string& path, int readsPerDirection);

// What is wrong with the outcome for the entry; empty when nothing is.
std::string Judge(const Entry& entry, const Outcome& outcome);

} // namespace corpus
