/*
 * Carries the application object from construction through its message loop to teardown, and keeps
 * the process-wide state behind it: the start arguments, the list of windows and the display in
 * use. Construction checks the signature, takes the launch lock or hands the start over to the
 * copy already running, starts the display and then listens for outside requests. Run queues the
 * start messages, and DispatchMessage turns them into hook calls. The window list sits behind one
 * mutex because several threads use it. Scripting requests are answered here or forwarded to the
 * window they name.
 */
#include "Application.h"

#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "AppDefs.h"
#include "ApplicationDisplay.h"
#include "Message.h"
#include "MessageListener.h"
#include "PropertyInfo.h"
#include "ScriptReplies.h"
#include "private/LaunchHandOver.h"
#include "private/LaunchLock.h"
#include "private/LooperPrivate.h"
#include "private/RuntimeDirectory.h"

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

namespace kit_private
{

namespace
{

// The flag keeps a replacement list that is empty apart from no replacement at all.
struct Arguments {
    bool overridden = false;
    std::vector<std::string> values;
};

Arguments& arguments()
{
    static Arguments* instance = new Arguments;
    return *instance;
}

// The arguments the program was started with. The C library hands every
// initialiser of a loaded object argc and argv before main runs, so the kit
// has them whatever main does with its own.
std::vector<std::string>& process_arguments()
{
    // Built on first use: the recording function runs from .init_array, possibly before this
    // file's ordinary static objects are constructed.
    static std::vector<std::string>* values = new std::vector<std::string>;
    return *values;
}

void record_process_arguments(int argc, char** argv, char**)
{
    for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; i++)
        process_arguments().emplace_back(argv[i]);
}

// The loader calls what this pointer holds. Nothing else refers to it, so without gnu::used it
// could be dropped and the arguments would stay empty.
[[gnu::section(".init_array"),
  gnu::used]] void (*kRecordProcessArguments)(int, char**, char**) = record_process_arguments;

// A writable copy in the argc/argv shape the hooks and ArgvReceived expect.
struct ArgVector {
    // The pointers lead into this object's own strings, so storage must not change after
    // construction, and argv() is good only while the object lives.
    explicit ArgVector(const std::vector<std::string>& values) : storage(values)
    {
        for (std::string& value : storage)
            pointers.push_back(value.data());
        // The closing null is not counted by argc(): "app" and "-v" give an argc of 2 and three
        // pointers.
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
    return args.overridden ? args.values : process_arguments();
}

// A window and the looper it is: the application quits windows as loopers
// without knowing the window class, which lives above it. The title is
// copied here for scripting, which finds windows by title from its own thread.
struct WindowEntry {
    // Serves as the key for retitling and removal. It is compared and handed out here, not
    // dereferenced.
    BWindow* window;
    BLooper* looper;
    std::string title;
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

// Returns a copy so that callers quit loopers without holding the list's mutex, on which a window
// removing itself would otherwise block. An entry may be gone by the time it is used, so callers
// lock it through lock_looper_if_alive.
std::vector<BLooper*> window_loopers()
{
    std::lock_guard<std::mutex> lock(windows_lock());
    std::vector<BLooper*> loopers;
    for (const WindowEntry& entry : windows())
        loopers.push_back(entry.looper);
    return loopers;
}

// Null means the kit's own display. The release store pairs with the acquire load, so a thread
// that sees the pointer also sees the display behind it set up.
std::atomic<ApplicationDisplay*> sGivenDisplay{nullptr};

std::string executable_path()
{
    std::vector<char> buffer(4096);
    // readlink adds no closing null, so the string is built from the returned length. Failure
    // gives an empty path.
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return std::string();
    return std::string(buffer.data(), static_cast<size_t>(length));
}

// A messenger to the window titled `title`, or with `title` null to the one
// at `index`; made under the list's lock, so the window cannot be deleted
// meanwhile. Invalid when there is none.
BMessenger window_messenger(int32 index, const char* title)
{
    std::lock_guard<std::mutex> lock(windows_lock());
    const std::vector<WindowEntry>& list = windows();
    // A title, when given, makes the index irrelevant, and the first of several windows with the
    // same title wins.
    for (size_t i = 0; i < list.size(); i++)
        if (title != nullptr ? list[i].title == title : int32(i) == index)
            return BMessenger(list[i].looper, list[i].looper);
    return BMessenger();
}

// A test's display when it gave one, else the kit's.
ApplicationDisplay& chosen_display()
{
    ApplicationDisplay* given = sGivenDisplay.load(std::memory_order_acquire);
    return given != nullptr ? *given : kit_display();
}

} // namespace

std::string process_display_name()
{
    // The display gets a writable copy, so nothing it changes reaches the stored arguments.
    ArgVector args(app_arguments());
    return chosen_display().Name(args.argc(), args.argv());
}

// The display stays the caller's and must outlive its use; null goes back to the kit's. An
// application picks its display once, in Init, so a later call does not move it.
void set_application_display(ApplicationDisplay* display)
{
    sGivenDisplay.store(display, std::memory_order_release);
}

void add_window(BWindow* window, BLooper* looper, const char* title)
{
    std::lock_guard<std::mutex> lock(windows_lock());
    // Appending keeps the list in the order the windows were added, which is what script indexes
    // and WindowAt count by.
    windows().push_back({window, looper, title != nullptr ? title : ""});
}

void set_window_title(BWindow* window, const char* title)
{
    std::lock_guard<std::mutex> lock(windows_lock());
    for (WindowEntry& entry : windows())
        if (entry.window == window)
            entry.title = title != nullptr ? title : "";
}

void remove_window(BWindow* window)
{
    std::lock_guard<std::mutex> lock(windows_lock());
    // Later windows move down one place: with A, B and C listed, removing A makes B index 0. A
    // window not in the list changes nothing.
    std::erase_if(windows(), [window](const WindowEntry& entry) { return entry.window == window; });
}

// Collects every match, unlike window_messenger, which stops at the first; a null title matches
// none. The mutex is released on return, so it no longer keeps the windows from going away.
std::vector<BWindow*> windows_titled(const char* title)
{
    std::vector<BWindow*> found;
    std::lock_guard<std::mutex> lock(windows_lock());
    for (const WindowEntry& entry : windows())
        if (title != nullptr && entry.title == title)
            found.push_back(entry.window);
    return found;
}

// Replaces the recorded arguments, even with an empty list. No lock guards them, so this belongs
// before another thread may read them. A null entry becomes an empty string, which keeps the count
// equal to argc.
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

// One second, spent at most on each window in turn: three windows that cannot be locked delay the
// exit by about three seconds.
constexpr bigtime_t kExitLockTimeoutUs = 1000000;

// Stored as extra_data in the table below, so a matched row is recognised by its value and not by
// its position.
enum { kWindow = 1, kCountWindows };

// The two rows share a name and differ in command and specifiers. FindMatch returns a row number
// into this array, and the empty row ends it.
const property_info kApplicationProperties[] = {
    {"Window",
     {},
     {B_INDEX_SPECIFIER, B_REVERSE_INDEX_SPECIFIER, B_NAME_SPECIFIER},
     "a window, by its place in the order the windows were made or by its title",
     kWindow,
     {}},
    {"Window",
     {B_COUNT_PROPERTIES},
     {},
     "int32: how many windows there are",
     kCountWindows,
     {B_INT32_TYPE}},
    {},
};

// The window a specifier names, or why there is none.
status_t find_script_window(const BApplication* app, const BMessage* specifier, int32 form,
                            BMessenger* window, std::string* why)
{
    if (form == B_NAME_SPECIFIER) {
        const char* title = nullptr;
        if (specifier->FindString("name", &title) != B_OK) {
            *why = "a window by name needs \"name\"";
            return B_BAD_SCRIPT_SYNTAX;
        }
        *window = kit_private::window_messenger(0, title);
        if (!window->IsValid()) {
            *why = std::string("no window is titled \"") + title + "\"";
            return B_NAME_NOT_FOUND;
        }
        return B_OK;
    }
    int32 index = 0;
    if (specifier->FindInt32("index", &index) != B_OK) {
        *why = "a window by index needs \"index\"";
        return B_BAD_SCRIPT_SYNTAX;
    }
    const int32 count = app->CountWindows();
    // Reverse indexes count from 1 at the end: with three windows, 1 gives place 2 (the last) and
    // 3 gives place 0. A reverse 0 gives place 3 and is refused.
    const int32 place = form == B_REVERSE_INDEX_SPECIFIER ? count - index : index;
    if (place >= 0 && place < count)
        *window = kit_private::window_messenger(place, nullptr);
    // Also catches a window that closed after the count was taken. A reverse index is reported
    // negated, so 4 among three windows reads "no window -4: there are 3".
    if (!window->IsValid()) {
        *why =
            "no window " +
            (form == B_REVERSE_INDEX_SPECIFIER ? std::to_string(-index) : std::to_string(index)) +
            ": there are " + std::to_string(count);
        return B_BAD_INDEX;
    }
    return B_OK;
}

} // namespace

app_info::app_info() : thread(-1), team(-1), port(-1), flags(0), signature{} {}

// B_MULTIPLE_LAUNCH makes Init skip the launch lock, so any number of copies may run.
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
    // The first 12 characters must spell "application/" in any case. The length limit leaves room
    // for the closing null in app_info's signature.
    if (signature == nullptr || strncasecmp(signature, "application/", 12) != 0 ||
        strlen(signature) >= B_MIME_TYPE_LENGTH) {
        fInitStatus = B_BAD_VALUE;
    } else if (be_app != nullptr) {
        // A second application object in one process is refused, and be_app stays with the first.
        fInitStatus = B_NOT_ALLOWED;
    } else {
        fSignature = signature;
        fDisplay = &kit_private::chosen_display();
        if (fFlags != B_MULTIPLE_LAUNCH) {
            // One instance per user and display: programs on two displays
            // (private X servers of tests, for one) do not meet.
            kit_private::ArgVector args(kit_private::app_arguments());
            fDisplayName = fDisplay->Name(args.argc(), args.argv());
            auto lock = std::make_unique<kit_private::LaunchLock>();
            std::string message;
            // A lock that was acquired moves into the object and is held until destruction;
            // otherwise it is dropped at the end of this block.
            fInitStatus = lock->Acquire(fSignature, fDisplayName, &message);
            if (fInitStatus == B_OK)
                fLaunchLock = std::move(lock);
            else if (fInitStatus == B_ALREADY_RUNNING)
                HandOver();
            else if (!message.empty())
                fprintf(stderr, "%s\n", message.c_str());
        }
    }
    if (fInitStatus == B_OK) {
        // Set before the display starts, so code called from Start can already find the
        // application. It stays set if Start fails, and the destructor clears it.
        be_app = this;
        be_app_messenger = BMessenger(nullptr, this);
        kit_private::ArgVector args(kit_private::app_arguments());
        std::string message;
        fInitStatus = fDisplay->Start(args.argc(), args.argv(), &message);
        fDisplayStarted = fInitStatus == B_OK;
        if (!fDisplayStarted && !message.empty())
            fprintf(stderr, "%s\n", message.c_str());
    }
    // Comes last because the listener needs the messenger and the lock's directory, and should
    // only take requests once the display is up.
    if (fInitStatus == B_OK && fLaunchLock)
        StartListening();
    if (error != nullptr)
        *error = fInitStatus;
}

// Success leaves fInitStatus at B_ALREADY_RUNNING, so this copy still does not run. A failed
// hand-over replaces it with the cause.
void BApplication::HandOver()
{
    std::string why;
    status_t status = kit_private::hand_over_launch(fSignature, kit_private::app_arguments(), &why);
    if (status == B_OK)
        return;
    fprintf(stderr, "%s: another copy runs but did not take this start: %s\n",
            program_invocation_short_name, why.c_str());
    fInitStatus = status;
}

void BApplication::StartListening()
{
    // Beside the launch lock, so a second start on this display finds it.
    // The program runs on without it: only reaching it from outside is lost.
    const std::string path = fLaunchLock->Directory() + "/" +
                             kit_private::instance_socket_name(fSignature, fDisplayName);
    // A second start's arguments are taken once queued: it need not wait
    // for a program that is still starting or busy.
    auto listener = std::make_unique<BMessageListener>(
        path.c_str(), be_app_messenger,
        std::vector<uint32>{B_GET_PROPERTY, B_SET_PROPERTY, B_COUNT_PROPERTIES,
                            B_GET_SUPPORTED_SUITES},
        std::vector<uint32>{B_ARGV_RECEIVED, B_SILENT_RELAUNCH}, BMessageListener::timeouts());
    // The failed listener is dropped and fInitStatus is left alone, so InitCheck still reports
    // success.
    if (listener->InitCheck() != B_OK) {
        fprintf(stderr, "%s: other programs cannot reach this one at %s: %s\n",
                program_invocation_short_name, path.c_str(),
                strerror_status(listener->InitCheck()));
        return;
    }
    fListener = std::move(listener);
}

BApplication::~BApplication()
{
    // Requests from outside are answered no more once the windows go.
    fListener.reset();
    // An object that was refused in Init does not own be_app and must leave the running
    // application's windows and display alone.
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
    // Released last, so another copy can take the lock only after the windows and the display are
    // finished with.
    fLaunchLock.reset();
}

status_t BApplication::InitCheck() const
{
    return fInitStatus;
}

// After a failed construction no loop runs, and the error code is returned in place of a thread
// id.
thread_id BApplication::Run()
{
    if (fInitStatus != B_OK)
        return fInitStatus;
    std::shared_ptr<LooperState> state = LooperState::Of(this);
    // Queued first but handled second: the argument message below is then put in front of it, so
    // ArgvReceived comes before ReadyToRun.
    state->EnqueueFirst(std::make_unique<BMessage>(B_READY_TO_RUN));
    std::vector<std::string> args = kit_private::app_arguments();
    // The first entry is the program's name, so a list of one has nothing to deliver. When sent,
    // the message does include that name: "app file" arrives with an argc of 2.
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
        // The flag is copied out under the mutex, which is then released before quitting begins.
        std::lock_guard<std::mutex> guard(state->startMutex);
        running = state->running;
    }
    // Before Run there is no loop to end, and the object is the program's.
    if (running)
        BLooper::Quit();
    else
        state->RequestQuit();
}

// Each window that agrees is quit before the next is asked. With A, B and C where B refuses, A is
// already gone while B, C and the application stay.
bool BApplication::QuitRequested()
{
    for (BLooper* looper : kit_private::window_loopers()) {
        if (!kit_private::lock_looper_if_alive(looper))
            continue;
        if (!looper->QuitRequested()) {
            // A window that refuses lives on, so its lock must be given back; one that agrees is
            // ended by Quit while locked.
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

// Answers the window count only. Requests that name a window have left through ResolveSpecifier,
// and everything else goes to BLooper.
void BApplication::MessageReceived(BMessage* message)
{
    int32 form = 0;
    const char* property = nullptr;
    if (kit_private::current_property(message, &form, &property)) {
        BPropertyInfo info(kApplicationProperties);
        int32 match = info.FindMatch(message, 0, form, property);
        if (match >= 0 && kApplicationProperties[match].extra_data == kCountWindows) {
            BMessage reply;
            reply.AddInt32("result", CountWindows());
            kit_private::reply_script(message, &reply);
            return;
        }
    }
    BLooper::MessageReceived(message);
}

// Returns this for the count, which MessageReceived then answers. For a window it returns null,
// because the message has been forwarded or an error reply sent. Properties not in the table are
// left to BLooper.
BHandler* BApplication::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
                                         int32 form, const char* property)
{
    BPropertyInfo info(kApplicationProperties);
    int32 match = info.FindMatch(message, index, form, property);
    if (match < 0)
        return BLooper::ResolveSpecifier(message, index, specifier, form, property);
    if (kApplicationProperties[match].extra_data == kCountWindows)
        return this;
    BMessenger window;
    std::string why;
    status_t status = find_script_window(this, specifier, form, &window, &why);
    if (status != B_OK) {
        kit_private::reply_script_error(message, status, why);
        return nullptr;
    }
    // Must precede the forwarding: the specifier that chose the window is used up, and the window
    // goes on with the next. For "Title of Window 0" it is left with Title.
    message->PopSpecifier();
    kit_private::forward_current_message(this, message, window);
    return nullptr;
}

status_t BApplication::GetSupportedSuites(BMessage* data)
{
    if (data == nullptr)
        return B_BAD_VALUE;
    // The application's own suite is added first, then BLooper adds its own; a failure here stops
    // before that.
    status_t status =
        BPropertyInfo(kApplicationProperties).AddSuite(data, "suite/x-vnd.kit-application");
    return status == B_OK ? BLooper::GetSupportedSuites(data) : status;
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
    // Only messages addressed to the application itself become hook calls.
    if (handler != this) {
        BLooper::DispatchMessage(message, handler);
        return;
    }
    switch (message->what) {
    case B_READY_TO_RUN:
        if (!fReadyToRunDone) {
            // Set before the hook runs, so a further B_READY_TO_RUN, even one dispatched from
            // inside ReadyToRun, does not call it again.
            fReadyToRunDone = true;
            ReadyToRun();
        }
        break;
    case B_ARGV_RECEIVED: {
        std::vector<std::string> values;
        const char* arg = nullptr;
        // Reads until an index is missing, and does not consult "argc". The strings are copied
        // because the hook takes writable ones, which last only for the call.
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
        // QuitRequested closes the windows as it asks them, so they are gone by the time Quit ends
        // the loop.
        if (QuitRequested())
            Quit();
        break;
    default:
        BLooper::DispatchMessage(message, handler);
        break;
    }
}

// Calls do not nest: one ShowCursor undoes any number of hides. The state is recorded even without
// a display, as after a refused signature.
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

// Gives null for an index out of range. The list is unlocked on return, so the caller must make
// sure the window still exists when using it.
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
        // "/usr/bin/app" splits into "/usr/bin" and "app". For "/app" the slash is at 0 and the
        // part before it is empty, so the root is written out. Without a path, ref is left as the
        // caller had it.
        info->ref.directory = slash == 0 ? "/" : path.substr(0, slash);
        info->ref.name = path.substr(slash + 1);
    }
    snprintf(info->signature, sizeof(info->signature), "%s", fSignature.c_str());
    return B_OK;
}
