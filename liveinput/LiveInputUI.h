#pragma once
// The live input's settings view: what to capture (the cameras and the X
// screen found when the view opens or on "Refresh", or a network stream),
// the camera's size and rate or the part of the screen, the pointer, and
// how the input goes ("Playing", "No signal", "Reconnecting: ...").
//
// Every choice arrives as a message, LIVE_INPUT_CHOOSE for the input, sent
// by the menu and made from the URL field's text when Enter is pressed.

#include <vector>

#include "CaptureDevices.h"
#include "LiveStream.h"
#include "String.h"
#include "View.h"

class BButton;
class BCheckBox;
class BMenuField;
class BMessageRunner;
class BStringView;
class BTextControl;
class LiveChoice;

enum : uint32 {
    // "kind" int32 (0: none, else a live_source_kind), "address" string.
    LIVE_INPUT_CHOOSE = 'lich',
    // From the URL field: its text is the stream to play.
    LIVE_INPUT_URL = 'liur',
    // "index" int32: a mode of the camera, or a part of the screen.
    LIVE_INPUT_MODE = 'limd',
    LIVE_INPUT_POINTER = 'lipt',
    LIVE_INPUT_REFRESH = 'lirf',
    LIVE_INPUT_TICK = 'litk',
};

class LiveInputUI : public BView
{
public:
    // devices: the folder searched for cameras ("/dev").
    LiveInputUI(BRect frame, const char* name, LiveChoice* choice, const char* devices = "/dev");
    ~LiveInputUI() override;

    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void MessageReceived(BMessage* message) override;
    void GetPreferredSize(float* width, float* height) override;

private:
    void Refresh();
    void BuildInputMenu();
    void BuildModeMenu();
    void Choose(const BMessage* message);
    void ChooseMode(int32 index);
    void ShowStatus();

    LiveChoice* fChoice;
    BString fDeviceFolder;
    std::vector<capture_device_info> fDevices;
    capture_device_info fScreen;
    bool fHasScreen = false;
    std::vector<BString> fAddresses; // the streams offered, recent first
    std::vector<BRect> fAreas;       // the parts of the screen offered

    bool fChosen = false;
    live_source fSource;

    BTextControl* fURL;
    BMenuField* fInput;
    BMenuField* fMode;
    BCheckBox* fPointer;
    BButton* fRefresh;
    BStringView* fState;
    BStringView* fCounts;
    BMessageRunner* fTicker = nullptr;
    float fPreferredWidth;
    float fPreferredHeight;
};
