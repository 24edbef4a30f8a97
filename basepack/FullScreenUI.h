#pragma once
// Settings of the full-screen output: resolution, overlay, start.

#include <View.h>

class BButton;
class BCheckBox;
class BMenuField;
struct fullscreen_output_private;

enum : uint32 {
    TC_FULLSCREEN_SWITCH_MODE = 'swch', // "which": row of the resolution table
    TC_FULLSCREEN_USE_OVERLAY = 'fsuo',
    TC_FULLSCREEN_START = 'fstg',
};

class FullScreenUI : public BView {
public:
    FullScreenUI(BRect frame, const char* name, fullscreen_output_private* data);
    ~FullScreenUI() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;
    void GetPreferredSize(float* width, float* height) override;

private:
    void SwitchMode(int32 which);

    fullscreen_output_private* fData;
    BButton* fStartButton;
    BCheckBox* fOverlayBox;
    BMenuField* fResolutionField;
    float fPreferredWidth;
    float fPreferredHeight;
};
