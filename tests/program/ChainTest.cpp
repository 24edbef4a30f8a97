#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <Button.h>
#include <ListView.h>
#include <PictureButton.h>
#include <TCMessages.h>
#include <TCPlugin.h>

#include "DropView.h"
#include "FilterListView.h"
#include "GraphicsPipeline.h"
#include "MainWindow.h"
#include "PatternSource.h"
#include "PluginManager.h"
#include "ProgramTestSupport.h"
#include "VideoWindow.h"

namespace {

int32 green(uint32 word) { return int32((word >> 8) & 0xFF); }

class ChainTest : public ProgramTest {
protected:
    MainWindow::MainView* View() { return app->mainWindow->mainView; }

    // Waits until the picture pixel's green channel is near `value`.
    bool GreenBecomes(BWindow* window, int32 x, int32 y, int32 value)
    {
        return WaitUntil([&] {
            Sync();
            return std::abs(green(Pixel(PicturePoint(window, x, y))) - value) <= 1;
        });
    }

    void LoadChain()
    {
        DragFromCatalogue("Pattern Quick", Centre(View()->sourceDrops[0]));
        ASSERT_TRUE(WaitUntil([&] { return app->pipeline->InstanceAt(TC_SOURCE_PLUGIN, 0) != nullptr; }));
        DragFromCatalogue("Alpha Mixer", Centre(View()->mixerDrop));
        ASSERT_TRUE(WaitUntil([&] { return app->pipeline->InstanceAt(TC_MIXER_PLUGIN, 0) != nullptr; }));
        // The load notices reach the patch bay after the pipeline has the instances.
        ASSERT_TRUE(WaitUntil([&] {
            bool occupied = false;
            WithLock(app->mainWindow, [&] {
                occupied = View()->sourceDrops[0]->occupied && View()->mixerDrop->occupied;
            });
            return occupied;
        }));
    }

    int32 FilterRows()
    {
        int32 rows = 0;
        WithLock(app->mainWindow, [&] { rows = View()->filterList->CountItems(); });
        return rows;
    }

    void AddFilter(const char* name)
    {
        const int32 before = FilterRows();
        DragFromCatalogue(name, Centre(View()->filterList));
        ASSERT_TRUE(WaitUntil([&] { return FilterRows() == before + 1; })) << name;
        // A row shows only once the pipeline has the instance.
        ASSERT_TRUE(WaitUntil([&] { return app->pipeline->InstanceAt(TC_FILTER_PLUGIN, before) != nullptr; }))
            << name;
    }
};

TEST_F(ChainTest, FramesFlowFromSourceThroughMixerAndFilterToTheOutput)
{
    LoadChain();
    WithLock(app->mainWindow, [&] {
        EXPECT_TRUE(View()->start1Button->IsEnabled());
        EXPECT_FALSE(View()->start2Button->IsEnabled());
    });
    // The preview shows the source's own 160 x 120 frames; the output the
    // mixer's copy, scaled to 320 x 240.
    EXPECT_TRUE(GreenBecomes(app->sourceWindows[0], 10, 50, green(pattern_pixel(10, 50, 0, 0))));
    EXPECT_TRUE(GreenBecomes(app->outputWindow, 20, 100, 50));

    AddFilter("Invert Filter");
    EXPECT_TRUE(GreenBecomes(app->outputWindow, 20, 100, 255 - 50));
}

TEST_F(ChainTest, FiltersReorderByDragAndLeaveWhenDraggedOut)
{
    LoadChain();
    AddFilter("Invert Filter");
    AddFilter("Channel Whacker Filter");
    void* invert = app->pipeline->InstanceAt(TC_FILTER_PLUGIN, 0);
    void* whacker = app->pipeline->InstanceAt(TC_FILTER_PLUGIN, 1);
    ASSERT_NE(invert, nullptr);
    ASSERT_NE(whacker, nullptr);

    FilterListView* list = View()->filterList;
    ActivatePatchBay();
    BRect second;
    WithLock(app->mainWindow, [&] { second = list->ConvertToScreen(list->ItemFrame(1)); });
    Drag(RowCentre(list, "Invert Filter"), BPoint(second.left + 20, second.bottom - 1));
    ASSERT_TRUE(WaitUntil([&] { return app->pipeline->InstanceAt(TC_FILTER_PLUGIN, 0) == whacker; }));
    EXPECT_EQ(app->pipeline->InstanceAt(TC_FILTER_PLUGIN, 1), invert);
    WithLock(app->mainWindow, [&] {
        EXPECT_STREQ(static_cast<BStringItem*>(list->ItemAt(0))->Text(), "Channel Whacker Filter");
        EXPECT_EQ(list->CurrentSelection(0), 1);
    });

    Drag(RowCentre(list, "Invert Filter"), Centre(View()->mixerDrop) + BPoint(0, -40));
    ASSERT_TRUE(WaitUntil([&] { return app->pipeline->InstanceAt(TC_FILTER_PLUGIN, 1) == nullptr; }));
    EXPECT_EQ(app->pipeline->InstanceAt(TC_FILTER_PLUGIN, 0), whacker);
    EXPECT_EQ(FilterRows(), 1);
}

TEST_F(ChainTest, SettingsWindowShowsTheViewAndItsCloseBoxOnlyHides)
{
    LoadChain();
    BButton* mixerUI = dynamic_cast<BButton*>(app->mainWindow->FindView("mixerui"));
    ASSERT_NE(mixerUI, nullptr);
    ActivatePatchBay();
    Click(Centre(mixerUI));
    const kit_private::display_window_id id = screen->FindWindow("Mixer UI");
    auto shown = [&] {
        for (const auto& w : screen->Windows())
            if (w.id == id)
                return w.visible;
        return false;
    };
    ASSERT_TRUE(WaitUntil(shown));
    screen->Close(id);
    Sync();
    EXPECT_FALSE(shown());
    ActivatePatchBay();
    Click(Centre(mixerUI));
    EXPECT_TRUE(WaitUntil(shown));
}

TEST_F(ChainTest, DraggingTheMixerOutUnloadsItAndBringsBackTheBars)
{
    LoadChain();
    ASSERT_TRUE(GreenBecomes(app->outputWindow, 20, 100, 50));
    DropView* slot = View()->mixerDrop;
    ActivatePatchBay();
    Drag(Centre(slot), Centre(slot) + BPoint(0, 120));
    ASSERT_TRUE(WaitUntil([&] { return app->pipeline->InstanceAt(TC_MIXER_PLUGIN, 0) == nullptr; }));
    EXPECT_TRUE(WaitUntil([&] {
        Sync();
        return Pixel(PicturePoint(app->outputWindow, 10, 10)) == 0xCCCCCCu;
    }));
    bool empty = false;
    WithLock(app->mainWindow, [&] { empty = !slot->occupied && !slot->uiButton->IsEnabled(); });
    EXPECT_TRUE(empty);
}

TEST_F(ChainTest, QuickDragsOutOfASlotOrTheFilterListUnload)
{
    LoadChain();
    AddFilter("Invert Filter");
    FilterListView* list = View()->filterList;
    ActivatePatchBay();
    // The drags start on a move that is already outside the slot or the list.
    QuickDrag(RowCentre(list, "Invert Filter"), Centre(View()->mixerDrop) + BPoint(0, -40));
    EXPECT_TRUE(
        WaitUntil([&] { return app->pipeline->InstanceAt(TC_FILTER_PLUGIN, 0) == nullptr; }));
    EXPECT_EQ(FilterRows(), 0);

    DropView* slot = View()->mixerDrop;
    QuickDrag(Centre(slot), Centre(slot) + BPoint(0, 120));
    EXPECT_TRUE(
        WaitUntil([&] { return app->pipeline->InstanceAt(TC_MIXER_PLUGIN, 0) == nullptr; }));
    bool empty = false;
    WithLock(app->mainWindow, [&] { empty = !slot->occupied; });
    EXPECT_TRUE(empty);
}

// Two drag-outs of the top row in quick succession, before the manager has
// finished the first: each unloads the filter its row showed, once.
TEST_F(ChainTest, QuickDragOutsUnloadOneFilterEach)
{
    LoadChain();
    AddFilter("Invert Filter");
    AddFilter("Channel Whacker Filter");
    AddFilter("Invert Filter");
    void* last = app->pipeline->InstanceAt(TC_FILTER_PLUGIN, 2);
    ASSERT_NE(last, nullptr);
    FilterListView* list = View()->filterList;
    // What a row's drag-out does when it leaves the list, twice over.
    WithLock(app->mainWindow, [&] {
        for (int i = 0; i < 2; i++) {
            app->mainWindow->UnloadPlugin(TC_FILTER_PLUGIN, 0);
            list->RemoveFilterItem(0);
        }
    });
    auto chain = [&] {
        std::vector<void*> filters;
        if (app->pipeline->Lock()) {
            for (int32 i = 0; i < app->pipeline->filters.CountItems(); i++)
                filters.push_back(app->pipeline->filters.ItemAt(i));
            app->pipeline->Unlock();
        }
        return filters;
    };
    ASSERT_TRUE(WaitUntil([&] { return chain().size() == 1; }));
    EXPECT_EQ(chain(), std::vector<void*>{last});
    EXPECT_EQ(FilterRows(), 1);
    EXPECT_EQ(app->pipeline->InstanceAt(TC_FILTER_PLUGIN, 0), last);
}

// Filters dropped before the first load is confirmed all carry the same row
// count; the rows and the chain still end in one order, so the settings of
// each row are its own filter's.
TEST_F(ChainTest, QuickFilterDropsKeepRowsAndChainInOneOrder)
{
    LoadChain();
    const BMessage* catalogue = app->pluginManager->filterCatalogue;
    auto drop = [&](const char* desc) {
        BMessage dropped(TC_FILTER_DRAG);
        const char* name;
        const char* found;
        int32 index;
        for (int32 i = 0; catalogue->FindString("desc", i, &found) == B_OK; i++) {
            if (strcmp(found, desc) != 0)
                continue;
            catalogue->FindString("name", i, &name);
            catalogue->FindInt32("index", i, &index);
            dropped.AddString("name", name);
            dropped.AddString("desc", desc);
            dropped.AddInt32("index", index);
        }
        View()->filterList->MessageReceived(&dropped);
    };
    const char* dropped[] = {"Channel Whacker Filter", "Invert Filter", "Invert Filter"};
    WithLock(app->mainWindow, [&] {
        for (const char* desc : dropped)
            drop(desc);
    });
    ASSERT_TRUE(WaitUntil([&] { return FilterRows() == 3; }));
    for (int32 row = 0; row < 3; row++) {
        std::string text;
        WithLock(app->mainWindow, [&] {
            text = static_cast<BStringItem*>(View()->filterList->ItemAt(row))->Text();
        });
        EXPECT_EQ(text, dropped[row]);
        BMessage ask(TC_GET_UI);
        ask.AddInt32("type", TC_FILTER_PLUGIN);
        ask.AddInt32("which", row);
        BMessage reply;
        ASSERT_EQ(be_app_messenger.SendMessage(&ask, &reply), B_OK);
        void* view = nullptr;
        ASSERT_EQ(reply.FindPointer("view", &view), B_OK);
        ASSERT_NE(view, nullptr) << row;
        // The whacker's settings have a "red" slider; the invert filter's none.
        const bool whacker = static_cast<BView*>(view)->FindView("red") != nullptr;
        EXPECT_EQ(whacker, text == "Channel Whacker Filter") << "row " << row;
    }
}

// Sources at a gentle 20 frames a second, so the frame windows keep up
// even in a sanitizer's build. Set before the program starts.
class GentleChainTest : public ChainTest
{
protected:
    void SetUp() override
    {
        setenv("TC_PATTERN_PERIOD_US", "50000", 1);
        ChainTest::SetUp();
    }
    void TearDown() override
    {
        ChainTest::TearDown();
        unsetenv("TC_PATTERN_PERIOD_US");
    }
};

// With a large and a small source mixed, dragging the large one out leaves
// the small one filling the whole output, not copied into its corner.
TEST_F(GentleChainTest, TheSourceThatIsLeftFillsTheOutput)
{
    DragFromCatalogue("Pattern Quick", Centre(View()->sourceDrops[0]));
    DragFromCatalogue("Pattern Tiny", Centre(View()->sourceDrops[1]));
    DragFromCatalogue("Alpha Mixer", Centre(View()->mixerDrop));
    ASSERT_TRUE(WaitUntil([&] {
        bool occupied = false;
        WithLock(app->mainWindow, [&] {
            occupied = View()->sourceDrops[0]->occupied && View()->sourceDrops[1]->occupied &&
                       View()->mixerDrop->occupied;
        });
        return occupied;
    }));
    // A frame that takes long (as all do in a sanitizer's build) slows the
    // pipeline's ticks, so the output may take a while to follow.
    const bigtime_t patienceUs = 30000000;
    ASSERT_TRUE(WaitUntil(
        [&] {
            Sync();
            return (Pixel(PicturePoint(app->outputWindow, 300, 200)) >> 16) != 0;
        },
        patienceUs))
        << "source 2 never reached the output";

    DropView* slot = View()->sourceDrops[0];
    ActivatePatchBay();
    Drag(Centre(slot), Centre(slot) + BPoint(0, 100));
    ASSERT_TRUE(
        WaitUntil([&] { return app->pipeline->InstanceAt(TC_SOURCE_PLUGIN, 0) == nullptr; }));
    // Picture (300, 200) of 320 x 240 is pixel (75, 50) of the 80 x 60
    // frame: full red, and green 50 (its row), not the 59 of its last row.
    EXPECT_TRUE(WaitUntil(
        [&] {
            Sync();
            const uint32 word = Pixel(PicturePoint(app->outputWindow, 300, 200));
            return (word >> 16) == 0xFF && std::abs(green(word) - 50) <= 1;
        },
        patienceUs))
        << std::hex << Pixel(PicturePoint(app->outputWindow, 300, 200));
}

// Quitting closes the patch bay with a filter row still selected: the list
// empties itself as the window goes and must not call into the half-gone
// window. Both ways a person quits, the key and the patch bay's close box.
class QuitWithSelectedRowTest : public ChainTest, public ::testing::WithParamInterface<bool> {};

TEST_P(QuitWithSelectedRowTest, EndsCleanly)
{
    AddFilter("Invert Filter");
    FilterListView* list = View()->filterList;
    ActivatePatchBay();
    Click(RowCentre(list, "Invert Filter"));
    int32 selected = -1;
    WithLock(app->mainWindow, [&] { selected = list->CurrentSelection(0); });
    ASSERT_EQ(selected, 0);

    if (GetParam()) {
        ActivatePatchBay();
        screen->TypeKey("q", B_COMMAND_KEY);
    } else {
        screen->Close(screen->FindWindow("Tapioca Circus!"));
    }
    ASSERT_TRUE(WaitUntil([&] { return finished.load(); }, 10000000));
    EXPECT_EQ(app->windowCount, 0);
}

INSTANTIATE_TEST_SUITE_P(KeyOrCloseBox, QuitWithSelectedRowTest, ::testing::Bool());

} // namespace
