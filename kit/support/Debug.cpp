/*
 * Reports debugger calls on stderr, counts them and passes the message to an optional hook.
 */
#include "Debug.h"

#include <atomic>
#include <cstdio>

namespace
{

std::atomic<debugger_hook> sHook{nullptr};
std::atomic<int32> sCalls{0};

} // namespace

void debugger(const char* message)
{
    if (message == nullptr)
        message = "(no message)";
    std::fprintf(stderr, "debugger: %s\n", message);
    sCalls.fetch_add(1, std::memory_order_relaxed);
    // Loaded once, so a hook cleared by another thread meanwhile cannot turn into a null call.
    if (debugger_hook hook = sHook.load())
        hook(message);
}

debugger_hook set_debugger_hook(debugger_hook hook)
{
    return sHook.exchange(hook);
}

int32 debugger_call_count()
{
    return sCalls.load(std::memory_order_relaxed);
}
