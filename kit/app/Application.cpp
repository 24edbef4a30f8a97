#include "Application.h"

#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "AppDefs.h"
#include "ApplicationDisplay.h"
#include "Message.h"
#include "private/LaunchLock.h"
#include "private/LooperPrivate.h"

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

namespace kit_private
{

namespace
{

struct Arguments {
    bool overridden = false;
    std::vector<std::string> values;
};

Arguments& arguments()
{
    static Arguments* instance = new Arguments;
    return *instance;
}

std::vector<std::string> read_cmdline()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> values;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        values.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return values;
}

// A writable copy in the argc/argv shape the hooks and ArgvReceived expect.
struct ArgVector {
    explicit ArgVector(const std::vector<std::string>& values) : storage(values)
    {
        for (std::string& value : storage)
            pointers.push_back(value.data());
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(storage.size()); }
    char** argv() { return pointers.data(); }

    std::vector<std::string> storage;
    std::vector<char*> pointers;
};

std::vector<std::string> app_arguments()
{
    Arguments& args = arguments();
    return args.overridden ? args.values : read_cmdline();
}

// A window and the looper it is: the application quits windows as loopers
// without knowing the window class, which lives above it.
struct WindowEntry {
    BWindow* window;
    BLooper* looper;
};

// Windows may still be closing on their own threads while the process exits,
// so the list is never destroyed.
std::mutex& windows_lock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::vector<WindowEntry>& windows()
{
    static std::vector<WindowEntry>* list = new std::vector<WindowEntry>;
    return *list;
}

std::vector<BLooper*> window_loopers()
{
    std::lock_guard<std::mutex> lock(windows_lock());
    std::vector<BLooper*> loopers;
    for (const WindowEntry& entry : windows())
        loopers.push_back(entry.looper);
    return loopers;
}

std::atomic<ApplicationDisplay*> sGivenDisplay{nullptr};

std::string executable_path()
{
    std::vector<char> buffer(4096);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return std::string();
    return std::string(buffer.data(), static_cast<size_t>(length));
}

} // namespace

void set_application_display(ApplicationDisplay* display)
{
    sGivenDisplay.store(display, std::memory_order_release);
}

void add_window(BWindow* window, BLooper* looper)
{
    std::lock_guard<std::mutex> lock(windows_lock());
    windows().push_back({window, looper});
}

void remove_window(BWindow* window)
{
    std::lock_guard<std::mutex> lock(windows_lock());
    std::erase_if(windows(), [window](const WindowEntry& entry) { return entry.window == window; });
}

void set_app_arguments(int argc, const char* const* argv)
{
    Arguments& args = arguments();
    args.overridden = true;
    args.values.clear();
    for (int i = 0; i < argc; i++)
        args.values.emplace_back(argv[i] != nullptr ? argv[i] : "");
}

} // namespace kit_private

using kit_private::LooperState;

namespace
{

constexpr bigtime_t kExitLockTimeoutUs = 1000000;

} // namespace

app_info::app_info() : thread(-1), team(-1), port(-1), flags(0), signature{} {}

BApplication::BApplication(const char* signature)
    : BApplication(signature, B_MULTIPLE_LAUNCH, nullptr)
{
}

BApplication::BApplication(const char* signature, status_t* error)
    : BApplication(signature, B_MULTIPLE_LAUNCH, error)
{
}

BApplication::BApplication(const char* signature, uint32 flags, status_t* error)
    : BLooper("application"), fFlags(flags & B_LAUNCH_MASK), fInitStatus(B_NO_INIT),
      fDisplay(nullptr), fCursorHidden(false), fReadyToRunDone(false), fDisplayStarted(false)
{
    Init(signature, error);
}

void BApplication::Init(const char* signature, status_t* error)
{
    fInitStatus = B_OK;
    if (signature == nullptr || strncasecmp(signature, "application/", 12) != 0 ||
        strlen(signature) >= B_MIME_TYPE_LENGTH) {
        fInitStatus = B_BAD_VALUE;
    } else if (be_app != nullptr) {
        fInitStatus = B_NOT_ALLOWED;
    } else {
        fSignature = signature;
        kit_private::ApplicationDisplay* given =
            kit_private::sGivenDisplay.load(std::memory_order_acquire);
        fDisplay = given != nullptr ? given : &kit_private::kit_display();
        if (fFlags != B_MULTIPLE_LAUNCH) {
            // One instance per user and display: programs on two displays
            // (private X servers of tests, for one) do not meet.
            kit_private::ArgVector args(kit_private::app_arguments());
            auto lock = std::make_unique<kit_private::LaunchLock>();
            std::string message;
            fInitStatus =
                lock->Acquire(fSignature, fDisplay->Name(args.argc(), args.argv()), &message);
            if (fInitStatus == B_OK)
                fLaunchLock = std::move(lock);
            else if (!message.empty())
                fprintf(stderr, "%s\n", message.c_str());
        }
    }
    if (fInitStatus == B_OK) {
        be_app = this;
        be_app_messenger = BMessenger(nullptr, this);
        kit_private::ArgVector args(kit_private::app_arguments());
        std::string message;
        fInitStatus = fDisplay->Start(args.argc(), args.argv(), &message);
        fDisplayStarted = fInitStatus == B_OK;
        if (!fDisplayStarted && !message.empty())
            fprintf(stderr, "%s\n", message.c_str());
    }
    if (error != nullptr)
        *error = fInitStatus;
}

BApplication::~BApplication()
{
    if (be_app == this) {
        // Window threads still running would outlive the display and us. A
        // window that never ran may be locked for good by the thread that
        // built it: it is left alone rather than hanging the exit.
        for (BLooper* looper : kit_private::window_loopers())
            if (kit_private::lock_looper_if_alive(looper, kExitLockTimeoutUs))
                looper->Quit();
        if (fDisplayStarted)
            fDisplay->Stop();
        be_app = nullptr;
    }
    fLaunchLock.reset();
}

status_t BApplication::InitCheck() const
{
    return fInitStatus;
}

thread_id BApplication::Run()
{
    if (fInitStatus != B_OK)
        return fInitStatus;
    std::shared_ptr<LooperState> state = LooperState::Of(this);
    state->EnqueueFirst(std::make_unique<BMessage>(B_READY_TO_RUN));
    std::vector<std::string> args = kit_private::app_arguments();
    if (args.size() > 1) {
        auto argv = std::make_unique<BMessage>(B_ARGV_RECEIVED);
        argv->AddInt32("argc", static_cast<int32>(args.size()));
        for (const std::string& arg : args)
            argv->AddString("argv", arg.c_str());
        state->EnqueueFirst(std::move(argv));
    }
    RunOnCurrentThread();
    return Thread();
}

void BApplication::Quit()
{
    std::shared_ptr<LooperState> state = LooperState::Of(this);
    bool running;
    {
        std::lock_guard<std::mutex> guard(state->startMutex);
        running = state->running;
    }
    // Before Run there is no loop to end, and the object is the program's.
    if (running)
        BLooper::Quit();
    else
        state->RequestQuit();
}

bool BApplication::QuitRequested()
{
    for (BLooper* looper : kit_private::window_loopers()) {
        if (!kit_private::lock_looper_if_alive(looper))
            continue;
        if (!looper->QuitRequested()) {
            looper->Unlock();
            return false;
        }
        looper->Quit();
    }
    return true;
}

void BApplication::ReadyToRun() {}

void BApplication::AboutRequested() {}

void BApplication::ArgvReceived(int32, char**) {}

void BApplication::RefsReceived(BMessage*) {}

void BApplication::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (handler != this) {
        BLooper::DispatchMessage(message, handler);
        return;
    }
    switch (message->what) {
    case B_READY_TO_RUN:
        if (!fReadyToRunDone) {
            fReadyToRunDone = true;
            ReadyToRun();
        }
        break;
    case B_ARGV_RECEIVED: {
        std::vector<std::string> values;
        const char* arg = nullptr;
        for (int32 i = 0; message->FindString("argv", i, &arg) == B_OK; i++)
            values.emplace_back(arg);
        kit_private::ArgVector args(values);
        ArgvReceived(args.argc(), args.argv());
        break;
    }
    case B_REFS_RECEIVED:
        RefsReceived(message);
        break;
    case B_ABOUT_REQUESTED:
        AboutRequested();
        break;
    case B_QUIT_REQUESTED:
        if (QuitRequested())
            Quit();
        break;
    default:
        BLooper::DispatchMessage(message, handler);
        break;
    }
}

void BApplication::HideCursor()
{
    if (fDisplay != nullptr)
        fDisplay->SetCursorVisible(false);
    fCursorHidden = true;
}

void BApplication::ShowCursor()
{
    if (fDisplay != nullptr)
        fDisplay->SetCursorVisible(true);
    fCursorHidden = false;
}

bool BApplication::IsCursorHidden() const
{
    return fCursorHidden;
}

int32 BApplication::CountWindows() const
{
    std::lock_guard<std::mutex> lock(kit_private::windows_lock());
    return static_cast<int32>(kit_private::windows().size());
}

BWindow* BApplication::WindowAt(int32 index) const
{
    std::lock_guard<std::mutex> lock(kit_private::windows_lock());
    const std::vector<kit_private::WindowEntry>& list = kit_private::windows();
    return index >= 0 && index < static_cast<int32>(list.size()) ? list[index].window : nullptr;
}

status_t BApplication::GetAppInfo(app_info* info) const
{
    if (info == nullptr)
        return B_BAD_VALUE;
    if (fInitStatus != B_OK)
        return fInitStatus;
    info->thread = Thread();
    info->team = getpid();
    info->port = -1;
    info->flags = fFlags;
    std::string path = kit_private::executable_path();
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        info->ref.directory = slash == 0 ? "/" : path.substr(0, slash);
        info->ref.name = path.substr(slash + 1);
    }
    snprintf(info->signature, sizeof(info->signature), "%s", fSignature.c_str());
    return B_OK;
}
