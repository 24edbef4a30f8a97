#pragma once
// Settings view of the experimental mixer: the background source and the operation.

#include "BackgroundChoice.h"
#include "View.h"

class BMenuField;
class ExpMix;

class BlendlabUI : public BView
{
public:
    BlendlabUI(BRect frame, const char* name, ExpMix* mixer);
    ~BlendlabUI() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void GetPreferredSize(float* width, float* height) override;

    // 0 when "Source 1" is the background; read by the pipeline thread.
    int32 GetBackground() const;

private:
    ExpMix* fMixer;
    BackgroundChoice fBackground;
    BMenuField* fOperation;
    float fPreferredWidth;
    float fPreferredHeight;
};
