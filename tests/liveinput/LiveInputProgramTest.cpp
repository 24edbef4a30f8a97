// The whole program on the headless screen with the stock add-ons and Live
// Input: a movie in Source 1, a stream from the network in Source 2, the
// Alpha Mixer between them, set up as a person does it; both reach the output.

#include <cstdlib>
#include <string>

#include <ListView.h>
#include <MenuField.h>

#include "ClipMaker.h"
#include "DropView.h"
#include "LocalPort.h"
#include "MainWindow.h"
#include "PluginUIWindow.h"
#include "ProgramTestSupport.h"
#include "StreamSender.h"
#include "VideoWindow.h"

namespace
{

class LiveInputProgramTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        directory = clipmaker::MakeTempDir("tc-live-program");
        clipmaker::ClipSpec spec;
        spec.name = "numbered";
        spec.extension = "mp4";
        spec.encoder = {"-c:v", "libx264", "-g", "10", "-pix_fmt", "yuv420p"};
        spec.frames = 50;
        std::string error;
        ASSERT_TRUE(clipmaker::MakeClip(directory, spec, &clip, &error)) << error;
        url = "udp://127.0.0.1:" + std::to_string(testservers::FreeLocalPort(true));
        setenv("TC_LIVE_URLS", url.c_str(), 1);
        ProgramTest::SetUp();
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        unsetenv("TC_LIVE_URLS");
        clipmaker::RemoveTree(directory);
    }

    // The settings window of a source slot, once its view is in it.
    BWindow* OpenSettings(int32 slot, const char* child)
    {
        ActivatePatchBay();
        Click(Centre(app->mainWindow->FindView(slot == 0 ? "source1ui" : "source2ui")));
        BWindow* settings = app->mainWindow->sourceUIWindows[slot];
        EXPECT_TRUE(WaitUntil([&] {
            BView* found = nullptr;
            WithLock(settings, [&] { found = settings->FindView(child); });
            return found != nullptr;
        }));
        Sync();
        return settings;
    }

    std::string directory, clip, url;
};

TEST_F(LiveInputProgramTest, AStreamFromTheNetworkIsMixedLiveWithAMovie)
{
    MainWindow::MainView* view = app->mainWindow->mainView;
    DragFromCatalogue("Movie Looper", Centre(view->sourceDrops[0]));
    DragFromCatalogue("Live Input", Centre(view->sourceDrops[1]));
    DragFromCatalogue("Alpha Mixer", Centre(view->mixerDrop));
    ASSERT_TRUE(WaitUntil([&] {
        bool occupied = false;
        WithLock(app->mainWindow, [&] {
            occupied = view->sourceDrops[0]->occupied && view->sourceDrops[1]->occupied &&
                       view->mixerDrop->occupied;
        });
        return occupied;
    }));

    BWindow* movie = OpenSettings(0, "cliplist");
    BListView* clips = nullptr;
    WithLock(movie, [&] { clips = dynamic_cast<BListView*>(movie->FindView("cliplist")); });
    screen->DropFiles(Centre(clips), {clip});
    ASSERT_TRUE(WaitUntil([&] {
        int32 rows = 0;
        WithLock(movie, [&] { rows = clips->CountItems(); });
        return rows == 1;
    }));
    Click(Centre(clips) + BPoint(0, -(ScreenFrame(clips).Height() / 2) + 6));

    // The stream, red, chosen in the Live Input's menu with the keyboard:
    // "None", then the streams given in TC_LIVE_URLS.
    live_test::StreamSender sender;
    ASSERT_TRUE(sender.Start({"-re", "-f", "lavfi", "-i", "color=c=red:size=64x48:rate=25", "-c:v",
                              "libx264", "-g", "5", "-pix_fmt", "yuv420p", "-f", "mpegts",
                              url + "?pkt_size=1316"},
                             false));
    BWindow* live = OpenSettings(1, "input");
    WithLock(live, [&] { live->FindView("input")->MakeFocus(true); });
    for (const char* key : {" ", "\x1f", "\n"}) {
        screen->TypeKey(key);
        Sync();
    }

    const BPoint preview = PicturePoint(app->sourceWindows[1], 80, 60);
    EXPECT_TRUE(WaitUntil(
        [&] {
            Sync();
            uint32 pixel = Pixel(preview);
            return (pixel >> 16) > 0xC0 && ((pixel >> 8) & 0xFF) < 0x40 && (pixel & 0xFF) < 0x40;
        },
        15000000))
        << "Source 2 shows " << std::hex << Pixel(preview) << ", not the red stream";
    // Alpha Mixer halves: the output is neither the movie alone nor the
    // stream alone, and changes as the movie plays.
    const BPoint output = PicturePoint(app->outputWindow, 160, 120);
    uint32 first = 0;
    EXPECT_TRUE(WaitUntil([&] {
        Sync();
        first = Pixel(output);
        return (first >> 16) > 0x40;
    }));
    EXPECT_TRUE(WaitUntil([&] {
        Sync();
        return Pixel(output) != first;
    })) << "the output does not move";
}

} // namespace
