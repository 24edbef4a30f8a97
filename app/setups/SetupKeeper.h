#pragma once
// Saves the patch bay as a set-up and opens one again, on a thread of its
// own: both talk to the windows and the engine through their messages and
// wait for answers, which no window's thread may do. Opening rebuilds the
// patch bay as the user would, by dropping each plug-in on its slot and
// setting each control, after emptying it the same way.

#include <string>
#include <vector>

#include <Looper.h>
#include <Messenger.h>

#include "Setup.h"

class BView;
class BWindow;
class MainWindow;

class SetupKeeper : public BLooper
{
public:
    enum {
        kOpen = 'SUop', // "path" string
        kSave = 'SUsv', // "path" string
    };

    explicit SetupKeeper(MainWindow* patchBay);
    ~SetupKeeper() override;

    void MessageReceived(BMessage* message) override;

private:
    struct Slot;

    void Open(const std::string& path);
    void Save(const std::string& path);

    bool Catalogue(BMessage* reply);
    // What the patch bay holds ('Sget' of the patch bay).
    bool Contents(BMessage* contents);
    // Returns once every request posted before has gone all the way through
    // the patch bay, the settings windows, the application and the manager.
    void Settle();
    BView* SettingsView(int32 type, int32 which);
    std::vector<SetupSetting> ReadSettings(int32 type, int32 which, const std::string& folder);
    void ApplySettings(int32 type, int32 which, const SetupPlugin& plugin, const std::string& owner,
                       const std::string& folder, std::vector<std::string>* skipped);
    // Runs `work` with the view in a window: its own, or a hidden one of the
    // keeper's for the while.
    template <typename Work> void WithViewInWindow(BView* view, Work work);

    BWindow* WindowTitled(const char* title);
    void Tell(const std::string& text, bool warning) const;

    BMessenger fPatchBayMessenger;
    // Where a drag of each kind is dropped, as the user would drop it.
    BMessenger fSourceSlots[2];
    BMessenger fMixerSlot;
    BMessenger fFilterList;
    BMessenger fOutputSlot;
    std::vector<BMessenger> fSettingsWindows;
};
