/*
 * Judges each frame by how far its offset, arrival less presentation time, lies above the anchor.
 */
#include "private/LiveClock.h"

#include <climits>
#include <cstdlib>

namespace kit_private
{

LiveClock::verdict LiveClock::Judge(int64 pts, bigtime_t now, bigtime_t* showAt)
{
    *showAt = now;
    if (pts == INT64_MIN)
        return SHOW;
    bool jumped = fHasLast && std::llabs(pts - fLastPts) > kClockJump;
    // A step of 48000 after a measured 40000 gives 41000: each new step weighs one eighth.
    if (fHasLast && pts > fLastPts && !jumped)
        fMeasured = fMeasured == 0 ? pts - fLastPts : (fMeasured * 7 + pts - fLastPts) / 8;
    fLastPts = pts;
    fHasLast = true;

    bigtime_t offset = now - pts;
    if (!fAnchored || jumped) {
        fAnchor = offset;
        fAnchored = true;
    }
    if (offset < fAnchor) {
        // An early paced frame waits out the difference; unpaced, its smaller offset becomes the
        // anchor.
        if (fPaced) {
            *showAt = now + (fAnchor - offset);
            fLateSince = 0;
            return SHOW;
        }
        fAnchor = offset;
    }
    if (offset - fAnchor <= kLateLimit) {
        fLateSince = 0;
        return SHOW;
    }
    if (fLateSince == 0)
        fLateSince = now;
    if (now - fLateSince < kLateForGood)
        return DROP;
    fAnchor = offset;
    fLateSince = 0;
    return SHOW;
}

} // namespace kit_private
