#pragma once
// What every kind of frei0r instance has: its library (open once for all
// its instances), the effect built for the current frame size, its
// parameter values and the frames it is given. Everything but Parameters()
// belongs to the one thread that runs the effect.

#include <memory>

#include "FrameAdapter.h"
#include "Frei0rEffect.h"
#include "Frei0rEffectInfo.h"
#include "Frei0rParameters.h"

class Frei0rLibrary;

class Frei0rInstance
{
public:
    // Builds the effect for host frames of width × height (a filter's or a
    // mixer's first frames are most likely a source's default size) and
    // reads its defaults. Null, with one line on standard error, when the
    // library cannot be opened or f0r_construct gives nothing.
    static Frei0rInstance* Create(const Frei0rEffectInfo& info, int32 width = 640,
                                  int32 height = 480);
    ~Frei0rInstance();
    Frei0rInstance(const Frei0rInstance&) = delete;
    Frei0rInstance& operator=(const Frei0rInstance&) = delete;

    const Frei0rEffectInfo& Info() const { return fInfo; }
    Frei0rParameters& Parameters() { return fParameters; }
    FrameAdapter& Frames() { return fFrames; }

    // Fits the effect to host frames of width × height with `inputs` input
    // frames, building it anew when the size changed, and hands it the
    // parameter changes. False when it cannot run at that size (said once
    // on standard error); the caller then leaves the frame as it is.
    bool Prepare(int32 width, int32 height, int32 inputs);

    // After Prepare and the inputs taken: the effect's output for `time`
    // goes into the host frame (null bits for a source, whose output stays
    // in Frames().Output()).
    void Run(double time, uint32* bits, int32 bytesPerRow);

private:
    Frei0rInstance(const Frei0rEffectInfo& info, Frei0rLibrary* library);

    const Frei0rEffectInfo fInfo;
    Frei0rLibrary* fLibrary;
    Frei0rParameters fParameters;
    FrameAdapter fFrames;
    std::unique_ptr<Frei0rEffect> fEffect;
    // The effect size f0r_construct last refused, so it is not asked again every frame.
    int32 fRefusedWidth = 0;
    int32 fRefusedHeight = 0;
    bool fMemoryReported = false;
};
