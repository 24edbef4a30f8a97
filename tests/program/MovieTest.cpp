#include <cstdlib>
#include <string>

#include <Button.h>
#include <ListView.h>
#include <TCPlugin.h>

#include "ClipMaker.h"
#include "DropView.h"
#include "GraphicsPipeline.h"
#include "MainWindow.h"
#include "PluginUIWindow.h"
#include "ProgramTestSupport.h"
#include "VideoWindow.h"

namespace {

class MovieTest : public ProgramTest {
protected:
    void SetUp() override
    {
        directory = clipmaker::MakeTempDir("tc-program-movie");
        clipmaker::ClipSpec spec;
        spec.name = "numbered";
        spec.extension = "mp4";
        spec.encoder = {"-c:v", "libx264", "-g", "10", "-pix_fmt", "yuv420p"};
        spec.frames = 50;
        std::string error;
        ASSERT_TRUE(clipmaker::MakeClip(directory, spec, &clip, &error)) << error;
        ProgramTest::SetUp();
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        clipmaker::RemoveTree(directory);
    }

    // How many sampled picture pixels still show the colour bars.
    int32 BarPixelsLeft(BWindow* window, bool small)
    {
        const int32 width = small ? 160 : 320;
        const int32 height = small ? 120 : 240;
        int32 screenWidth = 0, screenHeight = 0;
        const std::vector<uint32> shot = screen->Screenshot(&screenWidth, &screenHeight);
        const BPoint origin = PicturePoint(window, 0, 0);
        const uint32 bars[] = {0xCCCCCC, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF};
        int32 left = 0;
        for (int32 i = 0; i < 7; i++) {
            const int32 x = (width * (2 * i + 1)) / 14;
            const int32 y = height / 4;
            left += (shot[(int32(origin.y) + y) * screenWidth + int32(origin.x) + x] & 0xFFFFFF) ==
                    bars[i];
        }
        return left;
    }

    std::string directory;
    std::string clip;
};

TEST_F(MovieTest, AMovieDroppedOnTheLooperPlaysThroughToTheOutput)
{
    MainWindow::MainView* view = app->mainWindow->mainView;
    DragFromCatalogue("Movie Looper", Centre(view->sourceDrops[0]));
    DragFromCatalogue("Alpha Mixer", Centre(view->mixerDrop));
    ASSERT_TRUE(WaitUntil([&] {
        bool occupied = false;
        WithLock(app->mainWindow, [&] {
            occupied = view->sourceDrops[0]->occupied && view->mixerDrop->occupied;
        });
        return occupied;
    }));

    PlayClip(0, clip);

    EXPECT_TRUE(WaitUntil([&] {
        Sync();
        return BarPixelsLeft(app->sourceWindows[0], true) == 0 &&
               BarPixelsLeft(app->outputWindow, false) == 0;
    })) << "the clip's frames did not replace the colour bars";
}

} // namespace
