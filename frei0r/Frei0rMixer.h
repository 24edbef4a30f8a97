#pragma once
// A frei0r two-input mixer as a mixer plug-in: the two frames are laid out
// as the stock mixers lay them out (the smaller stretched over the larger
// by nearest neighbour) and given to the effect, first source first; a
// lone frame is copied as it is.

#include "FrameClock.h"
#include "Frei0rEffectInfo.h"
#include "TwoFrameMixer.h"

class Frei0rInstance;

class Frei0rMixer : public TwoFrameMixer
{
public:
    explicit Frei0rMixer(Frei0rInstance* instance);

    // Pipeline thread.
    void Mix(BBitmap* first, BBitmap* second, BBitmap* output);

private:
    Frei0rInstance* fInstance;
    FrameClock fClock;
};

// A new tc_mixer_plugin, or null when the effect cannot be built.
void* frei0r_mixer_instantiate(const Frei0rEffectInfo& info);
