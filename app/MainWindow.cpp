/*
 * Runs the patch bay window, passing requests between the user, the application object and the
 * plug-in UI windows. A dropped plug-in goes to the application as TC_LOAD_PLUGIN, and the view
 * shows it as loaded when TC_PLUGIN_LOADED comes back. Drops, loads, moves and unloads are also
 * noted in fContents, from which a set-up's contents are answered, so a new path that changes the
 * patch bay must update it too. Closing takes two passes through QuitRequested, with the
 * application deciding in between.
 */
#include "MainWindow.h"

#include <array>
#include <filesystem>

#include <AppDefs.h>
#include <Message.h>
#include <Application.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <PictureButton.h>
#include <TCMessages.h>
#include <TCPlugin.h>

#include <Entry.h>
#include <FilePanel.h>

#include "AppResStrings.h"
#include "DropView.h"
#include "FilterListView.h"
#include "GraphicsPipeline.h"
#include "PluginUIWindow.h"
#include "SourceSlot.h"
#include "StatisticsWindow.h"
#include "TCApp.h"
#include "remote/RemoteMessages.h"
#include "setups/SetupFiles.h"
#include "setups/SetupKeeper.h"
#include "setups/SetupMessages.h"
#include "setups/SetupRefFilter.h"

// Builds the menus, then the view, then the helpers the message handlers rely on: the plug-in UI
// windows and the set-up keeper.
MainWindow::MainWindow(BRect frame, const char* title)
    : BWindow(frame, title, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
              B_NOT_ZOOMABLE | B_NOT_RESIZABLE, B_CURRENT_WORKSPACE),
      mainView(nullptr),
      sourceUIWindows{nullptr, nullptr},
      mixerUIWindow(nullptr),
      filterUIWindow(nullptr),
      outputUIWindow(nullptr),
      quitting(false)
{
    BMenuBar* menuBar =
        new BMenuBar(Bounds(), "menubar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, true);

    BMenu* fileMenu = new BMenu(app_string(STR_FILE), B_ITEMS_IN_COLUMN);
    BMenuItem* about = new BMenuItem(app_string(STR_ABOUT), new BMessage(B_ABOUT_REQUESTED), 'A');
    BMenuItem* quit = new BMenuItem(app_string(STR_QUIT), new BMessage(B_QUIT_REQUESTED), 'Q');
    // These two commands are for the application, so they need an explicit target. Quit therefore
    // starts with the application, and this window closes once TC_APP_IS_QUITTING has reached it.
    about->SetTarget(be_app);
    quit->SetTarget(be_app);
    AddSetupItems(fileMenu);
    fileMenu->AddItem(about);
    fileMenu->AddItem(quit);
    menuBar->AddItem(fileMenu);

    BMenu* optionsMenu = new BMenu(app_string(STR_OPTIONS), B_ITEMS_IN_COLUMN);
    BMenuItem* disable = new BMenuItem(app_string(STR_DISABLE_DEFAULT_OUTPUT),
                                       new BMessage(TC_UNSET_DEFAULT_OUTPUT));
    disable->SetTarget(this);
    optionsMenu->AddItem(disable);
    BMenuItem* record =
        new BMenuItem("Record & Stream\xe2\x80\xa6", new BMessage(TC_SHOW_RECORDER));
    record->SetTarget(be_app);
    optionsMenu->AddItem(record);
    BMenuItem* statistics = new BMenuItem("Statistics", new BMessage(StatisticsWindow::kOpen));
    statistics->SetTarget(this);
    optionsMenu->AddItem(statistics);
    BMenuItem* remote = new BMenuItem("Remote Control", new BMessage(TC_SHOW_REMOTE_CONTROL));
    remote->SetTarget(be_app);
    optionsMenu->AddItem(remote);
    menuBar->AddItem(optionsMenu);
    AddChild(menuBar);
    // The shortcut has no target of its own, so the message arrives at this window, which passes
    // it on to the application in MessageReceived.
    AddShortcut('R', 0, new BMessage(TC_TOGGLE_RECORDING));

    const float h = menuBar->Bounds().bottom - menuBar->Bounds().top;
    mainView = new MainView(Bounds(), h);
    // The view spans the whole window, menu bar included; putting it before
    // the menu bar among the children keeps the menu bar drawn and clickable
    // on top of it, while the menu bar stays the window's key menu bar.
    AddChild(mainView, menuBar);

    Register();
    MakePluginUIWindows();
    SetupKeeper* keeper = new SetupKeeper(this);
    keeper->Run();
    // Only a messenger is kept: all later contact with the keeper is by message, up to the quit
    // request sent in QuitRequested.
    fSetupKeeper = BMessenger(keeper);
    quitting = false;
    // The first Show() starts the window's message loop, so it stays last: the view, the UI window
    // messengers and the keeper must exist before a message is handled.
    Show();
}

// Called before About and Quit are added, so these items stand above them, closed off by a
// separator. Save and Save As share the S key and differ by Shift.
void MainWindow::AddSetupItems(BMenu* fileMenu)
{
    BMenuItem* open = new BMenuItem("Open Set-up\u2026", new BMessage(kOpenSetup), 'O');
    BMenuItem* save = new BMenuItem("Save Set-up", new BMessage(kSaveSetup), 'S');
    BMenuItem* saveAs =
        new BMenuItem("Save Set-up As\u2026", new BMessage(kSaveSetupAs), 'S', B_SHIFT_KEY);
    for (BMenuItem* item : {open, save, saveAs}) {
        item->SetTarget(this);
        fileMenu->AddItem(item);
    }
    fileMenu->AddItem(new BSeparatorItem());
}

BMessenger MainWindow::SetupKeeperMessenger() const
{
    return fSetupKeeper;
}

// Returns once the request is sent, before the keeper has acted on it. fSetupPath is left alone
// here and in SaveSetup; it changes when SETUP_CURRENT_FILE arrives.
void MainWindow::OpenSetup(const std::string& path)
{
    BMessage open(SetupKeeper::kOpen);
    open.AddString("path", path.c_str());
    fSetupKeeper.SendMessage(&open);
}

void MainWindow::SaveSetup(const std::string& path)
{
    BMessage save(SetupKeeper::kSave);
    save.AddString("path", path.c_str());
    fSetupKeeper.SendMessage(&save);
}

void MainWindow::EmptyPatchBay()
{
    // As the user would: each slot dragged out, the filters from the end.
    for (int32 i = 0; i < 2; i++) {
        if (mainView->sourceDrops[i]->occupied) {
            UnloadPlugin(TC_SOURCE_PLUGIN, i);
            mainView->sourceDrops[i]->ToggleOccupant(false);
        }
    }
    if (mainView->mixerDrop->occupied) {
        UnloadPlugin(TC_MIXER_PLUGIN, 0);
        mainView->mixerDrop->ToggleOccupant(false);
    }
    // Removing a row shifts the ones after it, so the loop runs down: three filters go as 2, 1, 0.
    // Counting up would remove row 0, then find the former third filter at row 1 and miss the
    // second.
    for (int32 i = mainView->filterList->CountItems() - 1; i >= 0; i--) {
        UnloadPlugin(TC_FILTER_PLUGIN, i);
        mainView->filterList->RemoveFilterItem(i);
    }
    if (mainView->outputDrop->occupied) {
        UnloadPlugin(TC_OUTPUT_PLUGIN, 0);
        mainView->outputDrop->ToggleOccupant(false);
    }
}

// The panels are made on first use and kept, so choosing an item again shows the same panel. Their
// answers come back to MessageReceived as kSetupChosen and B_SAVE_REQUESTED.
void MainWindow::SetupMessage(BMessage* message)
{
    BMessenger self(this);
    switch (message->what) {
    case kOpenSetup:
        if (!fOpenPanel) {
            fSetupFilter = std::make_unique<SetupRefFilter>();
            BMessage chosen(kSetupChosen);
            fOpenPanel = std::make_unique<BFilePanel>(B_OPEN_PANEL, &self, nullptr, 0, false,
                                                      &chosen, fSetupFilter.get());
        }
        fOpenPanel->Show();
        break;
    case kSaveSetup:
        // Once a set-up has a file, Save writes there without asking. Without one it falls through
        // and behaves as Save As.
        if (!fSetupPath.empty()) {
            SaveSetup(fSetupPath);
            break;
        }
        [[fallthrough]];
    case kSaveSetupAs:
        if (!fSavePanel) {
            if (!fSetupFilter)
                fSetupFilter = std::make_unique<SetupRefFilter>();
            fSavePanel = std::make_unique<BFilePanel>(B_SAVE_PANEL, &self, nullptr, 0, false,
                                                      nullptr, fSetupFilter.get());
        }
        if (fSetupPath.empty()) {
            fSavePanel->SetSaveText((std::string("Show") + kSetupExtension).c_str());
        } else {
            // The panel starts at the current file: for /boot/home/shows/one it opens in
            // /boot/home/shows with "one" as the suggested name.
            const std::filesystem::path current(fSetupPath);
            fSavePanel->SetPanelDirectory(current.parent_path().c_str());
            fSavePanel->SetSaveText(current.filename().c_str());
        }
        fSavePanel->Show();
        break;
    }
}

MainWindow::~MainWindow()
{
    // The slots and the filter list call into this window, even as they are
    // emptied: they go while the window is still whole.
    mainView->RemoveSelf();
    // RemoveSelf() has taken the view from the window, so BWindow's destructor will not delete it
    // and it has to be deleted here.
    delete mainView;
}

// Tells the application that a window exists. Unregister is the counterpart, sent from
// QuitRequested when the window really closes, so the two stay paired.
void MainWindow::Register()
{
    be_app->PostMessage(TC_WINDOW_ADDED);
}

void MainWindow::Unregister()
{
    be_app_messenger.SendMessage(TC_WINDOW_SUBTRACTED);
}

void MainWindow::MakePluginUIWindows()
{
    sourceUIWindows[0] = new PluginUIWindow(BRect(100, 100, 101, 101), app_string(STR_SOURCE1_UI));
    sourceUIWindows[1] = new PluginUIWindow(BRect(110, 110, 111, 111), app_string(STR_SOURCE2_UI));
    mixerUIWindow = new PluginUIWindow(BRect(120, 120, 121, 121), app_string(STR_MIXER_UI));
    filterUIWindow = new PluginUIWindow(BRect(130, 130, 131, 131), app_string(STR_FILTER_UI));
    outputUIWindow = new PluginUIWindow(BRect(140, 140, 141, 141), app_string(STR_OUTPUT_UI));
    // The order here is the index UIWindowFor uses: 0 and 1 for the sources, 2 mixer, 3 filter, 4
    // output. Change both together, along with the loop's count of 5.
    PluginUIWindow* windows[] = {sourceUIWindows[0], sourceUIWindows[1], mixerUIWindow,
                                 filterUIWindow, outputUIWindow};
    for (int32 i = 0; i < 5; i++)
        fUIWindowMessengers[i] = BMessenger(windows[i]);
}

BMessenger MainWindow::UIWindowFor(int32 type, int32 which) const
{
    switch (type) {
    case TC_SOURCE_PLUGIN:
        return fUIWindowMessengers[slot_of(which)];
    case TC_MIXER_PLUGIN: return fUIWindowMessengers[2];
    case TC_FILTER_PLUGIN: return fUIWindowMessengers[3];
    case TC_OUTPUT_PLUGIN: return fUIWindowMessengers[4];
    // An unknown type gives an invalid messenger, on which SendMessage returns an error, so
    // callers need no check of their own.
    default: return BMessenger();
    }
}

// Turns a drop into a load request. The type comes from the drag code, and fContents is given the
// message while it still has that code, before what is overwritten for the application.
void MainWindow::PluginDropped(BMessage* message)
{
    switch (message->what) {
    case TC_SOURCE_DRAG: message->AddInt32("type", TC_SOURCE_PLUGIN); break;
    case TC_MIXER_DRAG: message->AddInt32("type", TC_MIXER_PLUGIN); break;
    case TC_FILTER_DRAG: message->AddInt32("type", TC_FILTER_PLUGIN); break;
    case TC_OUTPUT_DRAG: message->AddInt32("type", TC_OUTPUT_PLUGIN); break;
    }
    fContents.Dropped(*message);
    message->what = TC_LOAD_PLUGIN;
    be_app_messenger.SendMessage(message);
}

// One Statistics window at a time: choosing the item again brings it forward.
void MainWindow::OpenStatistics()
{
    // The messenger turns invalid once the Statistics window is gone, so the next choice of the
    // item makes a new one.
    if (fStatistics.IsValid()) {
        fStatistics.SendMessage(StatisticsWindow::kOpen);
        return;
    }
    // The counters belong to the pipeline, so nothing opens when the application object is of
    // another class or has no pipeline.
    auto* app = dynamic_cast<TCApp*>(be_app);
    if (app == nullptr || app->pipeline == nullptr)
        return;
    const BRect frame = Frame();
    fStatistics = BMessenger(
        new StatisticsWindow(BPoint(frame.left, frame.bottom + 30), app->pipeline->Counters()));
}

// Records the removal and starts it by sending TC_UNLOAD_UI, with kill set, to the plug-in's UI
// window; the application is not contacted from here. The slot or filter row is left as it is, so
// the caller has to empty it afterwards, as PluginFailed, EmptyPatchBay and RemoteUnload do. For a
// filter, which is its row before that removal.
void MainWindow::UnloadPlugin(int32 type, int32 which)
{
    BMessage message(TC_UNLOAD_UI);
    message.AddInt32("type", type);
    message.AddInt32("which", which);
    message.AddInt32("kill", 1);
    fContents.Unloaded(type, which);
    if (type == TC_SOURCE_PLUGIN) {
        BPictureButton* start;
        BPictureButton* stop;
        SourceButtons(which, &start, &stop);
        start->SetEnabled(false);
        stop->SetEnabled(false);
    }
    UnloadPluginUI(type, which, message);
}

void MainWindow::UnloadPluginUI(int32 type, int32 which, BMessage& message)
{
    UIWindowFor(type, which).SendMessage(&message);
}

// fContents and the application get the same pair of rows, which keeps the recorded filter order
// in line with the one the application is asked for.
void MainWindow::MoveFilterPlugin(int32 from, int32 to)
{
    fContents.FilterMoved(from, to);
    BMessage message(TC_FILTER_MOVED);
    message.AddInt32("from", from);
    message.AddInt32("to", to);
    be_app_messenger.SendMessage(&message);
}

void MainWindow::SourceButtons(int32 which, BPictureButton** start, BPictureButton** stop) const
{
    const bool first = slot_of(which) == 0;
    *start = first ? mainView->start1Button : mainView->start2Button;
    *stop = first ? mainView->stop1Button : mainView->stop2Button;
}

void MainWindow::SetSourceButtons(int32 which, int32 startValue, int32 stopValue)
{
    BPictureButton* start;
    BPictureButton* stop;
    SourceButtons(which, &start, &stop);
    start->SetValue(startValue);
    stop->SetValue(stopValue);
}

// Asks the application for the plug-in's view and hands the answer to the matching UI window. The
// wait has no time limit and blocks this window, so the application must not wait for this window
// while it answers.
void MainWindow::ShowPluginUI(BMessage* request)
{
    int32 type;
    int32 which;
    if (request->FindInt32("type", &type) != B_OK || request->FindInt32("which", &which) != B_OK)
        return;
    if (type == TC_FILTER_PLUGIN)
        request->ReplaceInt32("which", mainView->filterList->CurrentSelection(0));

    BMessage ask(*request);
    BMessage reply;
    if (be_app_messenger.SendMessage(&ask, &reply, B_INFINITE_TIMEOUT, B_INFINITE_TIMEOUT) != B_OK)
        return;
    void* view = nullptr;
    if (reply.FindPointer("view", &view) != B_OK || view == nullptr)
        return;
    // The reply itself is forwarded under a new code, so whatever other fields the application put
    // in it reach the UI window as well.
    reply.what = TC_LOAD_UI;
    UIWindowFor(type, which).SendMessage(&reply);
}

void MainWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case TC_PLUGIN_LOADED: {
        const char* desc;
        int32 type;
        int32 which;
        if (message->FindString("desc", &desc) == B_OK &&
            message->FindInt32("type", &type) == B_OK &&
            message->FindInt32("which", &which) == B_OK) {
            // The load is acted on only when all three fields are present; otherwise neither the
            // record nor the view changes, and the two stay in agreement.
            fContents.Loaded(desc, type, which);
            mainView->PluginLoaded(desc, type, which);
        }
        break;
    }
    case kOpenSetup:
    case kSaveSetup:
    case kSaveSetupAs:
        SetupMessage(message);
        break;
    case kSetupChosen: {
        entry_ref ref;
        if (message->FindRef("refs", &ref) == B_OK)
            OpenSetup(ref.Path());
        break;
    }
    case B_SAVE_REQUESTED: {
        entry_ref folder;
        const char* name = nullptr;
        if (message->FindRef("directory", &folder) == B_OK &&
            message->FindString("name", &name) == B_OK)
            SaveSetup(entry_ref(folder.Path().c_str(), name).Path());
        break;
    }
    case SETUP_EMPTY_PATCH_BAY: {
        EmptyPatchBay();
        BMessage done(B_REPLY);
        // Sent after the slots have been emptied on screen and the unload messages sent. It does
        // not mean that the UI windows have handled those messages yet.
        message->SendReply(&done);
        break;
    }
    case SETUP_GET_CONTENTS: {
        BMessage contents(B_REPLY);
        // A stopped source's start button shows its plain picture (value 1).
        std::array<bool, 2> stopped{};
        for (int32 i = 0; i < 2; i++) {
            BPictureButton* start;
            BPictureButton* stop;
            SourceButtons(i, &start, &stop);
            // UnloadPlugin disables the buttons but keeps their values, so without the IsEnabled()
            // test a slot whose stopped source was removed would still count as stopped.
            stopped[i] = start->IsEnabled() && start->Value() == 1;
        }
        fContents.AddTo(&contents, stopped);
        message->SendReply(&contents);
        break;
    }
    case SETUP_CURRENT_FILE: {
        const char* path = nullptr;
        if (message->FindString("path", &path) == B_OK)
            fSetupPath = path;
        break;
    }
    case TC_PLUGIN_FAILED: {
        int32 type;
        int32 which;
        if (message->FindInt32("type", &type) == B_OK &&
            message->FindInt32("which", &which) == B_OK)
            mainView->PluginFailed(type, which);
        break;
    }
    case TC_START_SOURCE:
    case TC_STOP_SOURCE: {
        int32 which;
        if (message->FindInt32("which", &which) == B_OK) {
            const bool start = message->what == TC_START_SOURCE;
            // Both buttons are set whichever was pressed: a two-state button flips itself when
            // clicked, so pressing start on a running source would otherwise show it as stopped. A
            // start gives values 0 and 1, a stop 1 and 0.
            SetSourceButtons(which, start ? 0 : 1, start ? 1 : 0);
        }
        be_app_messenger.SendMessage(message);
        break;
    }
    case TC_GET_UI:
        ShowPluginUI(message);
        break;
    case TC_TOGGLE_RECORDING:
        be_app_messenger.SendMessage(message);
        break;
    case TC_UNSET_DEFAULT_OUTPUT: {
        BMenuBar* menuBar = KeyMenuBar();
        if (menuBar == nullptr)
            break;
        BMenuItem* item = menuBar->FindItem(TC_UNSET_DEFAULT_OUTPUT);
        if (item == nullptr)
            break;
        BMessage forward(TC_UNSET_DEFAULT_OUTPUT);
        // The item sends the same command each time, so its mark holds the state. Unmarked, it
        // gets marked and the unset command goes out; marked, it is cleared and the set command
        // goes out instead.
        if (item->IsMarked()) {
            item->SetMarked(false);
            forward.what = TC_SET_DEFAULT_OUTPUT;
        } else {
            item->SetMarked(true);
        }
        be_app_messenger.SendMessage(&forward);
        break;
    }
    case StatisticsWindow::kOpen:
        OpenStatistics();
        break;
    case TC_REMOTE_LOAD:
    case TC_REMOTE_UNLOAD: {
        BMessage reply(B_REPLY);
        // The reply carries the status of the request alone. For a load, B_OK means that the drop
        // was handed to the slot or list, not that the plug-in has loaded.
        reply.AddInt32("error", message->what == TC_REMOTE_LOAD ? RemoteLoad(message)
                                                                : RemoteUnload(message));
        message->SendReply(&reply);
        break;
    }
    case TC_APP_IS_QUITTING: {
        // Has to be set before B_QUIT_REQUESTED is handled, or QuitRequested would turn to the
        // application again and refuse to close.
        quitting = true;
        BMessage quit(TC_APP_IS_QUITTING);
        for (const BMessenger& window : fUIWindowMessengers)
            window.SendMessage(&quit);
        PostMessage(B_QUIT_REQUESTED);
        BWindow::MessageReceived(message);
        break;
    }
    case B_REFS_RECEIVED:
        OpenSetupIn(message);
        break;
    default:
        // A set-up file dropped anywhere on the patch bay that no slot took.
        if (message->WasDropped() && message->HasField("refs", B_REF_TYPE)) {
            OpenSetupIn(message);
            break;
        }
        BWindow::MessageReceived(message);
    }
}

// Filters live in a list and have no slot view, so they give null like an unknown type. RemoteLoad
// and RemoteUnload deal with them before calling this.
DropView* MainWindow::SlotView(int32 type, int32 which) const
{
    switch (type) {
    case TC_SOURCE_PLUGIN: return mainView->sourceDrops[slot_of(which)];
    case TC_MIXER_PLUGIN: return mainView->mixerDrop;
    case TC_OUTPUT_PLUGIN: return mainView->outputDrop;
    default: return nullptr;
    }
}

// Replays the request as a drop made by hand, so a remote load takes the same path as a mouse
// drop. A filter request must also contain "which", but its value is not used.
status_t MainWindow::RemoteLoad(BMessage* request)
{
    int32 type;
    int32 which;
    if (request->FindInt32("type", &type) != B_OK || request->FindInt32("which", &which) != B_OK)
        return B_BAD_VALUE;
    BMessage drop(*request);
    // PluginDropped adds "type" with AddInt32, which appends to a field that already exists, and
    // FindInt32 would then still return the request's old value first.
    drop.RemoveName("type");
    drop.RemoveName("which");
    if (type == TC_FILTER_PLUGIN) {
        drop.what = TC_FILTER_DRAG;
        mainView->filterList->MessageReceived(&drop);
        return B_OK;
    }
    DropView* slot = SlotView(type, which);
    if (slot == nullptr)
        return B_BAD_VALUE;
    // occupied turns true only when TC_PLUGIN_LOADED arrives, so loadPending is tested as well to
    // refuse a second request in the meantime.
    if (slot->occupied || slot->loadPending)
        return B_BUSY;
    drop.what = slot->dropCode;
    slot->MessageReceived(&drop);
    return B_OK;
}

status_t MainWindow::RemoteUnload(const BMessage* request)
{
    int32 type;
    int32 which;
    if (request->FindInt32("type", &type) != B_OK || request->FindInt32("which", &which) != B_OK)
        return B_BAD_VALUE;
    if (type == TC_FILTER_PLUGIN) {
        FilterListView* list = mainView->filterList;
        // A negative row means the last filter: with three filters, -1 becomes 2. In an empty list
        // it stays -1 and the range check below answers B_ENTRY_NOT_FOUND.
        if (which < 0)
            which = list->CountItems() - 1;
        if (which < 0 || which >= list->CountItems())
            return B_ENTRY_NOT_FOUND;
        UnloadPlugin(TC_FILTER_PLUGIN, which);
        list->RemoveFilterItem(which);
        return B_OK;
    }
    DropView* slot = SlotView(type, which);
    if (slot == nullptr)
        return B_BAD_VALUE;
    if (!slot->occupied)
        return B_ENTRY_NOT_FOUND;
    UnloadPlugin(slot->type, slot->which);
    slot->ToggleOccupant(false);
    return B_OK;
}

// Opens the first file that looks like a set-up and ignores the rest, since the patch bay holds
// one set-up at a time. If none does, nothing happens.
void MainWindow::OpenSetupIn(const BMessage* message)
{
    entry_ref ref;
    for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
        if (looks_like_setup(ref.Path())) {
            OpenSetup(ref.Path());
            return;
        }
    }
}

// On the first pass the window only asks the application to quit and stays open.
// TC_APP_IS_QUITTING then sets quitting and posts the request again, and this second pass ends the
// keeper, which was given a pointer to this window, unregisters and lets the window close.
bool MainWindow::QuitRequested()
{
    if (!quitting) {
        be_app_messenger.SendMessage(B_QUIT_REQUESTED);
        return false;
    }
    fSetupKeeper.SendMessage(B_QUIT_REQUESTED);
    Unregister();
    return true;
}
