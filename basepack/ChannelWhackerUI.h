#pragma once
// Settings view of the channel whacker: one slider per colour channel.

#include "View.h"

class BSlider;
class WhackerFilt;

class ChannelWhackerUI : public BView
{
public:
    ChannelWhackerUI(BRect frame, const char* name, WhackerFilt* whacker);
    ~ChannelWhackerUI() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;
    void GetPreferredSize(float* width, float* height) override;

private:
    float fPreferredWidth;
    float fPreferredHeight;
    BSlider* fRed;
    BSlider* fGreen;
    BSlider* fBlue;
    WhackerFilt* fWhacker;
};
