// The whole program on a headless screen, for as long as TC_SOAK_MINUTES
// says (default 60): two movie loopers play 720p clips into the alpha mixer,
// one backwards and one back and forth, while the filter chain changes every
// few seconds (filters dragged in from the catalogue and out of the list),
// the directions every minute and the clips every five. Each minute it
// prints the resident memory of the process and what the media memory holds.
// Run by bench/media/soak; never by ctest.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <EnvironmentSettings.h>
#include <ListView.h>
#include <OS.h>
#include <TCPlugin.h>

#include "ClipMaker.h"
#include "DropView.h"
#include "FilterListView.h"
#include "GraphicsPipeline.h"
#include "MainWindow.h"
#include "PluginUIWindow.h"
#include "ProgramTestSupport.h"
#include "ResidentMemory.h"
#include "private/MediaMemory.h"

namespace
{

class Soak : public ProgramTest
{
protected:
    MainWindow::MainView* View() { return app->mainWindow->mainView; }

    int32 FilterRows()
    {
        int32 rows = 0;
        WithLock(app->mainWindow, [&] { rows = View()->filterList->CountItems(); });
        return rows;
    }

    BListView* ClipList(int32 source)
    {
        BWindow* settings = app->mainWindow->sourceUIWindows[source];
        BListView* list = nullptr;
        WithLock(settings,
                 [&] { list = dynamic_cast<BListView*>(settings->FindView("cliplist")); });
        return list;
    }

    // Loads a movie looper into the slot, and drops both clips on its list.
    void LoadLooper(int32 source, const std::vector<std::string>& clips)
    {
        DragFromCatalogue("Movie Looper", Centre(View()->sourceDrops[source]));
        ASSERT_TRUE(WaitUntil(
            [&] { return app->pipeline->InstanceAt(TC_SOURCE_PLUGIN, source) != nullptr; }));
        // The load notice reaches the patch bay after the pipeline has the instance.
        ASSERT_TRUE(WaitUntil([&] {
            bool occupied = false;
            WithLock(app->mainWindow, [&] { occupied = View()->sourceDrops[source]->occupied; });
            return occupied;
        }));
        ActivatePatchBay();
        Click(Centre(app->mainWindow->FindView(source == 0 ? "source1ui" : "source2ui")));
        ASSERT_TRUE(WaitUntil([&] { return ClipList(source) != nullptr; }));
        Sync();
        screen->DropFiles(Centre(ClipList(source)), clips);
        Sync();
        ASSERT_TRUE(WaitUntil([&] {
            int32 rows = 0;
            WithLock(ClipList(source)->Window(), [&] { rows = ClipList(source)->CountItems(); });
            return rows == (int32)clips.size();
        }));
    }

    // The settings view's own messages: a row chosen, a direction button.
    void Choose(int32 source, int32 clip, int32 direction)
    {
        BListView* list = ClipList(source);
        WithLock(list->Window(), [&] { list->Select(clip); });
        Sync();
        BMessage message('spld');
        message.AddInt32("dir", direction);
        BView* view = nullptr;
        WithLock(list->Window(), [&] { view = list->Window()->FindView("uiview"); });
        list->Window()->PostMessage(&message, view);
        Sync();
    }

    void ChangeChain(int step, bool removing = false)
    {
        ActivatePatchBay();
        if (FilterRows() < 3 && !removing) {
            const char* filter = step % 2 ? "Invert Filter" : "Channel Whacker Filter";
            int32 before = FilterRows();
            DragFromCatalogue(filter, Centre(View()->filterList));
            WaitUntil([&] { return FilterRows() == before + 1; });
        } else {
            FilterListView* list = View()->filterList;
            std::string first;
            WithLock(app->mainWindow,
                     [&] { first = static_cast<BStringItem*>(list->ItemAt(0))->Text(); });
            int32 before = FilterRows();
            // Slowly: a drag whose first step leaves the list is lost, a fault of its own.
            Drag(RowCentre(list, first.c_str()), Centre(View()->mixerDrop) + BPoint(0, -40), 120);
            WaitUntil([&] { return FilterRows() == before - 1; });
        }
    }
};

TEST_F(Soak, TwoSourcesPlayWhileTheChainChanges)
{
    const int64 minutes = get_setting_integer("TC_SOAK_MINUTES", 60, 1, 24 * 60);
    std::string directory = clipmaker::MakeTempDir("tc-soak-");
    std::vector<std::string> clips;
    for (const char* name : {"first.mp4", "second.mp4"}) {
        std::string path = directory + "/" + name, error;
        ASSERT_EQ(clipmaker::RunTool({"-y", "-f", "lavfi", "-i",
                                      "testsrc2=s=1280x720:r=30,noise=alls=12:allf=t", "-frames:v",
                                      "300", "-c:v", "libx264", "-preset", "veryfast", "-g", "60",
                                      "-pix_fmt", "yuv420p", path},
                                     {}, nullptr, &error),
                  0)
            << error;
        clips.push_back(path);
    }
    std::printf("soak: %lld minutes; resident before any source: %.0f MB\n", (long long)minutes,
                resident_megabytes());
    LoadLooper(0, clips);
    LoadLooper(1, clips);
    DragFromCatalogue("Alpha Mixer", Centre(View()->mixerDrop));
    ASSERT_TRUE(
        WaitUntil([&] { return app->pipeline->InstanceAt(TC_MIXER_PLUGIN, 0) != nullptr; }));
    Choose(0, 0, 1);
    Choose(1, 1, 2);

    const bigtime_t start = system_time();
    int step = 0;
    for (int64 minute = 1; minute <= minutes; minute++) {
        const bigtime_t end = start + minute * 60000000;
        while (system_time() < end) {
            ChangeChain(step++);
            snooze(std::min<bigtime_t>(4000000, std::max<bigtime_t>(end - system_time(), 0)));
        }
        if (minute % 5 == 0) {
            Choose(0, (int32)(minute / 5) % 2, 1);
            Choose(1, (int32)(minute / 5 + 1) % 2, 2);
        } else {
            Choose(0, (int32)(minute / 5) % 2, (int32)minute % 3);
        }
        std::printf("minute %3lld: resident %6.0f MB, media memory %5.0f MB, filters %d\n",
                    (long long)minute, resident_megabytes(),
                    kit_private::MediaMemory::Shared().HeldBytes() / 1048576.0, (int)FilterRows());
        std::fflush(stdout);
    }
    // Quitting with a filter row selected is a fault of its own, apart from
    // what this measures: the chain is emptied first.
    while (FilterRows() > 0)
        ChangeChain(step++, true);
    clipmaker::RemoveTree(directory);
}

} // namespace
