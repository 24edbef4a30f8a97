/*
 * Builds the JSON text of a set-up from the top down: write_setup fills the top object,
 * plugin_json a plug-in or empty slot, and settings_json a list of settings. ordered_json keeps
 * members in the order they are added, so the order of the statements is the order in the file.
 */
#include "SetupWriter.h"

using nlohmann::ordered_json;

const char* const kSetupFormatName = "Tapioca Circus set-up";

namespace
{

ordered_json settings_json(const std::vector<SetupSetting>& settings)
{
    ordered_json list = ordered_json::array();
    for (const SetupSetting& setting : settings) {
        ordered_json entry = ordered_json::object();
        // The reader takes view as optional, so a setting without one simply has no such member.
        if (!setting.view.empty())
            entry["view"] = setting.view;
        entry["property"] = setting.property;
        entry["value"] = setting.value;
        list.push_back(std::move(entry));
    }
    return list;
}

ordered_json plugin_json(const std::optional<SetupPlugin>& plugin)
{
    // A null keeps the place of an empty slot, so a lone second source stays second in its list.
    if (!plugin)
        return nullptr;
    ordered_json entry = ordered_json::object();
    entry["library"] = plugin->library;
    entry["name"] = plugin->name;
    entry["index"] = plugin->index;
    entry["settings"] = settings_json(plugin->settings);
    if (plugin->stopped)
        entry["stopped"] = true;
    return entry;
}

} // namespace

std::string write_setup(const Setup& setup)
{
    ordered_json top = ordered_json::object();
    top["format"] = kSetupFormatName;
    // The number of the format written here, not setup.version.
    top["version"] = Setup::kFormatVersion;
    top["sources"] =
        ordered_json::array({plugin_json(setup.sources[0]), plugin_json(setup.sources[1])});
    top["mixer"] = plugin_json(setup.mixer);
    ordered_json filters = ordered_json::array();
    for (const SetupPlugin& filter : setup.filters)
        filters.push_back(plugin_json(filter));
    top["filters"] = std::move(filters);
    top["output"] = plugin_json(setup.output);
    ordered_json windows = ordered_json::array();
    for (const SetupWindow& window : setup.windows)
        windows.push_back({{"title", window.title}, {"settings", settings_json(window.settings)}});
    top["windows"] = std::move(windows);
    // Names and paths are bytes; one that is not UTF-8 is written with
    // replacement characters rather than not at all.
    return top.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}
