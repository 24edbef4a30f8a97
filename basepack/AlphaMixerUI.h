#pragma once
// Settings view of the alpha mixer: the background source and the alpha slider.

#include "BackgroundChoice.h"
#include "Slider.h"
#include "View.h"

class SuperMix;

class AlphaMixerUI : public BView
{
public:
    // Drives the slider's worker at once on every value change, by mouse,
    // keyboard or program, whether or not a message follows.
    class FUCKING_BSlider : public BSlider
    {
    public:
        FUCKING_BSlider(BRect frame, const char* name, SuperMix* mixer);
        void SetValue(int32 value) override;

    private:
        SuperMix* fMixer;
    };

    AlphaMixerUI(BRect frame, const char* name, SuperMix* mixer);
    ~AlphaMixerUI() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void GetPreferredSize(float* width, float* height) override;

    // 0 when "Source 1" is the background; read by the pipeline thread.
    int32 GetBackground() const;

private:
    SuperMix* fMixer;
    BackgroundChoice fBackground;
    FUCKING_BSlider* fAlpha;
    float fPreferredWidth;
    float fPreferredHeight;
};
