/*
 * Sorts the key frames once, in the constructor, into a list of group starts that the lookups then
 * search by halving. Key frames outside the stream and duplicates are dropped. A start of -1
 * stands for the frames ahead of the first key frame, so each frame from 0 up has a group.
 */
#include "private/GroupIndex.h"

#include <algorithm>

namespace kit_private
{

GroupIndex::GroupIndex(std::vector<int64> keyFrames, int64 frameCount) : fFrameCount(frameCount)
{
    for (int64 key : keyFrames) {
        if (key >= 0 && key < frameCount)
            fStarts.push_back(key);
    }
    std::sort(fStarts.begin(), fStarts.end());
    fStarts.erase(std::unique(fStarts.begin(), fStarts.end()), fStarts.end());
    if (fStarts.empty() || fStarts[0] != 0)
        fStarts.insert(fStarts.begin(), -1);
    // With starts -1, 12 and 30 in 40 frames the lengths are 12, 18 and 10.
    for (size_t i = 0; i < fStarts.size(); i++) {
        int64 begin = std::max<int64>(fStarts[i], 0);
        int64 end = i + 1 < fStarts.size() ? fStarts[i + 1] : frameCount;
        fLongestGroup = std::max(fLongestGroup, end - begin);
    }
}

int64 GroupIndex::GroupStartFor(int64 frame) const
{
    auto it = std::upper_bound(fStarts.begin(), fStarts.end(), frame);
    return it == fStarts.begin() ? -1 : *(it - 1);
}

int64 GroupIndex::NextGroupStart(int64 frame) const
{
    auto it = std::upper_bound(fStarts.begin(), fStarts.end(), frame);
    return it == fStarts.end() ? fFrameCount : *it;
}

bool GroupIndex::PreviousGroupStart(int64 groupStart, int64* previous) const
{
    auto it = std::lower_bound(fStarts.begin(), fStarts.end(), groupStart);
    if (it == fStarts.begin())
        return false;
    *previous = *(it - 1);
    return true;
}

} // namespace kit_private
