/*
 * Rebuilds a patch bay from a saved file and writes its present state to one, working through
 * messages to the patch bay, the settings windows and the application. Opening reads the file and
 * the plug-in catalogue first, then empties the patch bay, drops the plug-ins, waits until they
 * show up, and only then applies settings, since a settings view can be asked for only once its
 * plug-in is loaded. Saving goes the other way: contents, settings of each plug-in, settings of
 * the windows, then the file. What cannot be restored or saved is collected and told in one alert
 * at the end.
 */
#include "SetupKeeper.h"

#include <filesystem>

#include <Alert.h>
#include <AppDefs.h>
#include <Application.h>
#include <TCMessages.h>
#include <TCPlugin.h>
#include <View.h>
#include <Window.h>

#include "AppResStrings.h"
#include "DropView.h"
#include "FilterListView.h"
#include "MainWindow.h"
#include "PatchBayContents.h"
#include "PluginUIWindow.h"
#include "SettingsScript.h"
#include "SetupFiles.h"
#include "SetupMessages.h"
#include "SetupReader.h"
#include "SetupWindows.h"
#include "SetupWriter.h"

namespace
{

// Every wait has a limit: a window that stopped answering costs a set-up
// what it holds, never the program.
constexpr bigtime_t kAnswerTimeoutUs = 10000000;
// Notices that found a full queue are tried again a little later.
constexpr int32 kSettleRounds = 4;

constexpr const char* kAlertTitle = "Set-up";

// Sending and waiting for the reply each have the full limit of 10 seconds, so one call can take
// up to 20. True means only that a reply came; it may be an error reply, so callers that need its
// fields must check them.
bool ask(const BMessenger& target, BMessage* request, BMessage* reply)
{
    return target.IsValid() &&
           target.SendMessage(request, reply, kAnswerTimeoutUs, kAnswerTimeoutUs) == B_OK;
}

// The reply's content does not matter. A looper handles its messages in order, so an answer shows
// that whatever was queued before the ping has been handled.
bool ping(const BMessenger& target, const char* property)
{
    BMessage request(B_GET_PROPERTY);
    request.AddSpecifier(property);
    BMessage reply;
    return ask(target, &request, &reply);
}

const char* catalogue_field(int32 type)
{
    switch (type) {
    case TC_SOURCE_PLUGIN:
        return "sources";
    case TC_MIXER_PLUGIN:
        return "mixers";
    case TC_FILTER_PLUGIN:
        return "filters";
    default:
        return "outputs";
    }
}

// Must sort the types as catalogue_field does, or a plug-in found in one list would be sent as a
// drag of another kind. Both take any other type as an output.
uint32 drag_code(int32 type)
{
    switch (type) {
    case TC_SOURCE_PLUGIN:
        return TC_SOURCE_DRAG;
    case TC_MIXER_PLUGIN:
        return TC_MIXER_DRAG;
    case TC_FILTER_PLUGIN:
        return TC_FILTER_DRAG;
    default:
        return TC_OUTPUT_DRAG;
    }
}

// The catalogue's drag for the plug-in: the same library and place with the
// same name, or else the same library and name at another place.
bool find_drag(const BMessage& catalogues, int32 type, const SetupPlugin& plugin, BMessage* drag)
{
    // The reply carries the address of the catalogue, not a copy, so this works only inside the
    // same team. It is read here and not freed.
    void* pointer = nullptr;
    if (catalogues.FindPointer(catalogue_field(type), &pointer) != B_OK || pointer == nullptr)
        return false;
    const BMessage* catalogue = static_cast<const BMessage*>(pointer);
    int32 found = -1;
    const char* library = nullptr;
    const char* name = nullptr;
    int32 index = 0;
    for (int32 i = 0; catalogue->FindString("name", i, &library) == B_OK; i++) {
        if (catalogue->FindString("desc", i, &name) != B_OK ||
            catalogue->FindInt32("index", i, &index) != B_OK || plugin.library != library ||
            plugin.name != name)
            continue;
        // The saved place decides between entries of the same library and name. With a saved index
        // of 1 and matches at i = 3 (index 0) and i = 5 (index 1), `found` is first 3, then 5, and
        // the search ends. Without the second entry, 3 would be used.
        if (index == plugin.index) {
            found = i;
            break;
        }
        if (found < 0)
            found = i;
    }
    if (found < 0)
        return false;
    // The three variables hold the last entry looked at, which need not be the one found, so they
    // are fetched again.
    catalogue->FindString("name", found, &library);
    catalogue->FindString("desc", found, &name);
    catalogue->FindInt32("index", found, &index);
    drag->what = drag_code(type);
    drag->AddString("name", library);
    drag->AddString("desc", name);
    drag->AddInt32("index", index);
    return true;
}

std::string in_quotes(const std::string& text)
{
    return "\u201c" + text + "\u201d";
}

// Made absolute first, so a bare file name yields the current folder instead of an empty string.
// The dots are resolved in the text alone: "/a/../b/x" gives "/b", without following links.
std::string folder_of(const std::string& path)
{
    std::error_code error;
    return std::filesystem::absolute(path, error).lexically_normal().parent_path().string();
}

std::string leaf_of(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

} // namespace

// `which` counts from 0: the source's number, or the filter's place in the saved chain. Open works
// out a filter's place anew, as earlier filters may be missing. `label` is for the messages to the
// user.
struct SetupKeeper::Slot {
    int32 type;
    int32 which;
    std::string label;
};

// The main window's views and settings windows are read directly here, so they must exist before
// the keeper is made.
SetupKeeper::SetupKeeper(MainWindow* patchBay) : BLooper("set-ups"), fPatchBayMessenger(patchBay)
{
    // Messengers only: the keeper may still be busy when the windows go.
    MainWindow::MainView* bay = patchBay->mainView;
    fSourceSlots[0] = BMessenger(bay->sourceDrops[0], patchBay);
    fSourceSlots[1] = BMessenger(bay->sourceDrops[1], patchBay);
    fMixerSlot = BMessenger(bay->mixerDrop, patchBay);
    fFilterList = BMessenger(bay->filterList, patchBay);
    fOutputSlot = BMessenger(bay->outputDrop, patchBay);
    PluginUIWindow* windows[] = {patchBay->sourceUIWindows[0], patchBay->sourceUIWindows[1],
                                 patchBay->mixerUIWindow, patchBay->filterUIWindow,
                                 patchBay->outputUIWindow};
    for (PluginUIWindow* window : windows)
        fSettingsWindows.push_back(BMessenger(window));
}

SetupKeeper::~SetupKeeper() = default;

// A request is carried out to its end before the next is taken, so an Open and a Save never
// overlap. One without a "path" is ignored.
void SetupKeeper::MessageReceived(BMessage* message)
{
    const char* path = nullptr;
    switch (message->what) {
    case kOpen:
        if (message->FindString("path", &path) == B_OK)
            Open(path);
        break;
    case kSave:
        if (message->FindString("path", &path) == B_OK)
            Save(path);
        break;
    default:
        BLooper::MessageReceived(message);
    }
}

// Go with a null invoker returns at once, so the keeper does not wait for the user; the alert
// deletes itself when it is closed.
void SetupKeeper::Tell(const std::string& text, bool warning) const
{
    (new BAlert(kAlertTitle, text.c_str(), app_string(STR_OK), nullptr, nullptr, B_WIDTH_AS_USUAL,
                warning ? B_WARNING_ALERT : B_INFO_ALERT))
        ->Go(nullptr);
}

// The `what` is checked as well, because an error reply also counts as an answer to ask().
bool SetupKeeper::Catalogue(BMessage* reply)
{
    BMessage request(TC_GET_ALL_PLUGINS);
    return ask(be_app_messenger, &request, reply) && reply->what == TC_GET_ALL_PLUGINS;
}

bool SetupKeeper::Contents(BMessage* contents)
{
    BMessage request(SETUP_GET_CONTENTS);
    return ask(fPatchBayMessenger, &request, contents);
}

// The order of the pings matters: asking the application before the settings windows could miss
// unloads they had yet to post to it. The patch bay comes first for what it sends out and last for
// what comes back to it. Results are ignored, so a silent window costs its timeout but does not
// end the round.
void SetupKeeper::Settle()
{
    // In the order the requests travel: the patch bay posts unloads to the
    // settings windows and loads to the application; the settings windows
    // post unloads to the application; the application hands both to the
    // manager and waits for it over the catalogue; the manager's notices
    // go back through the application to the patch bay.
    ping(fPatchBayMessenger, "Title");
    for (const BMessenger& window : fSettingsWindows)
        ping(window, "Hidden");
    BMessage catalogue;
    Catalogue(&catalogue);
    ping(be_app_messenger, "Name");
    ping(fPatchBayMessenger, "Title");
}

// Null when the application does not answer or its reply has no view, for instance for a plug-in
// without settings.
BView* SetupKeeper::SettingsView(int32 type, int32 which)
{
    BMessage request(TC_GET_UI);
    request.AddInt32("type", type);
    request.AddInt32("which", which);
    BMessage reply;
    void* view = nullptr;
    if (!ask(be_app_messenger, &request, &reply) || reply.FindPointer("view", &view) != B_OK)
        return nullptr;
    return static_cast<BView*>(view);
}

template <typename Work> void SetupKeeper::WithViewInWindow(BView* view, Work work)
{
    if (view->Window() != nullptr) {
        work();
        return;
    }
    // Never shown, and there only while the view is read or set: its thread
    // answers for the view as a settings window's would.
    BWindow* host = new BWindow(BRect(0, 0, 10, 10), "Set-up views", B_NO_BORDER_WINDOW_LOOK,
                                B_NORMAL_WINDOW_FEEL, B_AVOID_FOCUS, B_CURRENT_WORKSPACE);
    // Show starts the window's thread, which has to run to answer requests; the Hide before it
    // keeps the window off the screen.
    host->Hide();
    host->Show();
    if (host->Lock()) {
        host->AddChild(view);
        // Unlocked before the work, because the scripting requests are answered by this window's
        // thread. Held, the lock would keep it from answering and each request would run into its
        // timeout.
        host->Unlock();
        work();
        // What setting the controls posted to the view is handled before it leaves.
        ping(BMessenger(host), "Title");
    }
    if (host->Lock()) {
        // A window deletes the views still attached to it, so the view is taken out before Quit.
        // Quit needs the lock held and gives it up itself.
        view->RemoveSelf();
        host->Quit();
    }
}

// Without a settings view the list is empty, and the plug-in is saved with no settings.
std::vector<SetupSetting> SetupKeeper::ReadSettings(int32 type, int32 which,
                                                    const std::string& folder)
{
    std::vector<SetupSetting> settings;
    BView* view = SettingsView(type, which);
    if (view != nullptr)
        WithViewInWindow(view, [&] { settings = SettingsScript(view, folder).Read(); });
    return settings;
}

void SetupKeeper::ApplySettings(int32 type, int32 which, const SetupPlugin& plugin,
                                const std::string& owner, const std::string& folder,
                                std::vector<std::string>* skipped)
{
    // Checked before asking for the view, so a plug-in saved without settings is not reported for
    // having no settings view.
    if (plugin.settings.empty())
        return;
    BView* view = SettingsView(type, which);
    if (view == nullptr) {
        skipped->push_back(owner + ": its settings (it has no settings view now)");
        return;
    }
    WithViewInWindow(view,
                     [&] { SettingsScript(view, folder).Apply(plugin.settings, owner, skipped); });
}

void SetupKeeper::Open(const std::string& path)
{
    const std::string name = in_quotes(leaf_of(path));
    std::string text;
    std::string why;
    Setup setup;
    std::vector<std::string> skipped;
    // The whole file is read and parsed before any request goes out, so a bad file leaves the
    // patch bay as it was.
    if (read_setup_text(path, SetupLimits::kMaxTextBytes, &text, &why) != B_OK ||
        !read_setup(text, &setup, &why, &skipped)) {
        Tell("The set-up " + name + " cannot be opened. " + why + " Nothing was changed.", true);
        return;
    }
    BMessage catalogues;
    // Fetched before the patch bay is emptied, for the same reason: without the list no plug-in
    // could be put back.
    if (!Catalogue(&catalogues)) {
        Tell("The set-up " + name + " cannot be opened: the plug-ins cannot be listed.", true);
        return;
    }
    const std::string folder = folder_of(path);

    BMessage empty(SETUP_EMPTY_PATCH_BAY);
    BMessage emptied;
    ask(fPatchBayMessenger, &empty, &emptied);
    // The unloads have to get through before the new drops are sent, or the old contents could be
    // mistaken for the new.
    Settle();

    // `plugin` points into `setup`, which must not be changed while these entries are in use.
    struct Wanted {
        Slot slot;
        const SetupPlugin* plugin;
        BMessenger target;
    };
    // Filled in the order of the drops, with the filters in chain order; matching them to the
    // loaded chain further down depends on that.
    std::vector<Wanted> wanted;
    const std::string sourceLabels[] = {app_string(STR_SOURCE1), app_string(STR_SOURCE2)};
    for (int32 i = 0; i < 2; i++)
        if (setup.sources[i])
            wanted.push_back(
                {{TC_SOURCE_PLUGIN, i, sourceLabels[i]}, &*setup.sources[i], fSourceSlots[i]});
    if (setup.mixer)
        wanted.push_back({{TC_MIXER_PLUGIN, 0, app_string(STR_MIXER)}, &*setup.mixer, fMixerSlot});
    for (size_t i = 0; i < setup.filters.size(); i++)
        wanted.push_back({{TC_FILTER_PLUGIN, int32(i), "Filter " + std::to_string(i + 1)},
                          &setup.filters[i],
                          fFilterList});
    if (setup.output)
        wanted.push_back(
            {{TC_OUTPUT_PLUGIN, 0, app_string(STR_OUTPUT)}, &*setup.output, fOutputSlot});

    std::vector<Wanted> dropped;
    for (const Wanted& w : wanted) {
        BMessage drag;
        if (!find_drag(catalogues, w.slot.type, *w.plugin, &drag)) {
            skipped.push_back(w.slot.label + ": " + in_quotes(w.plugin->name) + " of " +
                              in_quotes(w.plugin->library) + " (no such plug-in is installed)");
            continue;
        }
        // Sent without waiting for a reply, so nothing is known yet about whether the plug-in
        // loads. That is read from the patch bay's contents below.
        w.target.SendMessage(&drag);
        dropped.push_back(w);
    }

    // Which drops loaded, and where each filter is in the chain now.
    BMessage contents;
    size_t filtersDropped = 0;
    for (const Wanted& w : dropped)
        filtersDropped += w.slot.type == TC_FILTER_PLUGIN;
    // Each round settles and takes fresh contents, ending early once there are at least as many
    // filters as were dropped and the other slots are filled. A plug-in that fails to load uses up
    // the four rounds, after which the rest goes on without it.
    for (int32 round = 0; round < kSettleRounds; round++) {
        Settle();
        contents.MakeEmpty();
        Contents(&contents);
        type_code type;
        int32 filters = 0;
        contents.GetInfo("filters", &type, &filters);
        bool all = size_t(filters) >= filtersDropped;
        for (const Wanted& w : dropped)
            if (w.slot.type != TC_FILTER_PLUGIN)
                all = all && contents.HasField(
                                 w.slot.type == TC_SOURCE_PLUGIN
                                     ? (w.slot.which == 0 ? "source0" : "source1")
                                     : (w.slot.type == TC_MIXER_PLUGIN ? "mixer" : "output"));
        if (all)
            break;
    }
    // Walks the saved filters and the loaded chain side by side, moving on in the chain only at a
    // match. If A, B and C were dropped and B failed, the chain is A, C: A matches at 0, B is
    // compared with C at 1 and reported, then C matches at 1. So C's settings go to filter 1, not
    // to its saved place 2.
    int32 position = 0;
    for (const Wanted& w : dropped) {
        int32 which = w.slot.which;
        bool loaded = false;
        if (w.slot.type == TC_FILTER_PLUGIN) {
            std::optional<PatchBayContents::Plugin> there =
                PatchBayContents::PluginIn(contents, "filters", position);
            loaded = there && there->name == w.plugin->name && there->library == w.plugin->library;
            if (loaded)
                which = position++;
        } else {
            const char* field = w.slot.type == TC_SOURCE_PLUGIN
                                    ? (which == 0 ? "source0" : "source1")
                                    : (w.slot.type == TC_MIXER_PLUGIN ? "mixer" : "output");
            loaded = contents.HasField(field);
        }
        if (!loaded) {
            skipped.push_back(w.slot.label + ": " + in_quotes(w.plugin->name) +
                              " (it did not load)");
            continue;
        }
        ApplySettings(w.slot.type, which, *w.plugin, w.slot.label + " " + in_quotes(w.plugin->name),
                      folder, &skipped);
        // As the stop button's click: the patch bay shows it and stops the source.
        if (w.slot.type == TC_SOURCE_PLUGIN && w.plugin->stopped) {
            BMessage stop(TC_STOP_SOURCE);
            stop.AddInt32("which", which);
            fPatchBayMessenger.SendMessage(&stop);
        }
    }

    // A saved title is looked up only if it is one of setup_window_titles(), so a file cannot set
    // the controls of other windows.
    for (const SetupWindow& saved : setup.windows) {
        BWindow* window = nullptr;
        for (const char* title : setup_window_titles())
            if (saved.title == title)
                window = WindowTitled(title);
        if (window == nullptr) {
            skipped.push_back("the window " + in_quotes(saved.title) + " (this program has none)");
            continue;
        }
        SettingsScript(window, folder).Apply(saved.settings, in_quotes(saved.title), &skipped);
    }

    // Sent even when parts were skipped: the file still becomes the current one.
    BMessage current(SETUP_CURRENT_FILE);
    current.AddString("path", path.c_str());
    fPatchBayMessenger.SendMessage(&current);

    if (!skipped.empty()) {
        std::string list;
        for (const std::string& item : skipped)
            list += "\n\u2022 " + item;
        Tell("The set-up " + name + " is open, without these:" + list, true);
    }
}

BWindow* SetupKeeper::WindowTitled(const char* title)
{
    const std::vector<BWindow*> found = kit_private::windows_titled(title);
    return found.empty() ? nullptr : found.front();
}

void SetupKeeper::Save(const std::string& path)
{
    const std::string name = in_quotes(leaf_of(path));
    const std::string folder = folder_of(path);
    BMessage contents;
    // Stops here instead of going on with empty contents, which would replace a good file with an
    // empty set-up.
    if (!Contents(&contents)) {
        Tell("The set-up " + name + " was not saved: the patch bay did not answer.", true);
        return;
    }
    Setup setup;
    std::vector<std::string> unnamed;
    // Leaves `into` empty when the place is empty or the plug-in has no library name, since
    // find_drag could not find it again without one. `index` is the place within the contents
    // field and `which` the number its settings view goes by: the second source has index 0 in
    // "source1" but `which` 1.
    auto take = [&](const char* field, int32 index, int32 type, int32 which,
                    std::optional<SetupPlugin>* into) {
        std::optional<PatchBayContents::Plugin> plugin =
            PatchBayContents::PluginIn(contents, field, index);
        if (!plugin)
            return;
        if (plugin->library.empty()) {
            unnamed.push_back(in_quotes(plugin->name));
            return;
        }
        *into = SetupPlugin{plugin->library, plugin->name, plugin->index,
                            ReadSettings(type, which, folder),
                            PatchBayContents::StoppedIn(contents, field)};
    };
    take("source0", 0, TC_SOURCE_PLUGIN, 0, &setup.sources[0]);
    take("source1", 0, TC_SOURCE_PLUGIN, 1, &setup.sources[1]);
    take("mixer", 0, TC_MIXER_PLUGIN, 0, &setup.mixer);
    type_code type;
    int32 filters = 0;
    contents.GetInfo("filters", &type, &filters);
    for (int32 i = 0; i < filters; i++) {
        std::optional<SetupPlugin> filter;
        take("filters", i, TC_FILTER_PLUGIN, i, &filter);
        // A filter that was not taken leaves no gap: of three with the second unnamed, two are
        // saved, and the third becomes the second.
        if (filter)
            setup.filters.push_back(std::move(*filter));
    }
    take("output", 0, TC_OUTPUT_PLUGIN, 0, &setup.output);
    for (const char* title : setup_window_titles())
        if (BWindow* window = WindowTitled(title))
            setup.windows.push_back({title, SettingsScript(window, folder).Read()});

    std::string why;
    // The file is touched only now, when everything has been gathered, so the slow waits above
    // happen with the old one still in place.
    if (write_file_atomically(path, write_setup(setup), &why) != B_OK) {
        Tell("The set-up " + name + " was not saved. " + why +
                 " A set-up saved there before is as it was.",
             true);
        return;
    }
    BMessage current(SETUP_CURRENT_FILE);
    current.AddString("path", path.c_str());
    fPatchBayMessenger.SendMessage(&current);
    // Told only after the file is written, as the set-up is saved all the same with the plug-ins
    // that could be named.
    if (!unnamed.empty()) {
        std::string list;
        for (const std::string& item : unnamed)
            list += "\n\u2022 " + item;
        Tell("The set-up " + name +
                 " is saved without these, which were not loaded from the "
                 "plug-in list:" +
                 list,
             true);
    }
}
