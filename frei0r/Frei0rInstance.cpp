/*
 * Ties together one library, the effect built from it, its parameters and its frames. Create
 * acquires the library and reads the defaults from a first effect; after that each frame goes
 * through Prepare, the filling of the inputs, and Run. When Prepare returns false there may be no
 * effect at all, so Run must not follow.
 */
#include "Frei0rInstance.h"

#include <frei0r.h>

#include "Frei0rLibraries.h"
#include "Frei0rLibrary.h"
#include "Frei0rReport.h"

namespace
{

std::string size_text(int32 width, int32 height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

} // namespace

Frei0rInstance* Frei0rInstance::Create(const Frei0rEffectInfo& info, int32 width, int32 height)
{
    std::string why;
    Frei0rLibrary* library = Frei0rLibraries::Shared().Acquire(info.path, &why);
    if (library == nullptr) {
        frei0r_report(info.path, "cannot be opened: " + why);
        return nullptr;
    }
    Frei0rInstance* instance = new Frei0rInstance(info, library);
    int32 effectWidth, effectHeight;
    FrameAdapter::EffectSize(width, height, &effectWidth, &effectHeight);
    instance->fEffect = Frei0rEffect::Construct(library, effectWidth, effectHeight);
    if (instance->fEffect == nullptr) {
        frei0r_report(info.path, "\"" + info.name + "\": f0r_construct gave no instance for " +
                                     size_text(effectWidth, effectHeight) +
                                     "; the slot stays empty");
        // The destructor also gives back the library acquired above.
        delete instance;
        return nullptr;
    }
    instance->fParameters.ReadDefaults(*instance->fEffect);
    return instance;
}

// Members are initialised in the order of their declaration, so fInfo is already this object's own
// copy when fParameters is built from it.
Frei0rInstance::Frei0rInstance(const Frei0rEffectInfo& info, Frei0rLibrary* library)
    : fInfo(info), fLibrary(library), fParameters(fInfo.params), fFrames(info.colourModel)
{
}

Frei0rInstance::~Frei0rInstance()
{
    // f0r_destruct is code inside the library, so the effect has to go before Release may unload
    // it. Left to the member's own destruction, it would go after.
    fEffect.reset();
    Frei0rLibraries::Shared().Release(fLibrary);
}

bool Frei0rInstance::Prepare(int32 width, int32 height, int32 inputs)
{
    if (!fFrames.SetSize(width, height, inputs)) {
        if (!fMemoryReported)
            frei0r_report(fInfo.path, "no memory for frames of " + size_text(width, height));
        fMemoryReported = true;
        return false;
    }
    fMemoryReported = false;
    const int32 effectWidth = fFrames.EffectWidth(), effectHeight = fFrames.EffectHeight();
    // Compares effect sizes, not host sizes: a host change that still pads to the same multiples
    // of 8 keeps the effect and the state it has built up.
    if (fEffect != nullptr && fEffect->Width() == effectWidth &&
        fEffect->Height() == effectHeight) {
        fParameters.ApplyTo(*fEffect, false);
        return true;
    }
    fEffect.reset();
    if (fRefusedWidth == effectWidth && fRefusedHeight == effectHeight)
        return false;
    fEffect = Frei0rEffect::Construct(fLibrary, effectWidth, effectHeight);
    if (fEffect == nullptr) {
        frei0r_report(fInfo.path, "\"" + fInfo.name + "\": f0r_construct gave no instance for " +
                                      size_text(effectWidth, effectHeight) +
                                      "; frames of that size pass unchanged");
        fRefusedWidth = effectWidth;
        fRefusedHeight = effectHeight;
        return false;
    }
    // Effect sides are at least 8, so 0 matches no size. A size refused earlier is tried again
    // once another size has worked.
    fRefusedWidth = fRefusedHeight = 0;
    // A new instance holds only its own defaults, hence the other flag than for the kept effect
    // above.
    fParameters.ApplyTo(*fEffect, true);
    return true;
}

void Frei0rInstance::Run(double time, uint32* bits, int32 bytesPerRow)
{
    const bool mixer = fInfo.type == F0R_PLUGIN_TYPE_MIXER2;
    const bool direct = bits != nullptr && fFrames.CanOutputInto(bits, bytesPerRow);
    uint32* out = direct ? bits : fFrames.Output();
    if (mixer)
        fEffect->Update2(time, fFrames.Input(0), fFrames.Input(1), out);
    else
        fEffect->Update(time, fInfo.type == F0R_PLUGIN_TYPE_SOURCE ? nullptr : fFrames.Input(0),
                        out);
    // With null bits neither branch runs, and the output stays in the adapter in the effect's
    // colour model.
    if (direct)
        fFrames.FinishOutputIn(bits);
    else if (bits != nullptr)
        fFrames.GiveFrame(bits, bytesPerRow);
}
