/*
 * Feeds a freshly encoded clip and command lines to the running program and checks where they end
 * up. Files arrive either as an argv message, as a second start would send it, or by being dropped
 * on the clip list. The results are read from the clip list, from alert texts and from pixels of
 * the screen. The clip and its directory are made before the program starts and removed after it
 * has ended. Since the program works in other threads, its effects are mostly polled for.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <Alert.h>
#include <AppDefs.h>
#include <Button.h>
#include <ListItem.h>
#include <ListView.h>
#include <TCPlugin.h>

#include "ClipMaker.h"
#include "DropView.h"
#include "GraphicsPipeline.h"
#include "MainWindow.h"
#include "PluginListWindow.h"
#include "PluginUIWindow.h"
#include "ProgramTestSupport.h"
#include "VideoWindow.h"

namespace {

class MovieTest : public ProgramTest {
protected:
    void SetUp() override
    {
        // The clip comes first: if encoding fails, the assertion returns before the program is
        // started, and TearDown finds no thread to end.
        directory = clipmaker::MakeTempDir("tc-program-movie");
        clipmaker::ClipSpec spec;
        spec.name = "numbered";
        spec.extension = "mp4";
        // A key frame comes at least every 10 frames, so the 50 frames hold five or more.
        spec.encoder = {"-c:v", "libx264", "-g", "10", "-pix_fmt", "yuv420p"};
        spec.frames = 50;
        std::string error;
        ASSERT_TRUE(clipmaker::MakeClip(directory, spec, &clip, &error)) << error;
        ProgramTest::SetUp();
    }

    void TearDown() override
    {
        // The program is stopped first, so nothing is still reading the clip when its directory
        // goes.
        ProgramTest::TearDown();
        clipmaker::RemoveTree(directory);
    }

    // How many sampled picture pixels still show the colour bars.
    int32 BarPixelsLeft(BWindow* window, bool small)
    {
        // A source window shows its picture at half the output's size each way.
        const int32 width = small ? 160 : 320;
        const int32 height = small ? 120 : 240;
        int32 screenWidth = 0, screenHeight = 0;
        // The shot is the whole screen row by row, so a pixel is found at y * screenWidth + x.
        const std::vector<uint32> shot = screen->Screenshot(&screenWidth, &screenHeight);
        const BPoint origin = PicturePoint(window, 0, 0);
        const uint32 bars[] = {0xCCCCCC, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF};
        int32 left = 0;
        for (int32 i = 0; i < 7; i++) {
            // The middle of bar i out of seven equal ones. At width 320 the samples run from x =
            // 22 for the first to x = 297 for the last, a quarter of the way down at y = 60.
            const int32 x = (width * (2 * i + 1)) / 14;
            const int32 y = height / 4;
            // The top byte is masked off and a match adds one. The result runs from 7, all bars in
            // place, to 0, none left.
            left += (shot[(int32(origin.y) + y) * screenWidth + int32(origin.x) + x] & 0xFFFFFF) ==
                    bars[i];
        }
        return left;
    }

    // Hands the program a command line as a second start run in `directory` does.
    void StartAgain(const std::vector<std::string>& files)
    {
        BMessage argv(B_ARGV_RECEIVED);
        // The program's name counts as the first argument, so two files make argc 3.
        argv.AddInt32("argc", int32(files.size() + 1));
        argv.AddString("argv", "TapiocaCircus");
        for (const std::string& file : files)
            argv.AddString("argv", file.c_str());
        // File names without a path can only be found through this directory.
        argv.AddString("cwd", directory.c_str());
        // B_OK means the message was delivered, not that the files were loaded; callers wait for
        // the effect.
        ASSERT_EQ(be_app_messenger.SendMessage(&argv), B_OK);
    }

    // The text of the alert on screen, or "" when there is none.
    std::string AlertText()
    {
        // Texts of several alerts are run together, so a search covers them all.
        std::string text;
        for (int32 i = 0; i < app->CountWindows(); i++)
            if (auto* alert = dynamic_cast<BAlert*>(app->WindowAt(i)))
                text += alert->Text();
        return text;
    }

    // The clip list of the Source 1 settings window, opened as a person does.
    BListView* OpenSource1Clips()
    {
        ActivatePatchBay();
        Click(Centre(app->mainWindow->FindView("source1ui")));
        BWindow* settings = app->mainWindow->sourceUIWindows[0];
        BListView* clips = nullptr;
        EXPECT_TRUE(WaitUntil([&] {
            // The list is looked up again on each poll, under the lock, and stays null until the
            // window has it.
            WithLock(settings,
                     [&] { clips = dynamic_cast<BListView*>(settings->FindView("cliplist")); });
            return clips != nullptr;
        }));
        return clips;
    }

    int32 Rows(BListView* clips)
    {
        // The lock taken is that of source 1's settings, so only a list from that window may be
        // passed.
        int32 rows = 0;
        WithLock(app->mainWindow->sourceUIWindows[0], [&] { rows = clips->CountItems(); });
        return rows;
    }

    std::string directory;
    std::string clip;
};

TEST_F(MovieTest, MoviesOnTheCommandLineGoIntoSource1sClipList)
{
    // The bare file name, to be resolved against the directory sent along.
    const std::string leaf = clip.substr(clip.rfind('/') + 1);
    // Into an empty slot: the Movie Looper is put there for them.
    StartAgain({leaf, "gone.mp4"});
    MainWindow::MainView* view = app->mainWindow->mainView;
    ASSERT_TRUE(WaitUntil([&] {
        bool occupied = false;
        WithLock(app->mainWindow, [&] { occupied = view->sourceDrops[0]->occupied; });
        return occupied;
    }));
    EXPECT_TRUE(WaitUntil([&] { return AlertText().find("gone.mp4") != std::string::npos; }));
    // The alert is known to be up by now, so the movie that exists is really absent from it.
    EXPECT_EQ(AlertText().find(leaf), std::string::npos);
    BListView* clips = OpenSource1Clips();
    ASSERT_NE(clips, nullptr);
    // The missing file adds no row.
    EXPECT_TRUE(WaitUntil([&] { return Rows(clips) == 1; }));

    // Into the looper already there, while its settings are shown.
    StartAgain({clip});
    // The same movie again, now by its full path, gets a second row: repeats are not merged.
    EXPECT_TRUE(WaitUntil([&] { return Rows(clips) == 2; }));
    WithLock(app->mainWindow->sourceUIWindows[0], [&] {
        auto* row = dynamic_cast<BStringItem*>(clips->ItemAt(1));
        // An assertion in here leaves only the lambda, so the window is still unlocked afterwards.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(std::string(row->Text()), leaf);
    });
}

// A set-up named on the command line goes to the patch bay, which opens it:
// this one is no set-up inside, which it says, and nothing is loaded.
TEST_F(MovieTest, ASetUpOnTheCommandLineGoesToThePatchBay)
{
    const std::string setUp = directory + "/show.tcsetup";
    FILE* file = fopen(setUp.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fputs("{}\n", file);
    // Closing writes the text out, so the program cannot read a half-empty file.
    fclose(file);
    StartAgain({"show.tcsetup"});
    EXPECT_TRUE(WaitUntil([&] {
        return AlertText().find("The set-up \u201cshow.tcsetup\u201d cannot be opened") !=
               std::string::npos;
    }));
    MainWindow::MainView* view = app->mainWindow->mainView;
    WithLock(app->mainWindow, [&] { EXPECT_FALSE(view->sourceDrops[0]->occupied); });
}

TEST_F(MovieTest, AStartWithoutFilesBringsThePatchBayToTheFront)
{
    // Another window has to be in front first, or the patch bay coming forward would prove
    // nothing.
    Click(Centre(app->pluginListWindow->FindView("pluginlist")));
    Sync();
    auto active = [&](const char* title) {
        for (const auto& window : screen->Windows())
            if (window.title == title)
                return window.active;
        return false;
    };
    ASSERT_TRUE(active("Plugins"));
    ASSERT_EQ(be_app_messenger.SendMessage(B_SILENT_RELAUNCH), B_OK);
    EXPECT_TRUE(WaitUntil([&] {
        Sync();
        return active("Tapioca Circus!");
    }));
}

TEST_F(MovieTest, AMovieDroppedOnTheLooperPlaysThroughToTheOutput)
{
    MainWindow::MainView* view = app->mainWindow->mainView;
    DragFromCatalogue("Movie Looper", Centre(view->sourceDrops[0]));
    DragFromCatalogue("Alpha Mixer", Centre(view->mixerDrop));
    // Both slots must be filled before playing, since the picture reaches the output window
    // through the mixer.
    ASSERT_TRUE(WaitUntil([&] {
        bool occupied = false;
        WithLock(app->mainWindow, [&] {
            occupied = view->sourceDrops[0]->occupied && view->mixerDrop->occupied;
        });
        return occupied;
    }));

    PlayClip(0, clip);

    // Both windows must be free of bars in the same poll. Syncing first lets frames already drawn
    // reach the screen before it is read.
    EXPECT_TRUE(WaitUntil([&] {
        Sync();
        return BarPixelsLeft(app->sourceWindows[0], true) == 0 &&
               BarPixelsLeft(app->outputWindow, false) == 0;
    })) << "the clip's frames did not replace the colour bars";
}

} // namespace
