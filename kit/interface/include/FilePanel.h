#pragma once
// A window of its own in which the user picks files to open, or a folder
// and a name to save under.
//
// The panel lists a folder (folders first, names sorted), shows its path,
// goes to the parent folder (the Up button, Backspace or Ctrl+Up in the
// list), opens a folder or chooses a file with a double click or Enter, and
// lists only what its BRefFilter keeps. Names starting with "." are left
// out until Ctrl+H shows them.
//
// An open panel sends B_REFS_RECEIVED with one "refs" entry_ref per chosen
// entry; a save panel sends B_SAVE_REQUESTED with the folder's entry_ref as
// "directory" and the typed "name", asking first before it replaces an
// entry that exists. Either is a copy of SetMessage's message when one was
// given, with the fields added. Closed without a choice (Cancel, Escape,
// the close box), the panel sends B_CANCEL with "old_what" (the code its
// message would have had) and "source" (the panel). The target defaults to
// the application.

#include <memory>

#include "Entry.h"
#include "Messenger.h"

class BMessage;
class BRefFilter;
class BWindow;

namespace kit_private
{
class FilePanelWindow;
}

enum file_panel_mode {
    B_OPEN_PANEL,
    B_SAVE_PANEL,
};

enum file_panel_button {
    B_CANCEL_BUTTON,
    B_DEFAULT_BUTTON,
};

// What an open panel lets the user choose; 0 means files.
enum {
    B_FILE_NODE = 0x01,
    B_DIRECTORY_NODE = 0x04,
    B_ANY_NODE = B_FILE_NODE | B_DIRECTORY_NODE,
};

class BFilePanel
{
public:
    // Without a directory the panel starts in the user's home folder. The
    // panel copies the message and the target; the filter stays the
    // caller's and must outlive the panel (or be replaced first).
    BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = nullptr,
               const entry_ref* directory = nullptr, uint32 nodeFlavors = 0,
               bool allowMultipleSelection = true, BMessage* message = nullptr,
               BRefFilter* filter = nullptr, bool modal = false, bool hideWhenDone = true);
    virtual ~BFilePanel();

    BFilePanel(const BFilePanel&) = delete;
    BFilePanel& operator=(const BFilePanel&) = delete;

    // Shows the panel, reading its folder afresh.
    void Show();
    void Hide();
    bool IsShowing() const;
    BWindow* Window() const;

    file_panel_mode PanelMode() const;
    void SetTarget(BMessenger target);
    BMessenger Messenger() const;
    void SetMessage(BMessage* message);
    void SetRefFilter(BRefFilter* filter);
    BRefFilter* RefFilter() const;
    void SetButtonLabel(file_panel_button button, const char* label);
    // The name a save panel offers.
    void SetSaveText(const char* text);
    void SetPanelDirectory(const entry_ref* directory);
    void SetPanelDirectory(const char* path);
    void GetPanelDirectory(entry_ref* directory) const;
    void SetHideWhenDone(bool hideWhenDone);
    bool HidesWhenDone() const;
    // Reads the folder again.
    void Refresh();

    // Hook: sends what the panel has to say; called on the panel's thread.
    virtual void SendMessage(const BMessenger* target, BMessage* message);

private:
    kit_private::FilePanelWindow* fWindow;
    BMessenger fWindowMessenger;
};
