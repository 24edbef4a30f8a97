#pragma once
// A tempo from taps: the beat that fits the last taps best, from the
// second tap on. A pause longer than kTapPauseUs starts a new count, so a new
// tempo can be tapped in at any time.

#include <deque>
#include <optional>

#include <SupportDefs.h>

constexpr bigtime_t kTapPauseUs = 2000000;
constexpr size_t kTapsKept = 8;

class TapTempo
{
public:
    // The tempo in beats per minute once there are two taps.
    std::optional<double> Tap(bigtime_t whenUs);

private:
    std::deque<bigtime_t> fTaps;
};
