// The Statistics window, opened from the Options menu as a performer does,
// shows the show's own figures while it plays.

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include <AppDefs.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <StringView.h>
#include <TCPlugin.h>

#include "DropView.h"
#include "GraphicsPipeline.h"
#include "MainWindow.h"
#include "ProgramTestSupport.h"
#include "StatisticsWindow.h"

namespace
{

class StatisticsTest : public ProgramTest
{
protected:
    void ChooseStatistics()
    {
        BMenuItem* options = nullptr;
        int32 index = -1;
        int32 items = 0;
        WithLock(app->mainWindow, [&] {
            options = app->mainWindow->KeyMenuBar()->ItemAt(1);
            BMenu* menu = options->Submenu();
            index = menu->IndexOf(menu->FindItem("Statistics"));
            items = menu->CountItems();
        });
        ASSERT_GE(index, 0);
        ActivatePatchBay();
        Click(MenuItemCentre(options));
        const BRect menuFrame = OpenMenuFrame();
        ASSERT_TRUE(menuFrame.IsValid());
        const float rowHeight = menuFrame.Height() / float(items);
        Click(BPoint(menuFrame.left + 20,
                     std::floor(menuFrame.top + rowHeight * (float(index) + 0.5f))));
    }

    // The text of each row's value, by the view's name.
    std::map<std::string, std::string> Values(BWindow* window)
    {
        std::map<std::string, std::string> values;
        WithLock(window, [&] {
            for (const char* name : StatisticsWindow::kValueNames)
                if (auto* view = dynamic_cast<BStringView*>(window->FindView(name)))
                    values[name] = view->Text();
        });
        return values;
    }

    // A figure as a script reads it: "get Text of View <name> of Window Statistics".
    std::string Scripted(const char* name)
    {
        BMessage request(B_GET_PROPERTY);
        request.AddSpecifier("Text");
        request.AddSpecifier("View", name);
        request.AddSpecifier("Window", "Statistics");
        BMessage reply;
        const char* text = nullptr;
        if (be_app_messenger.SendMessage(&request, &reply) != B_OK ||
            reply.FindString("result", &text) != B_OK)
            return "(no answer)";
        return text;
    }

    int StatisticsWindows()
    {
        return static_cast<int>(kit_private::windows_titled("Statistics").size());
    }
};

TEST_F(StatisticsTest, TheOptionsMenuOpensTheFiguresOfThePlayingShow)
{
    MainWindow::MainView* view = app->mainWindow->mainView;
    DragFromCatalogue("Pattern Quick", Centre(view->sourceDrops[0]));
    DragFromCatalogue("Alpha Mixer", Centre(view->mixerDrop));
    ASSERT_TRUE(WaitUntil([&] {
        return app->pipeline->InstanceAt(TC_SOURCE_PLUGIN, 0) != nullptr &&
               app->pipeline->InstanceAt(TC_MIXER_PLUGIN, 0) != nullptr;
    }));

    ChooseStatistics();
    BWindow* window = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (window = WindowTitled("Statistics")) != nullptr; }));
    ASSERT_EQ(Values(window).size(), size_t(StatisticsWindow::kRows));

    // Frames are made, the output and the playing source have a rate, and
    // the empty slot has none.
    ASSERT_TRUE(WaitUntil([&] {
        std::map<std::string, std::string> values = Values(window);
        return std::strtoull(values["framesmade"].c_str(), nullptr, 10) > 0 &&
               values["outputrate"] != "0.00 fps" && values["source1rate"] != "-" &&
               values["source1rate"] != "0.00 fps";
    })) << Values(window)["framesmade"]
        << " " << Values(window)["outputrate"] << " " << Values(window)["source1rate"];
    EXPECT_EQ(Values(window)["source2rate"], "-");

    // A script reads what the window shows, and may not change it.
    EXPECT_EQ(Scripted("source2rate"), "-");
    // The figure moves on four times a second: once the two reads agree.
    EXPECT_TRUE(WaitUntil([&] {
        return Scripted("framesmade") == Values(window).at("framesmade");
    })) << Scripted("framesmade");
    BMessage set(B_SET_PROPERTY);
    set.AddSpecifier("Text");
    set.AddSpecifier("View", "framesmade");
    set.AddSpecifier("Window", "Statistics");
    set.AddString("data", "0");
    BMessage refused;
    ASSERT_EQ(be_app_messenger.SendMessage(&set, &refused), B_OK);
    int32 error = B_OK;
    ASSERT_EQ(refused.FindInt32("error", &error), B_OK);
    EXPECT_NE(error, B_OK);

    // Choosing it again brings the same window forward; once closed, the
    // item opens a new one.
    ChooseStatistics();
    Sync();
    EXPECT_EQ(StatisticsWindows(), 1);
    BMessenger(window).SendMessage(B_QUIT_REQUESTED);
    ASSERT_TRUE(WaitUntil([&] { return StatisticsWindows() == 0; }));
    ChooseStatistics();
    EXPECT_TRUE(WaitUntil([&] { return StatisticsWindows() == 1; }));
    // The program quits with the window open (TearDown).
}

// Each figure in the words and units the window shows them in.
TEST(StatisticsWindowValues, RowsShowTheFiguresInTheirUnits)
{
    FrameStatistics statistics{};
    statistics.outputRate = 29.97;
    statistics.framesMade = 1234;
    statistics.ticksSkipped = 2;
    statistics.framesDropped = 3;
    statistics.sources[0] = {true, 30.0, 100, 0, 3};
    statistics.sources[1] = {false, 0, 0, 0, 0};
    const char* expected[StatisticsWindow::kRows] = {"29.97 fps", "1234",      "2",
                                                     "3",         "30.00 fps", "-"};
    for (int32 row = 0; row < StatisticsWindow::kRows; row++)
        EXPECT_EQ(StatisticsWindow::Value(statistics, row), expected[row]) << row;
}

} // namespace
