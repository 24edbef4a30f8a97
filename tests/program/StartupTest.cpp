/*
 * Checks the program as it stands just after starting: where its windows are, what the video
 * windows draw, and how the main window's menus, boxes and buttons are set up. The fixture tests
 * take the running program from ProgramTest and read it two ways, through the screen's window list
 * and pixels and through the views themselves under the window's lock. The picture test compares
 * what is on screen with expected_bar, which works out the test pattern independently. The last
 * test stands outside the fixture, because it builds its own TCApp in a child process that is
 * expected to die.
 */
#include <pthread.h>
#include <string>
#include <vector>

#include <Box.h>
#include <Button.h>
#include <InterfaceDefs.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <PictureButton.h>

#include "MainWindow.h"
#include "ProgramTestSupport.h"
#include "VideoWindow.h"

namespace {

// The test pattern as its table gives it: per band, the first column of each
// bar and the colour of each bar (0xRRGGBB).
uint32 expected_bar(bool small, int32 x, int32 y)
{
    // The large columns are not the small ones doubled: the last bar starts at 274, not 276, so
    // both sizes need a table.
    const int32 smallColumns[7] = {0, 23, 46, 69, 92, 115, 138};
    const int32 largeColumns[7] = {0, 46, 92, 138, 184, 230, 274};
    const int32 smallBands[2] = {84, 96};
    const int32 largeBands[2] = {168, 192};
    const uint32 colours[3][7] = {
        {0xCCCCCC, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF},
        {0x0000FF, 0x000000, 0xFF00FF, 0x000000, 0x00FFFF, 0x000000, 0xCCCCCC},
        {0, 0, 0, 0, 0, 0, 0}};
    const int32* columns = small ? smallColumns : largeColumns;
    const int32* bands = small ? smallBands : largeBands;
    // The limits are the first rows of the next band: in the small picture row 83 is still band 0,
    // row 84 is band 1 and row 96 is band 2.
    const int32 band = y < bands[0] ? 0 : y < bands[1] ? 1 : 2;
    // Searches from the right for the last bar that starts at or before x. Small, x = 50: 138,
    // 115, 92 and 69 lie beyond it, 46 does not, so bar 2. The first column is 0, which ends the
    // loop for any x from 0 up; a negative x would run off the table.
    int32 bar = 6;
    while (x < columns[bar])
        bar--;
    return colours[band][bar];
}

class StartupTest : public ProgramTest {};

TEST_F(StartupTest, TenWindowsWhereTheirFramesSay)
{
    struct Expected {
        const char* title;
        BRect frame;
        bool visible;
    };
    // BRect edges are inclusive, so 10 to 179 is 170 pixels: a picture 160 wide with 5 pixels of
    // border on either side. The output's 510 to 839 is 320 plus the same 10.
    const Expected expected[] = {
        {"Source 1", BRect(10, 75, 179, 204), true},
        {"Source 2", BRect(10, 280, 179, 409), true},
        {"Default Output", BRect(510, 75, 839, 324), true},
        {"Plugins", BRect(510, 375, 689, 554), true},
        {"Tapioca Circus!", BRect(200, 75, 499, 474), true},
        {"Source 1 UI", BRect(100, 100, 101, 101), false},
        {"Source 2 UI", BRect(110, 110, 111, 111), false},
        {"Mixer UI", BRect(120, 120, 121, 121), false},
        {"Filter UI", BRect(130, 130, 131, 131), false},
        {"Output UI", BRect(140, 140, 141, 141), false},
    };
    const auto windows = screen->Windows();
    EXPECT_EQ(windows.size(), 10u);
    for (const Expected& e : expected) {
        // Without this flag a missing window would pass unnoticed, since the inner checks run only
        // for a title that matches.
        bool found = false;
        for (const auto& w : windows) {
            if (w.title != e.title)
                continue;
            found = true;
            EXPECT_EQ(w.frame, e.frame) << e.title;
            EXPECT_EQ(w.visible, e.visible) << e.title;
        }
        EXPECT_TRUE(found) << e.title;
    }
    EXPECT_EQ(app->windowCount, 10);
}

TEST_F(StartupTest, FrameWindowsShowColourBarsInsideThePanelBorder)
{
    const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
    const uint32 border = (uint32(panel.red) << 16) | (uint32(panel.green) << 8) | panel.blue;
    struct Case {
        VideoWindow* window;
        bool small;
    };
    for (const Case& c : {Case{app->sourceWindows[0], true}, Case{app->sourceWindows[1], true},
                          Case{app->outputWindow, false}}) {
        const int32 width = c.small ? 160 : 320;
        const int32 height = c.small ? 120 : 240;
        int32 screenWidth = 0;
        int32 screenHeight = 0;
        const std::vector<uint32> shot = screen->Screenshot(&screenWidth, &screenHeight);
        const BPoint origin = PicturePoint(c.window, 0, 0);
        // Wrong pixels are counted so that a bad picture gives one failure, not up to 76800 of
        // them.
        int32 wrong = 0;
        for (int32 y = 0; y < height; y++)
            for (int32 x = 0; x < width; x++) {
                // The screenshot is one run of rows, each screenWidth words long; the mask leaves
                // the top byte out of the comparison.
                const uint32 word = shot[(int32(origin.y) + y) * screenWidth + int32(origin.x) + x];
                wrong += (word & 0xFFFFFF) != expected_bar(c.small, x, y);
            }
        EXPECT_EQ(wrong, 0) << c.window->Title();
        // The border's outermost corners and the pixels that touch the picture left and right.
        // Picture columns run from 0 to width - 1, so x = width is already border.
        for (BPoint p : {PicturePoint(c.window, -5, -5), PicturePoint(c.window, -1, 0),
                         PicturePoint(c.window, width, height - 1),
                         PicturePoint(c.window, width + 4, height + 4)})
            EXPECT_EQ(Pixel(p), border) << c.window->Title() << " border at " << p.x << "," << p.y;
    }
}

TEST_F(StartupTest, PatchBayLayoutMenusAndDisabledButtons)
{
    MainWindow* window = app->mainWindow;
    // An ASSERT in here leaves the lambda, not the test, but nothing follows it.
    WithLock(window, [&] {
        BMenuBar* bar = window->KeyMenuBar();
        ASSERT_NE(bar, nullptr);
        // The upper boxes hang below the menu bar, whose height depends on the font, so their
        // frames are given from h. With h = 20 source1box runs from 25 to 85.
        const float h = bar->Bounds().bottom - bar->Bounds().top;
        std::vector<std::string> labels;
        for (int32 i = 0; i < bar->CountItems(); i++) {
            BMenuItem* menuItem = bar->ItemAt(i);
            labels.push_back(menuItem->Label());
            BMenu* menu = menuItem->Submenu();
            for (int32 j = 0; menu != nullptr && j < menu->CountItems(); j++)
                labels.push_back(menu->ItemAt(j)->Label());
        }
        // The set-up items come first, then a separator, then the menus as
        // they were; the Options menu ends with the recorder's window.
        EXPECT_EQ(labels, (std::vector<std::string>{"File", "Open Set-up\u2026", "Save Set-up",
                                                    "Save Set-up As\u2026", "", "About", "Quit",
                                                    "Options", "Disable Default Output",
                                                    "Record & Stream\xe2\x80\xa6",
                                                    "Statistics", "Remote Control"}));

        const struct {
            const char* name;
            BRect frame;
        } boxes[] = {
            {"source1box", BRect(37.375f, h + 5, 117.375f, h + 65)},
            {"source2box", BRect(186.875f, h + 5, 266.875f, h + 65)},
            {"mixerbox", BRect(109.5f, h + 77, 189.5f, h + 137)},
            {"outputbox", BRect(109.5f, 334, 189.5f, 394)},
            {"filterbox", BRect(15, h + 159, 284, 312)},
        };
        for (const auto& b : boxes) {
            BView* box = window->FindView(b.name);
            ASSERT_NE(box, nullptr) << b.name;
            EXPECT_EQ(box->Frame(), b.frame) << b.name;
        }
        for (const char* name : {"start1", "stop1", "start2", "stop2", "source1ui", "source2ui",
                                 "mixerui", "outputui", "filterui"}) {
            // The cast gives null both for a missing view and for one that is no BControl.
            auto* control = dynamic_cast<BControl*>(window->FindView(name));
            ASSERT_NE(control, nullptr) << name;
            EXPECT_FALSE(control->IsEnabled()) << name;
        }
        EXPECT_EQ(window->mainView->start1Button->Value(), 0);
        EXPECT_EQ(window->mainView->stop1Button->Value(), 1);
    });
}

// Without its two source threads the program stops at once and says why,
// whatever the build type.
TEST(StartupCheckTest, SourceThreadsThatCannotStartEndTheProgram)
{
    // The threadsafe style starts the test binary afresh for the child instead of carrying on from
    // a fork of a process that may have threads. The environment and the default stack size are
    // changed in that child, so later tests don't inherit them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            setenv("TC_DISPLAY", "headless", 1);
            // Every new thread asks for more stack than the address space holds.
            pthread_attr_t huge;
            pthread_attr_init(&huge);
            pthread_attr_setstacksize(&huge, size_t(1) << 50);
            pthread_setattr_default_np(&huge);
            status_t status = B_OK;
            new TCApp(kAppSignature, B_MULTIPLE_LAUNCH, &status);
        },
        "the source threads could not be started");
}

} // namespace
