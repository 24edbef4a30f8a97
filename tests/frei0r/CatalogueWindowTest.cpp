// The catalogue with every installed frei0r effect in it (130 rows and
// more), in the running program: the window opens at its own size, is made
// larger, is scrolled by hand with its scroll bar, and an effect from the
// bottom of the list is dragged into the patch bay and its settings opened
// with the UI button.

#include <gtest/gtest.h>

#include <ListView.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <TCPlugin.h>

#include "FilterListView.h"
#include "GraphicsPipeline.h"
#include "MainWindow.h"
#include "PluginListWindow.h"
#include "ProgramTestSupport.h"

namespace
{

class CatalogueWindowTest : public ProgramTest
{
protected:
    PluginOutlineListView* List()
    {
        return dynamic_cast<PluginOutlineListView*>(app->pluginListWindow->FindView("pluginlist"));
    }
};

TEST_F(CatalogueWindowTest, ResizedAndScrolledByHandItsLastFilterWorksInThePatchBay)
{
    BWindow* window = app->pluginListWindow;
    PluginOutlineListView* list = List();
    ASSERT_NE(list, nullptr);
    BScrollBar* bar = nullptr;
    WithLock(window, [&] {
        EXPECT_EQ(window->Frame(), BRect(510, 375, 689, 554));
        EXPECT_GE(list->CountItems(), 130);
        auto* scroll = dynamic_cast<BScrollView*>(window->FindView("listscroll"));
        ASSERT_NE(scroll, nullptr);
        bar = scroll->ScrollBar(B_VERTICAL);
    });
    ASSERT_NE(bar, nullptr);

    WithLock(window, [&] { window->ResizeTo(260, 330); });
    Sync();
    float maximum = 0;
    WithLock(window, [&] {
        EXPECT_EQ(window->Bounds(), BRect(0, 0, 260, 330));
        EXPECT_GT(list->Bounds().Width(), 200) << "the list follows the window";
        EXPECT_GT(list->Bounds().Height(), 280);
        float minimum;
        bar->GetRange(&minimum, &maximum);
    });
    ASSERT_GT(maximum, 1000) << "the list is longer than the window";

    // Clicks on the bar's track below its knob, a page at a time.
    const BRect track = ScreenFrame(bar);
    const BPoint below((track.left + track.right) / 2, track.bottom - 20);
    for (int i = 0; i < 100; i++) {
        float value = 0;
        WithLock(window, [&] { value = bar->Value(); });
        if (value >= maximum)
            break;
        screen->MovePointer(below);
        Click(below);
    }

    int32 last = -1;
    std::string name, text;
    BPoint row;
    WithLock(window, [&] {
        EXPECT_EQ(bar->Value(), maximum);
        EXPECT_EQ(list->Bounds().top, maximum) << "the list scrolled with its bar";
        for (int32 i = 0; i < list->CountItems(); i++) {
            auto* item = dynamic_cast<PluginOutlineListView::PluginListItem*>(list->ItemAt(i));
            if (item != nullptr && item->type == TC_FILTER_PLUGIN)
                last = i;
        }
        ASSERT_GE(last, 0);
        auto* item = static_cast<PluginOutlineListView::PluginListItem*>(list->ItemAt(last));
        const char* addOn = nullptr;
        list->filterCatalogue->FindString("name", item->index, &addOn);
        name = addOn != nullptr ? addOn : "";
        text = item->Text();
        const BRect frame = list->ItemFrame(last);
        EXPECT_TRUE(list->Bounds().Contains(frame)) << "the last filter is in sight";
        const BRect onScreen = list->ConvertToScreen(frame);
        row = BPoint(onScreen.left + 30, (onScreen.top + onScreen.bottom) / 2);
    });
    ASSERT_EQ(name, "Frei0r") << text;

    MainWindow::MainView* view = app->mainWindow->mainView;
    Drag(row, Centre(view->filterList));
    ASSERT_TRUE(WaitUntil([&] {
        return app->pipeline->InstanceAt(TC_FILTER_PLUGIN, 0) != nullptr;
    })) << text;
    ASSERT_TRUE(WaitUntil([&] {
        int32 rows = 0;
        WithLock(app->mainWindow, [&] { rows = view->filterList->CountItems(); });
        return rows == 1;
    }));

    // Its generated settings view opens through the UI button like any other.
    BPoint filterRow;
    WithLock(app->mainWindow, [&] {
        const BRect frame = view->filterList->ConvertToScreen(view->filterList->ItemFrame(0));
        filterRow = BPoint(frame.left + 20, (frame.top + frame.bottom) / 2);
    });
    ActivatePatchBay();
    Click(filterRow);
    Click(Centre(app->mainWindow->FindView("filterui")));
    auto* filter = static_cast<tc_filter_plugin*>(app->pipeline->InstanceAt(TC_FILTER_PLUGIN, 0));
    BView* settings = filter->getUI(filter);
    ASSERT_TRUE(WaitUntil([&] { return settings->Window() != nullptr; }));
    BWindow* settingsWindow = settings->Window();
    WithLock(settingsWindow, [&] {
        EXPECT_STREQ(settingsWindow->Title(), "Filter UI");
        float width, height;
        settings->GetPreferredSize(&width, &height);
        EXPECT_EQ(settingsWindow->Bounds(), BRect(0, 0, width, height));
        EXPECT_NE(settings->FindView("name"), nullptr);
    });

    // The row is deselected by a click below it before the program quits:
    // the patch bay's teardown does not yet survive a selected filter row.
    screen->Close(screen->FindWindow("Filter UI"));
    Sync();
    const BRect listFrame = ScreenFrame(view->filterList);
    Click(BPoint(listFrame.left + 20, listFrame.bottom - 5));
    WithLock(app->mainWindow, [&] { EXPECT_LT(view->filterList->CurrentSelection(0), 0); });
}

} // namespace
