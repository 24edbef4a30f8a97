// The movie looper played from OSC: a clip by its number, a direction and
// the loop's points, each as the same gesture by mouse sets them.

#include <cstdlib>

#include <AppDefs.h>
#include <BeatClock.h>
#include <InputDefs.h>
#include <ListView.h>

#include "ClipMaker.h"
#include "DropView.h"
#include "FilterListView.h"
#include "MainWindow.h"
#include "OscClient.h"
#include "PluginUIWindow.h"
#include "ProgramTestSupport.h"
#include "ScriptRead.h"
#include "VideoWindow.h"
#include "remote/RemoteControl.h"

namespace
{

// Makes two clips, starts the program with its OSC port set by the environment, and points the
// client at the port it reports. The tests then act by OSC, mouse or key and read the result from
// the views' scripting properties.
class RemoteMovieTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        directory = clipmaker::MakeTempDir("tc-remote-movie");
        // The lengths differ so that the loop's end tells which clip is loaded: 50 for the first,
        // 30 for the second.
        const int frames[] = {50, 30};
        for (int i = 0; i < 2; i++) {
            clipmaker::ClipSpec spec;
            spec.name = "clip" + std::to_string(i + 1);
            spec.extension = "mp4";
            spec.encoder = {"-c:v", "libx264", "-g", "10", "-pix_fmt", "yuv420p"};
            spec.frames = frames[i];
            std::string error;
            ASSERT_TRUE(clipmaker::MakeClip(directory, spec, &clips[i], &error)) << error;
        }
        // Has to be set before ProgramTest::SetUp brings up the program. The port is not known
        // beforehand; it is read from the status below.
        setenv("TC_OSC_PORT", "0", 1);
        ProgramTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it is checked here
        // before app is used.
        ASSERT_FALSE(HasFatalFailure());
        app->remote->Settle();
        const std::string listening = app->remote->CurrentStatus().listening;
        ASSERT_EQ(listening.rfind("127.0.0.1:", 0), 0u);
        client.SetServer(uint16_t(std::atoi(listening.c_str() + 10)));
    }

    void TearDown() override
    {
        // The program goes first, since it may still have the clips open.
        ProgramTest::TearDown();
        clipmaker::RemoveTree(directory);
    }

    int32 Int(const char* property, const char* view, const char* window = "Source 1 UI")
    {
        return script_int32(window, view, property);
    }

    // Drops both clips on the clip list of a source's settings, which are
    // open; returns the list once it shows them.
    BListView* DropClips(int32 source)
    {
        BWindow* settings = app->mainWindow->sourceUIWindows[source];
        BListView* list = nullptr;
        WithLock(settings,
                 [&] { list = dynamic_cast<BListView*>(settings->FindView("cliplist")); });
        if (list == nullptr)
            return nullptr;
        Sync();
        // Dropped with the window unlocked: the window's own thread needs that lock to handle the
        // drop. For the same reason the wait below takes the lock only for each count.
        screen->DropFiles(Centre(list), {clips[0], clips[1]});
        const bool shown = WaitUntil([&] {
            int32 rows = 0;
            WithLock(settings, [&] { rows = list->CountItems(); });
            return rows == 2;
        });
        return shown ? list : nullptr;
    }

    // Returns once the remote control has handled the message, so a check can follow directly.
    // Effects that a window completes later still need WaitUntil.
    void Send(const char* path, int32 value)
    {
        client.SendInt(path, value);
        app->remote->Settle();
    }

    std::string directory;
    std::string clips[2];
    OscClient client;
};

TEST_F(RemoteMovieTest, ClipDirectionAndPointsFollowOscAsTheyFollowTheMouse)
{
    MainWindow::MainView* view = app->mainWindow->mainView;
    client.SendStrings("/tc/patch/load", {"source1", "BasePack", "Movie Looper"});
    app->remote->Settle();
    // Settling covers the message, not the loading it starts, so the slot is waited for
    // separately.
    ASSERT_TRUE(WaitUntil([&] {
        bool occupied = false;
        WithLock(app->mainWindow, [&] { occupied = view->sourceDrops[0]->occupied; });
        return occupied;
    }));
    // A direction before any clip: it opens the settings, and is kept.
    Send("/tc/source/1/direction", 2);
    // The radio buttons are numbered one above the directions: 0 is radio1, 1 is radio2 and 2 is
    // radio3.
    EXPECT_EQ(Int("Value", "radio3"), 1);
    // Fetched only now, because the direction message is what opened this window.
    BWindow* settings = app->mainWindow->sourceUIWindows[0];
    BListView* list = DropClips(0);
    ASSERT_NE(list, nullptr);
    Sync();

    // By mouse: the second row; its loop ends at its 30th frame.
    Click(RowCentre(list, "clip2.mp4"));
    // Rows count from 0 and OSC clips from 1, so the second clip is Selection 1 here and clip 2
    // below.
    ASSERT_TRUE(WaitUntil([&] { return Int("Selection", "cliplist") == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return Int("End", "uiview") == 30; }));
    // By OSC: the first, then the second again, as the clicks left them.
    // The list takes the row at once; the clip loads on its window's next turn.
    Send("/tc/source/1/clip", 1);
    EXPECT_EQ(Int("Selection", "cliplist"), 0);
    EXPECT_TRUE(WaitUntil([&] { return Int("End", "uiview") == 50; }));
    Send("/tc/source/1/clip", 2);
    EXPECT_EQ(Int("Selection", "cliplist"), 1);
    EXPECT_TRUE(WaitUntil([&] { return Int("End", "uiview") == 30; }));

    Send("/tc/source/1/direction", 1);
    EXPECT_EQ(Int("Value", "radio2"), 1);
    EXPECT_EQ(Int("Value", "radio3"), 0);
    // Back to radio1 by mouse, after OSC had set radio2; the refused direction at the end is
    // checked against this.
    Click(Centre(settings->FindView("radio1")));
    ASSERT_TRUE(WaitUntil([&] { return Int("Value", "radio1") == 1; }));

    Send("/tc/source/1/start", 5);
    Send("/tc/source/1/end", 20);
    EXPECT_EQ(Int("Start", "uiview"), 5);
    EXPECT_EQ(Int("End", "uiview"), 20);
    // No errors so far, which makes the later counts of 3 and 7 plain totals.
    EXPECT_EQ(app->remote->CurrentStatus().errors, 0u);

    // The loop follows the tempo in whole beats, and the tempo is fed back.
    OscClient listener;
    ASSERT_TRUE(app->remote->SetFeedback("127.0.0.1:" + std::to_string(listener.Port())));
    Send("/tc/source/1/beats", 4);
    EXPECT_EQ(Int("Beats", "uiview"), 4);
    client.SendFloat("/tc/tempo", 128.0f);
    app->remote->Settle();
    double bpm = 0;
    bigtime_t anchorUs = 0;
    ASSERT_TRUE(BBeatClock::Get(&bpm, &anchorUs));
    // An exact comparison works because 128 has an exact form as a float and as a double.
    EXPECT_EQ(bpm, 128.0);
    OscReceived told;
    ASSERT_TRUE(listener.ReceiveFor("/tc/tempo", &told, 5000));
    EXPECT_EQ(told.floats, std::vector<float>{128.0f});
    EXPECT_EQ(app->remote->CurrentStatus().errors, 0u);
    // Three messages that must each be refused: 3 beats, a tempo of 1000 and a tap carrying the
    // int 1. The beats stay at 4 and the tempo at 128.
    Send("/tc/source/1/beats", 3);
    Send("/tc/tempo", 1000);
    client.SendInt("/tc/tap", 1);
    app->remote->Settle();
    EXPECT_EQ(app->remote->CurrentStatus().errors, 3u);
    EXPECT_EQ(Int("Beats", "uiview"), 4);
    ASSERT_TRUE(BBeatClock::Get(&bpm, &anchorUs));
    EXPECT_EQ(bpm, 128.0);
    Send("/tc/source/1/beats", 0);
    BBeatClock::Clear();

    // What cannot be: refused, and the loop is as it was.
    Send("/tc/source/1/clip", 3);
    Send("/tc/source/1/end", 2);
    Send("/tc/source/1/direction", 3);
    client.SendFloat("/tc/source/1/clip", 1.5f);
    app->remote->Settle();
    // The 3 errors from before and these 4; the beats of 0 sent in between were accepted.
    EXPECT_EQ(app->remote->CurrentStatus().errors, 7u);
    EXPECT_EQ(Int("Selection", "cliplist"), 1);
    EXPECT_EQ(Int("Start", "uiview"), 5);
    EXPECT_EQ(Int("End", "uiview"), 20);
    EXPECT_EQ(Int("Value", "radio1"), 1);
}

TEST_F(RemoteMovieTest, KeysInThePatchBayPlayBothSourcesAndTheMixer)
{
    MainWindow::MainView* view = app->mainWindow->mainView;
    client.SendStrings("/tc/patch/load", {"source1", "BasePack", "Movie Looper"});
    client.SendStrings("/tc/patch/load", {"source2", "BasePack", "Movie Looper"});
    client.SendStrings("/tc/patch/load", {"mixer", "BasePack", "Alpha Mixer"});
    app->remote->Settle();
    ASSERT_TRUE(WaitUntil([&] {
        bool occupied = false;
        WithLock(app->mainWindow, [&] {
            occupied = view->sourceDrops[0]->occupied && view->sourceDrops[1]->occupied &&
                       view->mixerDrop->occupied;
        });
        return occupied;
    }));
    // The direction message opens each source's settings, which DropClips needs before it can find
    // the list. It also puts both sources at direction 0, so the direction keys below have
    // something to change.
    for (int32 source = 0; source < 2; source++) {
        Send(source == 0 ? "/tc/source/1/direction" : "/tc/source/2/direction", 0);
        ASSERT_NE(DropClips(source), nullptr);
    }
    // A known start for the keys that step alpha by 8: up once to 108, then down twice to 92.
    Send("/tc/Mixer_UI/alpha", 100);
    // Waits for the screen and for the remote control after each key, so the next check sees its
    // effect.
    auto press = [&](const char* bytes, uint32 modifiers) {
        screen->TypeKey(bytes, modifiers);
        Sync();
        app->remote->Settle();
    };

    ActivatePatchBay();
    press("2", 0);
    EXPECT_EQ(Int("Selection", "cliplist", "Source 1 UI"), 1);
    EXPECT_TRUE(WaitUntil([&] { return Int("End", "uiview", "Source 1 UI") == 30; }));
    // -1 means no row is selected: the plain key reached source 1 alone.
    EXPECT_EQ(Int("Selection", "cliplist", "Source 2 UI"), -1);
    // The shifted key picks the same row as "2", but on source 2.
    press("@", B_SHIFT_KEY);
    EXPECT_EQ(Int("Selection", "cliplist", "Source 2 UI"), 1);
    press("1", 0);
    EXPECT_EQ(Int("Selection", "cliplist", "Source 1 UI"), 0);
    press("b", 0);
    EXPECT_EQ(Int("Value", "radio2", "Source 1 UI"), 1);
    press("P", B_SHIFT_KEY);
    EXPECT_EQ(Int("Value", "radio3", "Source 2 UI"), 1);
    // Checked again because the shifted key must leave source 1's direction alone.
    EXPECT_EQ(Int("Value", "radio2", "Source 1 UI"), 1);
    press("\x1d", 0);
    EXPECT_EQ(Int("Value", "alpha", "Mixer UI"), 108);
    press("\x1c", 0);
    press("\x1c", 0);
    EXPECT_EQ(Int("Value", "alpha", "Mixer UI"), 92);
    // With Ctrl a key is a shortcut, never a trigger.
    press("1", B_COMMAND_KEY | B_CONTROL_KEY);
    EXPECT_EQ(Int("Selection", "cliplist", "Source 1 UI"), 0);

    // The filter list has the keys while it has the focus.
    client.SendStrings("/tc/patch/load", {"filter", "BasePack", "Invert Filter"});
    app->remote->Settle();
    ASSERT_TRUE(WaitUntil([&] {
        int32 rows = 0;
        WithLock(app->mainWindow, [&] { rows = view->filterList->CountItems(); });
        return rows == 1;
    }));
    Click(RowCentre(view->filterList, "Invert Filter"));
    bool focused = false;
    WithLock(app->mainWindow,
             [&] { focused = app->mainWindow->CurrentFocus() == view->filterList; });
    // Without the focus on the list, the unchanged values below would prove nothing about who gets
    // the keys.
    ASSERT_TRUE(focused);
    press("\x1d", 0);
    press("2", 0);
    // In the patch bay these two keys would have given 100 and row 1.
    EXPECT_EQ(Int("Value", "alpha", "Mixer UI"), 92);
    EXPECT_EQ(Int("Selection", "cliplist", "Source 1 UI"), 0);

    // The output window takes them too.
    Click(PicturePoint(app->outputWindow, 10, 10));
    Click(PicturePoint(app->outputWindow, 10, 10));
    // Row 0 is still selected here, so a change to row 1 can only come from this key.
    press("2", 0);
    EXPECT_EQ(Int("Selection", "cliplist", "Source 1 UI"), 1);
}

} // namespace
