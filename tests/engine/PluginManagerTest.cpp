/*
 * Runs a real PluginManager looper against add-on libraries copied into a directory that each test
 * fills, and checks what it catalogues, loads, installs and frees. Constructing the manager scans
 * the directory; after Run() the tests post load and unload requests, which its own thread handles
 * in the order they arrive. Two MessageLog loopers take the places of the pipeline and the
 * application and keep what the manager sends them. Since posting does not wait, a test has to
 * call Settle() or wait for a message count before it looks at a result. Results are read from
 * those logs, from the test log the add-ons write to, from captured stdout and from the manager's
 * own lists.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include <Bitmap.h>
#include <Message.h>
#include <TCMessages.h>

#include "AddOnDirectory.h"
#include "MessageLog.h"
#include "PluginManager.h"
#include "SourceThread.h"
#include "addons/TestLog.h"

namespace {

// Library file name, descriptor name, and the descriptor's position in that library's table, so
// one EXPECT_EQ compares whole catalogue rows in order.
typedef std::tuple<std::string, std::string, int32> entry;

// The catalogue keeps a row as the i-th value of three parallel fields. The first missing name
// ends the walk, so an empty catalogue gives an empty vector.
std::vector<entry> entries(const BMessage* catalogue)
{
    std::vector<entry> result;
    const char* name;
    const char* desc;
    int32 index;
    for (int32 i = 0; catalogue->FindString("name", i, &name) == B_OK; i++) {
        EXPECT_EQ(catalogue->FindString("desc", i, &desc), B_OK);
        EXPECT_EQ(catalogue->FindInt32("index", i, &index), B_OK);
        result.emplace_back(name, desc, index);
    }
    return result;
}

// Ends the capture begun by CaptureStdout(), so each capture can be read once. Text printed by the
// manager's thread is complete only if the test has settled first.
std::string captured()
{
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// The fixed line naming the library, then one line with the loader's reason,
// which names the file too (its words are the loader's, not ours).
void expect_load_failure(const std::string& printed, const std::string& path)
{
    const std::string fixed = "LoadPlugin(): load_add_on( " + path + " ) failed\n";
    // Must be an ASSERT: on shorter text it returns here, before the substr() below would throw
    // for a start past the end. It leaves only this helper, not the calling test.
    ASSERT_EQ(printed.substr(0, fixed.size()), fixed) << printed;
    const std::string reason = printed.substr(fixed.size());
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // test.
    EXPECT_EQ(reason.rfind("LoadPlugin(): ", 0), 0u) << reason;
    EXPECT_NE(reason.find(path), std::string::npos) << reason;
    // The first newline is also the last character, so the reason is exactly one line. An empty
    // reason would pass here, as both sides would be npos, but it fails the two checks above.
    EXPECT_EQ(reason.find('\n'), reason.size() - 1) << reason;
}

class PluginManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Throws away entries left by an earlier test, since the tests compare the whole log.
        testlog_take();
        pipeline = new MessageLog("pipeline");
        // Stands in for the pipeline: drops the instance and answers.
        pipeline->SetHook([](BMessage* message) {
            if (message->what == TC_UNLOAD_PLUGIN) {
                // This mark shares one log with the add-ons' own entries, so a test can see that
                // the pipeline was asked to let go before the instance was freed.
                testlog_write("pipeline ulpi");
                BMessage reply(TC_REPLY);
                message->SendReply(&reply);
            }
        });
        pipeline->Run();
        application = new MessageLog("application");
        application->Run();
    }

    // The manager ends first, because it still sends to both logs and works with the source
    // threads. Quit() needs the looper locked and deletes it, so the pointer is dead afterwards.
    void TearDown() override
    {
        if (manager != nullptr && manager->Lock())
            manager->Quit();
        delete threads[0];
        delete threads[1];
        pipeline->Stop();
        application->Stop();
    }

    // Scans dir on this thread, as the application object does, and starts the looper.
    void Start(const std::string& dir, bool withThreads = false)
    {
        // The source threads fill these in through the pointers they are given, so they have to
        // exist before the manager is constructed with the values. Without threads both stay -1.
        int32 ids[2] = {-1, -1};
        if (withThreads) {
            threads[0] = new SourceThread("Source0", &ids[0]);
            threads[1] = new SourceThread("Source1", &ids[1]);
        }
        manager = new PluginManager(ids[0], ids[1], new BMessenger(pipeline), dir.c_str(),
                                    application);
        manager->Run();
    }

    // Returns once the manager has handled everything posted before.
    void Settle()
    {
        // The manager handles its queue in order on one thread, so the reply to this request
        // arrives after everything posted earlier is done. It says nothing about whether the
        // pipeline or application has yet handled what the manager sent on to them.
        BMessage ask(TC_GET_ALL_PLUGINS);
        BMessage reply;
        ASSERT_EQ(BMessenger(manager).SendMessage(&ask, &reply), B_OK);
    }

    // What `log` was sent before now, once it has handled all of it.
    std::vector<BMessage> Received(MessageLog* log)
    {
        // Queued behind everything already sent to the log, so its answer means the rest has been
        // handled. The log records the probe as well, which is why it is filtered out below.
        BMessage probe('prob');
        BMessage reply;
        EXPECT_EQ(BMessenger(log).SendMessage(&probe, &reply), B_OK);
        std::vector<BMessage> messages = log->Messages();
        std::erase_if(messages, [](const BMessage& m) { return m.what == 'prob'; });
        return messages;
    }

    // Posts the request and returns at once. The desc matches no descriptor, so a load that
    // succeeds has found its plug-in by name and index alone. A source also needs a window;
    // without one the request fails.
    void Load(int32 type, const char* name, int32 index, int32 which, BLooper* window = nullptr)
    {
        BMessage load(TC_LOAD_PLUGIN);
        load.AddString("name", name);
        load.AddString("desc", "whatever the catalogue said");
        load.AddInt32("index", index);
        load.AddInt32("which", which);
        load.AddInt32("type", type);
        if (window != nullptr)
            load.AddPointer("window", window);
        manager->PostMessage(&load);
    }

    // The type has to be the kind the instance was loaded as: a pointer given under another kind
    // frees nothing. The request is only posted here, so call Settle() before checking the
    // outcome.
    void Unload(int32 type, void* plugin)
    {
        BMessage unload(TC_UNLOAD_PLUGIN);
        unload.AddInt32("type", type);
        unload.AddInt32("kill", 1);
        unload.AddPointer("plugin", plugin);
        manager->PostMessage(&unload);
    }

    // The install messages the pipeline got; waits for `count` of them first.
    std::vector<void*> Installed(uint32 what, size_t count = 0)
    {
        // With the default count of 0 there is nothing to wait for, and the result is what has
        // arrived so far. The pointers come back in order of arrival.
        EXPECT_TRUE(pipeline->WaitForCount(what, count));
        std::vector<void*> plugins;
        for (const BMessage& message : pipeline->Messages()) {
            void* plugin;
            if (message.what == what && message.FindPointer("plugin", &plugin) == B_OK)
                plugins.push_back(plugin);
        }
        return plugins;
    }

    // Returns -1 when the manager has no record of the library, which differs from 0: a library
    // loaded for an instance that then failed stays listed with no users. The lock keeps the
    // manager's thread from changing the list during the walk.
    int32 RefCount(const char* name)
    {
        int32 count = -1;
        EXPECT_TRUE(manager->Lock());
        for (int32 i = 0; i < manager->libraries.CountItems(); i++) {
            auto* addOn = static_cast<PluginManager::LoadedAddOn*>(manager->libraries.ItemAt(i));
            if (strcmp(addOn->name, name) == 0)
                count = addOn->refCount;
        }
        manager->Unlock();
        return count;
    }

    MessageLog* pipeline;
    MessageLog* application;
    // Stays null in tests that build their own PluginManager, which TearDown() allows for.
    PluginManager* manager = nullptr;
    // Indexed by the "which" of a source request: a load with which 1 runs on threads[1].
    SourceThread* threads[2] = {nullptr, nullptr};
};

// The leading letters fix the scan order. The text file cannot be loaded and is passed over, the
// recorders are catalogued, and the library without an entry symbol ends the scan, so d_pattern is
// never reached and no source is listed.
TEST_F(PluginManagerTest, ScanReportsEachFailureAndStopsAfterALibraryWithoutEntry)
{
    AddOnDirectory dir;
    dir.Text("a_notes.txt");
    dir.Copy("recorder_plugins", "b_recorders");
    dir.Copy("no_entry", "c_no_entry");
    dir.Copy("pattern_source", "d_pattern");

    testing::internal::CaptureStdout();
    Start(dir.path);
    EXPECT_EQ(captured(), "ScanPlugins(): load_add_on( " + dir.Path("a_notes.txt") +
                              " ) failed\nScanPlugins(): get_image_symbol() failed\n");

    EXPECT_EQ(entries(manager->mixerCatalogue),
              (std::vector<entry>{{"b_recorders", "Recorder Mixer", 0}}));
    // The index counts through the library's whole table, not within one kind: mixer 0, filters 1
    // and 2, output 3.
    EXPECT_EQ(entries(manager->filterCatalogue),
              (std::vector<entry>{{"b_recorders", "Tag A", 1}, {"b_recorders", "Tag B", 2}}));
    EXPECT_EQ(entries(manager->outputCatalogue),
              (std::vector<entry>{{"b_recorders", "Recorder Output", 3}}));
    EXPECT_TRUE(entries(manager->sourceCatalogue).empty());
    EXPECT_EQ(std::string(manager->addOnDirectory.String()), dir.path);
}

// Capitals sort before small letters in byte order, so B_pattern precedes a_pattern. The copies
// are made in a different order, so order of creation cannot give the expected result.
TEST_F(PluginManagerTest, ScanGoesInByteOrderOfNames)
{
    AddOnDirectory dir;
    dir.Copy("pattern_source", "b_pattern");
    dir.Copy("pattern_source", "B_pattern");
    dir.Copy("pattern_source", "a_pattern");
    Start(dir.path);
    // The library holds several sources; keeping only index 0 leaves one row for each copy.
    std::vector<std::string> order;
    for (const entry& e : entries(manager->sourceCatalogue))
        if (std::get<2>(e) == 0)
            order.push_back(std::get<0>(e));
    EXPECT_EQ(order, (std::vector<std::string>{"B_pattern", "a_pattern", "b_pattern"}));
}

// The descriptor at position 1 is of no known kind and gets no row, yet the next filter keeps
// index 2. Renumbering would make a later load pick the wrong entry of the table.
TEST_F(PluginManagerTest, DescriptorOfUnknownKindIsSkippedButCounted)
{
    AddOnDirectory dir;
    dir.Copy("odd_table", "odd");
    Start(dir.path);
    EXPECT_EQ(entries(manager->filterCatalogue),
              (std::vector<entry>{{"odd", "Odd One", 0}, {"odd", "Odd Two", 2}}));
    EXPECT_EQ(entries(manager->mixerCatalogue), (std::vector<entry>{{"odd", "Null Mixer", 3}}));
}

TEST_F(PluginManagerTest, MissingDirectoryGivesAnEmptyCatalogue)
{
    AddOnDirectory dir;
    dir.Text("plain");
    // A path that does not exist and one that names an ordinary file are reported with the same
    // line.
    for (const std::string& bad : {dir.Path("absent"), dir.Path("plain")}) {
        testing::internal::CaptureStdout();
        auto* scanner = new PluginManager(-1, -1, new BMessenger(pipeline), bad.c_str(), application);
        EXPECT_EQ(captured(), "ScanPlugins(): The addon directory object is Bad!\n");
        EXPECT_TRUE(scanner->sourceCatalogue->IsEmpty());
        EXPECT_TRUE(scanner->filterCatalogue->IsEmpty());
        // The looper is started even though nothing is asked of it, so that it can be ended the
        // usual way, by Quit() under its lock, which also deletes it.
        scanner->Run();
        ASSERT_TRUE(scanner->Lock());
        scanner->Quit();
    }
}

TEST_F(PluginManagerTest, DefaultDirectoryIsAddOnsBesideTheExecutable)
{
    // On Linux this link resolves to the running test program, whose folder is the one the manager
    // should start from when it is given no directory.
    std::string expected =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "add-ons").string();
    testing::internal::CaptureStdout();
    auto* scanner = new PluginManager(-1, -1, new BMessenger(pipeline));
    std::string printed = captured();
    EXPECT_EQ(std::string(scanner->addOnDirectory.String()), expected);
    // If such a folder does exist beside the test program, the output depends on what lies in it,
    // so only the path is checked then.
    if (!std::filesystem::is_directory(expected)) {
        EXPECT_EQ(printed, "ScanPlugins(): The addon directory object is Bad!\n");
    }
    scanner->Run();
    ASSERT_TRUE(scanner->Lock());
    scanner->Quit();
}

TEST_F(PluginManagerTest, LinksAreCataloguedUnderTheTargetsName)
{
    AddOnDirectory elsewhere;
    elsewhere.Copy("recorder_plugins", "far_recorders");
    AddOnDirectory dir;
    dir.Copy("recorder_plugins", "a_recorders");
    // Links are scanned by their own names but listed by their targets' names. Thus a_recorders,
    // m_far and n_near give a_recorders, far_recorders and a_recorders again, and the repeated
    // name is kept.
    dir.Link("m_far", elsewhere.Path("far_recorders"));
    dir.Link("n_near", "a_recorders");
    Start(dir.path);

    std::vector<std::string> names;
    for (const entry& e : entries(manager->outputCatalogue))
        names.push_back(std::get<0>(e));
    EXPECT_EQ(names, (std::vector<std::string>{"a_recorders", "far_recorders", "a_recorders"}));

    // The target's name is looked for in the add-ons directory, where it is not.
    testing::internal::CaptureStdout();
    Load(TC_OUTPUT_PLUGIN, "far_recorders", 3, 0);
    Settle();
    expect_load_failure(captured(), dir.Path("far_recorders"));
    EXPECT_TRUE(Installed(TC_OUTPUT_CHANGED).empty());
}

// A library that stops loading after the scan (replaced by a broken one, say)
// is reported with the loader's own complaint about the file.
TEST_F(PluginManagerTest, AFailedLoadSaysWhy)
{
    AddOnDirectory dir;
    dir.Copy("recorder_plugins", "recorders");
    Start(dir.path);
    // The scan is over, so the catalogue still lists the mixer at index 0, while the file under
    // that name is about to become plain text that the loader refuses.
    std::filesystem::remove(dir.Path("recorders"));
    dir.Text("recorders");
    // The capture has to begin before the request is posted and be read after Settle(), because
    // the manager prints from its own thread.
    testing::internal::CaptureStdout();
    Load(TC_MIXER_PLUGIN, "recorders", 0, 0);
    Settle();
    expect_load_failure(captured(), dir.Path("recorders"));
    EXPECT_TRUE(Installed(TC_MIXER_CHANGED).empty());
}

TEST_F(PluginManagerTest, CatalogueReply)
{
    AddOnDirectory dir;
    dir.Copy("recorder_plugins", "recorders");
    Start(dir.path);
    BMessage ask(TC_GET_ALL_PLUGINS);
    BMessage reply;
    ASSERT_EQ(BMessenger(manager).SendMessage(&ask, &reply), B_OK);
    EXPECT_EQ(reply.what, (uint32)TC_GET_ALL_PLUGINS);
    const std::pair<const char*, BMessage*> fields[] = {{"sources", manager->sourceCatalogue},
                                                        {"mixers", manager->mixerCatalogue},
                                                        {"filters", manager->filterCatalogue},
                                                        {"outputs", manager->outputCatalogue}};
    for (const auto& [name, catalogue] : fields) {
        void* pointer = nullptr;
        ASSERT_EQ(reply.FindPointer(name, &pointer), B_OK) << name;
        // The reply carries the addresses of the manager's own catalogues, not copies, so a
        // receiver reads the manager's data in place.
        EXPECT_EQ(pointer, catalogue) << name;
    }
}

// Follows one library's count through 2, 1 and gone, then loads it afresh.
TEST_F(PluginManagerTest, InstancesShareOneLoadOfTheirLibrary)
{
    AddOnDirectory dir;
    dir.Copy("recorder_plugins", "recorders");
    Start(dir.path);

    Load(TC_FILTER_PLUGIN, "recorders", 1, 0);
    Load(TC_FILTER_PLUGIN, "recorders", 1, 1);
    ASSERT_TRUE(application->WaitForCount(TC_PLUGIN_LOADED, 2));
    std::vector<void*> filters = Installed(TC_FILTER_ADDED, 2);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_NE(filters[0], filters[1]);
    EXPECT_EQ(RefCount("recorders"), 2);

    int32 which = -1;
    pipeline->Messages()[1].FindInt32("which", &which);
    EXPECT_EQ(which, 1);
    // The confirmation keeps desc, type and which from the request but drops the name and index
    // that it also carried.
    for (const BMessage& loaded : application->Messages()) {
        EXPECT_TRUE(loaded.HasField("desc"));
        EXPECT_TRUE(loaded.HasField("type"));
        EXPECT_TRUE(loaded.HasField("which"));
        EXPECT_FALSE(loaded.HasField("name"));
        EXPECT_FALSE(loaded.HasField("index"));
        EXPECT_FALSE(loaded.HasField("window"));
    }

    // Clears whatever loading wrote, so that the comparison below sees the unload alone.
    testlog_take();
    Unload(TC_FILTER_PLUGIN, filters[0]);
    Settle();
    EXPECT_EQ(testlog_take(), (std::vector<std::string>{"pipeline ulpi", "free filter A"}));
    EXPECT_EQ(RefCount("recorders"), 1);

    Unload(TC_FILTER_PLUGIN, filters[1]);
    Settle();
    // The last unload removes the library's record altogether; it does not stay behind with a
    // count of 0.
    EXPECT_EQ(RefCount("recorders"), -1);
    ASSERT_TRUE(manager->Lock());
    EXPECT_EQ(manager->instances.CountItems(), 0);
    EXPECT_FALSE(manager->IsLoaded("recorders"));
    manager->Unlock();

    // Loaded anew after the last unload, with the catalogue's index still right.
    Load(TC_MIXER_PLUGIN, "recorders", 0, 0);
    // The log still holds the two filter confirmations, so the mixer's is the third.
    ASSERT_TRUE(application->WaitForCount(TC_PLUGIN_LOADED, 3));
    ASSERT_EQ(Installed(TC_MIXER_CHANGED, 1).size(), 1u);
    Unload(TC_MIXER_PLUGIN, Installed(TC_MIXER_CHANGED)[0]);
    Settle();
    EXPECT_EQ(RefCount("recorders"), -1);
}

TEST_F(PluginManagerTest, FailedLoadsSendNothing)
{
    AddOnDirectory dir;
    dir.Copy("odd_table", "odd");
    dir.Copy("recorder_plugins", "recorders");
    Start(dir.path);

    // Posts a load request with every field except those listed in omit, so each call below can
    // lack exactly one.
    auto send = [&](std::initializer_list<const char*> omit, int32 type, const char* name,
                    int32 index) {
        BMessage load(TC_LOAD_PLUGIN);
        auto keep = [&](const char* field) {
            for (const char* o : omit)
                if (strcmp(o, field) == 0)
                    return false;
            return true;
        };
        if (keep("name"))
            load.AddString("name", name);
        if (keep("index"))
            load.AddInt32("index", index);
        if (keep("type"))
            load.AddInt32("type", type);
        if (keep("which"))
            load.AddInt32("which", 0);
        if (keep("window"))
            load.AddPointer("window", application);
        manager->PostMessage(&load);
    };
    send({"name"}, TC_FILTER_PLUGIN, "recorders", 1);
    send({"index"}, TC_FILTER_PLUGIN, "recorders", 1);
    send({"type"}, TC_FILTER_PLUGIN, "recorders", 1);
    send({"which"}, TC_FILTER_PLUGIN, "recorders", 1);
    // Filters and mixers load without a window, so this field is tested with a source request.
    send({"window"}, TC_SOURCE_PLUGIN, "recorders", 0);
    send({}, 9, "recorders", 1);
    send({}, TC_MIXER_PLUGIN, "odd", 3);  // instantiate gives null
    send({}, TC_FILTER_PLUGIN, "odd", 1); // the descriptor of no kind gives null too
    send({}, TC_FILTER_PLUGIN, "odd", 9); // past the end of the table
    send({}, TC_FILTER_PLUGIN, "odd", -1);
    testing::internal::CaptureStdout();
    // No file of this name was put in the directory, so the loader fails and its complaint is
    // printed.
    send({}, TC_FILTER_PLUGIN, "gone", 0);
    Settle();
    expect_load_failure(captured(), dir.Path("gone"));

    EXPECT_TRUE(pipeline->Messages().empty());
    EXPECT_TRUE(Received(application).empty());
    EXPECT_EQ(RefCount("odd"), 0); // loaded for the failed instance and left loaded
    // A missing field or an unknown type leaves no library loaded. The bad indexes for odd differ:
    // the library has to be loaded before its table can be consulted.
    EXPECT_EQ(RefCount("recorders"), -1);
}

// The pipeline is asked to let go even when the type is unknown or the plugin pointer is missing,
// hence two marks in the log, but nothing is freed and the count stays 1. A proper unload
// afterwards still finds the instance.
TEST_F(PluginManagerTest, UnloadOfUnknownKindFreesNothing)
{
    AddOnDirectory dir;
    dir.Copy("recorder_plugins", "recorders");
    Start(dir.path);
    Load(TC_FILTER_PLUGIN, "recorders", 2, 0);
    ASSERT_TRUE(application->WaitForCount(TC_PLUGIN_LOADED, 1));
    void* filter = Installed(TC_FILTER_ADDED, 1).at(0);

    testlog_take();
    Unload(9, filter);
    BMessage noPlugin(TC_UNLOAD_PLUGIN);
    noPlugin.AddInt32("type", TC_FILTER_PLUGIN);
    manager->PostMessage(&noPlugin);
    Settle();
    EXPECT_EQ(testlog_take(), (std::vector<std::string>{"pipeline ulpi", "pipeline ulpi"}));
    EXPECT_EQ(RefCount("recorders"), 1);

    Unload(TC_FILTER_PLUGIN, filter);
    Settle();
    EXPECT_EQ(testlog_take(), (std::vector<std::string>{"pipeline ulpi", "free filter B"}));
}

TEST_F(PluginManagerTest, DefaultOutputIsAttachedOnceAndShowsBarsAfterMixerUnload)
{
    AddOnDirectory dir;
    dir.Copy("recorder_plugins", "recorders");
    Start(dir.path);
    auto* first = new MessageLog("first output");
    auto* second = new MessageLog("second output");
    first->Run();
    second->Run();
    // Both windows ask to be the default output. The first is kept and the second request changes
    // nothing, so only the first is sent a draw when the mixer goes.
    for (MessageLog* window : {first, second}) {
        BMessage attach(TC_SET_DEFAULT_OUTPUT);
        attach.AddPointer("window", window);
        manager->PostMessage(&attach);
    }
    Load(TC_MIXER_PLUGIN, "recorders", 0, 0);
    ASSERT_TRUE(application->WaitForCount(TC_PLUGIN_LOADED, 1));
    Unload(TC_MIXER_PLUGIN, Installed(TC_MIXER_CHANGED, 1).at(0));
    ASSERT_TRUE(first->WaitForCount(TC_DRAW, 1));
    // Starts as some address that is not null, so a null afterwards must have come from the
    // message.
    void* bitmap = &dir;
    EXPECT_EQ(first->Messages()[0].FindPointer("bitmap", &bitmap), B_OK);
    EXPECT_EQ(bitmap, nullptr);
    Settle();
    EXPECT_TRUE(second->Messages().empty());
    first->Stop();
    second->Stop();
}

TEST_F(PluginManagerTest, SourceIsInstalledBeforeItRunsAndFinishedOnUnload)
{
    AddOnDirectory dir;
    dir.Copy("pattern_source", "pattern");
    Start(dir.path, true);
    auto* preview = new MessageLog("preview");
    preview->Run();
    threads[1]->SetOutputWindow(preview);

    // The second round shows that the same thread and slot can run a new source once the first has
    // been finished.
    for (int cycle = 1; cycle <= 2; cycle++) {
        // Empties the pipeline's log so that seen[0] is the first message of this round. The
        // application's log is not emptied, which is why its count below is the round number.
        pipeline->Take();
        Load(TC_SOURCE_PLUGIN, "pattern", 2, 1, preview);
        ASSERT_TRUE(pipeline->WaitForCount(TC_SOURCE_READY, 1));
        std::vector<BMessage> seen = pipeline->Messages();
        // The change, frame rate and frame size messages come before the first ready message, so
        // at least four are there once that one is seen.
        ASSERT_GE(seen.size(), 4u);
        EXPECT_EQ(seen[0].what, (uint32)TC_SOURCE_CHANGED);
        EXPECT_EQ(seen[1].what, (uint32)TC_FRAMERATE_CHANGED);
        EXPECT_EQ(seen[2].what, (uint32)TC_FRAME_SIZE_CHANGED);
        for (const BMessage& message : seen) {
            int32 which = -1;
            EXPECT_EQ(message.FindInt32("which", &which), B_OK);
            EXPECT_EQ(which, 1);
        }
        void* source = nullptr;
        seen[0].FindPointer("plugin", &source);
        ASSERT_TRUE(application->WaitForCount(TC_PLUGIN_LOADED, cycle));

        Unload(TC_SOURCE_PLUGIN, source);
        // Unloading ends with a draw whose bitmap is null, so the wait is for that to be the
        // newest message at the preview.
        ASSERT_TRUE(preview->WaitFor([](const std::vector<BMessage>& messages) {
            void* bitmap = nullptr;
            return !messages.empty() && messages.back().FindPointer("bitmap", &bitmap) == B_OK &&
                   bitmap == nullptr;
        }));
        Settle();
        EXPECT_EQ(RefCount("pattern"), -1);
        // The thread has let go of its source and is free for another.
        EXPECT_EQ(threads[1]->plugin.load(), nullptr);
    }
    preview->Stop();
}

// A preview window that is behind on drawing still only ever reads live
// frames: the manager frees a source only once its preview has drawn all
// the source sent. The window here takes 30 ms a frame while the source makes
// one every 10 ms, and checks for each frame that the source's library (and
// so the instance that owns the frame) is still loaded.
TEST_F(PluginManagerTest, ASourceOutlivesTheDrawsQueuedAtItsPreview)
{
    AddOnDirectory dir;
    dir.Copy("pattern_source", "pattern");
    Start(dir.path, true);
    const std::string library = dir.Path("pattern");
    // Changed by the hook on the preview's thread and read by the test's thread, hence atomic.
    std::atomic<int> drawn{0}, drawnAfterFree{0}, drawnAfterRequest{0};
    std::atomic<bool> requested{false};
    auto* preview = new MessageLog("preview");
    preview->SetHook([&](BMessage* message) {
        const BBitmap* frame = frame_of_draw(message);
        if (frame == nullptr)
            return;
        snooze(30000);
        // RTLD_NOLOAD gives a handle only if the library is already in memory, and never loads it.
        // A handle does add a reference, so it is closed again; otherwise this check would itself
        // keep the library loaded.
        void* loaded = dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (loaded == nullptr)
            drawnAfterFree++;
        else
            dlclose(loaded);
        // Looks at the frame as a window does first: under the address
        // sanitizer a freed one is caught here. (Its pixels are left alone:
        // the source may be writing the next frame into them.)
        EXPECT_EQ(frame->BitsLength(),
                  frame->BytesPerRow() * (frame->Bounds().IntegerHeight() + 1));
        drawn++;
        if (requested)
            drawnAfterRequest++;
    });
    preview->Run();
    threads[0]->SetOutputWindow(preview);

    Load(TC_SOURCE_PLUGIN, "pattern", 2, 0, preview);
    void* source = Installed(TC_SOURCE_CHANGED, 1).at(0);
    // Three draws take about 90 ms, in which a source making a frame every 10 ms produces about
    // nine, so roughly six are waiting when the unload is asked for.
    ASSERT_TRUE(preview->WaitFor([&](const std::vector<BMessage>&) { return drawn >= 3; }));
    // Set before the request is posted, so that frames drawn while the manager is unloading are
    // counted.
    requested = true;
    Unload(TC_SOURCE_PLUGIN, source);
    Settle();
    // The colour bars come after every frame the source sent.
    ASSERT_TRUE(preview->WaitFor([&](const std::vector<BMessage>& messages) {
        void* bitmap = preview;
        return !messages.empty() && messages.back().FindPointer("bitmap", &bitmap) == B_OK &&
               bitmap == nullptr;
    }));
    // Guards the next check: had no frame been drawn after the request, finding none drawn after
    // the free would mean nothing.
    EXPECT_GT(drawnAfterRequest, 0) << "the preview was never behind";
    EXPECT_EQ(drawnAfterFree, 0);
    EXPECT_EQ(RefCount("pattern"), -1);
    preview->Stop();
}

// A request for an instance that is already gone (a second unload of the
// same one, or a record of another kind under that name) frees nothing.
TEST_F(PluginManagerTest, AnInstanceIsFinishedOnlyOnce)
{
    AddOnDirectory dir;
    dir.Copy("recorder_plugins", "recorders");
    Start(dir.path);
    Load(TC_FILTER_PLUGIN, "recorders", 1, 0);
    Load(TC_MIXER_PLUGIN, "recorders", 0, 0);
    ASSERT_TRUE(application->WaitForCount(TC_PLUGIN_LOADED, 2));
    void* filter = Installed(TC_FILTER_ADDED, 1).at(0);
    void* mixer = Installed(TC_MIXER_CHANGED, 1).at(0);

    testlog_take();
    Unload(TC_MIXER_PLUGIN, filter); // a filter named as a mixer
    Unload(TC_FILTER_PLUGIN, filter);
    Unload(TC_FILTER_PLUGIN, filter);
    Settle();
    // Three requests give three pipeline marks, but only the second matches a live instance of the
    // right kind, so one free appears, between the second mark and the third.
    EXPECT_EQ(testlog_take(), (std::vector<std::string>{"pipeline ulpi", "pipeline ulpi",
                                                        "free filter A", "pipeline ulpi"}));
    // Two instances less one leaves the mixer. A free for the mismatched or the repeated request
    // would have shown up as a lower count.
    EXPECT_EQ(RefCount("recorders"), 1);
    Unload(TC_MIXER_PLUGIN, mixer);
    Settle();
    EXPECT_EQ(RefCount("recorders"), -1);
}

// A slot holds one instance however its requests arrive: a second drop
// queued behind a slow first load makes nothing, for a source slot (whose
// thread could never run a second one) as for the mixer and output slots.
// Filters are not slots: any number may load.
TEST_F(PluginManagerTest, ASlotTakesOneLoadAtATime)
{
    AddOnDirectory dir;
    dir.Copy("pattern_source", "pattern");
    dir.Copy("recorder_plugins", "recorders");
    Start(dir.path, true);
    auto* preview = new MessageLog("preview");
    preview->Run();

    const struct {
        int32 type;
        const char* library;
        int32 index, which;
    } drops[] = {
        {TC_SOURCE_PLUGIN, "pattern", 2, 0},   {TC_SOURCE_PLUGIN, "pattern", 1, 0},
        {TC_SOURCE_PLUGIN, "pattern", 2, 1},   {TC_MIXER_PLUGIN, "recorders", 0, 0},
        {TC_MIXER_PLUGIN, "recorders", 0, 0},  {TC_OUTPUT_PLUGIN, "recorders", 3, 0},
        {TC_OUTPUT_PLUGIN, "recorders", 3, 0}, {TC_FILTER_PLUGIN, "recorders", 1, 0},
        {TC_FILTER_PLUGIN, "recorders", 1, 0},
    };
    // Posted back to back without waiting, so the later requests for a slot are queued while its
    // first load is still to be done.
    for (const auto& drop : drops)
        Load(drop.type, drop.library, drop.index, drop.which,
             drop.type == TC_SOURCE_PLUGIN ? preview : nullptr);
    Settle();
    EXPECT_EQ(Installed(TC_SOURCE_CHANGED).size(), 2u);
    EXPECT_EQ(Installed(TC_MIXER_CHANGED).size(), 1u);
    EXPECT_EQ(Installed(TC_OUTPUT_CHANGED).size(), 1u);
    EXPECT_EQ(Installed(TC_FILTER_ADDED).size(), 2u);
    // Two sources (slots 0 and 1), one mixer, one output and two filters make six out of nine
    // requests. The refused ones are not confirmed.
    EXPECT_EQ(count_of(Received(application), TC_PLUGIN_LOADED), 6u);
    EXPECT_EQ(RefCount("pattern"), 2);

    // Each source unloads, so the manager never waits for a run that never began.
    for (void* source : Installed(TC_SOURCE_CHANGED))
        Unload(TC_SOURCE_PLUGIN, source);
    Settle();
    EXPECT_EQ(RefCount("pattern"), -1);
    // Install messages and load types are separate constants, so each is mapped back to the kind
    // it came from. Unloading all four recorder instances lets their library go.
    for (uint32 what : {TC_MIXER_CHANGED, TC_OUTPUT_CHANGED, TC_FILTER_ADDED})
        for (void* plugin : Installed(what))
            Unload(what == TC_MIXER_CHANGED    ? TC_MIXER_PLUGIN
                   : what == TC_OUTPUT_CHANGED ? TC_OUTPUT_PLUGIN
                                               : TC_FILTER_PLUGIN,
                   plugin);
    Settle();
    EXPECT_EQ(RefCount("recorders"), -1);
    preview->Stop();
}

// Filters dropped faster than their loads are confirmed all carry the same
// row count; each still joins the end of the chain, where its row will be.
TEST_F(PluginManagerTest, QuickFilterDropsJoinTheChainInTheirOrder)
{
    AddOnDirectory dir;
    dir.Copy("recorder_plugins", "recorders");
    Start(dir.path);
    // All three requests carry which 0, as quick drops would.
    for (int32 index : {1, 2, 1})
        Load(TC_FILTER_PLUGIN, "recorders", index, 0);
    ASSERT_TRUE(application->WaitForCount(TC_PLUGIN_LOADED, 3));
    std::vector<int32> positions;
    for (const BMessage& message : pipeline->Messages()) {
        int32 which = -1;
        if (message.what == TC_FILTER_ADDED && message.FindInt32("which", &which) == B_OK)
            positions.push_back(which);
    }
    // The manager puts its own position in place of the one in the request; passing the request's
    // value on would give 0, 0, 0.
    EXPECT_EQ(positions, (std::vector<int32>{0, 1, 2}));
    for (void* filter : Installed(TC_FILTER_ADDED))
        Unload(TC_FILTER_PLUGIN, filter);
    // Waits for the unloads to finish while the add-on directory still exists, since dir goes out
    // of scope before TearDown() runs.
    Settle();
}

} // namespace
