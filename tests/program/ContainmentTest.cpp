// The program with a plug-in that hangs: it is taken out of the chain, the
// output goes on, quitting ends the program at once, and the next start
// leaves it out of the catalogue until the performer brings it back.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <Alert.h>
#include <Button.h>
#include <ListView.h>
#include <OutlineListView.h>
#include <TCMessages.h>
#include <TCPlugin.h>

#include "DropView.h"
#include "FilterListView.h"
#include "GraphicsPipeline.h"
#include "MainWindow.h"
#include "PluginLane.h"
#include "PluginListWindow.h"
#include "ProgramTestSupport.h"
#include "Quarantine.h"
#include "VideoWindow.h"

namespace
{

// The tests call Start themselves, because the list of left-out plug-ins must be on disk before
// the program comes up and differs from test to test.
class ContainmentTest : public ProgramTest
{
protected:
    // A configuration folder of the test's own, which holds `leftOut` as
    // an earlier run would have left it.
    void Start(const std::vector<Quarantine::Entry>& leftOut)
    {
        // Clears what an earlier test in this process may have left, since the folder's name is
        // the same for all of them.
        std::filesystem::remove_all(ConfigHome());
        std::filesystem::create_directories(ConfigHome() + "/tapioca-circus");
        // Has to precede ProgramTest::SetUp, so that the program finds this folder and not the
        // user's own.
        setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
        Quarantine earlier(ConfigHome() + "/tapioca-circus/left-out");
        for (const Quarantine::Entry& entry : leftOut)
            earlier.Add(entry);
        // 300000 microseconds, so a hang is noticed after 0.3 seconds and the waits in the tests
        // stay short.
        PluginLane::SetHangLimit(300000);
        ProgramTest::SetUp();
    }
    // Empty on purpose: gtest calls it before the test body, and the base version would start the
    // program before Start has prepared the folder.
    void SetUp() override {}
    void TearDown() override
    {
        // The program ends first, while its folder and the short limit still hold; only then are
        // the limit put back for later tests and the folder deleted.
        ProgramTest::TearDown();
        PluginLane::SetHangLimit(PluginLane::kHangLimitUs);
        std::filesystem::remove_all(ConfigHome());
    }
    // The process id keeps test processes that run side by side out of each other's folders.
    static std::string ConfigHome()
    {
        return std::filesystem::temp_directory_path() /
               ("tc-containment-" + std::to_string(getpid()));
    }

    MainWindow::MainView* View() { return app->mainWindow->mainView; }

    // Gives the first match, or null when no window has that title, so it can be polled in
    // WaitUntil.
    BWindow* WindowTitled(const char* title)
    {
        const std::vector<BWindow*> found = kit_private::windows_titled(title);
        return found.empty() ? nullptr : found.front();
    }

    int32 FilterRows()
    {
        int32 rows = 0;
        WithLock(app->mainWindow, [&] { rows = View()->filterList->CountItems(); });
        return rows;
    }

    // Both text and type must match, because a plug-in that was left out keeps its text and is
    // listed under kLeftOut instead. The full list is searched, so rows under a collapsed heading
    // count too. The answer is also false when the list view is not found.
    bool CatalogueHas(const char* text, int32 type)
    {
        bool found = false;
        WithLock(app->pluginListWindow, [&] {
            auto* list =
                dynamic_cast<BOutlineListView*>(FindView(app->pluginListWindow, "pluginlist"));
            for (int32 i = 0; list != nullptr && i < list->FullListCountItems(); i++) {
                auto* row =
                    dynamic_cast<PluginOutlineListView::PluginListItem*>(list->FullListItemAt(i));
                found = found ||
                        (row != nullptr && row->type == type && std::string(row->Text()) == text);
            }
        });
        return found;
    }
};

TEST_F(ContainmentTest, AHangingFilterLeavesTheChainAndQuittingStillEndsTheProgram)
{
    Start({});
    ASSERT_TRUE(CatalogueHas("Hostile Filter filter_hang", TC_FILTER_PLUGIN));
    DragFromCatalogue("Pattern Quick", Centre(View()->sourceDrops[0]));
    DragFromCatalogue("Alpha Mixer", Centre(View()->mixerDrop));
    DragFromCatalogue("Invert Filter", Centre(View()->filterList));
    ASSERT_TRUE(WaitUntil([&] { return FilterRows() == 1; }));
    DragFromCatalogue("Hostile Filter filter_hang", Centre(View()->filterList));
    // It is shown, then hangs on its first frame and leaves its row.
    ASSERT_TRUE(WaitUntil([&] { return FilterRows() == 2; }));
    // One row was also the count before the drop, so this wait means something only after the wait
    // for two.
    ASSERT_TRUE(WaitUntil([&] { return FilterRows() == 1; }));
    // The rows and the pipeline are checked separately: slot 1 must be empty while the invert
    // filter keeps slot 0.
    EXPECT_TRUE(WaitUntil([&] {
        return app->pipeline->InstanceAt(TC_FILTER_PLUGIN, 1) == nullptr &&
               app->pipeline->InstanceAt(TC_FILTER_PLUGIN, 0) != nullptr;
    }));
    EXPECT_TRUE(WaitUntil([&] { return screen->FindWindow("plug-in failed") != 0; }));

    // The output goes on: the pattern moves on by a pixel a frame.
    const BPoint where = PicturePoint(app->outputWindow, 30, 30);
    // The reference pixel is renewed after each change, so the output has to change three times; a
    // single last frame followed by a frozen picture would fail.
    uint32 seen = Pixel(where);
    for (int frames = 0; frames < 3; frames++) {
        EXPECT_TRUE(WaitUntil(
            [&] {
                Sync();
                return Pixel(where) != seen;
            },
            5000000));
        seen = Pixel(where);
    }

    ActivatePatchBay();
    screen->TypeKey("q", B_COMMAND_KEY);
    // The hung filter call must not hold up the exit: the program has 5 seconds to finish.
    EXPECT_TRUE(WaitUntil([&] { return finished.load(); }, 5000000));
    // Read only after the program has finished. The expected line holds the entry's name, index,
    // description and reason, parted by tabs, the same four values that the restart test passes to
    // Start.
    std::ifstream list(ConfigHome() + "/tapioca-circus/left-out");
    std::stringstream kept;
    kept << list.rdbuf();
    EXPECT_NE(
        kept.str().find("filter_hang\t0\tHostile Filter filter_hang\tit hangs in its filter call"),
        std::string::npos)
        << kept.str();
}

// What a plug-in did before it failed may have damaged the program, so its
// alert offers to save the show before a restart.
TEST_F(ContainmentTest, TheAlertForAFailedPlugInOffersToSaveTheShow)
{
    Start({});
    DragFromCatalogue("Pattern Quick", Centre(View()->sourceDrops[0]));
    DragFromCatalogue("Alpha Mixer", Centre(View()->mixerDrop));
    DragFromCatalogue("Hostile Filter filter_hang", Centre(View()->filterList));
    BWindow* alert = nullptr;
    // The assignment inside the condition keeps the window that ended the wait, for use below.
    ASSERT_TRUE(WaitUntil([&] { return (alert = WindowTitled("plug-in failed")) != nullptr; }));
    BPoint save;
    WithLock(alert, [&] {
        auto* panel = dynamic_cast<BAlert*>(alert);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->CountButtons(), 3);
        ASSERT_STREQ(panel->ButtonAt(2)->Label(), "Save Set-up\u2026");
    });
    // The button's centre is taken outside the lock on the alert, and the click follows after a
    // Sync.
    save = Centre(dynamic_cast<BAlert*>(alert)->ButtonAt(2));
    Sync();
    Click(save);
    // Finding a window with this title is not enough, as it may exist while still hidden; it has
    // to be showing.
    EXPECT_TRUE(WaitUntil([&] {
        BWindow* panel = WindowTitled("Save");
        bool shown = false;
        if (panel != nullptr)
            WithLock(panel, [&] { shown = !panel->IsHidden(); });
        return shown;
    }));
}

TEST_F(ContainmentTest, TheNextStartLeavesItOutUntilItIsBroughtBack)
{
    Start({{"filter_hang", 0, "Hostile Filter filter_hang", "it hangs in its filter call"}});
    EXPECT_FALSE(CatalogueHas("Hostile Filter filter_hang", TC_FILTER_PLUGIN));
    // The same text is looked up under the other type, which shows that the plug-in is still
    // listed and has only moved out of the filters.
    ASSERT_TRUE(CatalogueHas("Hostile Filter filter_hang", PluginOutlineListView::kLeftOut));

    BMessage back(TC_BRING_BACK_PLUGIN);
    back.AddString("name", "filter_hang");
    back.AddString("desc", "Hostile Filter filter_hang");
    back.AddInt32("index", 0);
    BMessage reply;
    // Sending with a reply waits for the answer, so the plug-in has been brought back before the
    // catalogue is requested below.
    ASSERT_EQ(be_app_messenger.SendMessage(&back, &reply), B_OK);
    BMessage request(TC_GET_ALL_PLUGINS);
    WithLock(app->pluginListWindow, [&] {
        // The list view is named as the reply target, so the new catalogue goes straight to it.
        // That happens later on the window's own thread, hence the wait that follows.
        be_app->PostMessage(&request, be_app, FindView(app->pluginListWindow, "pluginlist"));
    });
    EXPECT_TRUE(
        WaitUntil([&] { return CatalogueHas("Hostile Filter filter_hang", TC_FILTER_PLUGIN); }));
    EXPECT_FALSE(CatalogueHas("Hostile Filter filter_hang", PluginOutlineListView::kLeftOut));
}

// No source or mixer is loaded, since the fault comes from asking for the settings view and needs
// no frames.
TEST_F(ContainmentTest, ASettingsViewThatFaultsIsNotShownAndItsFilterLeaves)
{
    Start({});
    DragFromCatalogue("Hostile Filter getui_crash", Centre(View()->filterList));
    ASSERT_TRUE(WaitUntil([&] { return FilterRows() == 1; }));
    BMessage request(TC_GET_UI);
    request.AddInt32("type", TC_FILTER_PLUGIN);
    request.AddInt32("which", 0);
    BMessage reply;
    ASSERT_EQ(be_app_messenger.SendMessage(&request, &reply), B_OK);
    // Starts as a non-null pointer, so the null checked below can only have come from the reply.
    void* view = &reply;
    // The field must be present even though it holds null: the request is answered, with no view
    // to show.
    EXPECT_EQ(reply.FindPointer("view", &view), B_OK);
    EXPECT_EQ(view, nullptr);
    // The fault costs the filter its row, its place in the pipeline and an alert, as a hang does;
    // the three are waited for one by one.
    EXPECT_TRUE(WaitUntil([&] { return FilterRows() == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return screen->FindWindow("plug-in failed") != 0; }));
    EXPECT_TRUE(
        WaitUntil([&] { return app->pipeline->InstanceAt(TC_FILTER_PLUGIN, 0) == nullptr; }));
}

} // namespace
