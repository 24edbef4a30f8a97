/*
 * Reads text as a set-up and checks that what was accepted is stable: writing it, reading that and
 * writing again must give the same text. Then the settings of the sources, filters and windows are
 * each turned into a message field and back. A refusal is fine at either stage as long as it says
 * why. The seeds are made with the same writer, apart from one spelled out as text.
 */
#include "SetupProbe.h"

#include "SetupReader.h"
#include "SetupValue.h"
#include "SetupWriter.h"

using nlohmann::ordered_json;

namespace fuzz
{

namespace
{

// Values are read against a folder that does not exist, so a file is
// never found and nothing is opened.
const char* const kFolder = "/nonexistent-setup-folder";

// The owner's name goes in front of each finding, so a report tells whose setting failed.
void probe_settings(const std::vector<SetupSetting>& settings, const std::string& owner,
                    std::vector<std::string>* broken)
{
    for (const SetupSetting& setting : settings) {
        // A fresh message for each setting, so "data" holds this value alone and the read back
        // cannot pick up an earlier one.
        BMessage message;
        std::string why;
        if (!add_setup_value(setting.value, kFolder, &message, "data", &why)) {
            if (why.empty())
                broken->push_back(owner + ": a value refused without a reason");
            continue;
        }
        ordered_json back;
        if (!setup_value_of(message, "data", kFolder, &back))
            broken->push_back(owner + ": a value taken cannot be read back");
    }
}

} // namespace

std::vector<std::string> ProbeSetupText(const uint8_t* data, size_t size)
{
    std::vector<std::string> broken;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ::Setup setup;
    std::string why;
    std::vector<std::string> notes;
    if (!read_setup(text, &setup, &why, &notes)) {
        if (why.empty())
            broken.push_back("refused without a reason");
        return broken;
    }
    // The comparison is between two written texts, not with the input, because a valid input may
    // differ in spacing or key order from what write_setup produces.
    const std::string written = write_setup(setup);
    ::Setup again;
    std::vector<std::string> moreNotes;
    if (!read_setup(written, &again, &why, &moreNotes))
        broken.push_back("what it wrote cannot be read: " + why);
    else if (write_setup(again) != written)
        broken.push_back("what it wrote reads back as something else");
    // A source slot may be empty, so it is tested before use.
    for (const auto& source : setup.sources)
        if (source)
            probe_settings(source->settings, source->name, &broken);
    for (const SetupPlugin& filter : setup.filters)
        probe_settings(filter.settings, filter.name, &broken);
    for (const SetupWindow& window : setup.windows)
        probe_settings(window.settings, window.title, &broken);
    return broken;
}

std::vector<SetupSeed> SetupSeeds()
{
    ::Setup full;
    // A message value is itself a list of named fields, each with its own list of typed values.
    // This one mixes a file, an int64 and an int32, and is nested in the first source's settings
    // below.
    const ordered_json clip = {
        {"name", "clip"},
        {"values",
         {{{"message",
            {{{"name", "file"},
              {"values", {{{"file", {{"path", "/shows/a.mov"}, {"relative", "a.mov"}}}}}}},
             {{"name", "start"}, {"values", {{{"int64", 3}}}}},
             {{"name", "direction"}, {"values", {{{"int32", 2}}}}}}}}}}};
    // The file path and its relative form both sit inside the clip, so this source covers files
    // within nested messages.
    full.sources[0] =
        SetupPlugin{"BasePack",
                    "Movie Looper",
                    0,
                    {{"", "Clips", {{"message", {clip}}}}, {"radio2", "Value", {{"int32", 1}}}}};
    full.sources[1] = SetupPlugin{
        "liveinput", "Live Input", 0, {{"url", "Text", {{"string", "rtmp://127.0.0.1/live"}}}}};
    // Between them, these settings cover an integer, a fraction and a boolean.
    full.mixer = SetupPlugin{"BasePack",
                             "Alpha Mixer",
                             1,
                             {{"alpha", "Value", {{"int32", 200}}},
                              {"mix", "Value", {{"float", 0.5}}},
                              {"on", "Value", {{"bool", true}}}}};
    full.filters = {SetupPlugin{"BasePack", "Invert Filter", 3, {}},
                    SetupPlugin{"frei0r", "Vertigo", 12, {{"zoomrate", "Value", {{"int32", 40}}}}}};
    full.output = SetupPlugin{"BasePack", "Full Screen", 0, {}};
    full.windows = {{"Recorder", {{"file", "Text", {{"string", "show.mp4"}}}}}};
    ::Setup empty;
    // The last seed is literal text with a version of 9 and an extra key that holds an array, an
    // object and a null, shapes the two written seeds need not contain.
    return {
        {"full.tcsetup", write_setup(full)},
        {"empty.tcsetup", write_setup(empty)},
        {"newer.tcsetup",
         "{\"format\": \"Tapioca Circus set-up\", \"version\": 9, \"future\": [1, {\"a\": null}]}"},
    };
}

} // namespace fuzz
