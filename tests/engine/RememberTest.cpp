// What the program remembers of plug-ins between runs: the quarantine file,
// and the record of calls in progress that a program which died leaves.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <fstream>
#include <sstream>
#include <string>

#include <Message.h>
#include <TCMessages.h>

#include <MappedRecord.h>
#include <OS.h>

#include "AddOnDirectory.h"
#include "GraphicsPipeline.h"
#include "PluginManager.h"
#include "Quarantine.h"

namespace
{

std::string contents(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Quarantine, KeepsEveryFieldAsItWasThroughTheFile)
{
    AddOnDirectory folder;
    const std::string path = folder.Path("left-out");
    const Quarantine::Entry odd = {"lib\twith\\tab", 7, "Name\nwith a break", "why \\t not"};
    {
        Quarantine first(path);
        first.Add({"plain", 0, "Plain Filter", "it hangs"});
        first.Add(odd);
        first.Add({"plain", 0, "Plain Filter", "a second reason is not kept"});
    }
    Quarantine again(path);
    ASSERT_EQ(again.Entries().size(), 2u);
    EXPECT_TRUE(again.Holds("plain", 0, "Plain Filter"));
    EXPECT_EQ(again.Entries()[0].why, "it hangs");
    const Quarantine::Entry read = again.Entries()[1];
    EXPECT_EQ(read.library, odd.library);
    EXPECT_EQ(read.index, odd.index);
    EXPECT_EQ(read.name, odd.name);
    EXPECT_EQ(read.why, odd.why);
    EXPECT_FALSE(again.Holds("plain", 1, "Plain Filter"));
    EXPECT_TRUE(again.Remove("plain", 0, "Plain Filter"));
    EXPECT_FALSE(Quarantine(path).Holds("plain", 0, "Plain Filter"));
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST(Quarantine, LinesThatAreNotEntriesAreSkipped)
{
    AddOnDirectory folder;
    const std::string path = folder.Path("left-out");
    std::ofstream(path) << "# a heading\n\nonly\ttwo\n"
                        << "lib\tnot a number\tName\twhy\n"
                        << "lib\t-1\tName\twhy\n"
                        << "lib\t3\tName\twhy\n";
    Quarantine read(path);
    ASSERT_EQ(read.Entries().size(), 1u);
    EXPECT_TRUE(read.Holds("lib", 3, "Name"));
}

// A program that dies inside a plug-in call, by a signal no guard can
// catch: the next start knows which plug-in it was in, and leaves it out.
TEST(CallRecordDeathTest, TheNextStartKnowsInsideWhichPluginTheProgramDied)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AddOnDirectory dir;
    dir.Copy("hostile_plugins", "instantiate_kill");
    // The dying program runs this test again from its start, in a process
    // of its own: the configuration folder is named after this one.
    const bool parent = getenv("TC_REMEMBER_TEST_PARENT") == nullptr;
    if (parent)
        setenv("TC_REMEMBER_TEST_PARENT", std::to_string(getpid()).c_str(), 1);
    struct Folder {
        std::string path;
        std::string Path(const std::string& leaf) const { return path + "/" + leaf; }
    } config{(std::filesystem::temp_directory_path() /
              ("tc-remember-" + std::string(getenv("TC_REMEMBER_TEST_PARENT"))))
                 .string()};
    if (parent) {
        std::filesystem::remove_all(config.path);
        std::filesystem::create_directories(config.path);
    }
    auto load = [&] {
        auto* pipeline = new GraphicsPipeline();
        pipeline->Run();
        auto* manager = new PluginManager(-1, -1, new BMessenger(pipeline), dir.path.c_str(),
                                          pipeline, config.path.c_str());
        manager->Run();
        BMessage request(TC_LOAD_PLUGIN);
        request.AddString("name", "instantiate_kill");
        request.AddInt32("index", 0);
        request.AddInt32("which", 0);
        request.AddInt32("type", TC_FILTER_PLUGIN);
        BMessage reply;
        BMessenger(manager).SendMessage(&request, &reply);
    };
    EXPECT_EXIT(load(), ::testing::KilledBySignal(SIGKILL), "");
    // The system lets go of a dead process's locks a moment after its end
    // is seen (later still under ThreadSanitizer); a start before that
    // leaves the record for the start after.
    for (const auto& entry : std::filesystem::directory_iterator(config.path)) {
        std::string bytes;
        for (int i = 0; i < 500 && BMappedRecord::ReadLeftBehind(entry.path().c_str(), &bytes) ==
                                       B_BUSY;
             i++)
            snooze(10000);
    }

    auto* pipeline = new GraphicsPipeline();
    pipeline->Run();
    auto* next = new PluginManager(-1, -1, new BMessenger(pipeline), dir.path.c_str(), pipeline,
                                   config.path.c_str());
    const char* library = nullptr;
    const char* why = nullptr;
    EXPECT_EQ(next->leftOutCatalogue->FindString("name", &library), B_OK);
    EXPECT_STREQ(library, "instantiate_kill");
    EXPECT_EQ(next->leftOutCatalogue->FindString("why", &why), B_OK);
    EXPECT_STREQ(why, "the program ended during its instantiate call");
    const char* desc;
    EXPECT_NE(next->filterCatalogue->FindString("desc", &desc), B_OK);
    EXPECT_NE(contents(config.Path("left-out"))
                  .find("instantiate_kill\t0\tHostile Filter instantiate_kill\t"),
              std::string::npos);
    // What the dead program left is read once, then gone: the one record
    // left is the living manager's own.
    int records = 0;
    for (const auto& entry : std::filesystem::directory_iterator(config.path))
        records += entry.path().filename().string().rfind("calls-", 0) == 0;
    EXPECT_EQ(records, 1);
    delete next;
    if (pipeline->Lock())
        pipeline->Quit();
    std::filesystem::remove_all(config.path);
    unsetenv("TC_REMEMBER_TEST_PARENT");
}

} // namespace
