/*
 * Puts a file panel's public interface in front of a FilePanelWindow, which does the work. The
 * constructor bundles its arguments into a setup structure and hands it to the window; later calls
 * change that same setup, or call the window, while holding its lock. The window can be gone
 * before the panel object, so the destructor reaches it through a messenger.
 */
#include "FilePanel.h"

#include "Autolock.h"
#include "Message.h"
#include "private/FilePanelWindow.h"

using kit_private::FilePanelWindow;

BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory,
                       uint32 nodeFlavors, bool allowMultipleSelection, BMessage* message,
                       BRefFilter* filter, bool modal, bool hideWhenDone)
{
    // The message is copied, so the caller keeps its own. The filter is stored as a plain pointer
    // and must stay alive while the panel uses it. A null target becomes an empty messenger.
    kit_private::file_panel_setup setup{mode,
                                        target ? *target : BMessenger(),
                                        nodeFlavors,
                                        allowMultipleSelection,
                                        message ? std::make_unique<BMessage>(*message) : nullptr,
                                        filter,
                                        modal,
                                        hideWhenDone};
    fWindow = new FilePanelWindow(this, std::move(setup));
    // Kept beside the pointer because a messenger can tell that its window has gone, which fWindow
    // cannot.
    fWindowMessenger = BMessenger(fWindow);
    if (directory)
        SetPanelDirectory(directory);
}

// LockTarget both checks that the window still exists and locks it, as Quit requires. If it fails,
// fWindow must not be touched.
BFilePanel::~BFilePanel()
{
    // The application may have quit the window already, at its end.
    if (fWindowMessenger.LockTarget())
        fWindow->Quit();
}

void BFilePanel::Show()
{
    // The lock object holds the window until the method returns, since the window's own thread
    // uses the same state. The methods below rely on the same pattern.
    BAutolock lock(fWindow);
    fWindow->ShowPanel();
}

void BFilePanel::Hide()
{
    BAutolock lock(fWindow);
    fWindow->HidePanel();
}

bool BFilePanel::IsShowing() const
{
    BAutolock lock(fWindow);
    return !fWindow->IsHidden();
}

// Hands out the window unlocked; the caller must lock it before using it.
BWindow* BFilePanel::Window() const
{
    return fWindow;
}

file_panel_mode BFilePanel::PanelMode() const
{
    BAutolock lock(fWindow);
    return fWindow->Setup().mode;
}

void BFilePanel::SetTarget(BMessenger target)
{
    BAutolock lock(fWindow);
    fWindow->Setup().target = target;
}

// Returns a copy made under the lock, so the result stays usable after the lock is released.
BMessenger BFilePanel::Messenger() const
{
    BAutolock lock(fWindow);
    return fWindow->Setup().target;
}

void BFilePanel::SetMessage(BMessage* message)
{
    BAutolock lock(fWindow);
    // Assigning frees the previous message; null leaves the panel without one.
    fWindow->Setup().message = message ? std::make_unique<BMessage>(*message) : nullptr;
}

void BFilePanel::SetRefFilter(BRefFilter* filter)
{
    BAutolock lock(fWindow);
    fWindow->Setup().filter = filter;
    // Run under the same lock as the change, so no other thread can get in between the new filter
    // and the refresh.
    fWindow->Refresh();
}

BRefFilter* BFilePanel::RefFilter() const
{
    BAutolock lock(fWindow);
    return fWindow->Setup().filter;
}

void BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
    BAutolock lock(fWindow);
    fWindow->SetButtonLabel(button, label);
}

void BFilePanel::SetSaveText(const char* text)
{
    BAutolock lock(fWindow);
    fWindow->SetSaveText(text);
}

// Turns the reference into a path and passes it to the overload below, which takes the lock; null
// is ignored.
void BFilePanel::SetPanelDirectory(const entry_ref* directory)
{
    if (directory)
        SetPanelDirectory(directory->Path().c_str());
}

void BFilePanel::SetPanelDirectory(const char* path)
{
    // Null and empty paths are dropped here, so GoTo is not called with either.
    if (!path || !*path)
        return;
    BAutolock lock(fWindow);
    fWindow->GoTo(path);
}

// Resolves the window's current path into an entry_ref for the caller, whose structure is filled
// in place.
void BFilePanel::GetPanelDirectory(entry_ref* directory) const
{
    if (!directory)
        return;
    BAutolock lock(fWindow);
    BEntry entry(fWindow->Directory().c_str());
    entry.GetRef(directory);
}

void BFilePanel::SetHideWhenDone(bool hideWhenDone)
{
    BAutolock lock(fWindow);
    fWindow->Setup().hideWhenDone = hideWhenDone;
}

bool BFilePanel::HidesWhenDone() const
{
    BAutolock lock(fWindow);
    return fWindow->Setup().hideWhenDone;
}

void BFilePanel::Refresh()
{
    BAutolock lock(fWindow);
    fWindow->Refresh();
}

// Uses the target it is given, not the one in the setup, and touches no window state, so it needs
// no lock.
void BFilePanel::SendMessage(const BMessenger* target, BMessage* message)
{
    if (target && message)
        target->SendMessage(message);
}
