/*
 * Runs code that crashes or throws inside call_guarded and checks that the process goes on, with
 * the cause described in a fault_info. The guarded helper lets a test pass any callable and get
 * status and fault back together, and kFaults pairs each fault with the signal and text expected.
 * The death tests cover the opposite: faults that must still end the process.
 */
#include <FaultGuard.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "FaultMakers.h"

namespace
{

struct Outcome {
    status_t status;
    fault_info fault;
};

Outcome guarded(const std::function<void()>& call)
{
    Outcome outcome{};
    // call_guarded takes a plain function and a data pointer, so a lambda without captures is
    // passed and the callable itself travels as the data. The const_cast only fits it to void*;
    // the lambda restores the const.
    outcome.status =
        call_guarded([](void* data) { (*static_cast<const std::function<void()>*>(data))(); },
                     const_cast<std::function<void()>*>(&call), &outcome.fault);
    return outcome;
}

// signal is 0 for C++ exceptions, which raise none. what need only occur somewhere in the reported
// text, as the test searches with strstr.
struct FaultCase {
    const char* name;
    std::function<void()> call;
    int32 signal;
    const char* what;
};

const FaultCase kFaults[] = {
    {"null page", [] { fault_makers::write_to_null_page(); }, SIGSEGV, "SIGSEGV"},
    {"division by zero", [] { fault_makers::divide_by_zero(); }, SIGFPE, "SIGFPE"},
    {"illegal instruction", [] { fault_makers::illegal_instruction(); }, SIGILL, "SIGILL"},
    {"abort", [] { std::abort(); }, SIGABRT, "SIGABRT"},
    {"stack overflow", [] { fault_makers::overflow_stack(0); }, SIGSEGV, "SIGSEGV"},
    {"bus error", [] { fault_makers::bus_error(); }, SIGBUS, "SIGBUS"},
    {"exception", [] { throw std::runtime_error("the plug-in gave up"); }, 0,
     "the plug-in gave up"},
    {"exception of no known type", [] { throw 42; }, 0, "an exception of an unknown type"},
};

} // namespace

TEST(FaultGuardTest, ACallThatReturnsIsOk)
{
    int calls = 0;
    Outcome outcome = guarded([&] { calls++; });
    EXPECT_EQ(outcome.status, B_OK);
    EXPECT_EQ(calls, 1);
}

// Each twice on one thread: the first recovery leaves the thread able to
// come back from the same fault again (its signal is not left blocked).
TEST(FaultGuardTest, EachFaultEndsTheCallNotTheProcess)
{
    for (const FaultCase& c : kFaults) {
        for (int round = 0; round < 2; round++) {
            Outcome outcome = guarded(c.call);
            EXPECT_EQ(outcome.status, B_ERROR) << c.name;
            EXPECT_EQ(outcome.fault.signal, c.signal) << c.name;
            EXPECT_NE(std::strstr(outcome.fault.what, c.what), nullptr)
                << c.name << ": " << outcome.fault.what;
        }
    }
    Outcome null = guarded([] { fault_makers::write_to_null_page(); });
    // The expected address is 16 and not null, so a guard that left the address at zero would fail
    // here.
    EXPECT_EQ(null.fault.address, reinterpret_cast<void*>(16));
}

TEST(FaultGuardTest, FaultsOnOtherThreadsEndOnlyTheirOwnCalls)
{
    // Thread 0 returns normally and the other two fault. Each thread writes its own slot, and the
    // slots are read after the joins, so no lock is needed.
    Outcome outcomes[3];
    std::thread threads[3];
    for (int i = 0; i < 3; i++)
        threads[i] = std::thread([&outcomes, i] {
            outcomes[i] = guarded([i] {
                // A signal handler cannot run on a stack that is used up, and an alternate signal
                // stack belongs to one thread, so the guard has to work on threads other than the
                // main one too.
                if (i == 1)
                    fault_makers::overflow_stack(0);
                if (i == 2)
                    fault_makers::write_to_null_page();
            });
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(outcomes[0].status, B_OK);
    EXPECT_EQ(outcomes[1].fault.signal, SIGSEGV);
    EXPECT_EQ(outcomes[2].fault.signal, SIGSEGV);
}

TEST(FaultGuardTest, GuardsNestAndAFaultEndsTheInnermost)
{
    bool after = false;
    Outcome inner{};
    Outcome outer = guarded([&] {
        // Control must come back here after the inner fault: after is then set, and the outer call
        // ends with B_OK.
        inner = guarded([] { fault_makers::divide_by_zero(); });
        after = true;
    });
    EXPECT_EQ(inner.fault.signal, SIGFPE);
    EXPECT_TRUE(after);
    EXPECT_EQ(outer.status, B_OK);
}

// Faults that no guarded call raised go where they went before: here the
// default action, or a sanitizer's report.
TEST(FaultGuardDeathTest, AFaultOutsideAGuardedCallStillEndsTheProcess)
{
    // One finished guarded call comes first, so the faults below also show that it leaves no
    // protection behind.
    guarded([] {});
    EXPECT_DEATH(fault_makers::write_to_null_page(), "");
    EXPECT_DEATH(std::abort(), "");
}

TEST(FaultGuardDeathTest, ASignalSentToAGuardedCallIsNotTakenForItsFault)
{
    // The signal number is that of a real fault, but it comes from kill and not from an
    // instruction of the guarded call.
    EXPECT_DEATH(guarded([] { kill(getpid(), SIGSEGV); }), "");
}

#if defined(__SANITIZE_ADDRESS__)
namespace
{

__attribute__((noinline)) void read_past(const int* block, int count)
{
    // volatile keeps the unused read from being optimised away. With count 4 on a block of four
    // ints, it touches the first int past the end.
    volatile int value = block[count];
    (void)value;
}

} // namespace

// The sanitizer's finding wins over the guard, inside a guarded call too.
TEST(FaultGuardDeathTest, ASanitizerReportStillEndsTheProcess)
{
    int* block = new int[4];
    EXPECT_DEATH(guarded([&] { read_past(block, 4); }), "heap-buffer-overflow");
    EXPECT_DEATH(read_past(block, 4), "heap-buffer-overflow");
    delete[] block;
}
#endif
