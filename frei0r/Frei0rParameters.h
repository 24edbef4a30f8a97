#pragma once
// An instance's parameter values, shared by its settings view and the
// thread that runs the effect. frei0r forbids setting a parameter while the
// effect updates, so the view only records a change here; the effect's own
// thread hands it to the effect before its next update.

#include <mutex>
#include <string>
#include <vector>

#include "Frei0rEffectInfo.h"

class Frei0rEffect;

struct Frei0rValue {
    // bool and double: x; colour: x, y, z as red, green, blue; position: x, y.
    double x = 0;
    double y = 0;
    double z = 0;
    std::string text;
};

class Frei0rParameters
{
public:
    explicit Frei0rParameters(const std::vector<Frei0rParamInfo>& params);

    // The values a newly built effect starts with, read before any other
    // thread knows the effect.
    void ReadDefaults(Frei0rEffect& effect);

    int32 Count() const { return int32(fParams.size()); }
    const Frei0rParamInfo& Info(int32 index) const { return fParams[index]; }

    // Any thread.
    Frei0rValue Value(int32 index) const;
    void SetValue(int32 index, const Frei0rValue& value);

    // The effect's thread, between updates: the values changed since the
    // last call, or all of them for an effect built anew.
    void ApplyTo(Frei0rEffect& effect, bool all);

private:
    static void Set(Frei0rEffect& effect, int32 index, int32 type, const Frei0rValue& value);

    const std::vector<Frei0rParamInfo>& fParams;
    mutable std::mutex fLock;
    std::vector<Frei0rValue> fValues;
    std::vector<bool> fChanged;
    bool fAnyChanged = false;
};
