#pragma once
// The show's own counters, for the performer's Statistics window and for
// benches: what the pipeline made of its ticks and what it saw of each
// source. The pipeline thread counts; any thread reads. Each figure is one
// atomic value, so a reader may see one tick's figures half updated, never a
// torn one.
//
// Sources are seen through their timelines (FrameSchedule.h): between two
// output frames a source's next frame time moves on by as many periods as it
// made frames. One period is a new frame; none is a repeat (the output shows
// the frame it showed before); more are frames it made that no output frame
// showed, counted as dropped. A move that is not a whole number of periods
// is a new start of the timeline (a clip change, a pause, a stall) and
// counts as one new frame.

#include <atomic>
#include <string>

#include <OS.h>
#include <SupportDefs.h>

#include "FrameSchedule.h"

struct FrameStatistics {
    struct Source {
        bool seen;   // the source's timeline is known to the pipeline
        double rate; // frames it made a second, over the last whole second
        uint64 shown;
        uint64 repeated;
        uint64 dropped;
    };

    double outputRate; // frames made a second, over the last whole second
    uint64 framesMade;
    uint64 ticksSkipped;  // ticks that came too late to make a frame
    uint64 framesDropped; // both sources' dropped frames
    bigtime_t frameDurationUs;
    Source sources[2];
};

class FrameCounters
{
public:
    // How far off a whole number of periods a move may be and still count as
    // frames of one timeline: the waking jitter of a source that times each
    // frame from the last.
    static constexpr bigtime_t kTimelineSlackUs = 2000;
    static constexpr bigtime_t kRateWindowUs = 1000000;

    // Pipeline thread.
    void TickSkipped();
    void FrameMade();
    void SetFrameDuration(bigtime_t durationUs);
    // The slot's source as the frame just made saw it.
    void SourceSeen(int32 slot, const SourceTimeline& timeline);
    void SourceGone(int32 slot);
    // Works out the rates once a whole window has passed since the last time.
    void Roll(bigtime_t nowUs);

    // Any thread.
    FrameStatistics Read() const;
    // The figures on one line, as the program prints them when asked.
    static std::string Line(const FrameStatistics& statistics);

private:
    struct SourceCounts {
        std::atomic<bool> seen{false};
        std::atomic<double> rate{0};
        std::atomic<uint64> shown{0};
        std::atomic<uint64> repeated{0};
        std::atomic<uint64> dropped{0};
        // Pipeline thread only.
        bigtime_t lastNextUs = 0;
        uint64 madeInWindow = 0;
    };

    std::atomic<double> fOutputRate{0};
    std::atomic<uint64> fFramesMade{0};
    std::atomic<uint64> fTicksSkipped{0};
    std::atomic<bigtime_t> fFrameDuration{0};
    SourceCounts fSources[2];
    // Pipeline thread only.
    bigtime_t fWindowStartUs = 0;
    uint64 fMadeAtWindowStart = 0;
};
