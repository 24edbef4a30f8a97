/*
 * Runs pthreads under ids of its own, with a delayed start, an exit value and a one-item mailbox.
 * Each thread has a record in a registry, and one mutex guards both. spawn_thread makes a thread
 * that sleeps in thread_entry until it is resumed, waited for or killed; a thread made elsewhere
 * is adopted when it first asks for its own id or mail. finish marks the end, and a spawned
 * thread's record then stays until wait_for_thread collects it. Waits sleep on the record's own
 * condition variable and check their condition again at each wake.
 */
#include "OS.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{

enum class ThreadState { Suspended, Running, Finished };

// Shared by the registry, the thread itself and calls in progress, so a record taken out of the
// map stays usable for whoever still waits on it.
struct ThreadRecord {
    thread_id id = -1;
    std::string name;
    int32 priority = B_NORMAL_PRIORITY;
    // Made by spawn_thread (true) or given an id on demand (false).
    bool spawned = false;
    thread_func func = nullptr;
    void* data = nullptr;
    pthread_t handle{};
    // 0 until the thread has run far enough to record it. Name and priority changes before that
    // reach only the record, and thread_entry applies them.
    pid_t tid = 0;
    ThreadState state = ThreadState::Suspended;
    bool killedBeforeStart = false;
    status_t exitValue = B_OK;

    // True from a send until the owner receives; it marks a message even when that has no bytes.
    bool mailFull = false;
    int32 mailCode = 0;
    thread_id mailSender = -1;
    std::vector<uint8> mailData;

    // Signals state changes and the mailbox filling or emptying.
    std::condition_variable changed;
};

typedef std::shared_ptr<ThreadRecord> RecordRef;

// One lock for the table, every thread's state and every mailbox: the
// operations are short and this rules out lock-order mistakes.
struct Registry {
    std::mutex lock;
    std::map<thread_id, RecordRef> threads;
    // Ids begin at 1, which leaves 0 free to mean "not known yet" in tCurrentId.
    thread_id nextId = 1;
};

// Never destroyed: threads may still use it while the process exits.
Registry& registry()
{
    static Registry* instance = new Registry;
    return *instance;
}

void finish(const RecordRef& record, status_t exitValue)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    record->state = ThreadState::Finished;
    record->exitValue = exitValue;
    // Senders blocked on a full mailbox wake, see the state and return B_BAD_THREAD_ID.
    record->mailFull = false;
    record->mailData.clear();
    record->mailData.shrink_to_fit();
    // Nobody can wait for an adopted thread once it is gone.
    if (!record->spawned)
        r.threads.erase(record->id);
    record->changed.notify_all();
}

struct CurrentThread {
    RecordRef record;
    // Runs when the thread ends and takes an adopted thread out of the registry. A spawned thread
    // is left alone, as thread_entry finishes it with its real exit value.
    ~CurrentThread()
    {
        if (record && !record->spawned)
            finish(record, B_OK);
    }
};

thread_local CurrentThread tCurrent;
// A plain copy of the id: it stays readable while other thread-local objects
// are destroyed after tCurrent, and reading it costs nothing.
thread_local thread_id tCurrentId = 0;

// Linux has nice values rather than priorities; 10 is the normal priority.
int nice_for_priority(int32 priority)
{
    // Priority 5 gives nice 5, 10 gives 0, 15 gives -5, and 30 and above give -20, the lowest
    // Linux has.
    if (priority <= 0)
        return 19;
    if (priority < B_NORMAL_PRIORITY)
        return B_NORMAL_PRIORITY - priority;
    return -min_c(priority - int32(B_NORMAL_PRIORITY), int32(20));
}

// Best effort: raising a priority needs a privilege the user may not have.
void apply_priority(pid_t tid, int32 priority)
{
    if (tid > 0)
        setpriority(PRIO_PROCESS, id_t(tid), nice_for_priority(priority));
}

void apply_name(pthread_t handle, const std::string& name)
{
    // The kernel keeps 15 bytes of a thread name.
    char shortName[16] = {};
    std::strncpy(shortName, name.c_str(), sizeof(shortName) - 1);
    pthread_setname_np(handle, shortName);
}

std::string clip_name(const char* name)
{
    std::string clipped(name != nullptr ? name : "");
    if (clipped.size() > B_OS_NAME_LENGTH - 1)
        clipped.resize(B_OS_NAME_LENGTH - 1);
    return clipped;
}

// Returns the calling thread's record, making one on first use in a thread that spawn_thread did
// not start. It takes the registry lock for that, so the caller must not hold it.
RecordRef& current_record()
{
    RecordRef& record = tCurrent.record;
    if (record)
        return record;
    auto adopted = std::make_shared<ThreadRecord>();
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    adopted->name = name;
    adopted->spawned = false;
    adopted->handle = pthread_self();
    adopted->tid = gettid();
    adopted->state = ThreadState::Running;
    Registry& r = registry();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        adopted->id = r.nextId++;
        r.threads[adopted->id] = adopted;
    }
    record = adopted;
    tCurrentId = adopted->id;
    return record;
}

// The caller must hold the registry lock. An unknown id gives an empty reference.
RecordRef find_record(thread_id id)
{
    auto it = registry().threads.find(id);
    return it == registry().threads.end() ? RecordRef() : it->second;
}

void* thread_entry(void* argument)
{
    RecordRef record = *static_cast<RecordRef*>(argument);
    delete static_cast<RecordRef*>(argument);
    tCurrent.record = record;
    tCurrentId = record->id;
    Registry& r = registry();
    {
        // spawn_thread holds this lock until the handle and the map entry are set, so the thread
        // gets no further before its record is complete.
        std::unique_lock<std::mutex> guard(r.lock);
        record->tid = gettid();
        apply_name(pthread_self(), record->name);
        apply_priority(record->tid, record->priority);
        record->changed.wait(guard, [&] { return record->state != ThreadState::Suspended; });
    }
    status_t exitValue = B_INTERRUPTED;
    // Read without the lock: kill_thread sets it only while the thread is suspended, and that is
    // over.
    if (!record->killedBeforeStart)
        exitValue = record->func(record->data);
    finish(record, exitValue);
    return nullptr;
}

} // namespace

thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data)
{
    if (func == nullptr)
        return B_BAD_VALUE;
    auto record = std::make_shared<ThreadRecord>();
    record->name = clip_name(name != nullptr ? name : "unnamed thread");
    record->priority = priority;
    record->spawned = true;
    record->func = func;
    record->data = data;

    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.nextId == INT32_MAX)
        return B_NO_MORE_THREADS;
    record->id = r.nextId++;
    auto* argument = new RecordRef(record);
    pthread_t handle;
    if (pthread_create(&handle, nullptr, thread_entry, argument) != 0) {
        delete argument;
        return B_NO_MORE_THREADS;
    }
    // Nobody joins the pthread; wait_for_thread waits on the record instead, so the system may
    // free the thread's resources when it ends.
    pthread_detach(handle);
    record->handle = handle;
    r.threads[record->id] = record;
    return record->id;
}

status_t resume_thread(thread_id thread)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    RecordRef record = find_record(thread);
    if (!record || record->state == ThreadState::Finished)
        return B_BAD_THREAD_ID;
    if (record->state != ThreadState::Suspended)
        return B_BAD_THREAD_STATE;
    record->state = ThreadState::Running;
    record->changed.notify_all();
    return B_OK;
}

status_t wait_for_thread(thread_id thread, status_t* exitValue)
{
    // Asked before locking, because find_thread may take the same lock to adopt this thread, and a
    // std::mutex must not be locked twice.
    thread_id self = find_thread(nullptr);
    Registry& r = registry();
    std::unique_lock<std::mutex> guard(r.lock);
    RecordRef record = find_record(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    if (thread == self)
        return B_NOT_ALLOWED;
    // A thread that was never resumed would never end.
    if (record->state == ThreadState::Suspended) {
        record->state = ThreadState::Running;
        record->changed.notify_all();
    }
    record->changed.wait(guard, [&] { return record->state == ThreadState::Finished; });
    if (exitValue != nullptr)
        *exitValue = record->exitValue;
    // The record is collected once: a later call gets B_BAD_THREAD_ID, while calls already waiting
    // hold a reference and still return the value.
    r.threads.erase(thread);
    return B_OK;
}

status_t kill_thread(thread_id thread)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    RecordRef record = find_record(thread);
    if (!record || record->state == ThreadState::Finished)
        return B_BAD_THREAD_ID;
    // Only a spawned thread not yet resumed can be ended, by starting it without running func. A
    // running thread is not touched and gives B_NOT_ALLOWED.
    if (record->state == ThreadState::Suspended && record->spawned) {
        record->killedBeforeStart = true;
        record->state = ThreadState::Running;
        record->changed.notify_all();
        return B_OK;
    }
    return B_NOT_ALLOWED;
}

thread_id find_thread(const char* name)
{
    if (name == nullptr)
        return tCurrentId != 0 ? tCurrentId : current_record()->id;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // The map is ordered by id, so of several threads with one name the lowest id wins.
    for (const auto& [id, record] : r.threads) {
        if (record->state != ThreadState::Finished && record->name == name)
            return id;
    }
    return B_NAME_NOT_FOUND;
}

status_t rename_thread(thread_id thread, const char* newName)
{
    if (newName == nullptr)
        return B_BAD_VALUE;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    RecordRef record = find_record(thread);
    if (!record || record->state == ThreadState::Finished)
        return B_BAD_THREAD_ID;
    record->name = clip_name(newName);
    // Before it ends a thread takes the lock we hold, so its handle is still valid.
    if (record->tid != 0)
        apply_name(record->handle, record->name);
    return B_OK;
}

status_t set_thread_priority(thread_id thread, int32 priority)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    RecordRef record = find_record(thread);
    if (!record || record->state == ThreadState::Finished)
        return B_BAD_THREAD_ID;
    int32 old = record->priority;
    record->priority = priority;
    apply_priority(record->tid, priority);
    // Success gives back the former priority, not B_OK.
    return old;
}

status_t send_data(thread_id thread, int32 code, const void* buffer, size_t bufferSize)
{
    if (buffer == nullptr && bufferSize > 0)
        return B_BAD_VALUE;
    thread_id self = find_thread(nullptr);
    std::vector<uint8> copy;
    // Copied before the lock is taken, so a large message does not hold up other threads; a swap
    // later puts it in place.
    if (bufferSize > 0)
        copy.assign(static_cast<const uint8*>(buffer),
                    static_cast<const uint8*>(buffer) + bufferSize);

    Registry& r = registry();
    std::unique_lock<std::mutex> guard(r.lock);
    RecordRef record = find_record(thread);
    if (!record || record->state == ThreadState::Finished)
        return B_BAD_THREAD_ID;
    // Only the owner empties its mailbox, so waiting here could never end.
    if (thread == self && record->mailFull)
        return B_WOULD_BLOCK;
    // Several senders may wake at once; the first to get the lock fills the mailbox and the rest
    // sleep again.
    record->changed.wait(
        guard, [&] { return !record->mailFull || record->state == ThreadState::Finished; });
    if (record->state == ThreadState::Finished)
        return B_BAD_THREAD_ID;
    record->mailFull = true;
    record->mailCode = code;
    record->mailSender = self;
    record->mailData.swap(copy);
    record->changed.notify_all();
    return B_OK;
}

int32 receive_data(thread_id* sender, void* buffer, size_t bufferSize)
{
    if (buffer == nullptr && bufferSize > 0)
        return B_BAD_VALUE;
    RecordRef record = current_record();
    Registry& r = registry();
    std::unique_lock<std::mutex> guard(r.lock);
    record->changed.wait(guard, [&] { return record->mailFull; });
    // What does not fit is lost: 100 bytes sent to a buffer of 40 give 40, and the mailbox is
    // emptied all the same.
    size_t length = min_c(bufferSize, record->mailData.size());
    if (length > 0)
        std::memcpy(buffer, record->mailData.data(), length);
    if (sender != nullptr)
        *sender = record->mailSender;
    int32 code = record->mailCode;
    record->mailFull = false;
    record->mailData.clear();
    record->changed.notify_all();
    return code;
}

bool has_data(thread_id thread)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    RecordRef record = find_record(thread);
    return record && record->mailFull;
}
