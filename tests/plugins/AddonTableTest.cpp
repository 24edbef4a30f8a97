/*
 * Checks what the add-ons show to a host: their table rows in order, their exported symbols, and
 * the same order after a reload. The table check loads one add-on, walks its table beside the
 * expected rows and then asks for the table again. The symbol check reads the file from outside
 * with nm instead of loading it.
 */
#include <cstdio>
#include <set>
#include <vector>

#include "AddonImage.h"

namespace
{

struct Row {
    int32 type;
    const char* name;
};

void expect_table(const char* file, const std::vector<Row>& rows)
{
    AddonImage addon(addon_path(file));
    ASSERT_GE(addon.image, 0) << file;
    ASSERT_NE(addon.table, nullptr) << file;
    size_t count = 0;
    for (tc_plugin** p = addon.table; *p != nullptr; p++, count++) {
        // Stops before rows[count] would be read past its end; a table that is too short is caught
        // by the count check after the loop.
        ASSERT_LT(count, rows.size()) << "unexpected row \"" << (*p)->name << "\"";
        EXPECT_EQ((*p)->type, rows[count].type) << (*p)->name;
        EXPECT_STREQ((*p)->name, rows[count].name);
        EXPECT_NE((*p)->instantiate, nullptr);
    }
    EXPECT_EQ(count, rows.size()) << file;

    // A second call must return the very table the constructor received, not a fresh one.
    void* entry = nullptr;
    ASSERT_EQ(get_image_symbol(addon.image, "get_plugins", B_SYMBOL_TYPE_TEXT, &entry), B_OK);
    EXPECT_EQ(reinterpret_cast<get_plugins_func>(entry)(), addon.table);
}

TEST(AddonTables, BasePackInCatalogueOrder)
{
    expect_table("BasePack", {{TC_SOURCE_PLUGIN, "Movie Looper"},
                              {TC_MIXER_PLUGIN, "Alpha Mixer"},
                              {TC_FILTER_PLUGIN, "Invert Filter"},
                              {TC_FILTER_PLUGIN, "Channel Whacker Filter"},
                              {TC_OUTPUT_PLUGIN, "Fullscreen Output"}});
}

TEST(AddonTables, BlendlabHasOneMixer)
{
    expect_table("Blendlab", {{TC_MIXER_PLUGIN, "Experimental Mixer"}});
}

std::set<std::string> exported_symbols(const std::string& path)
{
    std::set<std::string> names;
    // In the posix format the name is the first word of each line, which is what sscanf takes
    // below. The quotes let the path contain spaces.
    std::string command = "nm -D --defined-only --format=posix '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return names;
    char line[4096];
    while (fgets(line, sizeof line, pipe) != nullptr) {
        char name[4096];
        if (sscanf(line, "%4095s", name) == 1)
            names.insert(name);
    }
    pclose(pipe);
    return names;
}

TEST(AddonTables, OnlyGetPluginsIsExported)
{
    for (const char* file : {"BasePack", "Blendlab"})
        EXPECT_EQ(exported_symbols(addon_path(file)), std::set<std::string>{"get_plugins"}) << file;
}

TEST(AddonTables, UnloadAndLoadAgainGivesTheSameOrder)
{
    std::vector<std::string> first, second;
    for (std::vector<std::string>* names : {&first, &second}) {
        AddonImage addon(addon_path("BasePack"));
        ASSERT_NE(addon.table, nullptr);
        // Names are copied into strings because the image is unloaded when each pass ends.
        for (tc_plugin** p = addon.table; *p != nullptr; p++)
            names->push_back((*p)->name);
    }
    EXPECT_EQ(first, second);
}

} // namespace
