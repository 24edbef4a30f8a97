/*
 * Keeps a locked copy of an effect's parameter values and converts them to and from frei0r's
 * parameter types. ReadDefaults fills the copy from the effect, SetValue marks an entry as
 * changed, and ApplyTo hands the marked entries to the effect through Set.
 */
#include "Frei0rParameters.h"

#include <frei0r.h>

#include "Frei0rEffect.h"

// params is kept by reference and must outlive this object. The other two vectors take their
// length from it, so one index fits all three.
Frei0rParameters::Frei0rParameters(const std::vector<Frei0rParamInfo>& params)
    : fParams(params), fValues(params.size()), fChanged(params.size(), false)
{
}

void Frei0rParameters::ReadDefaults(Frei0rEffect& effect)
{
    std::lock_guard<std::mutex> hold(fLock);
    for (int32 i = 0; i < Count(); i++) {
        Frei0rValue& value = fValues[i];
        switch (fParams[i].type) {
        case F0R_PARAM_BOOL:
        case F0R_PARAM_DOUBLE:
            effect.GetParam(i, &value.x);
            break;
        case F0R_PARAM_COLOR: {
            f0r_param_color_t colour{0, 0, 0};
            effect.GetParam(i, &colour);
            value.x = colour.r;
            value.y = colour.g;
            value.z = colour.b;
            break;
        }
        case F0R_PARAM_POSITION: {
            f0r_param_position_t position{0, 0};
            effect.GetParam(i, &position);
            value.x = position.x;
            value.y = position.y;
            break;
        }
        case F0R_PARAM_STRING: {
            f0r_param_string text = nullptr;
            effect.GetParam(i, &text);
            // The text is copied, so the value does not depend on the effect's buffer; null
            // becomes an empty text.
            value.text = text != nullptr ? text : "";
            break;
        }
        }
    }
}

Frei0rValue Frei0rParameters::Value(int32 index) const
{
    std::lock_guard<std::mutex> hold(fLock);
    return fValues[index];
}

void Frei0rParameters::SetValue(int32 index, const Frei0rValue& value)
{
    std::lock_guard<std::mutex> hold(fLock);
    fValues[index] = value;
    fChanged[index] = true;
    fAnyChanged = true;
}

void Frei0rParameters::ApplyTo(Frei0rEffect& effect, bool all)
{
    // Changes are copied under the lock and set after its release, so a slow effect does not hold
    // up SetValue. A parameter set to 0.2 and then to 0.7 between two calls goes out once, as 0.7.
    std::vector<std::pair<int32, Frei0rValue>> changes;
    {
        std::lock_guard<std::mutex> hold(fLock);
        if (!all && !fAnyChanged)
            return;
        for (int32 i = 0; i < Count(); i++) {
            if (all || fChanged[i])
                changes.emplace_back(i, fValues[i]);
            fChanged[i] = false;
        }
        fAnyChanged = false;
    }
    for (const auto& [index, value] : changes)
        Set(effect, index, fParams[index].type, value);
}

void Frei0rParameters::Set(Frei0rEffect& effect, int32 index, int32 type, const Frei0rValue& value)
{
    switch (type) {
    case F0R_PARAM_BOOL:
    case F0R_PARAM_DOUBLE: {
        double number = value.x;
        effect.SetParam(index, &number);
        break;
    }
    case F0R_PARAM_COLOR: {
        f0r_param_color_t colour{float(value.x), float(value.y), float(value.z)};
        effect.SetParam(index, &colour);
        break;
    }
    case F0R_PARAM_POSITION: {
        f0r_param_position_t position{value.x, value.y};
        effect.SetParam(index, &position);
        break;
    }
    case F0R_PARAM_STRING: {
        // f0r_param_string points to writable characters, which the const value cannot supply, and
        // the effect is given the address of that pointer.
        std::string copy = value.text;
        f0r_param_string text = copy.data();
        effect.SetParam(index, &text);
        break;
    }
    }
}
