#include <cstdlib>

#include <Button.h>
#include <ListView.h>
#include <PictureButton.h>
#include <TCPlugin.h>

#include "DropView.h"
#include "FilterListView.h"
#include "GraphicsPipeline.h"
#include "MainWindow.h"
#include "PatternSource.h"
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
        // The row shows before the plug-in manager has handed the pipeline the instance.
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

} // namespace
