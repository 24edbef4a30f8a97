// The frei0r add-on as the program loads it, over the test effects
// (FREI0R_PATH names their directory).

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Frei0rTestSupport.h"
#include "TCPlugin.h"

namespace
{

// Holds the add-on loaded for one scope. The table stays null if either the load or the symbol
// lookup fails, so tests check it before walking the rows.
struct AddOn {
    image_id image = load_add_on(TC_FREI0R_ADDON);
    tc_plugin** table = nullptr;
    AddOn()
    {
        void* entry = nullptr;
        if (image >= 0 &&
            get_image_symbol(image, "get_plugins", B_SYMBOL_TYPE_TEXT, &entry) == B_OK)
            table = reinterpret_cast<get_plugins_func>(entry)();
    }
    ~AddOn()
    {
        if (image >= 0)
            unload_add_on(image);
    }
};

TEST(Frei0rAddOn, ListsEachEffectAsItsKindSortedByName)
{
    // The capture starts before the add-on is loaded, because the line about the library left out
    // is written while the table is being made.
    testing::internal::CaptureStderr();
    AddOn addOn;
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(addOn.table, nullptr);
    std::vector<std::pair<int32, std::string>> rows;
    for (tc_plugin** row = addOn.table; *row != nullptr; row++)
        rows.emplace_back((*row)->type, (*row)->name);
    // The order is by name across all kinds, which is why the mixer stands between filters and the
    // source comes last.
    const std::vector<std::pair<int32, std::string>> expected{
        {TC_FILTER_PLUGIN, "Identity BGRA"},   {TC_FILTER_PLUGIN, "Identity RGBA"},
        {TC_MIXER_PLUGIN, "Mixer Probe"},      {TC_FILTER_PLUGIN, "Null Construct"},
        {TC_FILTER_PLUGIN, "Parameter Probe"}, {TC_FILTER_PLUGIN, "Probe BGRA"},
        {TC_FILTER_PLUGIN, "Probe PACKED32"},  {TC_FILTER_PLUGIN, "Probe RGBA"},
        {TC_FILTER_PLUGIN, "Small Only"},      {TC_SOURCE_PLUGIN, "Source Probe"}};
    EXPECT_EQ(rows, expected);
    EXPECT_NE(said.find("broken_no_name.so: left out"), std::string::npos) << said;
}

// The first load is closed before the second begins. Getting the same address back shows the table
// was not rebuilt, and reading a name through it shows the rows are still usable.
TEST(Frei0rAddOn, TheTableIsBuiltOnceAndSurvivesTheScansUnload)
{
    tc_plugin** first;
    {
        AddOn scan;
        first = scan.table;
    }
    AddOn load;
    EXPECT_EQ(load.table, first);
    EXPECT_STREQ(load.table[0]->name, "Identity BGRA");
}

TEST(Frei0rAddOn, EveryDescriptorMakesItsOwnEffect)
{
    AddOn addOn;
    ASSERT_NE(addOn.table, nullptr);
    EffectCounters bgra("probe_bgra.so"), rgba("probe_rgba.so");
    for (tc_plugin** row = addOn.table; *row != nullptr; row++) {
        if (std::string((*row)->name) != "Probe BGRA" && std::string((*row)->name) != "Probe RGBA")
            continue;
        auto* filter = static_cast<tc_filter_plugin*>((*row)->instantiate(nullptr));
        ASSERT_NE(filter, nullptr);
        BBitmap frame(BRect(0, 0, 15, 15), B_RGB32);
        *pixel_at(&frame, 0, 0) = 0x00FF0010;
        // The probe inverts the first byte it sees, puts the alpha it sees in the second and 0x7F
        // in the fourth. From 0x00FF0010, BGRA turns blue 0x10 into 0xEF and keeps red, giving
        // 0x7FFFFFEF; RGBA turns red 0xFF into 0 and keeps blue, giving 0x7F00FF10.
        filter->filter(filter, &frame);
        // BGRA inverts our blue, RGBA our red.
        const uint32 expected =
            std::string((*row)->name) == "Probe BGRA" ? 0x7FFFFFEFu : 0x7F00FF10u;
        EXPECT_EQ(*pixel_at(&frame, 0, 0), expected) << (*row)->name;
        EXPECT_NE(filter->getUI(filter), nullptr);
        EXPECT_EQ(filter->getUI(filter), filter->getUI(filter));
        // The free hook takes the record itself, so it has to run before the delete.
        filter->free(filter);
        delete filter;
    }
    EXPECT_EQ(bgra.Instances() + rgba.Instances(), 0);
}

TEST(Frei0rAddOn, OnlyGetPluginsIsExported)
{
    const std::string command =
        std::string("nm -D --defined-only --format=posix '") + TC_FREI0R_ADDON + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[4096];
    while (fgets(line, sizeof line, pipe) != nullptr) {
        char name[4096];
        // In the posix format the symbol's name is the first word of each line. The width 4095
        // leaves room for the terminating null in the buffer.
        if (sscanf(line, "%4095s", name) == 1)
            names.insert(name);
    }
    pclose(pipe);
    EXPECT_EQ(names, std::set<std::string>{"get_plugins"});
}

} // namespace
