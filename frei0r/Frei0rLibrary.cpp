/*
 * Loads a frei0r library, finds its f0r_ functions and turns its info records into a
 * Frei0rEffectInfo. Open gives an object only when the functions it needs are there and f0r_init
 * has been called; the destructor undoes both steps in reverse. ReadInfo checks what the library
 * says about itself and fills *info only when all of it passes; otherwise the reason is in *why.
 */
#include "Frei0rLibrary.h"

#include <cstring>

namespace
{

// More than any effect has; a larger count is taken for a lie.
constexpr int kMaxParams = 256;

// F is deduced from the field that receives the address, so the cast matches its signature. On
// failure *function is left alone, which keeps the null that Open put there.
template <class F> bool find_symbol(image_id image, const char* name, F* function)
{
    void* location = nullptr;
    if (get_image_symbol(image, name, B_SYMBOL_TYPE_TEXT, &location) != B_OK)
        return false;
    *function = reinterpret_cast<F>(location);
    return true;
}

const char* type_name(int type)
{
    switch (type) {
    case F0R_PLUGIN_TYPE_FILTER:
        return "filter";
    case F0R_PLUGIN_TYPE_SOURCE:
        return "source";
    case F0R_PLUGIN_TYPE_MIXER2:
        return "mixer";
    case F0R_PLUGIN_TYPE_MIXER3:
        return "three-input mixer";
    }
    return "effect";
}

// A std::string must not be built from null, so a text the library leaves out becomes an empty
// one.
std::string text_of(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

Frei0rLibrary* Frei0rLibrary::Open(const std::string& path, std::string* why)
{
    const image_id image = load_add_on(path.c_str());
    if (image < 0) {
        *why = "not a loadable library";
        return nullptr;
    }
    Frei0rEntryPoints entry{};
    const char* missing = nullptr;
    if (!find_symbol(image, "f0r_init", &entry.init))
        missing = "f0r_init";
    else if (!find_symbol(image, "f0r_deinit", &entry.deinit))
        missing = "f0r_deinit";
    else if (!find_symbol(image, "f0r_get_plugin_info", &entry.getPluginInfo))
        missing = "f0r_get_plugin_info";
    else if (!find_symbol(image, "f0r_get_param_info", &entry.getParamInfo))
        missing = "f0r_get_param_info";
    else if (!find_symbol(image, "f0r_construct", &entry.construct))
        missing = "f0r_construct";
    else if (!find_symbol(image, "f0r_destruct", &entry.destruct))
        missing = "f0r_destruct";
    else if (!find_symbol(image, "f0r_set_param_value", &entry.setParamValue))
        missing = "f0r_set_param_value";
    else if (!find_symbol(image, "f0r_get_param_value", &entry.getParamValue))
        missing = "f0r_get_param_value";
    // Either may be absent here: filters and sources need f0r_update, mixers f0r_update2, and the
    // type is not known until ReadInfo, which checks for the right one. Only a library with
    // neither is turned down now.
    find_symbol(image, "f0r_update", &entry.update);
    find_symbol(image, "f0r_update2", &entry.update2);
    if (missing == nullptr && entry.update == nullptr && entry.update2 == nullptr)
        missing = "f0r_update";
    if (missing != nullptr) {
        *why = std::string("not a frei0r effect: no ") + missing;
        unload_add_on(image);
        return nullptr;
    }
    // Called once nothing more can fail, so the error path above unloads the image without owing
    // it an f0r_deinit.
    entry.init();
    return new Frei0rLibrary(path, image, entry);
}

Frei0rLibrary::Frei0rLibrary(const std::string& path, image_id image,
                             const Frei0rEntryPoints& entry)
    : fPath(path), fImage(image), fEntry(entry)
{
}

Frei0rLibrary::~Frei0rLibrary()
{
    // f0r_deinit is code in the image, so it has to run before the image is unloaded.
    fEntry.deinit();
    unload_add_on(fImage);
}

bool Frei0rLibrary::ReadInfo(Frei0rEffectInfo* info, std::string* why) const
{
    f0r_plugin_info_t record;
    std::memset(&record, 0, sizeof record);
    // A field the library does not fill in stays at -1 and fails its range check below. Zero would
    // not do: it would pass as a filter in BGRA8888 with no parameters.
    record.plugin_type = record.color_model = record.frei0r_version = record.num_params = -1;
    fEntry.getPluginInfo(&record);

    if (record.name == nullptr || record.name[0] == 0) {
        *why = "its info record has no name";
        return false;
    }
    const std::string name = record.name;
    // Accepts version 1 up to the version of the frei0r.h this was built with.
    if (record.frei0r_version < 1 || record.frei0r_version > FREI0R_MAJOR_VERSION) {
        *why = "\"" + name + "\" is written for frei0r version " +
               std::to_string(record.frei0r_version);
        return false;
    }
    // The type constants are consecutive, so two comparisons cover them all. Three-input mixers
    // pass here; it is the catalogue that leaves them out.
    if (record.plugin_type < F0R_PLUGIN_TYPE_FILTER ||
        record.plugin_type > F0R_PLUGIN_TYPE_MIXER3) {
        *why = "\"" + name + "\" has an unknown type " + std::to_string(record.plugin_type);
        return false;
    }
    if (record.color_model < F0R_COLOR_MODEL_BGRA8888 ||
        record.color_model > F0R_COLOR_MODEL_PACKED32) {
        *why = "\"" + name + "\" has an unknown colour model " + std::to_string(record.color_model);
        return false;
    }
    // Bounds the loop below, which calls into the library once for each parameter claimed.
    if (record.num_params < 0 || record.num_params > kMaxParams) {
        *why = "\"" + name + "\" claims " + std::to_string(record.num_params) + " parameters";
        return false;
    }
    const bool mixer = record.plugin_type == F0R_PLUGIN_TYPE_MIXER2 ||
                       record.plugin_type == F0R_PLUGIN_TYPE_MIXER3;
    // Open was content with either update function. Here a mixer that has only f0r_update is
    // refused, and so is a filter that has only f0r_update2.
    if (mixer ? fEntry.update2 == nullptr : fEntry.update == nullptr) {
        *why = "\"" + name + "\" is a " + type_name(record.plugin_type) + " without " +
               (mixer ? "f0r_update2" : "f0r_update");
        return false;
    }

    std::vector<Frei0rParamInfo> params;
    for (int i = 0; i < record.num_params; i++) {
        // Starts without a name and with type -1, so a call that writes nothing is caught. A
        // library that claims 5 parameters but describes 4 is refused at index 4.
        f0r_param_info_t param{nullptr, -1, nullptr};
        fEntry.getParamInfo(&param, i);
        if (param.name == nullptr || param.name[0] == 0) {
            *why = "\"" + name + "\" claims " + std::to_string(record.num_params) +
                   " parameters but describes no parameter " + std::to_string(i);
            return false;
        }
        if (param.type < F0R_PARAM_BOOL || param.type > F0R_PARAM_STRING) {
            *why = "\"" + name + "\" parameter \"" + param.name + "\" has an unknown type " +
                   std::to_string(param.type);
            return false;
        }
        params.push_back({param.name, param.type, text_of(param.explanation)});
    }

    info->path = fPath;
    info->name = name;
    info->author = text_of(record.author);
    info->explanation = text_of(record.explanation);
    info->type = record.plugin_type;
    info->colourModel = record.color_model;
    info->majorVersion = record.major_version;
    info->minorVersion = record.minor_version;
    info->params = std::move(params);
    return true;
}
