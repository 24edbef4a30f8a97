#pragma once
// The patch bay: the slots, the filter chain and the menus; the switchboard
// between those views and the application object.

#include <memory>
#include <string>

#include <Messenger.h>
#include <View.h>
#include <Window.h>

#include "setups/PatchBayContents.h"

class BBox;
class BButton;
class BFilePanel;
class BMenu;
class BPictureButton;
class DropView;
class FilterListView;
class PluginUIWindow;
class SetupKeeper;
class SetupRefFilter;

class MainWindow : public BWindow {
public:
    MainWindow(BRect frame, const char* title);
    ~MainWindow() override;

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;

    void Register();
    void Unregister();
    void PluginDropped(BMessage* message);
    void UnloadPlugin(int32 type, int32 which);
    void UnloadPluginUI(int32 type, int32 which, BMessage& message);
    void MoveFilterPlugin(int32 from, int32 to);
    void MakePluginUIWindows();
    void OpenStatistics();
    // The looper that opens and saves set-ups: a request answered by it has
    // waited for every open and save asked for before.
    BMessenger SetupKeeperMessenger() const;

    class MainView : public BView {
    public:
        MainView(BRect frame, float menuBarHeight);
        ~MainView() override;

        void AttachedToWindow() override;
        void Draw(BRect update) override;
        void PluginLoaded(const char* desc, int32 type, int32 which);
        // A plug-in that failed leaves its slot or row as if dragged out.
        void PluginFailed(int32 type, int32 which);

        BRect sourceBoxFrames[2];
        BRect mixerBoxFrame;
        BRect outputBoxFrame;
        BRect filterBoxFrame;
        DropView* sourceDrops[2];
        DropView* mixerDrop;
        DropView* outputDrop;
        FilterListView* filterList;
        BPictureButton* start1Button;
        BPictureButton* stop1Button;
        BPictureButton* start2Button;
        BPictureButton* stop2Button;

    private:
        BBox* AddBox(BRect frame, const char* name, const char* label);
        DropView* AddSlot(BBox* box, int32 iconId, const char* name, uint32 dropCode, int32 type,
                          int32 which, const char* buttonName);
    };

    MainView* mainView;
    PluginUIWindow* sourceUIWindows[2];
    PluginUIWindow* mixerUIWindow;
    PluginUIWindow* filterUIWindow;
    PluginUIWindow* outputUIWindow;
    bool quitting;

    // The File menu's set-up items; the application's alert for a plug-in
    // that failed offers "Save Set-up As" too.
    enum {
        kOpenSetup = 'SUom',
        kSaveSetup = 'SUsm',
        kSaveSetupAs = 'SUam',
        kSetupChosen = 'SUch',
    };

private:

    BMessenger fUIWindowMessengers[5];
    BMessenger fStatistics;
    PatchBayContents fContents;
    // A messenger, not a pointer: the keeper deletes itself when it quits.
    BMessenger fSetupKeeper;
    std::unique_ptr<SetupRefFilter> fSetupFilter;
    std::unique_ptr<BFilePanel> fOpenPanel;
    std::unique_ptr<BFilePanel> fSavePanel;
    // The set-up last opened or saved, which "Save Set-up" writes again.
    std::string fSetupPath;

    void AddSetupItems(BMenu* fileMenu);
    void SetupMessage(BMessage* message);
    void OpenSetup(const std::string& path);
    // The first set-up among the message's "refs".
    void OpenSetupIn(const BMessage* message);
    void SaveSetup(const std::string& path);
    void EmptyPatchBay();

    // The settings window for a slot, as a messenger: it stays safe to post
    // to after that window has quit.
    BMessenger UIWindowFor(int32 type, int32 which) const;
    void ShowPluginUI(BMessage* request);
    void SourceButtons(int32 which, BPictureButton** start, BPictureButton** stop) const;
    void SetSourceButtons(int32 which, int32 startValue, int32 stopValue);
    // The remote control's load and unload, taken as a drop on the slot
    // and a drag out of it are.
    status_t RemoteLoad(BMessage* request);
    status_t RemoteUnload(const BMessage* request);
    DropView* SlotView(int32 type, int32 which) const;
};
