#include "FullScreenUI.h"

#include <AppDefs.h>
#include <Message.h>
#include <cstring>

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
};

const Resolution kResolutions[] = {
    {"640x480x32bpp", B_32_BIT_640x480},
    {"800x600x32bpp", B_32_BIT_800x600},
    {"1024x768x32bpp", B_32_BIT_1024x768},
};

} // namespace

FullScreenUI::FullScreenUI(BRect frame, const char* name, fullscreen_output_private* data)
    : BView(frame, name, B_FOLLOW_ALL, B_WILL_DRAW), fData(data)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    const float w = frame.right - frame.left;
    const float h = frame.bottom - frame.top;
    fPreferredWidth = w;
    fPreferredHeight = h;

    BPopUpMenu* menu = new BPopUpMenu("res menu", true, true, B_ITEMS_IN_COLUMN);
    for (int32 i = 0; i < 3; i++) {
        BMessage* message = new BMessage(TC_FULLSCREEN_SWITCH_MODE);
        message->AddInt32("which", i);
        menu->AddItem(new BMenuItem(kResolutions[i].label, message));
    }
    const uint32 resizing = B_FOLLOW_LEFT | B_FOLLOW_TOP;
    const uint32 flags = B_WILL_DRAW | B_NAVIGABLE;
    fResolutionField = new BMenuField(BRect(5, 5, w - 5, 30), "menu", "Resolution: ", menu,
                                      resizing, flags);
    AddChild(fResolutionField);
    fOverlayBox = new BCheckBox(BRect(5, 35, w * 4 / 7, 60), "checkbox", "Use Overlay",
                                new BMessage(TC_FULLSCREEN_USE_OVERLAY), resizing, flags);
    AddChild(fOverlayBox);
    fStartButton = new BButton(BRect(w * 4 / 7, 65, w - 5, h - 5), "button", "Start",
                               new BMessage(TC_FULLSCREEN_START), resizing, flags);
    AddChild(fStartButton);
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
    fStartButton->SetTarget(this);
    fOverlayBox->SetTarget(this);
    fResolutionField->Menu()->SetTargetForItems(this);
    fResolutionField->Menu()->ItemAt(0)->SetMarked(true);
    fResolutionField->SetDivider(fResolutionField->Divider() * 2 / 3);
}

void FullScreenUI::SwitchMode(int32 which)
{
    if (fData->screenLock.Lock()) {
        if (fData->screen != nullptr) {
            fData->screen->Lock();
            fData->screen->Quit();
            fData->screen = nullptr;
        }
        fData->screenLock.Unlock();
    }
    status_t error = B_OK;
    VideoScreen* screen = new VideoScreen(kResolutions[which].space, &error);
    if (error != B_OK) {
        BAlert* alert = new BAlert("", strerror_status(error), "Ok", nullptr, nullptr,
                                   B_WIDTH_AS_USUAL, B_INFO_ALERT);
        alert->Go();
        screen->Lock();
        screen->Quit();
        return;
    }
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
        fData->useOverlay.store(on, std::memory_order_relaxed);
        break;
    }
    case TC_FULLSCREEN_START:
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
    default:
        BView::MessageReceived(message);
    }
}
