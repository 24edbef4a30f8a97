/*
 * Lets the user pick the screen mode, the monitor, the fit and the overlay, and applies each
 * choice to the output's shared data. The controls send messages to this view, which is made their
 * target once it is attached, and MessageReceived acts on them. A new mode or monitor ends in
 * ReplaceScreen, which disposes of the old screen before it creates the next. The screen pointer
 * is shared with the output function, so it is read and changed under screenLock.
 */
#include "FullScreenUI.h"

#include <AppDefs.h>
#include <Message.h>
#include <cstring>
#include <string>
#include <vector>

#include <Alert.h>
#include <Button.h>
#include <CheckBox.h>
#include <InterfaceDefs.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>

#include "FullScreenOut.h"
#include "OverlayWindow.h"
#include "VideoScreen.h"

namespace {

struct Resolution {
    const char* label;
    uint32 space;
    int32 width;
    int32 height;
};

// The first row is the mode the view starts with. A row's index travels in the message, so a new
// row needs kTableRows and the range check in MessageReceived changed too.
const Resolution kResolutions[] = {
    {"640x480x32bpp", B_32_BIT_640x480, 640, 480},
    {"800x600x32bpp", B_32_BIT_800x600, 800, 600},
    {"1024x768x32bpp", B_32_BIT_1024x768, 1024, 768},
};
constexpr int32 kTableRows = 3;

// The index is sent as the fit and cast to video_screen_fit, so the order has to follow that enum.
const char* const kFits[] = {"Stretch", "Letterbox", "Fill"};

// SwitchMonitor also finds menu items by this text: 1920 and 1080 give "1920x1080x32bpp".
std::string mode_label(int32 width, int32 height)
{
    return std::to_string(width) + "x" + std::to_string(height) + "x32bpp";
}

std::string monitor_label(int32 index, const screen_monitor_info& monitor)
{
    std::string label = "Monitor " + std::to_string(index + 1);
    if (!monitor.name.empty())
        label += " (" + monitor.name + ")";
    return label;
}

} // namespace

// Monitor 0 and 640x480 describe the screen that instantiate_fullscreen_output has already asked
// for, so no screen is created here.
FullScreenUI::FullScreenUI(BRect frame, const char* name, fullscreen_output_private* data)
    : BView(frame, name, B_FOLLOW_ALL, B_WILL_DRAW), fData(data), fMonitorField(nullptr),
      fMonitor(0), fSpace(B_32_BIT_640x480), fWidth(640), fHeight(480)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    const float w = frame.right - frame.left;
    const float h = frame.bottom - frame.top;
    fPreferredWidth = w;
    fPreferredHeight = h;

    BPopUpMenu* menu = new BPopUpMenu("res menu", true, true, B_ITEMS_IN_COLUMN);
    for (int32 i = 0; i < kTableRows; i++) {
        BMessage* message = new BMessage(TC_FULLSCREEN_SWITCH_MODE);
        message->AddInt32("which", i);
        menu->AddItem(new BMenuItem(kResolutions[i].label, message));
    }
    const uint32 resizing = B_FOLLOW_LEFT | B_FOLLOW_TOP;
    const uint32 flags = B_WILL_DRAW | B_NAVIGABLE;
    fResolutionField = new BMenuField(BRect(5, 5, w - 5, 30), "menu", "Resolution: ", menu,
                                      resizing, flags);
    AddChild(fResolutionField);
    // At a width of 199, w * 4 / 7 is about 113.7: the left column ends there and the right one
    // begins.
    fOverlayBox = new BCheckBox(BRect(5, 35, w * 4 / 7, 60), "checkbox", "Use Overlay",
                                new BMessage(TC_FULLSCREEN_USE_OVERLAY), resizing, flags);
    AddChild(fOverlayBox);
    fStartButton = new BButton(BRect(w * 4 / 7, 65, w - 5, h - 5), "button", "Start",
                               new BMessage(TC_FULLSCREEN_START), resizing, flags);
    AddChild(fStartButton);

    // The added controls take the free corners: the fit below the check
    // box, the monitor beside it.
    BPopUpMenu* fits = new BPopUpMenu("fit menu", true, true, B_ITEMS_IN_COLUMN);
    for (int32 i = 0; i < 3; i++) {
        BMessage* message = new BMessage(TC_FULLSCREEN_SET_FIT);
        message->AddInt32("fit", i);
        fits->AddItem(new BMenuItem(kFits[i], message));
    }
    fits->ItemAt(VIDEO_SCREEN_STRETCH)->SetMarked(true);
    fFitField = new BMenuField(BRect(5, 65, w * 4 / 7 - 5, 90), "fit", "Fit: ", fits, resizing,
                               flags);
    AddChild(fFitField);

    const std::vector<screen_monitor_info> monitors = BWindowScreen::Monitors();
    if (monitors.size() > 1) {
        BPopUpMenu* choices = new BPopUpMenu("monitor menu", true, true, B_ITEMS_IN_COLUMN);
        for (int32 i = 0; i < int32(monitors.size()); i++) {
            BMessage* message = new BMessage(TC_FULLSCREEN_SWITCH_MONITOR);
            message->AddInt32("monitor", i);
            choices->AddItem(new BMenuItem(monitor_label(i, monitors[i]).c_str(), message));
        }
        choices->ItemAt(0)->SetMarked(true);
        fMonitorField = new BMenuField(BRect(w * 4 / 7, 35, w - 5, 60), "monitor", "", choices,
                                       resizing, flags);
        AddChild(fMonitorField);
    }
    ListMonitorModes();
}

FullScreenUI::~FullScreenUI() = default;

void FullScreenUI::GetPreferredSize(float* width, float* height)
{
    *width = fPreferredWidth;
    *height = fPreferredHeight;
}

void FullScreenUI::AttachedToWindow()
{
    BView::AttachedToWindow();
    // A control's messages go to its window unless told otherwise, and in the constructor there is
    // no window yet.
    fStartButton->SetTarget(this);
    fOverlayBox->SetTarget(this);
    fResolutionField->Menu()->SetTargetForItems(this);
    fResolutionField->Menu()->ItemAt(0)->SetMarked(true);
    fResolutionField->SetDivider(fResolutionField->Divider() * 2 / 3);
    fFitField->Menu()->SetTargetForItems(this);
    fFitField->SetDivider(fFitField->StringWidth("Fit: ") + 6);
    if (fMonitorField != nullptr) {
        fMonitorField->Menu()->SetTargetForItems(this);
        fMonitorField->SetDivider(0);
    }
}

void FullScreenUI::ListMonitorModes()
{
    BMenu* menu = fResolutionField->Menu();
    // Keeps the table's rows and deletes the rest: with a separator and five modes listed, 9 - 3 =
    // 6 items go. On the first call it is 3 - 3 = 0.
    menu->RemoveItems(kTableRows, menu->CountItems() - kTableRows, true);
    const std::vector<screen_monitor_info> monitors = BWindowScreen::Monitors();
    // A monitor that is gone or reports no modes leaves the table alone, without a separator.
    if (fMonitor >= int32(monitors.size()) || monitors[fMonitor].modes.empty())
        return;
    menu->AddSeparatorItem();
    for (const screen_mode& mode : monitors[fMonitor].modes) {
        BMessage* message = new BMessage(TC_FULLSCREEN_SWITCH_SIZE);
        message->AddInt32("width", mode.width);
        message->AddInt32("height", mode.height);
        BMenuItem* item = new BMenuItem(mode_label(mode.width, mode.height).c_str(), message);
        // AttachedToWindow targets only the items present then, so items listed later need this.
        item->SetTarget(this);
        menu->AddItem(item);
    }
}

void FullScreenUI::SwitchMonitor(int32 monitor)
{
    if (monitor == fMonitor || monitor < 0 ||
        monitor >= int32(BWindowScreen::Monitors().size()))
        return;
    fMonitor = monitor;
    ListMonitorModes();
    // The table's rows stay marked; a monitor's own mode is marked again
    // when the new monitor has it too.
    BMenu* menu = fResolutionField->Menu();
    if (fSpace == 0) {
        // The old monitor's items, with the mark, were deleted by ListMonitorModes, so the mode is
        // looked up by its label.
        BMenuItem* same = menu->FindItem(mode_label(fWidth, fHeight).c_str());
        if (same != nullptr)
            same->SetMarked(true);
    }
    ReplaceScreen(fSpace, fWidth, fHeight);
}

void FullScreenUI::SwitchMode(int32 which)
{
    const Resolution& row = kResolutions[which];
    ReplaceScreen(row.space, row.width, row.height);
}

// The mode is remembered even when it fails, so a later switch of monitor tries it again. A table
// row goes by its space on monitor 0 and by width and height on another. Between the two screens
// the pointer is null and frames are dropped; screenLock is not held while the new screen is made
// or the alert is up, so the output function does not wait for either.
void FullScreenUI::ReplaceScreen(uint32 space, int32 width, int32 height)
{
    fSpace = space;
    fWidth = width;
    fHeight = height;
    if (fData->screenLock.Lock()) {
        if (fData->screen != nullptr) {
            fData->screen->Lock();
            fData->screen->Quit();
            fData->screen = nullptr;
        }
        fData->screenLock.Unlock();
    }
    status_t error = B_OK;
    // The first monitor takes the table's modes as they are named.
    VideoScreen* screen = space != 0 && fMonitor == 0
                              ? new VideoScreen(space, &error)
                              : new VideoScreen(width, height, fMonitor, &error);
    if (error != B_OK) {
        BAlert* alert = new BAlert("", strerror_status(error), "Ok", nullptr, nullptr,
                                   B_WIDTH_AS_USUAL, B_INFO_ALERT);
        alert->Go();
        // A screen whose mode failed still has to be quit; fData->screen stays null until another
        // mode succeeds.
        screen->Lock();
        screen->Quit();
        return;
    }
    // Set before the screen is shared, so its first frame already has the marked fit.
    screen->SetFit(static_cast<video_screen_fit>(fFitField->Menu()->FindMarkedIndex()));
    if (fData->screenLock.Lock()) {
        fData->screen = screen;
        fData->screenLock.Unlock();
    }
}

void FullScreenUI::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case TC_FULLSCREEN_USE_OVERLAY: {
        const bool on = fOverlayBox->Value() == B_CONTROL_ON;
        fResolutionField->SetEnabled(!on);
        // The overlay is scaled to its window by the display, on the monitor
        // it is on: the screen's own choices do not apply to it.
        fFitField->SetEnabled(!on);
        if (fMonitorField != nullptr)
            fMonitorField->SetEnabled(!on);
        fData->useOverlay.store(on, std::memory_order_relaxed);
        break;
    }
    case TC_FULLSCREEN_START:
        // The screen is only shown from here, so a second press while it is up does nothing.
        // screenLock is taken before the window's lock, as in ReplaceScreen; mixing the order
        // could deadlock.
        if (fData->useOverlay.load(std::memory_order_relaxed)) {
            fData->overlayWindow->PostMessage(TC_TOGGLE_OVERLAY);
        } else if (fData->screenLock.Lock()) {
            VideoScreen* screen = fData->screen;
            if (screen != nullptr && screen->Lock()) {
                if (screen->IsHidden())
                    screen->Show();
                screen->Unlock();
            }
            fData->screenLock.Unlock();
        }
        break;
    case TC_FULLSCREEN_SWITCH_MODE: {
        int32 which;
        if (message->FindInt32("which", &which) == B_OK && which >= 0 && which <= 2)
            SwitchMode(which);
        break;
    }
    case TC_FULLSCREEN_SWITCH_SIZE: {
        int32 width;
        int32 height;
        // Space 0 tells ReplaceScreen that the mode is known by its size only.
        if (message->FindInt32("width", &width) == B_OK &&
            message->FindInt32("height", &height) == B_OK)
            ReplaceScreen(0, width, height);
        break;
    }
    case TC_FULLSCREEN_SWITCH_MONITOR: {
        int32 monitor;
        if (message->FindInt32("monitor", &monitor) == B_OK)
            SwitchMonitor(monitor);
        break;
    }
    case TC_FULLSCREEN_SET_FIT: {
        int32 fit;
        if (message->FindInt32("fit", &fit) != B_OK || fit < VIDEO_SCREEN_STRETCH ||
            fit > VIDEO_SCREEN_FILL)
            break;
        if (fData->screenLock.Lock()) {
            // With no screen the choice is not lost: the menu keeps its mark, and ReplaceScreen
            // reads it for the next screen.
            if (fData->screen != nullptr)
                fData->screen->SetFit(static_cast<video_screen_fit>(fit));
            fData->screenLock.Unlock();
        }
        break;
    }
    default:
        BView::MessageReceived(message);
    }
}
