/*
 * Posts copies of messages on a schedule. A BMessageRunner holds just a token and a status; the
 * schedule lives in one process-wide table owned by RunnerTimer, and the runner's methods check
 * their arguments before looking the token up there. A background thread, started by the first
 * Add, sleeps until the earliest deadline, posts what is due and moves the deadlines on. The
 * table, the token counter and the started flag share one mutex, which the thread gives up only
 * while it waits.
 */
#include "MessageRunner.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <OS.h>

#include "private/LooperPrivate.h"
#include "private/MessagePrivate.h"

namespace
{

using Clock = std::chrono::steady_clock;

struct RunnerEntry {
    BMessenger target;
    BMessage message;
    BMessenger replyTo;
    bigtime_t intervalUs;
    // Posts still to make, or -1 for no limit. Zero is never stored: the runner's constructor and
    // SetCount refuse it, and FireDue erases an entry that counts down to it.
    int32 remaining;
    Clock::time_point next;
};

// One thread serves every runner, sleeping until the earliest deadline on the
// monotonic clock. It posts under its mutex, so once a runner is removed no
// message of it can still arrive.
class RunnerTimer
{
public:
    static RunnerTimer& Get()
    {
        // The instance is never deleted, because the detached thread goes on using its mutex and
        // table until the process ends.
        static RunnerTimer* instance = new RunnerTimer;
        return *instance;
    }

    int32 Add(RunnerEntry entry)
    {
        std::lock_guard<std::mutex> guard(fMutex);
        if (!fStarted) {
            std::thread([this] { Loop(); }).detach();
            fStarted = true;
        }
        int32 token = fNextToken++;
        fEntries.emplace(token, std::move(entry));
        // The thread may be asleep until a later deadline than this entry's, or with no deadline
        // at all. Waking it makes it work out the earliest again.
        fChanged.notify_one();
        return token;
    }

    void Remove(int32 token)
    {
        std::lock_guard<std::mutex> guard(fMutex);
        // No wake-up is needed: at worst the thread wakes at the removed deadline, finds nothing
        // due and sleeps again. A token that FireDue has already erased is absent, which erase
        // accepts.
        fEntries.erase(token);
    }

    status_t SetInterval(int32 token, bigtime_t intervalUs)
    {
        std::lock_guard<std::mutex> guard(fMutex);
        auto it = fEntries.find(token);
        if (it == fEntries.end())
            return B_BAD_VALUE;
        it->second.intervalUs = intervalUs;
        it->second.next = Clock::now() + std::chrono::microseconds(intervalUs);
        fChanged.notify_one();
        return B_OK;
    }

    status_t SetNextTime(int32 token, bigtime_t when)
    {
        std::lock_guard<std::mutex> guard(fMutex);
        auto it = fEntries.find(token);
        if (it == fEntries.end())
            return B_BAD_VALUE;
        // system_time and the steady clock are both the monotonic clock, but
        // their zeros need not agree: the distance from now carries over.
        it->second.next = Clock::now() + std::chrono::microseconds(when - system_time());
        fChanged.notify_one();
        return B_OK;
    }

    status_t SetCount(int32 token, int32 count)
    {
        std::lock_guard<std::mutex> guard(fMutex);
        auto it = fEntries.find(token);
        if (it == fEntries.end())
            return B_BAD_VALUE;
        // The deadline does not change, so the thread can be left asleep.
        it->second.remaining = count;
        return B_OK;
    }

    status_t GetInfo(int32 token, bigtime_t* intervalUs, int32* count)
    {
        std::lock_guard<std::mutex> guard(fMutex);
        auto it = fEntries.find(token);
        if (it == fEntries.end())
            return B_BAD_VALUE;
        if (intervalUs != nullptr)
            *intervalUs = it->second.intervalUs;
        if (count != nullptr)
            *count = it->second.remaining;
        return B_OK;
    }

private:
    void Loop()
    {
        pthread_setname_np(pthread_self(), "message runner");
        std::unique_lock<std::mutex> lock(fMutex);
        for (;;) {
            if (fEntries.empty()) {
                fChanged.wait(lock);
                continue;
            }
            Clock::time_point earliest = Clock::time_point::max();
            for (const auto& [token, entry] : fEntries)
                earliest = std::min(earliest, entry.next);
            Clock::time_point now = Clock::now();
            // A wait can end early, through a change or spuriously, so each turn works from the
            // table again and not from the old deadline.
            if (now < earliest) {
                fChanged.wait_until(lock, earliest);
                continue;
            }
            FireDue(now);
        }
    }

    void FireDue(Clock::time_point now)
    {
        for (auto it = fEntries.begin(); it != fEntries.end();) {
            RunnerEntry& entry = it->second;
            if (entry.next > now) {
                ++it;
                continue;
            }
            auto copy = std::make_unique<BMessage>(entry.message);
            kit_private::MessageDelivery::Prepare(*copy, entry.replyTo, nullptr, false);
            // The timeout is 0 because the mutex is held: waiting here would hold up the other
            // runners and every caller of Add or Remove.
            status_t status = kit_private::deliver(entry.target, std::move(copy), 0);
            // These two results end the runner, and later calls with its token return B_BAD_VALUE.
            // After other failures the entry keeps its count and is tried again next period.
            if (status == B_BAD_PORT_ID || status == B_BAD_HANDLER) {
                it = fEntries.erase(it);
                continue;
            }
            if (status == B_OK && entry.remaining > 0 && --entry.remaining == 0) {
                it = fEntries.erase(it);
                continue;
            }
            // Ticks missed while the thread was late are skipped, not sent in a burst.
            auto period = std::chrono::microseconds(entry.intervalUs);
            auto behind = now - entry.next;
            // The deadline stays on its own grid. With a period of 100, a deadline of 1000 and now
            // at 1250, behind is 250, 250 / 100 + 1 is 3, and the next deadline is 1300. The
            // division relies on intervals being positive, which the constructor and
            // BMessageRunner::SetInterval check.
            entry.next += period * (behind / period + 1);
            ++it;
        }
    }

    std::mutex fMutex;
    std::condition_variable fChanged;
    std::map<int32, RunnerEntry> fEntries;
    int32 fNextToken = 1;
    bool fStarted = false;
};

} // namespace

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
                               int32 count)
    : BMessageRunner(target, message, interval, count, BMessenger())
{
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
                               int32 count, BMessenger replyTo)
    : fToken(-1), fStatus(B_OK)
{
    if (message == nullptr || interval <= 0 || count == 0 || count < -1)
        fStatus = B_BAD_VALUE;
    else if (!target.IsValid())
        fStatus = B_BAD_PORT_ID;
    if (fStatus != B_OK)
        return;
    // The first post comes one interval after construction, not at once.
    fToken =
        RunnerTimer::Get().Add(RunnerEntry{target, *message, replyTo, interval, count,
                                           Clock::now() + std::chrono::microseconds(interval)});
}

BMessageRunner::~BMessageRunner()
{
    if (fToken >= 0)
        RunnerTimer::Get().Remove(fToken);
}

status_t BMessageRunner::InitCheck() const
{
    return fStatus;
}

status_t BMessageRunner::SetInterval(bigtime_t interval)
{
    if (fStatus != B_OK)
        return fStatus;
    if (interval <= 0)
        return B_BAD_VALUE;
    return RunnerTimer::Get().SetInterval(fToken, interval);
}

status_t BMessageRunner::SetNextTime(bigtime_t when)
{
    if (fStatus != B_OK)
        return fStatus;
    return RunnerTimer::Get().SetNextTime(fToken, when);
}

status_t BMessageRunner::SetCount(int32 count)
{
    if (fStatus != B_OK)
        return fStatus;
    if (count == 0 || count < -1)
        return B_BAD_VALUE;
    return RunnerTimer::Get().SetCount(fToken, count);
}

status_t BMessageRunner::GetInfo(bigtime_t* interval, int32* count) const
{
    if (fStatus != B_OK)
        return fStatus;
    return RunnerTimer::Get().GetInfo(fToken, interval, count);
}
