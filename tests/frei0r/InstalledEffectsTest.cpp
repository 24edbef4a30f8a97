// Every frei0r effect the system has, loaded once through the plug-in
// manager into the running engine, as a user dragging each into a slot
// would: filters behind a mixer over a 320x240 pattern, mixers over two of
// them, sources in the second slot at 320x240. Each must produce frames
// and have its settings view.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <Bitmap.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <TCMessages.h>
#include <TCPlugin.h>
#include <View.h>

#include "AddOnDirectory.h"
#include "GraphicsPipeline.h"
#include "MessageLog.h"
#include "PluginManager.h"
#include "SourceThread.h"

namespace
{

// Drives a complete engine by messages, with MessageLogs in place of the preview windows, the
// output window and the application. The fixture starts the source threads, pipeline and plug-in
// manager; its helpers ask the manager to load or unload and then wait until that has taken
// effect, as everything runs on threads of its own. The one test keeps a pattern source and a
// mixer running so that frames reach the output, and swaps the effects in and out around them.
constexpr int32 kPattern = 2; // "Pattern Quick"

// All the effects come from one add-on, so the index is what picks an effect in a load request;
// the description only labels failures.
struct Entry {
    std::string desc;
    int32 index;
};

class InstalledEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the engine's threads exist, since changing the environment while another
        // thread reads it is a race.
        setenv("TC_PATTERN_SIZE", "320x240", 1);
        dir.Copy("pattern_source", "pattern");
        dir.Link("Frei0r", TC_FREI0R_ADDON);
        for (int slot = 0; slot < 2; slot++) {
            previews[slot] = new MessageLog(slot == 0 ? "Source 1" : "Source 2");
            previews[slot]->Run();
        }
        output = new MessageLog("Default Output");
        output->Run();
        application = new MessageLog("application");
        application->Run();
        int32 ids[2];
        // The constructors fill in the ids, which the manager is given below, so the threads have
        // to be made first.
        threads[0] = new SourceThread("Source0", &ids[0]);
        threads[1] = new SourceThread("Source1", &ids[1]);
        pipeline = new GraphicsPipeline();
        pipeline->Run();
        manager = new PluginManager(ids[0], ids[1], new BMessenger(pipeline), dir.path.c_str(),
                                    application);
        manager->Run();
        BMessage attach(TC_SET_DEFAULT_OUTPUT);
        attach.AddPointer("window", output);
        pipeline->PostMessage(&attach);
        threads[0]->SetOutputWindow(previews[0]);
        threads[1]->SetOutputWindow(previews[1]);
    }

    void TearDown() override
    {
        // Taken down from the senders to the receivers: the source threads first, then the
        // pipeline and the manager, and the logs last because the others post to them.
        delete threads[0];
        delete threads[1];
        snooze(5000);
        // Quit needs the looper locked, and a failed Lock means there is nothing left to quit.
        if (pipeline->Lock())
            pipeline->Quit();
        snooze(5000);
        if (manager->Lock())
            manager->Quit();
        for (MessageLog* log : {previews[0], previews[1], output, application})
            log->Stop();
    }

    // The reply carries the address of a catalogue message, not a copy, which works only because
    // manager and test share a process. The kind is the name of that pointer field, such as
    // "filters".
    std::vector<Entry> Catalogue(const char* kind)
    {
        BMessage ask(TC_GET_ALL_PLUGINS), reply;
        EXPECT_EQ(BMessenger(manager).SendMessage(&ask, &reply), B_OK);
        void* pointer = nullptr;
        EXPECT_EQ(reply.FindPointer(kind, &pointer), B_OK);
        const BMessage* catalogue = static_cast<const BMessage*>(pointer);
        std::vector<Entry> entries;
        const char* name;
        // Name, description and index are parallel fields, so one position i reads a whole entry;
        // the first missing name ends the list, and other add-ons' entries are passed over.
        for (int32 i = 0; catalogue != nullptr && catalogue->FindString("name", i, &name) == B_OK;
             i++) {
            const char* desc;
            int32 index;
            if (std::string(name) == "Frei0r" && catalogue->FindString("desc", i, &desc) == B_OK &&
                catalogue->FindInt32("index", i, &index) == B_OK)
                entries.push_back({desc, index});
        }
        return entries;
    }

    bool Load(const char* addOn, int32 type, int32 index, int32 which)
    {
        // Counted before the request is posted, or a quick notice could already be in the count
        // and the wait would look for one too many.
        const size_t before = count_of(application->Messages(), TC_PLUGIN_LOADED);
        BMessage load(TC_LOAD_PLUGIN);
        load.AddString("name", addOn);
        load.AddInt32("index", index);
        load.AddInt32("which", which);
        load.AddInt32("type", type);
        // Only a source draws into a preview window of its own, the one of its slot.
        if (type == TC_SOURCE_PLUGIN)
            load.AddPointer("window", previews[which]);
        manager->PostMessage(&load);
        if (!application->WaitForCount(TC_PLUGIN_LOADED, before + 1))
            return false;
        // The install message reached the pipeline before the load notice
        // was posted; an unload of nothing, answered in turn, waits for it.
        BMessage fence(TC_UNLOAD_PLUGIN), reply;
        return BMessenger(pipeline).SendMessage(&fence, &reply) == B_OK;
    }

    // The manager is told which instance to drop by its address, so something must be installed in
    // that place.
    void Unload(int32 type, int32 which)
    {
        void* plugin = pipeline->InstanceAt(type, which);
        ASSERT_NE(plugin, nullptr);
        BMessage unload(TC_UNLOAD_PLUGIN);
        unload.AddInt32("type", type);
        unload.AddInt32("kill", 1);
        unload.AddPointer("plugin", plugin);
        manager->PostMessage(&unload);
        // The manager takes its messages in order, so an answer to this question means it has
        // already handled the unload posted before it.
        BMessage ask(TC_GET_ALL_PLUGINS), reply;
        ASSERT_EQ(BMessenger(manager).SendMessage(&ask, &reply), B_OK);
    }

    // A source is let go of when its slot's thread shows the colour bars.
    void UnloadSource(int32 which)
    {
        // Draws up to here are skipped in the search below, so bars shown before this unload
        // cannot satisfy it.
        const size_t draws = count_of(previews[which]->Messages(), TC_DRAW);
        Unload(TC_SOURCE_PLUGIN, which);
        EXPECT_TRUE(previews[which]->WaitFor([&](const std::vector<BMessage>& messages) {
            for (size_t i = draws; i < messages.size(); i++) {
                // Starts as some non-null address, so that only a null actually found in the
                // message counts as the colour bars.
                void* bitmap = this;
                if (messages[i].what == TC_DRAW &&
                    messages[i].FindPointer("bitmap", &bitmap) == B_OK && bitmap == nullptr)
                    return true;
            }
            return false;
        }));
    }

    bool FramesFlow(size_t frames = 3)
    {
        // Counts from the draws already logged: with 40 in the log, the default waits for 43.
        return output->WaitForCount(TC_DRAW, count_of(output->Messages(), TC_DRAW) + frames);
    }

    BView* ViewOf(int32 type, int32 which)
    {
        void* plugin = pipeline->InstanceAt(type, which);
        // The instance comes as an untyped pointer, so the type given must be the one it was
        // loaded as; anything but a source or mixer is taken for a filter.
        switch (type) {
        case TC_SOURCE_PLUGIN: {
            auto* source = static_cast<tc_source_plugin*>(plugin);
            return source->getUI(source);
        }
        case TC_MIXER_PLUGIN: {
            auto* mixer = static_cast<tc_mixer_plugin*>(plugin);
            return mixer->getUI(mixer);
        }
        }
        auto* filter = static_cast<tc_filter_plugin*>(plugin);
        return filter->getUI(filter);
    }

    AddOnDirectory dir;
    MessageLog* previews[2];
    MessageLog* output;
    MessageLog* application;
    SourceThread* threads[2];
    GraphicsPipeline* pipeline;
    PluginManager* manager;
};

TEST_F(InstalledEffectsTest, EveryListedEffectRunsInThePatchBay)
{
    const std::vector<Entry> mixers = Catalogue("mixers");
    const std::vector<Entry> filters = Catalogue("filters");
    const std::vector<Entry> sources = Catalogue("sources");
    ASSERT_FALSE(mixers.empty());
    ASSERT_FALSE(filters.empty());

    // A source and a mixer have to be in place before any filter, as the output's draws are what
    // shows that frames flow.
    ASSERT_TRUE(Load("pattern", TC_SOURCE_PLUGIN, kPattern, 0));
    ASSERT_TRUE(Load("Frei0r", TC_MIXER_PLUGIN, mixers.front().index, 0));
    ASSERT_TRUE(FramesFlow());
    for (const Entry& filter : filters) {
        SCOPED_TRACE(filter.desc);
        ASSERT_TRUE(Load("Frei0r", TC_FILTER_PLUGIN, filter.index, 0));
        EXPECT_NE(ViewOf(TC_FILTER_PLUGIN, 0), nullptr);
        EXPECT_TRUE(FramesFlow());
        Unload(TC_FILTER_PLUGIN, 0);
    }

    // The mixers get a pattern in the second slot as well, so that both their inputs have frames.
    ASSERT_TRUE(Load("pattern", TC_SOURCE_PLUGIN, kPattern, 1));
    for (const Entry& mixer : mixers) {
        SCOPED_TRACE(mixer.desc);
        // Each round removes the mixer before it, the first round the one left from the filters,
        // so one stays installed for the sources below.
        Unload(TC_MIXER_PLUGIN, 0);
        ASSERT_TRUE(Load("Frei0r", TC_MIXER_PLUGIN, mixer.index, 0));
        EXPECT_NE(ViewOf(TC_MIXER_PLUGIN, 0), nullptr);
        EXPECT_TRUE(FramesFlow());
    }

    UnloadSource(1);
    for (const Entry& source : sources) {
        SCOPED_TRACE(source.desc);
        // Taken before the load, so the wait below also counts draws the source made before its
        // size was changed.
        const size_t ready = count_of(previews[1]->Messages(), TC_DRAW);
        ASSERT_TRUE(Load("Frei0r", TC_SOURCE_PLUGIN, source.index, 1));
        // As the size menu of its settings view sends it.
        BView* view = ViewOf(TC_SOURCE_PLUGIN, 1);
        ASSERT_NE(view, nullptr);
        auto* size = dynamic_cast<BMenuField*>(view->FindView("size"));
        ASSERT_NE(size, nullptr);
        BMenuItem* item = size->Menu()->FindItem("320 × 240");
        ASSERT_NE(item, nullptr);
        // Handed straight to the view, which is in no window here and so gets no messages from a
        // looper.
        view->MessageReceived(item->Message());
        EXPECT_TRUE(previews[1]->WaitForCount(TC_DRAW, ready + 3));
        EXPECT_TRUE(FramesFlow());
        UnloadSource(1);
    }
    Unload(TC_MIXER_PLUGIN, 0);
    UnloadSource(0);
}

} // namespace
