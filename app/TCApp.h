#pragma once
// The application object: owns the workers and the five main windows and is
// the switchboard between the windows and the engine.

#include <memory>

#include <Application.h>
#include <Messenger.h>

#include <vector>

#include "AppResStrings.h"
#include "NoticeQueue.h"
#include "PluginLane.h"

class GraphicsPipeline;
class MainWindow;
class PluginListWindow;
class PluginManager;
class RemoteControl;
class SourceThread;
class VideoWindow;

extern const char* const kAppSignature;

class TCApp : public BApplication {
public:
    // The program runs single-launch; tests run several side by side. With an
    // error in *error (another copy running, no display) nothing is started.
    TCApp(const char* signature, uint32 launchFlags, status_t* error);
    ~TCApp() override;

    void ReadyToRun() override;
    void MessageReceived(BMessage* message) override;
    void AboutRequested() override;
    bool QuitRequested() override;
    // Files handed to the program (a set-up to open) go to the patch bay.
    void RefsReceived(BMessage* message) override;

    const char* RandomQuote() const;
    void SendMeEmail() const;

    SourceThread* sourceThreads[2];
    VideoWindow* sourceWindows[2];
    VideoWindow* outputWindow;
    MainWindow* mainWindow;
    PluginListWindow* pluginListWindow;
    PluginManager* pluginManager;
    GraphicsPipeline* pipeline;
    AppResStrings resStrings;
    int32 windowCount;
    bool quitting;

    // The same five windows as messengers: a window deletes itself when it
    // quits, and a notice can still be on its way to it then.
    BMessenger sourceWindowMessengers[2];
    BMessenger outputWindowMessenger;
    BMessenger pluginListWindowMessenger;
    BMessenger mainWindowMessenger;

    // The OSC server, from the windows' creation on; its window shares it.
    std::shared_ptr<RemoteControl> remote;
    BMessenger remoteWindowMessenger;

private:
    void Forward(BLooper* engine, BMessage* message) const;
    void* ResolveInstance(const BMessage* message) const;
    void ReplyWithView(BMessage* request) const;
    void ServeCatalogue(BMessage* request) const;
    void ShowRemoteControl();
    // The plug-in manager says an instance failed: it leaves its slot and
    // the performer is told.
    void PluginFailed(BMessage* notice);
    void AskManager(BMessage* request) const;

    // Notices for windows, which may be waiting for this thread.
    NoticeQueue fNotices;
    // The plug-in calls this thread makes (getUI, a source's start and stop).
    mutable PluginLane fLane;
    // Files handed over before the patch bay was made.
    std::vector<BMessage> fEarlyRefs;
};
