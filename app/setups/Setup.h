#pragma once
// A set-up: what the patch bay holds, slot by slot and filter by filter in
// chain order, with each instance's settings as the scripting protocol reads
// them, and the settings of the windows that belong to a set-up.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <SupportDefs.h>

// One property of a settings view or of a view inside it. An empty `view`
// is the settings view itself (what it answers of its own); otherwise the
// name of a view inside. `value` is a typed value (SetupValue.h).
struct SetupSetting {
    std::string view;
    std::string property;
    nlohmann::ordered_json value;
};

// A plug-in as the catalogue names it: the library's file name, the
// descriptor's display name and its place in the library's table.
struct SetupPlugin {
    std::string library;
    std::string name;
    int32 index = 0;
    std::vector<SetupSetting> settings;
    // A source the performer stopped; it is stopped again once loaded.
    bool stopped = false;
};

struct SetupWindow {
    std::string title;
    std::vector<SetupSetting> settings;
};

struct Setup {
    static constexpr int32 kFormatVersion = 1;

    int32 version = kFormatVersion;
    std::array<std::optional<SetupPlugin>, 2> sources;
    std::optional<SetupPlugin> mixer;
    std::vector<SetupPlugin> filters;
    std::optional<SetupPlugin> output;
    std::vector<SetupWindow> windows;
};
