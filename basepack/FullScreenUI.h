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
    // The modes and monitors of today's displays, and how a frame fits.
    TC_FULLSCREEN_SWITCH_SIZE = 'swsz',    // "width", "height": a mode of the monitor
    TC_FULLSCREEN_SWITCH_MONITOR = 'swmn', // "monitor": its index
    TC_FULLSCREEN_SET_FIT = 'sfit',        // "fit": a video_screen_fit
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
    // Replaces the screen by one for that mode on the chosen monitor; says
    // why in an alert when it cannot be had, and there is no screen then.
    void ReplaceScreen(uint32 space, int32 width, int32 height);
    // The chosen monitor's own modes, after the table's, in the menu.
    void ListMonitorModes();
    void SwitchMonitor(int32 monitor);

    fullscreen_output_private* fData;
    BButton* fStartButton;
    BCheckBox* fOverlayBox;
    BMenuField* fResolutionField;
    BMenuField* fFitField;
    // Only when there are several monitors.
    BMenuField* fMonitorField;
    int32 fMonitor;
    // The mode chosen last: a table row's space, or 0 with its size.
    uint32 fSpace;
    int32 fWidth;
    int32 fHeight;
    float fPreferredWidth;
    float fPreferredHeight;
};
