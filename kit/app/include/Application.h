#pragma once
// The application object: the main thread's looper.

#include <memory>
#include <string>
#include <vector>

#include "Entry.h"
#include "Looper.h"
#include "Messenger.h"
#include "Roster.h"

#define B_MIME_TYPE_LENGTH 240

struct app_info {
    app_info();
    thread_id thread;
    team_id team;
    port_id port;
    uint32 flags;
    entry_ref ref;
    char signature[B_MIME_TYPE_LENGTH];
};

class BMessageListener;
class BWindow;

namespace kit_private
{
class ApplicationDisplay;
class LaunchLock;

// A window joins the application's list when made and leaves it when
// deleted; the application quits it through its looper, and scripting finds
// it by its place or its title. Any thread.
void add_window(BWindow* window, BLooper* looper, const char* title);
void set_window_title(BWindow* window, const char* title);
void remove_window(BWindow* window);
// The windows titled `title`, oldest first. The titles are read from the
// list, not from the windows, which may be going on their own threads; a
// window found may still go before it is used.
std::vector<BWindow*> windows_titled(const char* title);
} // namespace kit_private

// The application looper runs on the thread that calls Run (the main thread).
// Constructing it starts the display; ReadyToRun follows once Run starts, after
// ArgvReceived when the program got arguments.
class BApplication : public BLooper
{
public:
    explicit BApplication(const char* signature);
    BApplication(const char* signature, status_t* error);
    // `flags` is a launch mode of Roster.h. B_SINGLE_LAUNCH and
    // B_EXCLUSIVE_LAUNCH make a second process with the same signature fail
    // with B_ALREADY_RUNNING (in `error` and InitCheck) while the first one
    // lives; the default, B_MULTIPLE_LAUNCH, lets any number run side by side.
    // A second start of a single- or exclusive-launch application hands its
    // arguments to the running one, which gets them as B_ARGV_RECEIVED (with
    // "cwd", the second start's working directory) or, without arguments, as
    // B_SILENT_RELAUNCH; the second one then fails with B_ALREADY_RUNNING, or
    // with why the running one did not take them.
    // A failed application does not start the display and Run returns the error.
    // A single- or exclusive-launch application also listens for scripting
    // requests from other processes of the user's (MessageListener.h, found
    // with BRemoteMessenger::SetTo) from construction until destruction.
    BApplication(const char* signature, uint32 flags, status_t* error);
    ~BApplication() override;

    status_t InitCheck() const;

    // Runs the loop on the calling thread until Quit.
    thread_id Run() override;
    void Quit() override;
    bool QuitRequested() override;

    virtual void ReadyToRun();
    virtual void AboutRequested();
    virtual void ArgvReceived(int32 argc, char** argv);
    virtual void RefsReceived(BMessage* message);
    void MessageReceived(BMessage* message) override;
    void DispatchMessage(BMessage* message, BHandler* handler) override;

    // "Window" by index (creation order), reverse index or title leads on to
    // that window; counting "Window" gives the number of windows.
    BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 form,
                               const char* property) override;
    status_t GetSupportedSuites(BMessage* data) override;

    void HideCursor();
    void ShowCursor();
    bool IsCursorHidden() const;

    int32 CountWindows() const;
    BWindow* WindowAt(int32 index) const;

    status_t GetAppInfo(app_info* info) const;

private:
    void Init(const char* signature, status_t* error);
    void StartListening();
    void HandOver();

    std::string fSignature;
    uint32 fFlags;
    status_t fInitStatus;
    std::unique_ptr<kit_private::LaunchLock> fLaunchLock;
    kit_private::ApplicationDisplay* fDisplay;
    bool fCursorHidden;
    bool fReadyToRunDone;
    bool fDisplayStarted;
    std::string fDisplayName;
    std::unique_ptr<BMessageListener> fListener;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;
