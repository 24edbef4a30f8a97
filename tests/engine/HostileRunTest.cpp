// Plug-ins that go wrong once the host makes and calls them: the engine
// lives on, the plug-in is named and put in quarantine, and the frames that
// reach the output are exactly those of the chain without it: a pattern
// source, a copying mixer, two inverting filters (which give the pattern
// back), the frame checker and an output, with the hostile one among them.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <TCMessages.h>

#include "AddOnDirectory.h"
#include "GraphicsPipeline.h"
#include "MessageLog.h"
#include "PluginLane.h"
#include "PluginManager.h"
#include "SourceThread.h"
#include "addons/PatternSource.h"
#include "addons/TestLog.h"

namespace
{

enum Kind { kInstantiate, kFilter, kFreeing, kMixer, kOutput, kSource };

struct RunCase {
    const char* library;
    Kind kind;
    const char* what; // how the notice says it went wrong
};

const RunCase kCases[] = {
    {"instantiate_crash", kInstantiate,
     "it failed in its instantiate call: SIGSEGV, a bad memory access at 0x10"},
    {"instantiate_throw", kInstantiate,
     "it failed in its instantiate call: an exception: the hostile plug-in throws"},
    {"instantiate_hang", kInstantiate, "it hangs in its instantiate call"},
    {"null_slots", kInstantiate, "its instantiate returned a record with slots missing"},
    {"free_crash", kFreeing, "it failed in its free call: SIGSEGV"},
    {"filter_crash", kFilter, "it failed in its filter call: SIGSEGV, a bad memory access at 0x10"},
    {"filter_throw", kFilter,
     "it failed in its filter call: an exception: the hostile plug-in throws"},
    {"filter_abort", kFilter, "it failed in its filter call: SIGABRT, an abort"},
    {"filter_fpe", kFilter, "it failed in its filter call: SIGFPE, an arithmetic fault"},
    {"filter_ill", kFilter, "it failed in its filter call: SIGILL, an illegal instruction"},
    {"filter_stack", kFilter, "it failed in its filter call: SIGSEGV"},
    {"filter_overrun", kFilter, "it failed in its filter call: SIGSEGV"},
    {"filter_hang", kFilter, "it hangs in its filter call"},
    {"mix_crash", kMixer, "it failed in its mix call: SIGSEGV"},
    {"mix_hang", kMixer, "it hangs in its mix call"},
    {"size_crash", kMixer, "it failed in its getOutputSize call: SIGSEGV"},
    {"output_crash", kOutput, "it failed in its output call: SIGSEGV"},
    {"run_crash", kSource, "it failed in its run call: SIGSEGV"},
    {"frame_garbage", kSource, "it failed in its getFrame call: SIGSEGV"},
    {"lock_hang", kSource, "it hangs in its lock call"},
};

const char* kHostileNames[] = {"Hostile Filter", "Hostile Filter", "Hostile Filter",
                               "Hostile Mixer",  "Hostile Output", "Hostile Source"};

constexpr int32 kQuickPattern = 2;

class HostileRunTest : public ::testing::TestWithParam<RunCase>
{
protected:
    void SetUp() override
    {
        PluginLane::SetHangLimit(300000);
        testlog_take();
        dir.Copy("pattern_source", "pattern");
        dir.Copy("recorder_plugins", "recorders");
        dir.Copy("hostile_plugins", GetParam().library);
        dir.Copy("frame_checker", "checker");
        for (int slot = 0; slot < 2; slot++) {
            previews[slot] = new MessageLog("preview");
            previews[slot]->Run();
        }
        output = new MessageLog("output");
        output->Run();
        application = new MessageLog("application");
        application->Run();
        int32 ids[2];
        threads[0] = new SourceThread("Source0", &ids[0]);
        threads[1] = new SourceThread("Source1", &ids[1]);
        pipeline = new GraphicsPipeline();
        pipeline->Run();
        manager = new PluginManager(ids[0], ids[1], new BMessenger(pipeline), dir.path.c_str(),
                                    application, config.path.c_str());
        manager->Run();
        BMessage attach(TC_SET_DEFAULT_OUTPUT);
        attach.AddPointer("window", output);
        pipeline->PostMessage(&attach);
        manager->PostMessage(&attach);
        threads[0]->SetOutputWindow(previews[0]);
        threads[1]->SetOutputWindow(previews[1]);
    }

    void TearDown() override
    {
        delete threads[0];
        delete threads[1];
        if (pipeline->Lock())
            pipeline->Quit();
        if (manager->Lock())
            manager->Quit();
        for (MessageLog* log : {previews[0], previews[1], output, application})
            log->Stop();
        PluginLane::SetHangLimit(PluginLane::kHangLimitUs);
    }

    // Loads and waits for the manager to be done with it, loaded or not.
    void Load(const char* library, int32 type, int32 index, int32 which)
    {
        BMessage load(TC_LOAD_PLUGIN);
        load.AddString("name", library);
        load.AddInt32("index", index);
        load.AddInt32("which", which);
        load.AddInt32("type", type);
        if (type == TC_SOURCE_PLUGIN)
            load.AddPointer("window", previews[which]);
        manager->PostMessage(&load);
        Settle();
    }

    void Settle()
    {
        BMessage ask(TC_GET_ALL_PLUGINS);
        BMessage reply;
        ASSERT_EQ(BMessenger(manager).SendMessage(&ask, &reply), B_OK);
    }

    // As the application does when told: the instance leaves its slot.
    void TakeOut(void* plugin, int32 type)
    {
        BMessage unload(TC_UNLOAD_PLUGIN);
        unload.AddInt32("type", type);
        unload.AddInt32("kill", 1);
        unload.AddPointer("plugin", plugin);
        manager->PostMessage(&unload);
        Settle();
    }

    // Everything still in the show leaves it, as the performer would take it out.
    void TakeOutAll()
    {
        for (int32 type : {TC_SOURCE_PLUGIN, TC_OUTPUT_PLUGIN, TC_MIXER_PLUGIN})
            for (int32 which : {1, 0})
                if (void* plugin = pipeline->InstanceAt(type, which))
                    TakeOut(plugin, type);
        for (int32 row = 0; row < 4; row++)
            if (void* filter = pipeline->InstanceAt(TC_FILTER_PLUGIN, 0))
                TakeOut(filter, TC_FILTER_PLUGIN);
        EXPECT_EQ(pipeline->InstanceAt(TC_FILTER_PLUGIN, 0), nullptr);
    }

    const BMessage* Notice(const char* name)
    {
        EXPECT_TRUE(application->WaitFor([&](const std::vector<BMessage>& messages) {
            for (const BMessage& message : messages) {
                const char* found;
                if (message.what == TC_PLUGIN_FAILED &&
                    message.FindString("name", &found) == B_OK && std::string(found) == name)
                    return true;
            }
            return false;
        }));
        notices = application->Messages();
        for (const BMessage& message : notices) {
            const char* found;
            if (message.what == TC_PLUGIN_FAILED && message.FindString("name", &found) == B_OK &&
                std::string(found) == name)
                return &message;
        }
        return nullptr;
    }

    // Everything the log got since the test began.
    void Collect()
    {
        for (std::string& line : testlog_take())
            logged.push_back(std::move(line));
    }

    // Waits (5 s at most) until the log shows `sequence` and `frames` frames
    // checked from now on.
    bool WaitForFrames(const std::vector<std::string>& sequence, int frames)
    {
        Collect();
        const auto from = std::ptrdiff_t(logged.size());
        for (int i = 0; i < 500; i++) {
            Collect();
            if (std::search(logged.begin() + from, logged.end(), sequence.begin(),
                            sequence.end()) != logged.end() &&
                std::count(logged.begin() + from, logged.end(), "checked intact") >= frames)
                return true;
            snooze(10000);
        }
        return false;
    }

    AddOnDirectory dir;
    AddOnDirectory config;
    MessageLog* previews[2];
    MessageLog* output;
    MessageLog* application;
    SourceThread* threads[2];
    GraphicsPipeline* pipeline;
    PluginManager* manager;
    std::vector<BMessage> notices;
    std::vector<std::string> logged;
};

TEST_P(HostileRunTest, TheShowGoesOnWithoutIt)
{
    const RunCase& hostile = GetParam();
    const std::string named = std::string(kHostileNames[hostile.kind]) + " " + hostile.library;
    const char* name = named.c_str();
    const bool filter =
        hostile.kind == kInstantiate || hostile.kind == kFilter || hostile.kind == kFreeing;

    // Everything in place before the source, so that every frame has passed
    // through the whole chain.
    if (hostile.kind == kMixer)
        Load(hostile.library, TC_MIXER_PLUGIN, 0, 0);
    else
        Load("recorders", TC_MIXER_PLUGIN, 0, 0);
    Load("recorders", TC_FILTER_PLUGIN, 1, 0);
    if (filter)
        Load(hostile.library, TC_FILTER_PLUGIN, 0, 1);
    Load("recorders", TC_FILTER_PLUGIN, 2, 2);
    Load("checker", TC_FILTER_PLUGIN, 0, 3);
    if (hostile.kind == kOutput)
        Load(hostile.library, TC_OUTPUT_PLUGIN, 0, 0);
    else
        Load("recorders", TC_OUTPUT_PLUGIN, 3, 0);
    // A hostile source goes first: it is locked first, so a lock of its
    // that hangs holds no other source's frame.
    int32 patternSlot = hostile.kind == kSource ? 1 : 0;
    if (hostile.kind == kSource)
        Load(hostile.library, TC_SOURCE_PLUGIN, 0, 0);
    Load("pattern", TC_SOURCE_PLUGIN, kQuickPattern, patternSlot);

    if (hostile.kind == kFreeing) {
        ASSERT_TRUE(WaitForFrames({"filter A", "filter B", "checked intact", "output"}, 3));
        TakeOut(pipeline->InstanceAt(TC_FILTER_PLUGIN, 1), TC_FILTER_PLUGIN);
    }
    const BMessage* notice = Notice(name);
    ASSERT_NE(notice, nullptr);
    const char* said = "";
    notice->FindString("what", &said);
    const std::string what = said;
    EXPECT_EQ(what.rfind(hostile.what, 0), 0u) << what;
    int32 type = 0;
    notice->FindInt32("type", &type);
    void* plugin = nullptr;
    notice->FindPointer("plugin", &plugin);
    if (plugin != nullptr)
        TakeOut(plugin, type);
    // A mixer that hangs holds the frame of the source it mixes, which is
    // out of use with it; the other source slot goes on.
    if (std::string(hostile.library) == "mix_hang") {
        const BMessage* stranded = Notice("Pattern Quick");
        ASSERT_NE(stranded, nullptr);
        bool isStranded = false;
        stranded->FindBool("stranded", &isStranded);
        EXPECT_TRUE(isStranded);
        void* pattern = nullptr;
        stranded->FindPointer("plugin", &pattern);
        TakeOut(pattern, TC_SOURCE_PLUGIN);
        patternSlot = 1;
        Load("pattern", TC_SOURCE_PLUGIN, kQuickPattern, patternSlot);
    }
    if (hostile.kind == kMixer) {
        // Colour bars, as for an empty mixer slot.
        EXPECT_TRUE(output->WaitFor([](const std::vector<BMessage>& messages) {
            return std::any_of(messages.begin(), messages.end(), [](const BMessage& message) {
                void* bitmap = reinterpret_cast<void*>(1);
                return message.what == TC_DRAW && message.FindPointer("bitmap", &bitmap) == B_OK &&
                       bitmap == nullptr;
            });
        }));
        Load("recorders", TC_MIXER_PLUGIN, 0, 0);
    }

    // Every frame that went on down the chain, the one it failed in too,
    // is the chain's without it, as the last filter sees it on its way to
    // the output.
    std::vector<std::string> chain = {patternSlot == 0 ? "mix S0 null" : "mix S1 null", "filter A",
                                      "filter B", "checked intact"};
    if (hostile.kind != kOutput)
        chain.push_back("output");
    EXPECT_TRUE(WaitForFrames(chain, 3));
    Collect();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "checked damaged"), 0);
    TakeOutAll();

    // Remembered: the next start leaves it out and says why.
    std::ifstream list(config.path + "/left-out");
    std::stringstream kept;
    kept << list.rdbuf();
    EXPECT_NE(kept.str().find(std::string(hostile.library) + "\t0\t" + name + "\t" + what),
              std::string::npos)
        << kept.str();
    auto* next = new PluginManager(-1, -1, new BMessenger(pipeline), dir.path.c_str(), application,
                                   config.path.c_str());
    const char* library;
    ASSERT_EQ(next->leftOutCatalogue->FindString("name", &library), B_OK);
    EXPECT_STREQ(library, hostile.library);
    for (BMessage* catalogue : {next->sourceCatalogue, next->mixerCatalogue, next->filterCatalogue,
                                next->outputCatalogue})
        for (int32 i = 0; catalogue->FindString("name", i, &library) == B_OK; i++)
            EXPECT_STRNE(library, hostile.library);

    // Until the performer brings it back.
    next->Run();
    BMessage back(TC_BRING_BACK_PLUGIN);
    back.AddString("name", hostile.library);
    back.AddInt32("index", 0);
    back.AddString("desc", name);
    BMessage reply;
    ASSERT_EQ(BMessenger(next).SendMessage(&back, &reply), B_OK);
    ASSERT_TRUE(next->Lock());
    EXPECT_NE(next->leftOutCatalogue->FindString("name", &library), B_OK);
    next->Quit();
    std::ifstream again(config.path + "/left-out");
    std::stringstream after;
    after << again.rdbuf();
    EXPECT_EQ(after.str().find(hostile.library), std::string::npos) << after.str();
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileRunTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                             return std::string(info.param.library);
                         });

} // namespace

// A hung plug-in's thread is still inside its call when the test program
// ends and destroys the plug-in's own static data under it: a race of the
// plug-in's, which the program cannot end.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:instantiate_hang\nrace:filter_hang\nrace:mix_hang\nrace:lock_hang\n";
}
