#pragma once
// Threads, thread mailboxes and the system clock.

#include "SupportDefs.h"

typedef int32 thread_id;
typedef int32 team_id;
typedef int32 port_id;
typedef int32 sem_id;

#define B_OS_NAME_LENGTH 32
#define B_INFINITE_TIMEOUT (INT64_MAX)

enum {
    B_LOW_PRIORITY = 5,
    B_NORMAL_PRIORITY = 10,
    B_DISPLAY_PRIORITY = 15,
    B_URGENT_DISPLAY_PRIORITY = 20,
    B_REAL_TIME_DISPLAY_PRIORITY = 100,
    B_URGENT_PRIORITY = 110,
    B_REAL_TIME_PRIORITY = 120,
};

enum { B_SYSTEM_TIMEBASE = 0 };

// Flags for the timeout variants of waits.
enum {
    B_TIMEOUT = 0x8,
    B_RELATIVE_TIMEOUT = 0x8,
    B_ABSOLUTE_TIMEOUT = 0x10,
};

typedef int32 (*thread_func)(void* data);

// A thread is created suspended; resume_thread starts it. Ids are positive
// and never reused within a run. The priority is applied as a nice value on a
// best-effort basis: lacking the right to raise it never fails the call.
thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data);
// B_BAD_THREAD_STATE when the thread is not suspended.
status_t resume_thread(thread_id thread);
// Joins the thread (resuming it if it was never resumed) and gives its exit
// value. The id is forgotten afterwards; waiting on oneself is B_NOT_ALLOWED.
status_t wait_for_thread(thread_id thread, status_t* exitValue);
// Linux cannot stop a running thread safely, so a live thread is left alone
// and the call answers B_NOT_ALLOWED: its own loop must end and be joined. A
// thread that was never resumed is really ended (B_OK; exit value
// B_INTERRUPTED). An unknown or finished thread is B_BAD_THREAD_ID.
status_t kill_thread(thread_id thread);
// find_thread(nullptr) is the caller's id; threads not made by spawn_thread
// get one on first use.
thread_id find_thread(const char* name);
status_t rename_thread(thread_id thread, const char* newName);
// Returns the previous priority, or B_BAD_THREAD_ID.
status_t set_thread_priority(thread_id thread, int32 priority);

// The one-item mailbox of each thread: send_data blocks while it is full and
// fails with B_BAD_THREAD_ID if the thread ends meanwhile; a thread sending to
// its own full mailbox gets B_WOULD_BLOCK instead of waiting for ever.
status_t send_data(thread_id thread, int32 code, const void* buffer, size_t bufferSize);
// Blocks until the caller's mailbox is full, copies at most bufferSize bytes
// and returns the code.
int32 receive_data(thread_id* sender, void* buffer, size_t bufferSize);
bool has_data(thread_id thread);

// Microseconds of CLOCK_MONOTONIC.
bigtime_t system_time();
status_t snooze(bigtime_t microseconds);
// Sleeps until an absolute system_time; only B_SYSTEM_TIMEBASE is known.
status_t snooze_until(bigtime_t time, int timeBase);
