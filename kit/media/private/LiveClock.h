#pragma once
// A live stream's clock against ours, frame by frame: the stream's own
// period, which frames come too late to be shown, and, for a stream that
// arrives in bursts, when each frame is due.
//
// The anchor is the stream's presentation time less our arrival time at its
// earliest. A frame that arrives much later than that is a backlog (decoding
// fell behind, or a stall released a burst): it is dropped, and the reader
// skips to the next key frame. Lateness that lasts is the stream's clock
// having moved (a sender that paused, or restarted its numbering), and
// becomes the new anchor.

#include "SupportDefs.h"

namespace kit_private
{

class LiveClock
{
public:
    // paced: frames are shown on the stream's clock (HLS segments come all at
    // once), never early.
    explicit LiveClock(bool paced) : fPaced(paced) {}

    enum verdict { SHOW, DROP };
    // A frame with presentation time pts (INT64_MIN: none) decoded at now;
    // *showAt is when to show it (now, or later for a paced stream).
    verdict Judge(int64 pts, bigtime_t now, bigtime_t* showAt);

    // The period the presentation times show, microseconds; 0 until known.
    bigtime_t MeasuredPeriod() const { return fMeasured; }

    static constexpr bigtime_t kLateLimit = 250000;
    static constexpr bigtime_t kLateForGood = 500000;
    static constexpr bigtime_t kClockJump = 2000000;

private:
    bool fPaced;
    bool fAnchored = false;
    bigtime_t fAnchor = 0;
    bigtime_t fLateSince = 0;
    int64 fLastPts = 0;
    bool fHasLast = false;
    bigtime_t fMeasured = 0;
};

} // namespace kit_private
