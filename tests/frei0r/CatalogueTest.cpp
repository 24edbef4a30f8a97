// Which libraries the bridge offers, in what order, and the one line it
// says about each library it leaves out.

#include <gtest/gtest.h>

#include <frei0r.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Frei0rCatalogue.h"
#include "Frei0rTestSupport.h"

namespace fs = std::filesystem;

namespace
{

std::vector<std::string> names_of(const std::vector<Frei0rEffectInfo>& effects)
{
    std::vector<std::string> names;
    for (const Frei0rEffectInfo& info : effects)
        names.push_back(info.name);
    return names;
}

// Counts occurrences that do not overlap, so with a line break as the needle it gives the number
// of finished lines: 2 for "a\nb\n". The needle must not be empty, as the search position would
// never advance.
int count_lines(const std::string& text, const std::string& needle)
{
    int count = 0;
    size_t at = 0;
    while ((at = text.find(needle, at)) != std::string::npos) {
        count++;
        at += needle.size();
    }
    return count;
}

class ScratchDirectory
{
public:
    ScratchDirectory()
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/frei0r-catalogue-XXXXXX";
        path = mkdtemp(pattern);
    }
    // A symbolic link inside is removed as a link and not followed, so the test effects that one
    // of the tests links to stay where they are.
    ~ScratchDirectory() { fs::remove_all(path); }
    fs::path path;
};

// Sets a variable for one scope, or unsets it when the value is null, and puts the earlier state
// back at the end. The name is kept as a pointer and must outlive the object; the tests pass
// literals.
class Environment
{
public:
    Environment(const char* name, const char* value) : fName(name)
    {
        // The old value is copied into a string, since the pointer from getenv may not survive the
        // setenv below.
        if (const char* old = std::getenv(name))
            fOld = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment()
    {
        if (fOld)
            setenv(fName, fOld->c_str(), 1);
        else
            unsetenv(fName);
    }

private:
    const char* fName;
    // Empty when the variable was not set at all, which differs from being set to an empty string:
    // the destructor unsets it in the first case and restores it in the second.
    std::optional<std::string> fOld;
};

TEST(Frei0rCatalogue, OffersTheUsableEffectsByDisplayName)
{
    // Captured only to keep the lines about left out libraries away from the test's own output.
    testing::internal::CaptureStderr();
    const std::vector<Frei0rEffectInfo> effects = Frei0rCatalogue::Scan({TC_FREI0R_TEST_EFFECTS});
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(
        names_of(effects),
        (std::vector<std::string>{"Identity BGRA", "Identity RGBA", "Mixer Probe", "Null Construct",
                                  "Parameter Probe", "Probe BGRA", "Probe PACKED32", "Probe RGBA",
                                  "Small Only", "Source Probe"}));
}

TEST(Frei0rCatalogue, ReadsTypesModelsAndParameters)
{
    EXPECT_EQ(effect_named("Mixer Probe").type, F0R_PLUGIN_TYPE_MIXER2);
    EXPECT_EQ(effect_named("Source Probe").type, F0R_PLUGIN_TYPE_SOURCE);
    EXPECT_EQ(effect_named("Probe PACKED32").colourModel, F0R_COLOR_MODEL_PACKED32);
    EXPECT_EQ(effect_named("Probe PACKED32").explanation, "Shows the bytes and alpha it is given");
    const Frei0rEffectInfo& params = effect_named("Parameter Probe");
    // An assertion that stops the test, because the loop below indexes five parameters.
    ASSERT_EQ(params.params.size(), 5u);
    const int32 types[] = {F0R_PARAM_BOOL, F0R_PARAM_DOUBLE, F0R_PARAM_COLOR, F0R_PARAM_POSITION,
                           F0R_PARAM_STRING};
    for (size_t i = 0; i < 5; i++)
        EXPECT_EQ(params.params[i].type, types[i]) << i;
    EXPECT_EQ(params.params[2].name, "tint");
    EXPECT_EQ(params.params[2].explanation, "The colour");
    EXPECT_EQ(params.params[3].explanation, "") << "a null explanation";
    EXPECT_EQ(params.path, effect_path("param_probe.so"));
}

TEST(Frei0rCatalogue, SaysOneLineForEachLibraryItLeavesOut)
{
    testing::internal::CaptureStderr();
    Frei0rCatalogue::Scan({TC_FREI0R_TEST_EFFECTS});
    const std::string said = testing::internal::GetCapturedStderr();
    const struct {
        const char* leaf;
        const char* why;
    } leftOut[] = {
        {"broken_no_name.so", "has no name"},
        {"broken_param_count.so", "claims 3 parameters but describes no parameter 1"},
        {"broken_param_type.so", "has an unknown type 9"},
        {"broken_model.so", "unknown colour model 7"},
        {"broken_type.so", "unknown type 9"},
        {"broken_version.so", "frei0r version 2"},
        {"broken_no_update2.so", "mixer without f0r_update2"},
        {"mixer3_probe.so", "mixes three inputs"},
        {"not_frei0r.so", "not a frei0r effect: no f0r_init"},
        {"notes.so", "not a loadable library"},
    };
    for (const auto& library : leftOut) {
        const std::string line = "frei0r: " + effect_path(library.leaf) + ": left out: ";
        EXPECT_EQ(count_lines(said, line), 1) << library.leaf << "\n" << said;
        // Cuts out the one line from its prefix up to the line break, so a reason given for
        // another library cannot satisfy the check. If the prefix is missing, the text is empty
        // and the check fails without reading past the end.
        const size_t at = said.find(line);
        const std::string text =
            at != std::string::npos ? said.substr(at, said.find('\n', at) - at) : "";
        EXPECT_NE(text.find(library.why), std::string::npos) << text;
    }
    // With one line found for each of the ten entries, ten line breaks in total mean that nothing
    // else was said, in particular nothing about usable effects.
    EXPECT_EQ(count_lines(said, "\n"), int(std::size(leftOut))) << said;
}

// The copy has another file name and lies in a subdirectory, so the match must be on the name the
// effect reports, and the scan must descend into directories. The scratch directory is listed
// first and wins.
TEST(Frei0rCatalogue, AnEarlierDirectoryOverridesAnEffectOfTheSameName)
{
    ScratchDirectory mine;
    fs::create_directory(mine.path / "vendor");
    fs::copy_file(effect_path("probe_bgra.so"), mine.path / "vendor" / "my_probe.so");
    testing::internal::CaptureStderr();
    const std::vector<Frei0rEffectInfo> effects =
        Frei0rCatalogue::Scan({mine.path.string(), TC_FREI0R_TEST_EFFECTS});
    const std::string said = testing::internal::GetCapturedStderr();
    int probes = 0;
    for (const Frei0rEffectInfo& info : effects)
        if (info.name == "Probe BGRA") {
            probes++;
            EXPECT_EQ(info.path, (mine.path / "vendor" / "my_probe.so").string());
        }
    EXPECT_EQ(probes, 1);
    EXPECT_NE(said.find(effect_path("probe_bgra.so") + ": \"Probe BGRA\" is overridden by " +
                        (mine.path / "vendor" / "my_probe.so").string()),
              std::string::npos)
        << said;
}

// The same directory is given as itself, through a symbolic link and as itself again. Reading it
// twice would show as repeated names, or as extra lines about overridden effects or left out
// libraries.
TEST(Frei0rCatalogue, ADirectoryNamedTwiceIsReadOnce)
{
    ScratchDirectory links;
    fs::create_directory_symlink(TC_FREI0R_TEST_EFFECTS, links.path / "again");
    testing::internal::CaptureStderr();
    const std::vector<Frei0rEffectInfo> once = Frei0rCatalogue::Scan({TC_FREI0R_TEST_EFFECTS});
    const std::string saidOnce = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    const std::vector<Frei0rEffectInfo> twice = Frei0rCatalogue::Scan(
        {TC_FREI0R_TEST_EFFECTS, (links.path / "again").string(), TC_FREI0R_TEST_EFFECTS});
    const std::string saidTwice = testing::internal::GetCapturedStderr();
    EXPECT_EQ(names_of(once), names_of(twice));
    EXPECT_EQ(count_lines(saidOnce, "\n"), count_lines(saidTwice, "\n")) << saidTwice;
}

TEST(Frei0rCatalogue, SearchPathFollowsFrei0rsConvention)
{
    {
        // The empty entry between the two colons is dropped. The block ends this setting before
        // the next one begins, so the two do not nest.
        Environment path("FREI0R_PATH", "/a/b::/c");
        EXPECT_EQ(Frei0rCatalogue::SearchPath(), (std::vector<std::string>{"/a/b", "/c"}));
    }
    // With the variable unset the default directories apply, the one under HOME first. HOME is
    // fixed here to make the expected list independent of who runs the test.
    Environment path("FREI0R_PATH", nullptr);
    Environment home("HOME", "/home/performer");
    std::vector<std::string> expected{"/home/performer/.frei0r-1/lib", "/usr/local/lib/frei0r-1",
                                      "/usr/lib/frei0r-1"};
#ifdef TC_MULTIARCH
    // The macro must be a string literal, since it is joined with its neighbours at compile time;
    // its directory comes last in the search.
    expected.push_back("/usr/lib/" TC_MULTIARCH "/frei0r-1");
#endif
    EXPECT_EQ(Frei0rCatalogue::SearchPath(), expected);
}

} // namespace
