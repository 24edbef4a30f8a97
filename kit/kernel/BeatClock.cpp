/*
 * Keeps one tempo and the time of its beat zero for the whole process, guarded by a lock; a tempo
 * of 0 means unset.
 */
#include "BeatClock.h"

#include <cmath>
#include <mutex>

#include "Errors.h"

namespace
{

std::mutex gLock;
double gBpm = 0;
bigtime_t gAnchorUs = 0;

bool valid_bpm(double bpm)
{
    return std::isfinite(bpm) && bpm >= BBeatClock::kMinBpm && bpm <= BBeatClock::kMaxBpm;
}

} // namespace

namespace BBeatClock
{

status_t Set(double bpm, bigtime_t anchorUs)
{
    if (!valid_bpm(bpm))
        return B_BAD_VALUE;
    std::lock_guard<std::mutex> hold(gLock);
    gBpm = bpm;
    gAnchorUs = anchorUs;
    return B_OK;
}

status_t ChangeTempo(double bpm, bigtime_t nowUs)
{
    if (!valid_bpm(bpm))
        return B_BAD_VALUE;
    std::lock_guard<std::mutex> hold(gLock);
    if (gBpm > 0) {
        // Moves the anchor so that the beat count at nowUs stays the same. Two seconds after an
        // anchor of 0, 120 bpm has reached beat 4; at 160 bpm four beats take 1.5 s, so the anchor
        // becomes 0.5 s.
        const double beats = double(nowUs - gAnchorUs) * gBpm / 60e6;
        gAnchorUs = nowUs - bigtime_t(std::llround(beats * 60e6 / bpm));
    } else {
        gAnchorUs = nowUs;
    }
    gBpm = bpm;
    return B_OK;
}

bool Get(double* bpm, bigtime_t* anchorUs)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (gBpm <= 0)
        return false;
    *bpm = gBpm;
    *anchorUs = gAnchorUs;
    return true;
}

void Clear()
{
    std::lock_guard<std::mutex> hold(gLock);
    gBpm = 0;
    gAnchorUs = 0;
}

} // namespace BBeatClock
