#pragma once
// Prints the show's counters on standard output once a second, as one line
// (FrameCounters::Line), when TC_PRINT_STATISTICS=1 asks for it: benches and
// scripts read the same figures as the Statistics window shows. It prints on
// a thread of its own, so an output nobody reads holds up only that thread.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "FrameCounters.h"

class StatisticsPrinter
{
public:
    static constexpr bigtime_t kPeriodUs = 1000000;

    // A printer if the environment asks for one, else null. A setting other
    // than 0 or 1 is said on standard error and taken as 0.
    static std::unique_ptr<StatisticsPrinter>
    IfAsked(std::shared_ptr<const FrameCounters> counters);

    explicit StatisticsPrinter(std::shared_ptr<const FrameCounters> counters);
    // Prints the last line and stops.
    ~StatisticsPrinter();

    StatisticsPrinter(const StatisticsPrinter&) = delete;
    StatisticsPrinter& operator=(const StatisticsPrinter&) = delete;

private:
    void Loop();

    std::shared_ptr<const FrameCounters> fCounters;
    std::mutex fLock;
    std::condition_variable fWake;
    bool fStopping = false;
    std::thread fThread;
};
