#include "TapTempo.h"

std::optional<double> TapTempo::Tap(bigtime_t whenUs)
{
    if (!fTaps.empty() && (whenUs <= fTaps.back() || whenUs - fTaps.back() > kTapPauseUs))
        fTaps.clear();
    fTaps.push_back(whenUs);
    if (fTaps.size() > kTapsKept)
        fTaps.pop_front();
    if (fTaps.size() < 2)
        return std::nullopt;
    // The beat's length is the slope of the line through the taps, which
    // weighs an early or late tap in the middle less than one at an end.
    const double n = double(fTaps.size());
    const double meanIndex = (n - 1) / 2;
    double meanUs = 0;
    for (bigtime_t tap : fTaps)
        meanUs += double(tap - fTaps.front()) / n;
    double covariance = 0;
    double variance = 0;
    for (size_t i = 0; i < fTaps.size(); i++) {
        const double di = double(i) - meanIndex;
        covariance += di * (double(fTaps[i] - fTaps.front()) - meanUs);
        variance += di * di;
    }
    return 60e6 * variance / covariance;
}
