#pragma once
// The window of a BFilePanel: the path and the Up button, the folder's
// rows, the name field of a save panel, the status line and the buttons.
// Everything here runs on the window's thread, or under its lock.

#include <memory>
#include <string>
#include <vector>

#include "FilePanel.h"
#include "Window.h"
#include "private/DirectoryReader.h"

class BButton;
class BRefFilter;
class BStringView;
class BTextControl;

namespace kit_private
{

class FileListView;

struct file_panel_setup {
    file_panel_mode mode;
    BMessenger target;
    uint32 flavors;
    bool multiple;
    std::unique_ptr<BMessage> message;
    BRefFilter* filter;
    bool modal;
    bool hideWhenDone;
};

class FilePanelWindow : public BWindow
{
public:
    FilePanelWindow(BFilePanel* panel, file_panel_setup setup);
    ~FilePanelWindow() override;

    void MessageReceived(BMessage* message) override;
    void DispatchMessage(BMessage* message, BHandler* handler) override;
    void FrameResized(float width, float height) override;

    // Shows the window and reads its folder afresh.
    void ShowPanel();
    void HidePanel();

    // Reads another folder: an absolute path, whose links are resolved.
    void GoTo(const std::string& path);
    const std::string& Directory() const { return fDirectory; }
    void Refresh() { GoTo(fDirectory); }

    file_panel_setup& Setup() { return fSetup; }
    void SetButtonLabel(file_panel_button button, const char* label);
    void SetSaveText(const char* text);

private:
    void Build();
    // Lists what the read found that the filter keeps.
    void ShowEntries();
    void ShowPath();
    void UpdateButtons();
    std::vector<const PanelEntry*> SelectedEntries() const;
    // The default button, or Enter in the name field; a row opened from the
    // list (a double click, Enter) may be a folder to go into instead.
    void Choose();
    void ChooseForOpen(bool fromList);
    void ChooseForSave(bool fromList);
    void Save(const std::string& name);
    void Cancel();
    void Send(BMessage* message);
    void Refuse(const std::string& why);
    entry_ref RefFor(const std::string& name) const;

    BFilePanel* fPanel;
    file_panel_setup fSetup;
    std::string fDirectory;
    bool fShowHidden = false;

    std::shared_ptr<DirectoryRead> fRead;
    int32 fGeneration = 0;
    status_t fReadStatus = B_OK;
    bool fTruncated = false;
    // Everything the folder holds, sorted, before the filter.
    std::vector<PanelEntry> fAll;

    BButton* fUpButton = nullptr;
    BStringView* fPathView = nullptr;
    FileListView* fList = nullptr;
    BTextControl* fNameField = nullptr;
    BStringView* fStatusView = nullptr;
    BButton* fCancelButton = nullptr;
    BButton* fDefaultButton = nullptr;
};

} // namespace kit_private
