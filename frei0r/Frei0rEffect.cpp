/*
 * Owns one frei0r instance and forwards calls on it to the library's entry points. The destructor
 * still calls into the library, so the library must stay open until the effect is gone.
 */
#include "Frei0rEffect.h"

std::unique_ptr<Frei0rEffect> Frei0rEffect::Construct(const Frei0rLibrary* library, int32 width,
                                                      int32 height)
{
    const Frei0rEntryPoints& entry = library->Entry();
    f0r_instance_t instance = entry.construct(unsigned(width), unsigned(height));
    // Checked before an object exists, so the destructor never hands null to f0r_destruct.
    if (instance == nullptr)
        return nullptr;
    return std::unique_ptr<Frei0rEffect>(new Frei0rEffect(entry, instance, width, height));
}

Frei0rEffect::Frei0rEffect(const Frei0rEntryPoints& entry, f0r_instance_t instance, int32 width,
                           int32 height)
    : fEntry(entry), fInstance(instance), fWidth(width), fHeight(height)
{
}

Frei0rEffect::~Frei0rEffect()
{
    fEntry.destruct(fInstance);
}

// value points to a variable of the parameter's frei0r type, a double for F0R_PARAM_DOUBLE for
// instance.
void Frei0rEffect::SetParam(int32 index, f0r_param_t value)
{
    fEntry.setParamValue(fInstance, value, index);
}

void Frei0rEffect::GetParam(int32 index, f0r_param_t value)
{
    fEntry.getParamValue(fInstance, value, index);
}

void Frei0rEffect::Update(double time, const uint32* in, uint32* out)
{
    fEntry.update(fInstance, time, in, out);
}

void Frei0rEffect::Update2(double time, const uint32* in1, const uint32* in2, uint32* out)
{
    fEntry.update2(fInstance, time, in1, in2, nullptr, out);
}
