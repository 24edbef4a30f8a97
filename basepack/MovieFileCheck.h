#pragma once
// Whether a movie file can be played as a clip, and how: the video reader's
// checks before it adds a file, with what the performer is told.
//
// A file plays when its first video track that opens decodes to B_RGB32 and
// one of its first pictures really decodes, so that a damaged file is
// refused instead of listed and never drawn. Files that are no movies at all
// (a folder, a text, a sound) are refused without a word, as the clip list
// has always skipped them; a movie that cannot play is refused with why.
// Frame durations beyond what a movie has (a timestamp error, a cover
// picture at 90000 frames a second) are brought within 1/240 s and 10 s, and
// that is said too.

#include <string>

#include "Entry.h"
#include "SupportDefs.h"

struct MovieFileCheck {
    // B_OK; the file's own error when it cannot be opened; B_ERROR otherwise.
    status_t status = B_ERROR;
    // Of the track that plays, when status is B_OK.
    int32 track = -1;
    int64 frameCount = 0;
    int64 frameDuration = 0; // microseconds, as it is played
    // What to tell the performer, "name: why", or empty.
    std::string note;

    static MovieFileCheck Of(const entry_ref* ref);

    static constexpr int64 kShortestFrameUs = 1000000 / 240;
    static constexpr int64 kLongestFrameUs = 10000000;
};
