#pragma once
// Guarded calls: foreign code (a plug-in) run on the calling thread so that
// a C++ exception it lets out, or a synchronous fault it raises on that
// thread (SIGSEGV, SIGBUS, SIGFPE, SIGILL, or an abort), ends the call
// instead of the process.
//
// What a guard can promise: the call stops at the fault and call_guarded
// returns on the same thread, with a stack overflow too (the handler runs on
// a signal stack of the thread's own). What it cannot: the abandoned call
// runs no destructor and releases no lock it held (its own, the kit's, the C
// library's), and whatever it wrote before it faulted stays written, in its
// memory or anyone's. The process goes on, but it may be damaged.
//
// Faults outside guarded calls, on any thread, go to whatever handled them
// before (the default action, a sanitizer's report), as if the guard did not
// exist. So does the abort that a sanitizer makes after a report of its own,
// inside a guarded call too: a sanitizer's finding is never swallowed.

#include "SupportDefs.h"

struct fault_info {
    int32 signal;   // the signal, or 0 for an exception
    void* address;  // the faulting address for a signal the hardware raised
    char what[120]; // the exception's what(), or the signal's name
};

typedef void (*guarded_func)(void* data);

// Runs call(data) on the calling thread. B_OK when it returned; B_ERROR when
// it was abandoned at a fault or an exception, with *fault saying which.
// Guarded calls nest: a fault ends the innermost.
status_t call_guarded(guarded_func call, void* data, fault_info* fault);

// A signal's name and what it means ("SIGSEGV, a bad memory access").
const char* signal_description(int32 signal);
