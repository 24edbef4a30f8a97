#pragma once
// Where the groups of pictures of a video stream start. A group runs from a
// key frame up to the next one, and decoding any frame begins at the start
// of its group. Free of FFmpeg, so that what depends on it can be tried on
// made-up streams.

#include <vector>

#include "SupportDefs.h"

namespace kit_private
{

class GroupIndex
{
public:
    GroupIndex() = default;
    // keyFrames: the frame numbers of the key frames, in any order.
    GroupIndex(std::vector<int64> keyFrames, int64 frameCount);

    int64 CountFrames() const { return fFrameCount; }
    // The frames of the longest group.
    int64 LongestGroup() const { return fLongestGroup; }
    // The start of the group holding frame: -1 when the stream's first frame
    // is no key frame and frame comes before the first key frame, which
    // means "decode from the start of the file".
    int64 GroupStartFor(int64 frame) const;
    // The first key frame after frame; the frame count when there is none.
    int64 NextGroupStart(int64 frame) const;
    // The start of the group before the one starting at groupStart; false if none.
    bool PreviousGroupStart(int64 groupStart, int64* previous) const;

private:
    std::vector<int64> fStarts;
    int64 fFrameCount = 0;
    int64 fLongestGroup = 0;
};

} // namespace kit_private
