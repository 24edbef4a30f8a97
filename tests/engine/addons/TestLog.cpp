/*
 * Collects lines in one vector behind a mutex. Taking them swaps the vector out, so each line is
 * returned once; the atomic flag lets a disabled write return without locking.
 */
#include "TestLog.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex gLock;
std::vector<std::string> gLines;
std::atomic<bool> gEnabled{true};

} // namespace

void testlog_write(const std::string& line)
{
    if (!gEnabled.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> guard(gLock);
    gLines.push_back(line);
}

std::vector<std::string> testlog_take()
{
    std::lock_guard<std::mutex> guard(gLock);
    std::vector<std::string> lines;
    lines.swap(gLines);
    return lines;
}

void testlog_enable(bool on)
{
    gEnabled.store(on, std::memory_order_relaxed);
}
