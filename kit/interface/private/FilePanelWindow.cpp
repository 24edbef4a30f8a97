/*
 * Runs the window of an open or save panel: it shows a folder, lets the user pick entries or type
 * a name, and sends the outcome to the panel's target. GoTo starts a read on another thread;
 * kReadDone brings the result into fAll, and ShowEntries filters that into the list. Buttons, list
 * and name field send messages that MessageReceived turns into ChooseForOpen, ChooseForSave,
 * Cancel or GoTo. fNameField exists in save mode alone, and a null one is how most methods tell an
 * open panel. fGeneration must rise with each read, so that messages from earlier reads can be
 * ignored.
 */
#include "private/FilePanelWindow.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Alert.h"
#include "AppDefs.h"
#include "Application.h"
#include "Button.h"
#include "InterfaceDefs.h"
#include "Invoker.h"
#include "Path.h"
#include "RefFilter.h"
#include "Screen.h"
#include "ScrollView.h"
#include "StorageDefs.h"
#include "StringView.h"
#include "TextControl.h"
#include "private/ControlLook.h"
#include "private/FileListView.h"
#include "private/TextLayout.h"
#include "private/Utf8.h"

namespace kit_private
{

namespace
{

// Messages the window sends to itself; the ones from the list and from the folder reader are
// declared with those.
enum : uint32 {
    kGoUp = '_FUP',
    kCancelPressed = '_FCN',
    kDefaultPressed = '_FDF',
    kNameEntered = '_FNE',
    kNameEdited = '_FNM',
    kOverwriteAnswer = '_FOW',
    kToggleHidden = '_FHD',
};

constexpr float kMargin = 8;
constexpr float kButtonWidth = 80;
constexpr float kButtonHeight = 24;
constexpr BRect kPanelFrame(0, 0, 519, 379);

// What a user reads of a name or a path: stray bytes and control
// characters show as U+FFFD.
std::string shown(const std::string& text)
{
    return TextLayout::Shown(text, 0, int32(text.size()));
}

std::string parent_path(const std::string& path)
{
    BPath p(path.c_str());
    BPath parent;
    // The root has no parent, so the failure gives the root again.
    if (p.GetParent(&parent) != B_OK)
        return "/";
    return parent.Path();
}

// The folder the path names, its links resolved; empty if there is none.
std::string resolved_folder(const std::string& path)
{
    // The second argument makes the entry follow a link, so a link to a folder passes the test
    // below and the path that comes out is the folder's own.
    BEntry entry(path.c_str(), true);
    BPath resolved;
    if (!entry.IsDirectory() || entry.GetPath(&resolved) != B_OK)
        return std::string();
    return resolved.Path();
}

std::string home_folder()
{
    const char* home = getenv("HOME");
    std::string folder = home ? resolved_folder(home) : std::string();
    // Without HOME, or with one that names no folder, the panel starts at the root.
    return folder.empty() ? "/" : folder;
}

// Cuts text at its start until it fits the width, marking the cut.
std::string fit_from_the_left(const BView* view, std::string text, float width)
{
    const std::string ellipsis = "\xe2\x80\xa6";
    if (view->StringWidth(text.c_str()) <= width)
        return text;
    while (!text.empty() && view->StringWidth((ellipsis + text).c_str()) > width)
        text.erase(0, size_t(utf8_char_length(text, 0)));
    return ellipsis + text;
}

} // namespace

FilePanelWindow::FilePanelWindow(BFilePanel* panel, file_panel_setup setup)
    : BWindow(kPanelFrame, setup.mode == B_SAVE_PANEL ? "Save" : "Open",
              setup.modal ? B_MODAL_WINDOW_LOOK : B_TITLED_WINDOW_LOOK,
              setup.modal ? B_MODAL_APP_WINDOW_FEEL : B_NORMAL_WINDOW_FEEL, 0),
      fPanel(panel), fSetup(std::move(setup))
{
    Build();
    AddShortcut('h', 0, new BMessage(kToggleHidden));
    BRect screen = BScreen().Frame();
    // Centred across, with a third of the spare height above: on a screen of height 1079, (1079 -
    // 379) / 3 puts the top at 233. The max keeps the top left corner on a screen smaller than the
    // panel.
    MoveTo(
        std::max(screen.left, std::floor(screen.left + (screen.Width() - kPanelFrame.Width()) / 2)),
        std::max(screen.top,
                 std::floor(screen.top + (screen.Height() - kPanelFrame.Height()) / 3)));
}

FilePanelWindow::~FilePanelWindow()
{
    // The reader thread holds its own share of the read, so it can end later without this window;
    // nothing here waits for it.
    if (fRead)
        fRead->cancelled = true;
}

void FilePanelWindow::Build()
{
    BRect bounds = Bounds();
    auto* top = new BView(bounds, "panel", B_FOLLOW_ALL, B_WILL_DRAW);
    top->SetViewColor(panel_color());
    AddChild(top);

    fUpButton = new BButton(BRect(kMargin, kMargin, kMargin + 44, kMargin + kButtonHeight), "up",
                            "Up", new BMessage(kGoUp));
    top->AddChild(fUpButton);
    fPathView = new BStringView(
        BRect(kMargin + 52, kMargin + 4, bounds.right - kMargin, kMargin + kButtonHeight - 4),
        "path", "", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
    top->AddChild(fPathView);

    bool save = fSetup.mode == B_SAVE_PANEL;
    // Rows are placed from the bottom up. With a bottom of 379 the buttons start at 347 and the
    // list area ends at 339, or at 307 in a save panel, where the name field takes a row of 24 and
    // a margin of 8.
    float bottomRow = bounds.bottom - kMargin - kButtonHeight;
    float listBottom = bottomRow - kMargin - (save ? kButtonHeight + kMargin : 0);
    float listTop = kMargin * 2 + kButtonHeight;
    // The list is two pixels smaller on each side to leave room for the fancy border, and narrower
    // by the scroll bar. Several rows can be selected in an open panel alone.
    fList =
        new FileListView(BRect(kMargin + 2, listTop + 2,
                               bounds.right - kMargin - 2 - B_V_SCROLL_BAR_WIDTH, listBottom - 2),
                         fSetup.mode == B_OPEN_PANEL && fSetup.multiple);
    top->AddChild(new BScrollView("scroll", fList, B_FOLLOW_ALL, 0, false, true, B_FANCY_BORDER));

    if (save) {
        fNameField = new BTextControl(BRect(kMargin, listBottom + kMargin, bounds.right - kMargin,
                                            listBottom + kMargin + kButtonHeight),
                                      "name", "Name:", "", new BMessage(kNameEntered),
                                      B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
        // Reports each edit, so that the default button can follow whether the field is empty.
        fNameField->SetModificationMessage(new BMessage(kNameEdited));
        top->AddChild(fNameField);
    }

    float right = bounds.right - kMargin;
    fDefaultButton = new BButton(
        BRect(right - kButtonWidth, bottomRow, right, bottomRow + kButtonHeight), "default",
        save ? "Save" : "Open", new BMessage(kDefaultPressed), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
    fDefaultButton->MakeDefault(true);
    // Moves the right edge past the button just placed, and the status text takes what remains to
    // the left.
    right -= kButtonWidth + kMargin;
    fCancelButton = new BButton(
        BRect(right - kButtonWidth, bottomRow, right, bottomRow + kButtonHeight), "cancel",
        "Cancel", new BMessage(kCancelPressed), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
    right -= kButtonWidth + kMargin;
    fStatusView =
        new BStringView(BRect(kMargin, bottomRow + 4, right, bottomRow + kButtonHeight - 4),
                        "status", "", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
    top->AddChild(fStatusView);
    top->AddChild(fCancelButton);
    top->AddChild(fDefaultButton);
    // Just sets the starting path; the reading begins with GoTo.
    fDirectory = home_folder();
}

void FilePanelWindow::ShowPanel()
{
    Refresh();
    if (fNameField)
        fNameField->MakeFocus(true);
    else
        fList->MakeFocus(true);
    // Hide and Show calls on a window are counted, so Show is called just when the window is
    // hidden.
    if (IsHidden())
        Show();
    Activate();
}

void FilePanelWindow::HidePanel()
{
    // A cancelled read sends no kReadDone, so a hidden panel does not go on filling its list.
    if (fRead)
        fRead->cancelled = true;
    if (!IsHidden())
        Hide();
}

void FilePanelWindow::GoTo(const std::string& path)
{
    std::string folder = resolved_folder(path);
    // A folder that is gone keeps its path, and says why it shows nothing.
    fDirectory = folder.empty() ? path : folder;
    // The old reader is told to stop before its read is replaced, as fRead is the window's way to
    // reach it.
    if (fRead)
        fRead->cancelled = true;
    fAll.clear();
    fReadStatus = B_OK;
    fTruncated = false;
    // The old rows go at once, so nothing of the previous folder can be chosen while the new one
    // is read.
    fList->SetEntries({});
    // The raised generation makes news of the old read that is already queued fail the test in
    // MessageReceived.
    fRead = start_directory_read(fDirectory, BMessenger(this), ++fGeneration);
    fStatusView->SetText("Reading the folder\xe2\x80\xa6");
    ShowPath();
    UpdateButtons();
}

void FilePanelWindow::ShowPath()
{
    fUpButton->SetEnabled(fDirectory != "/");
    // The text is made readable first and then cut, so the width measured is that of what is
    // shown.
    fPathView->SetText(
        fit_from_the_left(fPathView, shown(fDirectory), fPathView->Bounds().Width()).c_str());
}

void FilePanelWindow::FrameResized(float width, float height)
{
    BWindow::FrameResized(width, height);
    // The path is fitted to the new width from the whole fDirectory, so a wider window brings back
    // what was cut.
    ShowPath();
}

entry_ref FilePanelWindow::RefFor(const std::string& name) const
{
    return entry_ref(fDirectory.c_str(), name.c_str());
}

void FilePanelWindow::ShowEntries()
{
    // fAll is left untouched, so switching hidden files on or off filters again without reading
    // the folder again.
    std::vector<PanelEntry> kept;
    for (const PanelEntry& entry : fAll) {
        if (!fShowHidden && entry.name[0] == '.')
            continue;
        entry_ref ref = RefFor(entry.name);
        // The filter sees the data of what a link leads to, or the link's own when it is broken.
        if (fSetup.filter && !fSetup.filter->Filter(&ref, &entry.info))
            continue;
        kept.push_back(entry);
    }
    std::string status;
    // The first case that holds wins: a failed read must not be called empty, and an empty folder
    // is told apart from one where each entry was hidden or filtered out.
    if (fReadStatus != B_OK)
        status = std::string("This folder cannot be read: ") + strerror_status(fReadStatus) + ".";
    else if (fTruncated)
        status = "The folder holds more than " + std::to_string(kMaxPanelEntries) +
                 " items; the first are listed.";
    else if (fAll.empty())
        status = "This folder is empty.";
    else if (kept.empty())
        status = "Nothing here can be chosen.";
    else
        status = std::to_string(kept.size()) + (kept.size() == 1 ? " item" : " items");
    fStatusView->SetText(status.c_str());
    // Comes after the status text, which needs the size of kept before it is moved away, and
    // before UpdateButtons, which looks at the list's selection.
    fList->SetEntries(std::move(kept));
    UpdateButtons();
}

// The pointers lead into the list's own entries and hold until the next SetEntries, so they must
// not be used after a GoTo or ShowEntries.
std::vector<const PanelEntry*> FilePanelWindow::SelectedEntries() const
{
    std::vector<const PanelEntry*> selected;
    for (int32 row : fList->Selection())
        selected.push_back(&fList->Entries()[size_t(row)]);
    return selected;
}

void FilePanelWindow::UpdateButtons()
{
    if (fNameField)
        fDefaultButton->SetEnabled(*fNameField->Text() != '\0');
    else
        fDefaultButton->SetEnabled(!fList->Selection().empty() ||
                                   (fSetup.flavors & B_DIRECTORY_NODE));
}

void FilePanelWindow::MessageReceived(BMessage* message)
{
    int32 generation = -1;
    switch (message->what) {
    case kGoUp:
    case kListParent:
        // The root has nowhere to go up to, and the list can ask for the parent even while the Up
        // button is disabled.
        if (fDirectory != "/")
            GoTo(parent_path(fDirectory));
        return;
    case kCancelPressed:
        Cancel();
        return;
    case kDefaultPressed:
        Choose();
        return;
    case kListInvoked:
        if (fNameField)
            ChooseForSave(true);
        else
            ChooseForOpen(true);
        return;
    case kNameEntered:
        // Sent by Enter, and by leaving the field after a change: only Enter saves.
        if (fNameField->IsFocus())
            ChooseForSave(false);
        return;
    case kNameEdited:
        UpdateButtons();
        return;
    case kListSelectionChanged: {
        std::vector<const PanelEntry*> selected = SelectedEntries();
        // A single selected file lends its name to the field; a selected folder or several rows
        // leave what the user typed.
        if (fNameField && selected.size() == 1 && !selected[0]->folder)
            fNameField->SetText(selected[0]->name.c_str());
        UpdateButtons();
        return;
    }
    case kToggleHidden:
        fShowHidden = !fShowHidden;
        ShowEntries();
        return;
    case kOverwriteAnswer: {
        int32 which = -1;
        const char* name = nullptr;
        // Button 0 is Replace. The name comes from the message, so an edit made while the alert
        // was open does not change what is saved, and Save does not ask again.
        if (message->FindInt32("which", &which) == B_OK && which == 0 &&
            message->FindString("name", &name) == B_OK)
            Save(name);
        return;
    }
    case kReadProgress:
        // Reports from an earlier folder, or from a read that has already been taken over, are
        // dropped.
        if (message->FindInt32("generation", &generation) == B_OK && generation == fGeneration &&
            fRead)
            fStatusView->SetText(
                ("Reading the folder\xe2\x80\xa6 " + std::to_string(fRead->count.load()) + " items")
                    .c_str());
        return;
    case kReadDone:
        if (message->FindInt32("generation", &generation) != B_OK || generation != fGeneration ||
            !fRead)
            return;
        {
            // The lock pairs with the one the reader holds while it stores the result. Moving the
            // entries avoids copying a long list.
            std::lock_guard<std::mutex> lock(fRead->lock);
            fReadStatus = fRead->status;
            fTruncated = fRead->truncated;
            fAll = std::move(fRead->entries);
        }
        // Dropping the read marks it as finished, and a progress message that is still queued then
        // finds no fRead.
        fRead.reset();
        ShowEntries();
        return;
    default:
        BWindow::MessageReceived(message);
    }
}

// Catches Escape and the close request before a view or BWindow handles them, so both end in
// Cancel, wherever the focus is.
void FilePanelWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    const char* bytes = nullptr;
    // The second byte is checked so that just a lone Escape counts, not a longer sequence that
    // begins with it.
    if (message->what == B_KEY_DOWN && message->FindString("bytes", &bytes) == B_OK && bytes &&
        bytes[0] == B_ESCAPE && bytes[1] == '\0') {
        Cancel();
        return;
    }
    // The close box cancels; the panel, not the window, decides when it goes.
    if (message->what == B_QUIT_REQUESTED && (handler == this || handler == nullptr)) {
        Cancel();
        return;
    }
    BWindow::DispatchMessage(message, handler);
}

void FilePanelWindow::Choose()
{
    if (fNameField)
        ChooseForSave(false);
    else
        ChooseForOpen(false);
}

void FilePanelWindow::ChooseForOpen(bool fromList)
{
    std::vector<const PanelEntry*> selected = SelectedEntries();
    bool folders = (fSetup.flavors & B_DIRECTORY_NODE) != 0;
    // A setup without any flavour is taken to mean files.
    bool files = (fSetup.flavors & B_FILE_NODE) != 0 || fSetup.flavors == 0;
    BMessage refs(B_REFS_RECEIVED);
    // The setup's message is a template: its code and fields go to the target, with the refs added
    // to a copy, so it can serve again for the next choice.
    if (fSetup.message)
        refs = *fSetup.message;
    if (selected.empty()) {
        // A panel for folders opens the one it shows.
        if (!folders || fromList)
            return;
        BEntry entry(fDirectory.c_str());
        entry_ref ref;
        if (entry.GetRef(&ref) != B_OK)
            return;
        refs.AddRef("refs", &ref);
    } else {
        // One folder opened from the list, or one that cannot be chosen, is gone into.
        if (selected.size() == 1 && selected[0]->folder && (fromList || !folders)) {
            // GoTo empties the list that selected points into, so the path is worked out first and
            // nothing is read from selected afterwards.
            GoTo(RefFor(selected[0]->name).Path());
            return;
        }
        for (const PanelEntry* entry : selected) {
            // Entries of a kind the panel does not take are skipped, and the rest of a mixed
            // selection still goes out.
            if (entry->broken || (entry->folder ? !folders : !files))
                continue;
            entry_ref ref = RefFor(entry->name);
            refs.AddRef("refs", &ref);
        }
        if (!refs.HasField("refs")) {
            Refuse(selected.size() == 1 && selected[0]->broken
                       ? "\xe2\x80\x9c" + shown(selected[0]->name) +
                             "\xe2\x80\x9d is a link that leads nowhere."
                       : std::string("Nothing chosen here can be opened."));
            return;
        }
    }
    Send(&refs);
    // The panel hides after the message is sent; if it is set to stay, the user can go on
    // choosing.
    if (fSetup.hideWhenDone)
        HidePanel();
}

// Checks the typed name from the cheapest test to those that ask the file system, and ends in one
// of four ways: nothing, a refusal, another folder, or Save, at once or after a question.
void FilePanelWindow::ChooseForSave(bool fromList)
{
    std::vector<const PanelEntry*> selected = SelectedEntries();
    // A folder opened from the list is gone into, whatever the name says.
    if (fromList && selected.size() == 1 && selected[0]->folder) {
        GoTo(RefFor(selected[0]->name).Path());
        return;
    }
    std::string name = fNameField->Text();
    if (name.empty())
        return;
    // A slash would make the name a path into some other folder than the one shown.
    if (name.find('/') != std::string::npos) {
        Refuse("A name cannot hold \xe2\x80\x9c/\xe2\x80\x9d.");
        return;
    }
    if (name == "." || name == "..") {
        Refuse("\xe2\x80\x9c" + name + "\xe2\x80\x9d cannot be used as a name.");
        return;
    }
    // The size is in bytes, not characters, and the limit counts the closing zero, so a name of
    // exactly B_FILE_NAME_LENGTH bytes is already too long.
    if (name.size() >= B_FILE_NAME_LENGTH) {
        Refuse("The name is too long: " + std::to_string(B_FILE_NAME_LENGTH - 1) +
               " bytes at most.");
        return;
    }
    std::string path = RefFor(name).Path();
    struct stat info;
    // stat follows links, so a typed name that leads to a folder opens it. The field is cleared,
    // as the name has served its purpose.
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        fNameField->SetText("");
        GoTo(path);
        return;
    }
    // lstat looks at the name itself, so a link that leads nowhere also counts as existing and
    // brings up the question.
    if (lstat(path.c_str(), &info) == 0) {
        auto* question =
            new BAlert("Save",
                       ("\xe2\x80\x9c" + shown(name) +
                        "\xe2\x80\x9d already exists. Do you want to replace it?")
                           .c_str(),
                       "Replace", "Cancel", nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
        // Escape presses button 1, Cancel, and so leaves what exists alone.
        question->SetShortcut(1, B_ESCAPE);
        auto* answer = new BMessage(kOverwriteAnswer);
        answer->AddString("name", name.c_str());
        // With an invoker Go returns at once, and the answer comes back later as kOverwriteAnswer
        // with the alert's button in "which".
        question->Go(new BInvoker(answer, this));
        return;
    }
    Save(name);
}

// Writes no file: the target is told the folder and the name and does the saving itself.
void FilePanelWindow::Save(const std::string& name)
{
    BMessage save(B_SAVE_REQUESTED);
    if (fSetup.message)
        save = *fSetup.message;
    BEntry folder(fDirectory.c_str());
    entry_ref directory;
    // The folder may have been removed since it was listed, and without a ref for it there is
    // nothing to send.
    if (folder.GetRef(&directory) != B_OK) {
        Refuse("The folder is gone.");
        return;
    }
    save.AddRef("directory", &directory);
    save.AddString("name", name.c_str());
    Send(&save);
    if (fSetup.hideWhenDone)
        HidePanel();
}

void FilePanelWindow::Cancel()
{
    BMessage cancel(B_CANCEL);
    // Tells the target which request was given up: the code of the setup's message, or the default
    // one for the panel's mode.
    cancel.AddInt32("old_what",
                    int32(fSetup.message ? fSetup.message->what
                                         : (fNameField ? B_SAVE_REQUESTED : B_REFS_RECEIVED)));
    cancel.AddPointer("source", fPanel);
    Send(&cancel);
    // Cancelling hides the panel whatever hideWhenDone says.
    HidePanel();
}

void FilePanelWindow::Send(BMessage* message)
{
    // Without a valid target the message goes to the application. It is sent through the panel
    // object, not straight from the window.
    BMessenger target = fSetup.target.IsValid() ? fSetup.target : be_app_messenger;
    fPanel->SendMessage(&target, message);
}

// Shows the reason in an alert and returns without waiting for it to be closed, so the caller must
// return by itself.
void FilePanelWindow::Refuse(const std::string& why)
{
    (new BAlert(Title(), why.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_STOP_ALERT))
        ->Go(nullptr);
}

void FilePanelWindow::SetButtonLabel(file_panel_button button, const char* label)
{
    (button == B_CANCEL_BUTTON ? fCancelButton : fDefaultButton)->SetLabel(label);
}

void FilePanelWindow::SetSaveText(const char* text)
{
    // An open panel has no name field, and the text is then ignored.
    if (fNameField)
        fNameField->SetText(text);
    UpdateButtons();
}

} // namespace kit_private
