/*
 * The application object: it starts the engine (two source threads, pipeline, recorder, plug-in
 * manager), opens the windows in ReadyToRun and from then on carries requests and notices between
 * them. Loads and unloads are forwarded to the manager, while calls into a plug-in made here run
 * through fLane inside a guard. Movies handed over are kept in a queue until Source 1 holds the
 * Movie Looper. Quitting takes two passes: the windows are told first, and the program ends when
 * their count reaches zero.
 */
#include "TCApp.h"

#include <cctype>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <AppDefs.h>
#include <Message.h>
#include <optional>

#include <Alert.h>
#include <Roster.h>
#include <Screen.h>
#include <String.h>
#include <TCMessages.h>
#include <TCPlugin.h>

#include "CommandLine.h"
#include "ConfigFolder.h"
#include "GraphicsPipeline.h"
#include "MainWindow.h"
#include "PluginCall.h"
#include "PluginListWindow.h"
#include "PluginManager.h"
#include "PluginSite.h"
#include "PluginUIWindow.h"
#include "RecordWindow.h"
#include "Recorder.h"
#include "SetupFiles.h"
#include "SourceSlot.h"
#include "SourceThread.h"
#include "VideoWindow.h"
#include "remote/KeyTriggers.h"
#include "remote/RemoteControl.h"
#include "remote/RemoteMessages.h"
#include "remote/RemoteWindow.h"

const char* const kAppSignature = "application/x-vnd.ozmo-tapioca-circus";

namespace
{

// The author's address is a setting; this is its default.
const char* const kDefaultAuthorEmail = "author@tapioca-circus.example";

// The mail program started but failed ("status").
constexpr uint32 kMailerFailed = 'mlfl';

// The source that plays movie files, as the stock add-on names it.
const char* const kMovieLooperName = "Movie Looper";

// How long this thread waits for a window it must lock, which may itself be
// waiting for this thread.
constexpr bigtime_t kWindowLockWaitUs = 1000000;

const char* const kQuotes[3] = {
    "\"a f***ing weird video thingy\"",
    "\"you *must* listen to the voices\"",
    "\"whoa!\"     \"far out!\"",
};

// A plain address: a local part of letters, digits and ". _ + -", one "@", and a
// domain of dot-separated labels of letters, digits and hyphens. Anything more
// (a "?" query, "&", "%" escapes, commas, spaces) would reach the mailer as
// more than an address.
bool is_plain_address(const std::string& address)
{
    const size_t at = address.find('@');
    // The local part must have 1 to 64 characters, the domain at least one and the whole at most
    // 254. "a@b" passes here: at is 1, and 2 is less than the size of 3.
    if (at == std::string::npos || at == 0 || at > 64 || at + 1 >= address.size() ||
        address.size() > 254)
        return false;
    const std::string local = address.substr(0, at);
    const std::string domain = address.substr(at + 1);
    // isalnum is undefined for negative values, which a plain char may hold for bytes above 127,
    // hence the cast.
    auto letter_or_digit = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string::npos)
        return false;
    for (char c : local)
        if (!letter_or_digit(c) && c != '.' && c != '_' && c != '+' && c != '-')
            return false;
    // Walks the domain label by label. A second "@" ends up in a label and fails the character
    // test; "a..b" fails on its empty second label, and a trailing dot leaves an empty last one.
    size_t start = 0;
    for (;;) {
        const size_t dot = domain.find('.', start);
        // With no dot left, the huge count makes substr take the rest of the string, which is the
        // last label.
        const std::string label = domain.substr(start, dot - start);
        if (label.empty() || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!letter_or_digit(c) && c != '-')
                return false;
        if (dot == std::string::npos)
            return true;
        start = dot + 1;
    }
}

// Go with a null invoker returns at once and the alert deletes itself when answered, so the
// calling thread isn't held up.
void show_notice(const std::string& text)
{
    (new BAlert("Tapioca Circus", text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
                B_WARNING_ALERT))
        ->Go(nullptr);
}

} // namespace

TCApp::TCApp(const char* signature, uint32 launchFlags, status_t* error)
    : BApplication(signature, launchFlags, error), sourceThreads{nullptr, nullptr},
      sourceWindows{nullptr, nullptr}, outputWindow(nullptr), mainWindow(nullptr),
      pluginListWindow(nullptr), pluginManager(nullptr), pipeline(nullptr), recorder(nullptr),
      recordWindow(nullptr), windowCount(0), quitting(false), fNotices(this),
      fLane("Application plug-in calls", B_NORMAL_PRIORITY)
{
    // A failed start leaves the engine pointers null; the destructor tells this case by the null
    // pipeline.
    if (InitCheck() != B_OK)
        return;
    int32 thid1 = -1;
    int32 thid2 = -1;
    sourceThreads[0] = new SourceThread("Source0", &thid1);
    sourceThreads[1] = new SourceThread("Source1", &thid2);
    // The one fatal check, in every build: without both threads no source can ever run.
    if (!(thid1 > 0 && thid2 > 0)) {
        fprintf(stderr, "TapiocaCircus: the source threads could not be started "
                        "(thid1 > 0 && thid2 > 0 failed)\n");
        abort();
    }

    // The pipeline comes before the recorder and the manager because both are given a messenger to
    // it, and the manager also needs the ids of the source threads started above.
    pipeline = new GraphicsPipeline();
    pipeline->Run();
    recorder = new Recorder(BMessenger(pipeline));
    recorder->Run();

    const std::string configFolder = config_folder();
    pluginManager = new PluginManager(thid1, thid2, new BMessenger(pipeline), nullptr, nullptr,
                                      configFolder.c_str());
    pluginManager->Run();
}

TCApp::~TCApp()
{
    // Gives up this object's share of the remote control before the engine is taken down.
    remote.reset();
    if (pipeline == nullptr)
        return;
    // The source threads are stopped and joined while the pipeline and the manager still exist,
    // since a running source may go on working until its thread has ended.
    delete sourceThreads[0];
    delete sourceThreads[1];
    snooze(5000);
    // Before the pipeline: the recorder takes its parts out of it and ends
    // its files whole.
    if (recorder->Lock())
        recorder->Quit();
    // Quit must be called with the looper locked and deletes it, so the pointer is not to be used
    // after this.
    if (pipeline->Lock())
        pipeline->Quit();
    snooze(5000);
    if (pluginManager->Lock())
        pluginManager->Quit();
}

void TCApp::ReadyToRun()
{
    sourceWindows[0] =
        new VideoWindow(BRect(10, 75, 179, 204), resStrings.String(STR_SOURCE1), true);
    sourceWindows[1] =
        new VideoWindow(BRect(10, 280, 179, 409), resStrings.String(STR_SOURCE2), true);
    outputWindow =
        new VideoWindow(BRect(510, 75, 839, 324), resStrings.String(STR_DEFAULT_OUTPUT), false);
    pluginListWindow =
        new PluginListWindow(BRect(510, 375, 689, 554), resStrings.String(STR_PLUGINS));
    mainWindow = new MainWindow(BRect(200, 75, 499, 474), "Tapioca Circus!");
    // Later code asks the messengers whether a window is still there: a messenger turns invalid
    // when its window goes, while the raw pointer would dangle.
    sourceWindowMessengers[0] = BMessenger(sourceWindows[0]);
    sourceWindowMessengers[1] = BMessenger(sourceWindows[1]);
    outputWindowMessenger = BMessenger(outputWindow);
    pluginListWindowMessenger = BMessenger(pluginListWindow);
    mainWindowMessenger = BMessenger(mainWindow);
    // Needs the patch bay's messenger, so it follows the windows; the key filters below in turn
    // need its result.
    remote = start_remote_control(be_app_messenger, mainWindowMessenger);
    for (BWindow* window : {static_cast<BWindow*>(mainWindow), static_cast<BWindow*>(outputWindow)}) {
        // A looper must be locked while a filter is added. Each window gets a filter object of its
        // own, because a looper owns the filters it is given.
        if (window->Lock()) {
            window->AddCommonFilter(new KeyTriggerFilter(remote));
            window->Unlock();
        }
    }

    // Posted, not called: both are handled in MessageReceived once this function has returned to
    // the message loop.
    PostMessage(TC_SET_DEFAULT_OUTPUT);
    PostMessage(TC_SET_SOURCE_OUTPUTS);
    std::vector<BMessage> early;
    // The list is emptied before it is replayed, so the loop doesn't walk a vector that
    // RefsReceived can append to. The patch bay's messenger is set by now, so the files are opened
    // instead of being put off again.
    early.swap(fEarlyRefs);
    for (BMessage& refs : early)
        RefsReceived(&refs);
}

void TCApp::ArgvReceived(int32 argc, char** argv)
{
    // A second start's relative paths are its own working directory's.
    const char* cwd = nullptr;
    std::error_code error;
    // The working directory comes from the message being handled if it carries one, otherwise from
    // this process. On an error current_path gives an empty path instead of throwing.
    std::string base =
        CurrentMessage() != nullptr && CurrentMessage()->FindString("cwd", &cwd) == B_OK
            ? cwd
            : std::filesystem::current_path(error).string();
    CommandLine line = CommandLine::Parse(argc, argv);
    BMessage refs(B_REFS_RECEIVED);
    std::string missing;
    for (const std::string& file : line.files) {
        // Without a working directory (it was removed) a relative name finds nothing.
        const std::string path = file[0] == '/' ? file : base.empty() ? "" : base + "/" + file;
        // The second argument follows symbolic links, so the ref names the file itself and a
        // dangling link counts as missing. With a base of "/home/a", the name "clip.mov" is looked
        // up as "/home/a/clip.mov".
        BEntry entry(path.c_str(), true);
        entry_ref ref;
        if (path.empty() || entry.InitCheck() != B_OK || !entry.Exists() ||
            entry.GetRef(&ref) != B_OK) {
            missing += (missing.empty() ? "" : "\n") + file;
            continue;
        }
        refs.AddRef("refs", &ref);
    }
    if (!missing.empty())
        show_notice("These files were not found, so they were not opened:\n" + missing);
    // Files that were found are opened even when others were missing. Going through the message
    // queue puts them on the same path as files dropped on the program, including the wait for the
    // patch bay.
    if (refs.HasField("refs"))
        PostMessage(&refs);
    ComeToFront();
}

void TCApp::RefsReceived(BMessage* message)
{
    // Files handed over before the patch bay was made wait for it.
    if (!mainWindowMessenger.IsValid()) {
        fEarlyRefs.push_back(*message);
        return;
    }
    // Set-ups are the patch bay's to open; movies go into Source 1.
    BMessage setUps(B_REFS_RECEIVED);
    std::vector<entry_ref> movies;
    entry_ref ref;
    for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
        if (looks_like_setup(ref.Path()))
            setUps.AddRef("refs", &ref);
        else
            movies.push_back(ref);
    }
    // A mixed selection is split: the set-ups travel in one message, the movies are queued
    // together, and an empty group causes no action.
    if (setUps.HasField("refs"))
        mainWindowMessenger.SendMessage(&setUps);
    if (!movies.empty())
        OpenMovies(movies);
}

void TCApp::ComeToFront() const
{
    // Success means the patch bay exists and is locked, so mainWindow may be used until the
    // Unlock. If the window is gone or stays busy for a second, it is simply not brought forward.
    if (mainWindowMessenger.LockTargetWithTimeout(kWindowLockWaitUs) != B_OK)
        return;
    mainWindow->Activate();
    mainWindow->Unlock();
}

// Queues the movies, then decides by what Source 1 holds: the Movie Looper takes them now, another
// source makes them be dropped with a notice, and an empty slot starts a load. While that load is
// under way they just stay queued, so opening 2 files and then 3 causes one load and one delivery
// of 5.
void TCApp::OpenMovies(const std::vector<entry_ref>& movies)
{
    fMoviesForSource1.insert(fMoviesForSource1.end(), movies.begin(), movies.end());
    if (fSourceNames[0] == kMovieLooperName) {
        AddMoviesToSource1();
    } else if (!fSourceNames[0].empty()) {
        fMoviesForSource1.clear();
        show_notice("Source 1 holds the " + fSourceNames[0] +
                    ", so the movies were not added. Put the Movie Looper into Source 1 and "
                    "open them again.");
    } else if (!fMovieLooperLoading) {
        LoadMovieLooper();
    }
}

void TCApp::LoadMovieLooper()
{
    BMessage ask(TC_GET_ALL_PLUGINS);
    BMessage answer;
    BMessage* sources = nullptr;
    // Waits for the manager's answer, which carries a pointer to its list of sources, not a copy.
    // On failure sources stays null and the loop below finds nothing.
    if (BMessenger(pluginManager)
            .SendMessage(&ask, &answer, B_INFINITE_TIMEOUT, B_INFINITE_TIMEOUT) == B_OK)
        answer.FindPointer("sources", reinterpret_cast<void**>(&sources));
    const char* desc = nullptr;
    // The entries are parallel fields: desc, name and index at the same i belong to one plug-in.
    // An entry that lacks one of them is passed over.
    for (int32 i = 0; sources != nullptr && sources->FindString("desc", i, &desc) == B_OK; i++) {
        const char* name = nullptr;
        int32 index = 0;
        if (strcmp(desc, kMovieLooperName) != 0 || sources->FindString("name", i, &name) != B_OK ||
            sources->FindInt32("index", i, &index) != B_OK)
            continue;
        // As if the user had dragged it from the catalogue onto the slot.
        BMessage load(TC_LOAD_PLUGIN);
        load.AddString("name", name);
        load.AddString("desc", desc);
        load.AddInt32("index", index);
        load.AddInt32("which", 0);
        load.AddInt32("type", TC_SOURCE_PLUGIN);
        // Keeps OpenMovies from asking for a second load before the first is reported;
        // SourceLoaded clears it when a source arrives in slot 0.
        fMovieLooperLoading = true;
        PostMessage(&load);
        return;
    }
    // With nothing to load, the queue is emptied so these movies don't turn up later with an
    // unrelated load.
    fMoviesForSource1.clear();
    show_notice("The movies were not added: there is no Movie Looper among the plug-ins.");
}

// Notes which source a slot now holds. For slot 0 it also ends the wait for a load and takes up
// the queued movies; plug-ins of other types are ignored.
void TCApp::SourceLoaded(const BMessage* message)
{
    int32 type;
    int32 which;
    const char* desc = nullptr;
    if (message->FindInt32("type", &type) != B_OK || type != TC_SOURCE_PLUGIN ||
        message->FindInt32("which", &which) != B_OK || message->FindString("desc", &desc) != B_OK)
        return;
    fSourceNames[slot_of(which)] = desc;
    if (slot_of(which) != 0)
        return;
    fMovieLooperLoading = false;
    // The empty list adds nothing and just makes OpenMovies decide again: the movies are delivered
    // if the Movie Looper arrived, or dropped with a notice if another source did.
    if (!fMoviesForSource1.empty())
        OpenMovies({});
}

// Runs when the unload is requested, before the manager acts on it. From then on the slot counts
// as empty, so movies opened next start a new load.
void TCApp::SourceUnloaded(const BMessage* message)
{
    int32 type;
    int32 which;
    if (message->FindInt32("type", &type) == B_OK && type == TC_SOURCE_PLUGIN &&
        message->FindInt32("which", &which) == B_OK)
        fSourceNames[slot_of(which)].clear();
}

void TCApp::AddMoviesToSource1()
{
    BMessage refs(B_REFS_RECEIVED);
    for (const entry_ref& ref : fMoviesForSource1)
        refs.AddRef("refs", &ref);
    // The queue is emptied before the steps that can fail, so a return further down drops these
    // movies instead of offering them again.
    fMoviesForSource1.clear();
    // The manager hands a new source to the pipeline before it says it is
    // loaded; a round trip to the pipeline makes sure it has taken it.
    BMessage suites(B_GET_SUPPORTED_SUITES);
    BMessage reply;
    // A looper handles its messages in order, so the reply shows that what was queued before this
    // request has been dealt with.
    BMessenger(pipeline).SendMessage(&suites, &reply);
    auto* source = static_cast<tc_source_plugin*>(pipeline->InstanceAt(TC_SOURCE_PLUGIN, 0));
    if (source == nullptr)
        return;
    // Through the guarded call every getUI of this thread takes.
    PluginSite* site = PluginSite::Of(source);
    std::optional<BView*> made;
    // The lambda stores into made by reference, and the result is read after Run returns.
    fLane.Run([&] {
        made = plugin_call(site, PluginSlot::kGetUI,
                           [source]() -> BView* { return source->getUI(source); });
    });
    // An empty optional means the guarded call gave no result; it is treated like a null view. The
    // site is checked after the call because the call itself may have put the plug-in out of use.
    BView* view = made.value_or(nullptr);
    if (view == nullptr || (site != nullptr && !site->Usable()))
        return;
    // The settings view is in its window while shown and nowhere otherwise;
    // with that window locked it cannot move meanwhile.
    BMessenger settingsWindow;
    // The patch bay is locked just long enough to copy a messenger to its settings window, so the
    // two windows are not held at once. If this lock fails, the messenger stays unset and the next
    // one fails too, which shows the notice.
    if (mainWindowMessenger.LockTargetWithTimeout(kWindowLockWaitUs) == B_OK) {
        settingsWindow = BMessenger(mainWindow->sourceUIWindows[0]);
        mainWindow->Unlock();
    }
    if (settingsWindow.LockTargetWithTimeout(kWindowLockWaitUs) != B_OK) {
        show_notice("The movies were not added: the Source 1 settings window is busy.");
        return;
    }
    BLooper* looper = nullptr;
    settingsWindow.Target(&looper);
    // Called directly because a view outside a window has no looper to deliver a message to it. A
    // view attached to a window other than the locked one is left alone, as its own thread could
    // be using it.
    if (view->Window() == nullptr || view->Window() == looper)
        view->MessageReceived(&refs);
    looper->Unlock();
}

// Finds the instance that a request names by type and which; null when either field is missing, or
// when the pipeline returns null for that place.
void* TCApp::ResolveInstance(const BMessage* message) const
{
    int32 type;
    int32 which;
    if (message->FindInt32("type", &type) != B_OK || message->FindInt32("which", &which) != B_OK)
        return nullptr;
    return pipeline->InstanceAt(type, which);
}

void TCApp::ReplyWithView(BMessage* request) const
{
    BView* view = nullptr;
    int32 type;
    void* instance = ResolveInstance(request);
    if (instance != nullptr && request->FindInt32("type", &type) == B_OK) {
        PluginSite* site = PluginSite::Of(instance);
        std::optional<BView*> made;
        fLane.Run([&] {
            // The instance comes as an untyped pointer, so the request's type decides which
            // plug-in structure it is cast to. An unknown type yields a null view.
            made = plugin_call(site, PluginSlot::kGetUI, [instance, type]() -> BView* {
                switch (type) {
                case TC_SOURCE_PLUGIN: {
                    auto* source = static_cast<tc_source_plugin*>(instance);
                    return source->getUI(source);
                }
                case TC_MIXER_PLUGIN: {
                    auto* mixer = static_cast<tc_mixer_plugin*>(instance);
                    return mixer->getUI(mixer);
                }
                case TC_FILTER_PLUGIN: {
                    auto* filter = static_cast<tc_filter_plugin*>(instance);
                    return filter->getUI(filter);
                }
                case TC_OUTPUT_PLUGIN: {
                    auto* output = static_cast<tc_output_plugin*>(instance);
                    return output->getUI(output);
                }
                }
                return nullptr;
            });
        });
        view = made.value_or(nullptr);
        // A view from an instance out of use is never shown.
        if (site != nullptr && !site->Usable())
            view = nullptr;
    }
    // A reply is sent even without an instance or a usable view, with a null pointer in it, so a
    // requester that waits for an answer gets one.
    BMessage reply(TC_REPLY);
    reply.AddPointer("view", view);
    request->SendReply(&reply, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

// Fetches the catalogue from the manager while this thread waits, then passes the answer on as the
// reply to the original request. If the manager can't be asked, no list is sent.
void TCApp::ServeCatalogue(BMessage* request) const
{
    BMessenger piMessenger(pluginManager);
    if (!piMessenger.IsValid()) {
        printf("piMessenger is invalid\n");
        return;
    }
    BMessage ask(TC_GET_ALL_PLUGINS);
    BMessage answer;
    if (piMessenger.SendMessage(&ask, &answer, B_INFINITE_TIMEOUT, B_INFINITE_TIMEOUT) != B_OK)
        return;
    request->SendReply(&answer, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

void TCApp::AskManager(BMessage* request) const
{
    // A copy goes to the manager; the request itself is kept, since the reply must go back to its
    // sender.
    BMessage ask(*request);
    BMessage answer;
    if (BMessenger(pluginManager)
            .SendMessage(&ask, &answer, B_INFINITE_TIMEOUT, B_INFINITE_TIMEOUT) != B_OK)
        return;
    request->SendReply(&answer, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

// Handles the report that a plug-in failed: has the patch bay take it out if the pipeline still
// holds it, then tells the user. A notice without type, name or reason is ignored, while the
// plug-in pointer and the stranded flag may be missing.
void TCApp::PluginFailed(BMessage* notice)
{
    void* plugin = nullptr;
    int32 type;
    const char* name;
    const char* what;
    bool stranded = false;
    if (notice->FindInt32("type", &type) != B_OK || notice->FindString("name", &name) != B_OK ||
        notice->FindString("what", &what) != B_OK)
        return;
    notice->FindPointer("plugin", &plugin);
    notice->FindBool("stranded", &stranded);
    // A result of -2 means the pipeline has no place for this instance, so there is nothing to
    // take out. Other values are passed on as they are.
    if (const int32 which = pipeline->WhichOf(plugin, type); which != -2) {
        BMessage takeOut(TC_PLUGIN_FAILED);
        takeOut.AddInt32("type", type);
        takeOut.AddInt32("which", which);
        fNotices.Post(mainWindowMessenger, takeOut);
    }
    BString text;
    if (stranded)
        text << name << " is out of the show: " << what << ".";
    else
        text << name << " stopped working: " << what
             << ".\n\nIt is out of the show, and the Plugins window leaves it out from now on, "
                "until you bring it back there.";
    text << "\n\nThe show goes on without it. What a plug-in did before it failed cannot be "
            "undone and may have damaged the program: when the show allows, save the set-up, "
            "quit and start Tapioca Circus again.";
    // Checked after the patch bay has been told, so a failure during quitting is still passed on
    // there but opens no alert.
    if (quitting)
        return;
    auto* alert = new BAlert("plug-in failed", text.String(), "Go on", "Quit now",
                             "Save Set-up\u2026", B_WIDTH_AS_USUAL, B_WARNING_ALERT);
    // Returns at once. The answer arrives as TC_FAILURE_ANSWERED with the button's index in
    // "which": 0 to go on, 1 to quit, 2 to save the set-up.
    alert->Go(new BInvoker(new BMessage(TC_FAILURE_ANSWERED), this));
}

// The engine's loopers never wait for this thread, so waiting for room in
// their queues is safe, and a request is never lost to a full one.
void TCApp::Forward(BLooper* engine, BMessage* message) const
{
    // The cast picks the overload that takes a reply handler, since a bare null pointer would not
    // say which one is meant.
    BMessenger(engine).SendMessage(message, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

void TCApp::MessageReceived(BMessage* message)
{
    int32 type;
    int32 which;
    switch (message->what) {
    case TC_LOAD_PLUGIN:
        if (message->FindInt32("type", &type) != B_OK ||
            message->FindInt32("which", &which) != B_OK)
            return;
        // The manager can't know the preview window of a source slot, so it is added to the
        // request here.
        if (type == TC_SOURCE_PLUGIN)
            message->AddPointer("window", sourceWindows[slot_of(which)]);
        Forward(pluginManager, message);
        break;
    case TC_PLUGIN_LOADED:
        // The patch bay's notice is posted before SourceLoaded runs, because that may call into
        // the plug-in and wait for windows.
        fNotices.Post(mainWindowMessenger, *message);
        SourceLoaded(message);
        break;
    case kMailerFailed: {
        const char* address = nullptr;
        if (message->FindString("address", &address) == B_OK)
            ShowAuthorAddress(address);
        break;
    }
    case B_SILENT_RELAUNCH:
        ComeToFront();
        break;
    case NoticeQueue::kRetry:
        fNotices.Retry();
        break;
    case TC_UNLOAD_PLUGIN:
        if (message->FindInt32("type", &type) != B_OK ||
            message->FindInt32("which", &which) != B_OK)
            return;
        // Claimed, so that a second request for the same row or slot (two
        // quick drag-outs while the manager is busy) finds the next instance
        // or none, never this one again.
        SourceUnloaded(message);
        message->AddPointer("plugin", pipeline->ClaimForUnload(type, which));
        // From here the instance pointer says what to unload. The position is removed because it
        // may stand for another instance by the time the manager reads it.
        message->RemoveName("which");
        Forward(pluginManager, message);
        break;
    case TC_GET_UI:
        ReplyWithView(message);
        break;
    case TC_GET_ALL_PLUGINS:
        ServeCatalogue(message);
        break;
    case TC_SET_DEFAULT_OUTPUT:
        // The pipeline and the manager both receive the output window, as a pointer and as a
        // messenger.
        message->AddPointer("window", outputWindow);
        message->AddMessenger("messenger", outputWindowMessenger);
        Forward(pipeline, message);
        Forward(pluginManager, message);
        break;
    case TC_UNSET_DEFAULT_OUTPUT:
    case TC_FILTER_MOVED:
        Forward(pipeline, message);
        break;
    case TC_SET_SOURCE_OUTPUTS:
        sourceThreads[0]->SetOutputWindow(sourceWindows[0]);
        sourceThreads[1]->SetOutputWindow(sourceWindows[1]);
        break;
    case TC_START_SOURCE:
        // Start and Stop forward to the running plug-in, so they take the same lane as the getUI
        // calls.
        if (message->FindInt32("which", &which) == B_OK)
            fLane.Run([&] { sourceThreads[slot_of(which)]->Start(); });
        break;
    case TC_STOP_SOURCE:
        if (message->FindInt32("which", &which) == B_OK)
            fLane.Run([&] { sourceThreads[slot_of(which)]->Stop(); });
        break;
    case TC_PLUGIN_FAILED:
        PluginFailed(message);
        break;
    case TC_BRING_BACK_PLUGIN:
        AskManager(message);
        break;
    case TC_FAILURE_ANSWERED:
        // Button 0, "Go on", needs no action and falls through both tests.
        if (message->FindInt32("which", &which) != B_OK)
            break;
        if (which == 1)
            PostMessage(B_QUIT_REQUESTED);
        else if (which == 2)
            mainWindowMessenger.SendMessage(MainWindow::kSaveSetupAs);
        break;
    case TC_SHOW_RECORDER:
        ShowRecordWindow();
        break;
    case TC_TOGGLE_RECORDING:
        BMessenger(recorder).SendMessage(message);
        break;
    case TC_WINDOW_ADDED:
        windowCount++;
        break;
    case TC_WINDOW_SUBTRACTED:
        windowCount--;
        // The last window to leave posts the quit request again; with the count at zero,
        // QuitRequested then agrees.
        if (windowCount == 0)
            PostMessage(B_QUIT_REQUESTED);
        break;
    case TC_SHOW_REMOTE_CONTROL:
        ShowRemoteControl();
        break;
    case TC_SEND_EMAIL:
        // In the about box button 0 is the e-mail one; OK is 1 and does nothing.
        if (message->FindInt32("which", &which) == B_OK && which == 0)
            SendMeEmail();
        break;
    default:
        BApplication::MessageReceived(message);
    }
}

void TCApp::ShowRemoteControl()
{
    // While the window exists it is sent a message instead of being made twice. Once it is gone
    // its messenger is invalid, and the next request makes a new one.
    if (remoteWindowMessenger.IsValid()) {
        remoteWindowMessenger.SendMessage(TC_SHOW_REMOTE_CONTROL);
        return;
    }
    RemoteWindow* window = new RemoteWindow(BRect(520, 100, 839, 499), remote);
    remoteWindowMessenger = BMessenger(window);
    window->Show();
}

void TCApp::AboutRequested()
{
    BString text;
    text << "Tapioca Circus\n"
         << "real-time video effects\n\n"
         << "by the Tapioca Circus developers\n\n"
         << RandomQuote();
    BAlert* alert = new BAlert("about", text.String(), resStrings.String(STR_EMAIL_AUTHOR),
                               resStrings.String(STR_OK), nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
    // The answer comes back later as TC_SEND_EMAIL, so the show's messages are still handled while
    // the box is open.
    alert->Go(new BInvoker(new BMessage(TC_SEND_EMAIL), this));
}

// The first call tells the windows that the program is quitting and normally returns false. With 4
// windows counted, the fourth TC_WINDOW_SUBTRACTED brings the count to 0 and posts the request
// again, and that second call returns true without telling them twice.
bool TCApp::QuitRequested()
{
    if (!quitting) {
        const BMessenger* windows[] = {&sourceWindowMessengers[0], &sourceWindowMessengers[1],
                                       &outputWindowMessenger, &pluginListWindowMessenger,
                                       &mainWindowMessenger, &recordWindowMessenger};
        BMessage quit(TC_APP_IS_QUITTING);
        for (const BMessenger* window : windows)
            fNotices.Post(*window, quit);
        quitting = true;
    }
    return windowCount == 0;
}

// Made when first asked for; afterwards its close box only hides it.
void TCApp::ShowRecordWindow()
{
    // A window made now would have missed the quitting notice, which is sent just once.
    if (quitting)
        return;
    if (recordWindow == nullptr) {
        // At the screen's right, clear of the windows the program opens with.
        const float right = BScreen().Frame().right - 10;
        // Placed from the right edge: on a screen whose frame ends at 1919, right is 1909 and the
        // window runs from 1450 to 1909.
        recordWindow = new RecordWindow(BRect(right - 459, 40, right, 379), recorder);
        recordWindowMessenger = BMessenger(recordWindow);
    }
    // Sent for a new window as well as a hidden one, so both are shown in the same way.
    BMessage show(RecordWindow::kShow);
    recordWindowMessenger.SendMessage(&show);
}

const char* TCApp::RandomQuote() const
{
    // The 3 must match the size of kQuotes.
    return kQuotes[rand() % 3];
}

void TCApp::SendMeEmail() const
{
    const std::string address = AuthorAddress();
    // The link is the address alone; the subject is its only other part.
    std::string mailto = "mailto:" + address;
    const char* args[] = {mailto.c_str(), "-subject", "Tapioca Circus!"};
    // Launch reports an immediate failure by its result. This message covers a mail program that
    // fails after starting: it returns to MessageReceived with the address inside, so both cases
    // end in the same alert.
    BMessage failed(kMailerFailed);
    failed.AddString("address", address.c_str());
    if (be_roster->Launch("text/x-email", 3, args, BMessenger(this), failed) != B_OK)
        ShowAuthorAddress(address);
}

// Without a mail program the address is shown, so it can be written down.
void TCApp::ShowAuthorAddress(const std::string& address) const
{
    const std::string text = "No mail program could be started. Write to the author at\n\n" +
                             address + "\n\nwith the subject \"Tapioca Circus!\".";
    (new BAlert(resStrings.String(STR_EMAIL_AUTHOR), text.c_str(), resStrings.String(STR_OK),
                nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT))
        ->Go(nullptr);
}

std::string TCApp::AuthorAddress() const
{
    std::string address = kDefaultAuthorEmail;
    if (const char* setting = getenv("TC_AUTHOR_EMAIL"); setting != nullptr && setting[0] != '\0') {
        if (is_plain_address(setting))
            address = setting;
        else
            fprintf(stderr,
                    "TapiocaCircus: TC_AUTHOR_EMAIL is not a plain e-mail address; writing to %s "
                    "instead\n",
                    kDefaultAuthorEmail);
    }
    return address;
}
