#pragma once
// "Statistics": the show's own figures for the performer, opened from the
// patch bay's Options menu and refreshed four times a second: the output's
// frame rate, the frames made, the ticks skipped for coming too late, the
// source frames no output frame showed, and each source's frame rate.
//
// It reads the pipeline's counters (FrameCounters.h) and shares them, so it
// may close after the pipeline has gone when the program ends. It is not one
// of the windows the application counts: it quits with the program.

#include <memory>
#include <string>

#include <Window.h>

#include "FrameCounters.h"

class BMessageRunner;
class StatisticsValue;

class StatisticsWindow : public BWindow
{
public:
    static constexpr bigtime_t kRefreshUs = 250000;
    // The patch bay's menu item sends kOpen to its window.
    static constexpr uint32 kOpen = 'stat';

    StatisticsWindow(BPoint where, std::shared_ptr<const FrameCounters> counters);
    ~StatisticsWindow() override;

    void MessageReceived(BMessage* message) override;

    // The rows' value views, by name, in the order they are shown.
    static constexpr int32 kRows = 6;
    static const char* const kValueNames[kRows];
    // What each row shows for these figures.
    static std::string Value(const FrameStatistics& statistics, int32 row);

private:
    void Refresh();

    std::shared_ptr<const FrameCounters> fCounters;
    StatisticsValue* fValues[kRows];
    BMessageRunner* fRefresher;
};
