/*
 * Reads and sleeps on the monotonic clock in microseconds, turning a relative sleep into an
 * absolute deadline.
 */
#include "OS.h"

#include <cerrno>
#include <ctime>

namespace
{

timespec to_timespec(bigtime_t microseconds)
{
    // 1500000 becomes 1 second and 500000000 nanoseconds.
    timespec ts;
    ts.tv_sec = time_t(microseconds / 1000000);
    ts.tv_nsec = long(microseconds % 1000000) * 1000;
    return ts;
}

} // namespace

bigtime_t system_time()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return bigtime_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

status_t snooze(bigtime_t microseconds)
{
    if (microseconds <= 0)
        return B_OK;
    bigtime_t now = system_time();
    // Tested by subtraction, because now + microseconds could overflow; a sleep that long gets
    // INT64_MAX as its deadline.
    bigtime_t deadline = microseconds > INT64_MAX - now ? INT64_MAX : now + microseconds;
    return snooze_until(deadline, B_SYSTEM_TIMEBASE);
}

status_t snooze_until(bigtime_t time, int timeBase)
{
    if (timeBase != B_SYSTEM_TIMEBASE)
        return B_BAD_VALUE;
    if (time <= 0)
        return B_OK;
    // An absolute deadline does not drift when a signal interrupts the sleep.
    timespec deadline = to_timespec(time);
    // clock_nanosleep returns the error number itself and does not set errno.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
    return B_OK;
}
