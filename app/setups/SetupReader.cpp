/*
 * Turns the text of a set-up file into a Setup, or into one sentence on why it cannot. read_setup
 * runs the cheap checks first, size and bracket depth, then parses, then checks the format name,
 * and only then lets setup_of walk the tree. The helpers check one piece at a time and throw
 * Damaged with its place in the file, such as filters[3].settings[0].value, and read_setup turns
 * that into the reason.
 */
#include "SetupReader.h"

#include <stdexcept>

#include "SetupWriter.h"

using nlohmann::ordered_json;

namespace
{

// A fault of the text; caught in read_setup, never leaves this file.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Brackets nested deeper than any set-up, counted outside strings before
// the parser builds anything.
bool nests_too_deep(const std::string& text)
{
    // With kMaxDepth at 32, the 32nd open bracket passes and the 33rd ends the scan. Stray closing
    // brackets can take the count below zero, but the parser then stops at the first of them, so a
    // deep run after it is not built.
    int32 depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string and brackets after it still count as text.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > SetupLimits::kMaxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            depth--;
        }
    }
    return false;
}

const ordered_json* find_member(const ordered_json& object, const char* key)
{
    // Null for an absent key leaves it to the caller whether the member is optional; member() is
    // for the required ones. The pointer leads into the tree and lasts no longer than it.
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const ordered_json& member(const ordered_json& object, const char* key, const std::string& where)
{
    const ordered_json* found = find_member(object, key);
    if (found == nullptr)
        throw Damaged(where + " has no \"" + key + "\"");
    return *found;
}

std::string text_of(const ordered_json& value, const std::string& where)
{
    if (!value.is_string())
        throw Damaged(where + " is not a text");
    // The length is in bytes, not characters, and is checked through a reference, so an overlong
    // text is refused before it is copied.
    const std::string& text = value.get_ref<const std::string&>();
    if (text.size() > SetupLimits::kMaxNameBytes)
        throw Damaged(where + " is longer than a name can be");
    return text;
}

int32 int32_of(const ordered_json& value, const std::string& where)
{
    if (!value.is_number_integer())
        throw Damaged(where + " is not a whole number");
    // A whole number above INT64_MAX is held unsigned and turns negative here, so the check below
    // refuses it along with real negatives. 2147483647 passes, 2147483648 does not.
    const int64_t number = value.get<int64_t>();
    if (number < 0 || number > INT32_MAX)
        throw Damaged(where + " is out of range");
    return int32(number);
}

// Hands back the list it was given, so a caller may also call it for the check alone.
const ordered_json& array_of(const ordered_json& value, size_t most, const std::string& where)
{
    if (!value.is_array())
        throw Damaged(where + " is not a list");
    if (value.size() > most)
        throw Damaged(where + " holds " + std::to_string(value.size()) +
                      " entries, more than a set-up has (at most " + std::to_string(most) + ")");
    return value;
}

// Serves plug-ins and windows alike. A missing list means no settings, not damage.
std::vector<SetupSetting> settings_of(const ordered_json& owner, const std::string& where)
{
    std::vector<SetupSetting> settings;
    const ordered_json* list = find_member(owner, "settings");
    if (list == nullptr)
        return settings;
    const std::string listWhere = where + ".settings";
    // array_of stands in the loop condition, so type and count are checked before the first entry
    // is touched.
    for (size_t i = 0; i < array_of(*list, SetupLimits::kMaxSettings, listWhere).size(); i++) {
        const ordered_json& entry = (*list)[i];
        const std::string at = listWhere + "[" + std::to_string(i) + "]";
        if (!entry.is_object())
            throw Damaged(at + " is not a setting");
        SetupSetting setting;
        if (const ordered_json* view = find_member(entry, "view"))
            setting.view = text_of(*view, at + ".view");
        setting.property = text_of(member(entry, "property", at), at + ".property");
        if (setting.property.empty())
            throw Damaged(at + ".property is empty");
        // Only the outer shape is checked here. The type inside, as in {"int32": 5}, is left to
        // add_setup_value, which refuses types it does not know.
        setting.value = member(entry, "value", at);
        if (!setting.value.is_object())
            throw Damaged(at + ".value is not a value");
        settings.push_back(std::move(setting));
    }
    return settings;
}

// A JSON null gives an empty optional. Anything else must have a library, a name and an index,
// while settings and stopped may be left out.
std::optional<SetupPlugin> plugin_of(const ordered_json& value, const std::string& where)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_object())
        throw Damaged(where + " is neither a plug-in nor empty");
    SetupPlugin plugin;
    plugin.library = text_of(member(value, "library", where), where + ".library");
    // Only a file name of the add-ons folder: nothing elsewhere is ever loaded.
    if (plugin.library.empty() || plugin.library.find('/') != std::string::npos ||
        plugin.library == "." || plugin.library == "..")
        throw Damaged(where + ".library is not the file name of an add-on");
    plugin.name = text_of(member(value, "name", where), where + ".name");
    plugin.index = int32_of(member(value, "index", where), where + ".index");
    plugin.settings = settings_of(value, where);
    // write_setup leaves this member out for a plug-in that is not stopped, so its absence is
    // normal and keeps the value SetupPlugin starts with.
    if (const ordered_json* stopped = find_member(value, "stopped")) {
        if (!stopped->is_boolean())
            throw Damaged(where + ".stopped is neither true nor false");
        plugin.stopped = stopped->get<bool>();
    }
    return plugin;
}

// A missing key and a null both give an empty slot.
std::optional<SetupPlugin> slot_of(const ordered_json& top, const char* key)
{
    const ordered_json* value = find_member(top, key);
    return value != nullptr ? plugin_of(*value, key) : std::nullopt;
}

Setup setup_of(const ordered_json& top, std::vector<std::string>* notes)
{
    Setup setup;
    const ordered_json& version = member(top, "version", "the set-up");
    if (!version.is_number_integer() || version.get<int64_t>() < 1)
        throw Damaged("its format version is not one");
    // A newer file is still read: members not asked for here are not looked at and so drop out.
    // Those that are asked for must still have the shape known here, or the file is refused as
    // damaged.
    if (version.get<int64_t>() > Setup::kFormatVersion) {
        notes->push_back("The set-up was saved by a newer version of the program (format " +
                         std::to_string(version.get<int64_t>()) +
                         "); what this version does not know is left out.");
    }
    // The result holds only what this format knows, so it takes this format's number, whatever the
    // file said.
    setup.version = Setup::kFormatVersion;

    if (const ordered_json* sources = find_member(top, "sources")) {
        // The bound of 2 must come before the loop, as i indexes setup.sources directly. A null
        // entry leaves that source empty.
        array_of(*sources, 2, "sources");
        for (size_t i = 0; i < sources->size(); i++)
            setup.sources[i] = plugin_of((*sources)[i], "sources[" + std::to_string(i) + "]");
    }
    setup.mixer = slot_of(top, "mixer");
    if (const ordered_json* filters = find_member(top, "filters")) {
        array_of(*filters, SetupLimits::kMaxFilters, "filters");
        for (size_t i = 0; i < filters->size(); i++) {
            const std::string at = "filters[" + std::to_string(i) + "]";
            // Unlike the sources, the filters are a run without empty places, so the null that
            // plugin_of accepts is refused here.
            std::optional<SetupPlugin> filter = plugin_of((*filters)[i], at);
            if (!filter)
                throw Damaged(at + " is empty");
            setup.filters.push_back(std::move(*filter));
        }
    }
    setup.output = slot_of(top, "output");
    if (const ordered_json* windows = find_member(top, "windows")) {
        array_of(*windows, SetupLimits::kMaxWindows, "windows");
        for (size_t i = 0; i < windows->size(); i++) {
            const std::string at = "windows[" + std::to_string(i) + "]";
            const ordered_json& entry = (*windows)[i];
            if (!entry.is_object())
                throw Damaged(at + " is not a window");
            SetupWindow window;
            window.title = text_of(member(entry, "title", at), at + ".title");
            window.settings = settings_of(entry, at);
            setup.windows.push_back(std::move(window));
        }
    }
    return setup;
}

} // namespace

bool read_setup(const std::string& text, Setup* setup, std::string* why,
                std::vector<std::string>* notes)
{
    if (text.size() > SetupLimits::kMaxTextBytes) {
        *why = "It is larger than any set-up.";
        return false;
    }
    if (nests_too_deep(text)) {
        *why = "It nests deeper than any set-up.";
        return false;
    }
    ordered_json top;
    try {
        top = ordered_json::parse(text);
    } catch (const ordered_json::parse_error& error) {
        *why = "It is damaged or cut short: the text stops making sense at byte " +
               std::to_string(error.byte) + ".";
        return false;
    } catch (const ordered_json::exception&) {
        // A number no value can hold (1e999) is refused by its own exception.
        *why = "It is damaged: it holds a number beyond any set-up's.";
        return false;
    }
    // The text may be any JSON value, such as a list or a bare number, so the object test comes
    // first. After it, setup_of can count on having an object.
    const ordered_json* format = top.is_object() ? find_member(top, "format") : nullptr;
    if (format == nullptr || !format->is_string() ||
        format->get_ref<const std::string&>() != kSetupFormatName) {
        *why = "It is not a set-up of this program.";
        return false;
    }
    // Notes gather here first, so a file refused after the version check leaves the caller's notes
    // alone. Likewise *setup is assigned only once setup_of has returned without throwing.
    std::vector<std::string> found;
    try {
        *setup = setup_of(top, &found);
    } catch (const Damaged& damaged) {
        *why = std::string("It is damaged: ") + damaged.what() + ".";
        return false;
    } catch (const ordered_json::exception& error) {
        *why = std::string("It is damaged: ") + error.what() + ".";
        return false;
    }
    notes->insert(notes->end(), found.begin(), found.end());
    return true;
}
