// Add-ons that go wrong before any instance of them is made: the scan
// leaves each out with one line naming it and why, and catalogues the rest.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <Message.h>

#include "AddOnDirectory.h"
#include "MessageLog.h"
#include "PluginManager.h"

namespace
{

// `name` is the file name the add-on is copied to, and `why` must match the end of the scan's line
// to the letter, so a reworded reason there needs the same change here.
struct HostileCase {
    const char* name;
    const char* why;
};

// Every case is a copy of the one `hostile_table` add-on under another file name, so a new case
// needs a name that add-on acts on.
const HostileCase kCases[] = {
    {"crash_at_load", "it failed while it was loaded: SIGSEGV, a bad memory access at 0x10"},
    {"exit_at_load", "it ended the process while it was loaded (exit)"},
    {"hang_at_load", "it did not finish within 2000 ms while it was loaded"},
    {"crash_in_get_plugins", "it failed in get_plugins: SIGSEGV, a bad memory access at 0x10"},
    {"throw_in_get_plugins", "it failed in get_plugins: an exception: no table today"},
    {"abort_in_get_plugins", "it failed in get_plugins: SIGABRT, an abort"},
    {"exit_in_get_plugins", "it ended the process in get_plugins (exit)"},
    {"hang_in_get_plugins", "it did not finish within 2000 ms in get_plugins"},
    {"unreadable_table", "the table at position 0 cannot be read"},
    {"garbage_table", "the descriptor at position 0 cannot be read"},
    {"bad_name", "the name at position 0 cannot be read"},
    {"long_name", "the name at position 0 is longer than 255 bytes"},
    {"control_name", "the name at position 0 is not text"},
    {"broken_utf8_name", "the name at position 0 is not text"},
    {"no_terminator", "its table has more than 4096 descriptors, or no end"},
    {"million_entries", "its table has more than 4096 descriptors, or no end"},
};

// A newline at the end of the text adds no empty string, but a blank line within it counts as a
// line.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Reads on by index until the first miss, so catalogue order and duplicates are kept and the
// comparisons below check both.
std::vector<std::string> descs(const BMessage* catalogue)
{
    std::vector<std::string> found;
    const char* desc;
    for (int32 i = 0; catalogue->FindString("desc", i, &desc) == B_OK; i++)
        found.push_back(desc);
    return found;
}

} // namespace

TEST(HostileScanTest, EachBrokenLibraryIsLeftOutWithItsReasonAndTheRestIsCatalogued)
{
    AddOnDirectory dir;
    for (const HostileCase& c : kCases)
        dir.Copy("hostile_table", c.name);
    dir.Copy("hostile_table", "sound_library");
    dir.Copy("recorder_plugins", "zz_recorders");

    auto* pipeline = new MessageLog("pipeline");
    pipeline->Run();
    // Capture has to start before the manager is made, since its constructor does the scan; the
    // manager is never run here.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto* manager = new PluginManager(-1, -1, new BMessenger(pipeline), dir.path.c_str(), pipeline);
    fflush(stderr);
    const std::vector<std::string> errors = lines_of(testing::internal::GetCapturedStderr());
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    for (const HostileCase& c : kCases) {
        const std::string expected =
            "ScanPlugins(): " + dir.Path(c.name) + " is left out: " + c.why;
        // Counts lines that begin with this path. The space after it keeps a name from matching a
        // longer one that starts the same way, and a count of 1 rules out both silence and a
        // second report.
        int matches = 0;
        for (const std::string& line : errors)
            matches += line.rfind("ScanPlugins(): " + dir.Path(c.name) + " ", 0) == 0;
        EXPECT_EQ(matches, 1) << c.name;
        bool found = false;
        for (const std::string& line : errors)
            found = found || line == expected;
        EXPECT_TRUE(found) << expected;
    }
    // With one line matched per case, an equal total (16 for 16) means nothing else was reported,
    // the two sound libraries included.
    EXPECT_EQ(errors.size(), std::size(kCases));

    EXPECT_EQ(descs(manager->filterCatalogue),
              (std::vector<std::string>{"Sound Filter", "Tag A", "Tag B"}));
    EXPECT_EQ(descs(manager->mixerCatalogue), (std::vector<std::string>{"Recorder Mixer"}));
    // `Quit()` needs the looper locked, and deletes it.
    if (manager->Lock())
        manager->Quit();
    // The log goes last because the manager was given both a messenger to it and its pointer.
    pipeline->Stop();
}
