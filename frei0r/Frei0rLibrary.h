#pragma once
// One frei0r library, opened with the kit's add-on calls: f0r_init when it
// is opened, f0r_deinit when it is closed, its entry points in between.

#include <string>

#include <frei0r.h>

#include "Frei0rEffectInfo.h"
#include "image.h"

struct Frei0rEntryPoints {
    int (*init)();
    void (*deinit)();
    void (*getPluginInfo)(f0r_plugin_info_t* info);
    void (*getParamInfo)(f0r_param_info_t* info, int index);
    f0r_instance_t (*construct)(unsigned int width, unsigned int height);
    void (*destruct)(f0r_instance_t instance);
    void (*setParamValue)(f0r_instance_t instance, f0r_param_t value, int index);
    void (*getParamValue)(f0r_instance_t instance, f0r_param_t value, int index);
    // Filters and sources; may be null for a mixer.
    void (*update)(f0r_instance_t instance, double time, const uint32_t* in, uint32_t* out);
    // Mixers; may be null for a filter or a source.
    void (*update2)(f0r_instance_t instance, double time, const uint32_t* in1, const uint32_t* in2,
                    const uint32_t* in3, uint32_t* out);
};

class Frei0rLibrary
{
public:
    // Null, with the reason in *why, when the file is not a library or
    // lacks an entry point that every effect must have.
    static Frei0rLibrary* Open(const std::string& path, std::string* why);
    ~Frei0rLibrary();
    Frei0rLibrary(const Frei0rLibrary&) = delete;
    Frei0rLibrary& operator=(const Frei0rLibrary&) = delete;

    const std::string& Path() const { return fPath; }
    const Frei0rEntryPoints& Entry() const { return fEntry; }

    // Reads the info records and checks that they can be believed: names
    // present, a type, a colour model and parameter types frei0r defines, a
    // frei0r version we speak, and the update call the type needs. False,
    // with the reason in *why, otherwise.
    bool ReadInfo(Frei0rEffectInfo* info, std::string* why) const;

private:
    Frei0rLibrary(const std::string& path, image_id image, const Frei0rEntryPoints& entry);

    std::string fPath;
    image_id fImage;
    Frei0rEntryPoints fEntry;
};
