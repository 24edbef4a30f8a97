#pragma once
// What a frei0r library says about its effect, copied out of its info
// records so that it outlives the library being open.

#include <string>
#include <vector>

#include "SupportDefs.h"

struct Frei0rParamInfo {
    std::string name;
    int32 type; // F0R_PARAM_*
    std::string explanation;
};

struct Frei0rEffectInfo {
    std::string path;
    std::string name;
    std::string author;
    std::string explanation;
    int32 type;        // F0R_PLUGIN_TYPE_*
    int32 colourModel; // F0R_COLOR_MODEL_*
    int32 majorVersion;
    int32 minorVersion;
    std::vector<Frei0rParamInfo> params;
};
