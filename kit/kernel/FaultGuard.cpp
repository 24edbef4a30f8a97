#include "FaultGuard.h"

#include <cxxabi.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>

extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace
{

const int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Big enough for a sanitizer's handler, which ours passes faults on to.
const size_t kSignalStackSize = 256 * 1024;

struct GuardFrame {
    sigjmp_buf jump;
    GuardFrame* previous;
    volatile sig_atomic_t armed;
    volatile int signal;
    void* volatile address;
    sigset_t mask;
};

// Read by the handler: a plain pointer in the initial TLS block, which a
// handler may read at any moment.
__attribute__((tls_model("initial-exec"))) thread_local GuardFrame* tFrame = nullptr;

// The signal stack this thread was given for its guarded calls, if it had none.
class SignalStack
{
public:
    ~SignalStack()
    {
        if (fMemory == nullptr)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(fMemory, kSignalStackSize);
    }

    void Ensure()
    {
        if (fChecked)
            return;
        fChecked = true;
        stack_t current{};
        if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0)
            return;
        void* memory = mmap(nullptr, kSignalStackSize, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory == MAP_FAILED)
            return;
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = kSignalStackSize;
        if (sigaltstack(&stack, nullptr) != 0) {
            munmap(memory, kSignalStackSize);
            return;
        }
        fMemory = memory;
    }

private:
    bool fChecked = false;
    void* fMemory = nullptr;
};

thread_local SignalStack tSignalStack;

struct sigaction gPrevious[NSIG];
std::once_flag gInstalled;
std::atomic<bool> gSanitizerDying{false};

void on_sanitizer_death()
{
    gSanitizerDying.store(true);
}

// A fault the thread's own code raised, or an abort it called: not a signal
// another thread or process sent.
bool raised_by_this_thread(int signal, const siginfo_t* info)
{
    if (signal == SIGABRT)
        return info->si_code == SI_TKILL && info->si_pid == getpid();
    return info->si_code > 0;
}

void pass_on(int signal, siginfo_t* info, void* context)
{
    const struct sigaction& previous = gPrevious[signal];
    const bool isDefault = previous.sa_handler == SIG_DFL;
    const bool isIgnored = previous.sa_handler == SIG_IGN;
    if (!isDefault && !isIgnored) {
        if ((previous.sa_flags & SA_SIGINFO) != 0)
            previous.sa_sigaction(signal, info, context);
        else
            previous.sa_handler(signal);
        return;
    }
    // A fault cannot be ignored: returning would raise it again for ever.
    if (isIgnored && info->si_code <= 0)
        return;
    struct sigaction fallback {
    };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // A fault happens again when the handler returns, now with the default
    // action; a sent signal has to be sent again (it waits until we return).
    if (info->si_code <= 0)
        raise(signal);
}

void on_signal(int signal, siginfo_t* info, void* context)
{
    GuardFrame* frame = tFrame;
    if (frame != nullptr && frame->armed && !gSanitizerDying.load(std::memory_order_relaxed) &&
        raised_by_this_thread(signal, info)) {
        frame->armed = 0;
        frame->signal = signal;
        frame->address = signal == SIGABRT ? nullptr : info->si_addr;
        std::memcpy(&frame->mask, &static_cast<ucontext_t*>(context)->uc_sigmask, sizeof(sigset_t));
        siglongjmp(frame->jump, 1);
    }
    pass_on(signal, info, context);
}

void install()
{
    if (__sanitizer_set_death_callback != nullptr)
        __sanitizer_set_death_callback(on_sanitizer_death);
    for (int signal : kGuardedSignals) {
        struct sigaction action {
        };
        action.sa_sigaction = on_signal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, &gPrevious[signal]);
    }
}

void describe_signal(int signal, void* address, fault_info* fault)
{
    fault->signal = signal;
    fault->address = address;
    std::strncpy(fault->what, signal_description(signal), sizeof(fault->what) - 1);
    fault->what[sizeof(fault->what) - 1] = '\0';
}

void describe_exception(const char* what, fault_info* fault)
{
    fault->signal = 0;
    fault->address = nullptr;
    std::strncpy(fault->what, what != nullptr ? what : "", sizeof(fault->what) - 1);
    fault->what[sizeof(fault->what) - 1] = '\0';
}

} // namespace

status_t call_guarded(guarded_func call, void* data, fault_info* fault)
{
    std::call_once(gInstalled, install);
    tSignalStack.Ensure();

    GuardFrame frame;
    frame.previous = tFrame;
    frame.armed = 0;
    // No signal mask is saved here (that would cost a system call on every
    // call); the handler keeps the one the fault interrupted instead.
    if (sigsetjmp(frame.jump, 0) != 0) {
        tFrame = frame.previous;
        pthread_sigmask(SIG_SETMASK, &frame.mask, nullptr);
        describe_signal(frame.signal, frame.address, fault);
        return B_ERROR;
    }
    tFrame = &frame;
    frame.armed = 1;
    status_t status = B_OK;
    // The handlers stay armed: what() and the exception's destructor are the
    // plug-in's code too.
    try {
        call(data);
    } catch (abi::__forced_unwind&) {
        frame.armed = 0;
        tFrame = frame.previous;
        throw;
    } catch (const std::exception& exception) {
        describe_exception(exception.what(), fault);
        status = B_ERROR;
    } catch (...) {
        describe_exception("an exception of an unknown type", fault);
        status = B_ERROR;
    }
    frame.armed = 0;
    tFrame = frame.previous;
    return status;
}

const char* signal_description(int32 signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV, a bad memory access";
    case SIGBUS:
        return "SIGBUS, a bad memory access";
    case SIGFPE:
        return "SIGFPE, an arithmetic fault";
    case SIGILL:
        return "SIGILL, an illegal instruction";
    case SIGABRT:
        return "SIGABRT, an abort";
    case SIGKILL:
        return "SIGKILL, killed";
    case SIGTERM:
        return "SIGTERM, asked to end";
    case SIGSYS:
        return "SIGSYS, a bad system call";
    case SIGTRAP:
        return "SIGTRAP, a trap";
    case SIGPIPE:
        return "SIGPIPE, a write to a closed pipe";
    case SIGXCPU:
        return "SIGXCPU, out of processor time";
    case SIGXFSZ:
        return "SIGXFSZ, a file too large";
    default:
        return "a signal";
    }
}
