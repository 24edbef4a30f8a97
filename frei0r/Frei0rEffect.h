#pragma once
// One frei0r instance, built for one frame size; f0r_destruct when it goes.
// frei0r allows one thread at a time per instance: whoever holds the
// object calls it from one thread only.

#include <memory>

#include "Frei0rLibrary.h"
#include "SupportDefs.h"

class Frei0rEffect
{
public:
    // Null when f0r_construct gives nothing for this size.
    static std::unique_ptr<Frei0rEffect> Construct(const Frei0rLibrary* library, int32 width,
                                                   int32 height);
    ~Frei0rEffect();
    Frei0rEffect(const Frei0rEffect&) = delete;
    Frei0rEffect& operator=(const Frei0rEffect&) = delete;

    int32 Width() const { return fWidth; }
    int32 Height() const { return fHeight; }

    void SetParam(int32 index, f0r_param_t value);
    void GetParam(int32 index, f0r_param_t value);
    // Filters (in) and sources (in null).
    void Update(double time, const uint32* in, uint32* out);
    void Update2(double time, const uint32* in1, const uint32* in2, uint32* out);

private:
    Frei0rEffect(const Frei0rEntryPoints& entry, f0r_instance_t instance, int32 width,
                 int32 height);

    const Frei0rEntryPoints& fEntry;
    f0r_instance_t fInstance;
    int32 fWidth;
    int32 fHeight;
};
