/*
 * Declares the application object, a looper that runs on the thread calling Run, with hooks a
 * program overrides to react to its start, arguments and files.
 */
#pragma once
// The application object: the main thread's looper.

#include "Entry.h"
#include "Looper.h"
#include "Messenger.h"

// Counts the closing null, so a signature has at most 239 characters.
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

class BWindow;

class BApplication : public BLooper {
public:
    explicit BApplication(const char* signature);
    BApplication(const char* signature, status_t* error);
    ~BApplication() override;

    status_t InitCheck() const;

    // Runs the loop on the calling thread until Quit.
    thread_id Run() override;
    void Quit() override;
    bool QuitRequested() override;

    virtual void ReadyToRun();
    virtual void AboutRequested();
    // The strings are a writable copy that lasts only for the call.
    virtual void ArgvReceived(int32 argc, char** argv);
    virtual void RefsReceived(BMessage* message);
    void MessageReceived(BMessage* message) override;
    void DispatchMessage(BMessage* message, BHandler* handler) override;

    void HideCursor();
    void ShowCursor();
    bool IsCursorHidden() const;

    int32 CountWindows() const;
    BWindow* WindowAt(int32 index) const;

    status_t GetAppInfo(app_info* info) const;

private:
    void Init(const char* signature, status_t* error);

    std::string fSignature;
    status_t fInitStatus;
    int fLaunchLockFd;
    bool fCursorHidden;
};

// Null until an application passes its signature and launch checks, and again once that object is
// destroyed.
extern BApplication* be_app;
extern BMessenger be_app_messenger;
