/*
 * Keeps running totals and rates for the output and both sources. The counting calls raise the
 * totals and a plain tally per source, Roll turns the tallies into rates when a window closes, and
 * Read copies the figures into a snapshot that Line formats. Relaxed ordering is enough because no
 * figure is used to publish other data. SourceSeen compares with its own previous call, so it has
 * to be called once per frame made.
 */
#include "FrameCounters.h"

#include <cstdio>

void FrameCounters::TickSkipped()
{
    fTicksSkipped.fetch_add(1, std::memory_order_relaxed);
}

void FrameCounters::FrameMade()
{
    fFramesMade.fetch_add(1, std::memory_order_relaxed);
}

void FrameCounters::SetFrameDuration(bigtime_t durationUs)
{
    fFrameDuration.store(durationUs, std::memory_order_relaxed);
}

void FrameCounters::SourceSeen(int32 slot, const SourceTimeline& timeline)
{
    SourceCounts& source = fSources[slot];
    if (!timeline.Known()) {
        SourceGone(slot);
        return;
    }
    uint64 made = 1;
    // The move is rounded to the nearest whole number of periods. With a period of 40000, a move
    // of 80500 gives 2 periods and is 500 off: one frame shown, one dropped. A move of 0 gives 0,
    // a repeat. A move of 60000 gives 2 but is 20000 off, so it stays one new frame, as does a
    // move backwards.
    if (source.seen.load(std::memory_order_relaxed)) {
        const bigtime_t moveUs = timeline.nextUs - source.lastNextUs;
        const bigtime_t periods = (moveUs + timeline.periodUs / 2) / timeline.periodUs;
        const bigtime_t offUs = moveUs - periods * timeline.periodUs;
        if (moveUs >= 0 && offUs <= kTimelineSlackUs && offUs >= -kTimelineSlackUs)
            made = uint64(periods);
    }
    source.seen.store(true, std::memory_order_relaxed);
    source.lastNextUs = timeline.nextUs;
    // Dropped frames are included, so the rate is the source's own and not that of the frames
    // shown.
    source.madeInWindow += made;
    if (made == 0) {
        source.repeated.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    source.shown.fetch_add(1, std::memory_order_relaxed);
    if (made > 1)
        source.dropped.fetch_add(made - 1, std::memory_order_relaxed);
}

void FrameCounters::SourceGone(int32 slot)
{
    SourceCounts& source = fSources[slot];
    // Clearing seen makes the next SourceSeen count one new frame instead of measuring from an old
    // time. The totals stay.
    source.seen.store(false, std::memory_order_relaxed);
    source.rate.store(0, std::memory_order_relaxed);
    source.madeInWindow = 0;
}

void FrameCounters::Roll(bigtime_t nowUs)
{
    const uint64 made = fFramesMade.load(std::memory_order_relaxed);
    // 0 means that no window has begun: the first call only records where to count from.
    if (fWindowStartUs == 0) {
        fWindowStartUs = nowUs;
        fMadeAtWindowStart = made;
        return;
    }
    const bigtime_t windowUs = nowUs - fWindowStartUs;
    if (windowUs < kRateWindowUs)
        return;
    // The window's real length is used, as Roll comes with the ticks: 30 frames in 1200000 us are
    // 25 a second, not 30.
    const double seconds = double(windowUs) / 1e6;
    fOutputRate.store(double(made - fMadeAtWindowStart) / seconds, std::memory_order_relaxed);
    for (SourceCounts& source : fSources) {
        const bool seen = source.seen.load(std::memory_order_relaxed);
        source.rate.store(seen ? double(source.madeInWindow) / seconds : 0,
                          std::memory_order_relaxed);
        source.madeInWindow = 0;
    }
    fWindowStartUs = nowUs;
    fMadeAtWindowStart = made;
}

FrameStatistics FrameCounters::Read() const
{
    FrameStatistics statistics{};
    statistics.outputRate = fOutputRate.load(std::memory_order_relaxed);
    statistics.framesMade = fFramesMade.load(std::memory_order_relaxed);
    statistics.ticksSkipped = fTicksSkipped.load(std::memory_order_relaxed);
    statistics.frameDurationUs = fFrameDuration.load(std::memory_order_relaxed);
    for (int32 slot = 0; slot < 2; slot++) {
        const SourceCounts& counts = fSources[slot];
        FrameStatistics::Source& source = statistics.sources[slot];
        source.seen = counts.seen.load(std::memory_order_relaxed);
        source.rate = counts.rate.load(std::memory_order_relaxed);
        source.shown = counts.shown.load(std::memory_order_relaxed);
        source.repeated = counts.repeated.load(std::memory_order_relaxed);
        source.dropped = counts.dropped.load(std::memory_order_relaxed);
        // Summed from the values just copied, so the total agrees with the two sources' figures in
        // the same snapshot.
        statistics.framesDropped += source.dropped;
    }
    return statistics;
}

std::string FrameCounters::Line(const FrameStatistics& statistics)
{
    char text[512];
    int length = snprintf(text, sizeof text,
                          "statistics: output %.2f fps, made %llu, skipped %llu, dropped %llu, "
                          "interval %lld us",
                          statistics.outputRate, (unsigned long long)statistics.framesMade,
                          (unsigned long long)statistics.ticksSkipped,
                          (unsigned long long)statistics.framesDropped,
                          (long long)statistics.frameDurationUs);
    for (int32 slot = 0; slot < 2; slot++) {
        const FrameStatistics::Source& source = statistics.sources[slot];
        length += snprintf(text + length, sizeof text - size_t(length),
                           "; source %d %.2f fps, shown %llu, repeated %llu, dropped %llu",
                           int(slot + 1), source.rate, (unsigned long long)source.shown,
                           (unsigned long long)source.repeated, (unsigned long long)source.dropped);
    }
    return std::string(text, size_t(length));
}
