#pragma once
// The application object: owns the workers and the five main windows and is
// the switchboard between the windows and the engine.

#include <memory>
#include <string>
#include <vector>

#include <Application.h>
#include <Entry.h>
#include <Messenger.h>

#include "AppResStrings.h"
#include "NoticeQueue.h"
#include "PluginLane.h"

class GraphicsPipeline;
class MainWindow;
class PluginListWindow;
class PluginManager;
class RecordWindow;
class Recorder;
class RemoteControl;
class SourceThread;
class VideoWindow;

extern const char* const kAppSignature;

class TCApp : public BApplication
{
public:
    // The program runs single-launch; tests run several side by side. With an
    // error in *error (another copy running, no display) nothing is started.
    TCApp(const char* signature, uint32 launchFlags, status_t* error);
    ~TCApp() override;

    void ReadyToRun() override;
    // Files on the command line, of this start or of a second one, become
    // B_REFS_RECEIVED; options were seen to by main.
    void ArgvReceived(int32 argc, char** argv) override;
    // Set-ups (opened by the patch bay) and movies (into Source 1's clip list).
    void RefsReceived(BMessage* message) override;
    void MessageReceived(BMessage* message) override;
    void AboutRequested() override;
    bool QuitRequested() override;

    const char* RandomQuote() const;
    void SendMeEmail() const;
    // The author's address: TC_AUTHOR_EMAIL when that is a plain address.
    std::string AuthorAddress() const;

    SourceThread* sourceThreads[2];
    VideoWindow* sourceWindows[2];
    VideoWindow* outputWindow;
    MainWindow* mainWindow;
    PluginListWindow* pluginListWindow;
    PluginManager* pluginManager;
    GraphicsPipeline* pipeline;
    // Records and streams the show; its window opens from the Options menu.
    Recorder* recorder;
    RecordWindow* recordWindow;
    AppResStrings resStrings;
    int32 windowCount;
    bool quitting;

    // The same five windows as messengers: a window deletes itself when it
    // quits, and a notice can still be on its way to it then.
    BMessenger sourceWindowMessengers[2];
    BMessenger outputWindowMessenger;
    BMessenger pluginListWindowMessenger;
    BMessenger mainWindowMessenger;
    BMessenger recordWindowMessenger;

    // The OSC server, from the windows' creation on; its window shares it.
    std::shared_ptr<RemoteControl> remote;
    BMessenger remoteWindowMessenger;

private:
    void ShowAuthorAddress(const std::string& address) const;
    void ComeToFront() const;
    void OpenMovies(const std::vector<entry_ref>& movies);
    void LoadMovieLooper();
    void AddMoviesToSource1();
    void SourceLoaded(const BMessage* message);
    void SourceUnloaded(const BMessage* message);
    void Forward(BLooper* engine, BMessage* message) const;
    void* ResolveInstance(const BMessage* message) const;
    void ReplyWithView(BMessage* request) const;
    void ServeCatalogue(BMessage* request) const;
    void ShowRecordWindow();
    void ShowRemoteControl();
    // The plug-in manager says an instance failed: it leaves its slot and
    // the performer is told.
    void PluginFailed(BMessage* notice);
    void AskManager(BMessage* request) const;

    // Notices for windows, which may be waiting for this thread.
    NoticeQueue fNotices;

    // What each source slot holds, by its catalogue name, as the loads and
    // unloads passing through here tell; empty when nothing.
    std::string fSourceNames[2];
    // Movies from the command line waiting for the Movie Looper that was
    // put into Source 1 for them.
    std::vector<entry_ref> fMoviesForSource1;
    bool fMovieLooperLoading = false;
    // The plug-in calls this thread makes (getUI, a source's start and stop).
    mutable PluginLane fLane;
    // Files handed over before the patch bay was made.
    std::vector<BMessage> fEarlyRefs;
};
