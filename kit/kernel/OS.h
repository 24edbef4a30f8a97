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

// A thread is created suspended; resume_thread starts it.
thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
status_t wait_for_thread(thread_id thread, status_t* exitValue);
// Linux cannot stop a thread from outside safely: this only reports whether the
// thread exists (B_OK) and marks it; the thread's own loop must end it.
status_t kill_thread(thread_id thread);
thread_id find_thread(const char* name);
status_t rename_thread(thread_id thread, const char* newName);
status_t set_thread_priority(thread_id thread, int32 priority);

// The one-item mailbox of each thread: send_data blocks while it is full.
status_t send_data(thread_id thread, int32 code, const void* buffer, size_t bufferSize);
int32 receive_data(thread_id* sender, void* buffer, size_t bufferSize);
bool has_data(thread_id thread);

// Microseconds of CLOCK_MONOTONIC.
bigtime_t system_time();
status_t snooze(bigtime_t microseconds);
status_t snooze_until(bigtime_t time, int timeBase);
