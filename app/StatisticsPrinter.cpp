/*
 * Writes the show's counters to standard output as one line per period, from a thread that starts
 * with the object and is joined by its destructor. The stop flag is guarded by the lock, and the
 * condition variable cuts the wait short.
 */
#include "StatisticsPrinter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::unique_ptr<StatisticsPrinter>
StatisticsPrinter::IfAsked(std::shared_ptr<const FrameCounters> counters)
{
    const char* setting = getenv("TC_PRINT_STATISTICS");
    if (setting == nullptr || strcmp(setting, "0") == 0 || setting[0] == '\0')
        return nullptr;
    if (strcmp(setting, "1") != 0) {
        fprintf(stderr, "TapiocaCircus: TC_PRINT_STATISTICS is \"%s\", not 0 or 1; not printing\n",
                setting);
        return nullptr;
    }
    return std::make_unique<StatisticsPrinter>(std::move(counters));
}

// fThread is declared last, so the lock, condition and flag exist before Loop runs.
StatisticsPrinter::StatisticsPrinter(std::shared_ptr<const FrameCounters> counters)
    : fCounters(std::move(counters)), fThread([this] { Loop(); })
{
}

StatisticsPrinter::~StatisticsPrinter()
{
    {
        std::lock_guard<std::mutex> guard(fLock);
        fStopping = true;
    }
    fWake.notify_all();
    fThread.join();
}

void StatisticsPrinter::Loop()
{
    std::unique_lock<std::mutex> lock(fLock);
    for (;;) {
        // True once fStopping is set. The read below comes after it, so the last line holds the
        // closing figures.
        const bool stopping = fWake.wait_for(lock, std::chrono::microseconds(kPeriodUs),
                                             [this] { return fStopping; });
        const std::string line = FrameCounters::Line(fCounters->Read());
        lock.unlock();
        printf("%s\n", line.c_str());
        fflush(stdout);
        lock.lock();
        if (stopping)
            return;
    }
}
