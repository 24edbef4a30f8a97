// The whole program played from an OSC client: the same gestures as by
// mouse, the same frames out; feedback for changes made by hand; and
// whatever arrives that is not a good message is answered and counted.

#include <cstdlib>
#include <cstring>

#include <AppDefs.h>
#include <TCPlugin.h>

#include "DropView.h"
#include "FilterListView.h"
#include "GraphicsPipeline.h"
#include "MainWindow.h"
#include "OscClient.h"
#include "PluginUIWindow.h"
#include "ProgramTestSupport.h"
#include "ScriptRead.h"
#include "VideoWindow.h"
#include "remote/RemoteControl.h"

namespace
{

int32 red(uint32 word)
{
    return int32((word >> 16) & 0xFF);
}

class RemoteProgramTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        setenv("TC_OSC_PORT", "0", 1);
        ProgramTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        app->remote->Settle();
        const std::string listening = app->remote->CurrentStatus().listening;
        ASSERT_EQ(listening.rfind("127.0.0.1:", 0), 0u) << app->remote->CurrentStatus().problem;
        client.SetServer(uint16_t(std::atoi(listening.c_str() + 10)));
    }

    MainWindow::MainView* View() { return app->mainWindow->mainView; }

    // Everything sent so far has been handled.
    void Settle() { app->remote->Settle(); }

    int32 OutputRed()
    {
        Sync();
        return red(Pixel(PicturePoint(app->outputWindow, 100, 100)));
    }

    bool OutputRedBecomes(int32 value)
    {
        return WaitUntil([&] { return std::abs(OutputRed() - value) <= 1; });
    }

    bool SlotsFilled(int32 sources, bool mixer, int32 filters)
    {
        return WaitUntil([&] {
            bool filled = false;
            WithLock(app->mainWindow, [&] {
                filled = View()->sourceDrops[0]->occupied == (sources > 0) &&
                         View()->sourceDrops[1]->occupied == (sources > 1) &&
                         View()->mixerDrop->occupied == mixer &&
                         View()->filterList->CountItems() == filters;
            });
            return filled && (app->pipeline->InstanceAt(TC_MIXER_PLUGIN, 0) != nullptr) == mixer;
        });
    }

    // Source 1 is red 0 and the background, source 2 red 255: the output's
    // red is the mixer's alpha.
    void LoadTwoPatternsAndTheMixer()
    {
        client.SendStrings("/tc/patch/load", {"source1", "pattern_source", "Pattern Quick"});
        client.SendStrings("/tc/patch/load", {"source2", "pattern_source", "Pattern Quick"});
        client.SendStrings("/tc/patch/load", {"mixer", "BasePack", "Alpha Mixer"});
        Settle();
        ASSERT_TRUE(SlotsFilled(2, true, 0));
        ASSERT_TRUE(WaitUntil([&] { return app->pipeline->InstanceAt(TC_SOURCE_PLUGIN, 1); }));
        ASSERT_TRUE(OutputRedBecomes((255 * 127) >> 8));
    }

    int32 ScriptValue(const char* window, const char* view)
    {
        return script_int32(window, view, "Value");
    }

    OscClient client;
};

TEST_F(RemoteProgramTest, TheAlphaSliderMovesTheOutputAsTheMouseDoes)
{
    LoadTwoPatternsAndTheMixer();

    // The settings window need not be open: the address opens it.
    client.SendInt("/tc/Mixer_UI/alpha", 200);
    Settle();
    EXPECT_TRUE(OutputRedBecomes((255 * 200) >> 8));
    client.SendFloat("/tc/Mixer_UI/alpha", 0.25f);
    Settle();
    EXPECT_TRUE(OutputRedBecomes((255 * 64) >> 8));
    EXPECT_EQ(ScriptValue("Mixer UI", "alpha"), 64);

    // A click on the slider's bar by hand; the same value from OSC then
    // gives the same frame.
    BView* slider = FindView(app->mainWindow->mixerUIWindow, "alpha");
    ASSERT_NE(slider, nullptr);
    BRect frame = ScreenFrame(slider);
    Click(BPoint(frame.left + frame.Width() * 0.8f, frame.top + frame.Height() * 0.6f));
    ASSERT_TRUE(WaitUntil([&] { return ScriptValue("Mixer UI", "alpha") != 64; }));
    const int32 byHand = ScriptValue("Mixer UI", "alpha");
    ASSERT_TRUE(OutputRedBecomes((255 * byHand) >> 8));
    const int32 handRed = OutputRed();
    client.SendInt("/tc/Mixer_UI/alpha", 10);
    Settle();
    ASSERT_TRUE(OutputRedBecomes((255 * 10) >> 8));
    client.SendInt("/tc/Mixer_UI/alpha", byHand);
    Settle();
    EXPECT_TRUE(WaitUntil([&] { return OutputRed() == handRed; }));
    EXPECT_EQ(app->remote->CurrentStatus().errors, 0u);

    // A fader moved fast: every value counted, the last one set.
    const uint64 before = app->remote->CurrentStatus().messages;
    for (int32 value = 0; value < 50; value++)
        client.SendInt("/tc/Mixer_UI/alpha", value);
    client.SendInt("/tc/Mixer_UI/alpha", 77);
    Settle();
    EXPECT_EQ(app->remote->CurrentStatus().messages - before, 51u);
    EXPECT_EQ(ScriptValue("Mixer UI", "alpha"), 77);
    EXPECT_TRUE(OutputRedBecomes((255 * 77) >> 8));
}

TEST_F(RemoteProgramTest, AFilterIsLoadedSetAndUnloaded)
{
    LoadTwoPatternsAndTheMixer();
    client.SendInt("/tc/Mixer_UI/alpha", 255);
    Settle();
    ASSERT_TRUE(OutputRedBecomes(254));

    client.SendStrings("/tc/patch/load", {"filter", "BasePack", "Channel Whacker Filter"});
    Settle();
    ASSERT_TRUE(SlotsFilled(2, true, 1));
    // The filter's settings show as a performer opens them: row, then "UI".
    ActivatePatchBay();
    Click(RowCentre(View()->filterList, "Channel Whacker Filter"));
    Click(Centre(app->mainWindow->FindView("filterui")));
    ASSERT_TRUE(WaitUntil([&] {
        bool shown = false;
        WithLock(app->mainWindow->filterUIWindow,
                 [&] { shown = app->mainWindow->filterUIWindow->FindView("red") != nullptr; });
        return shown;
    }));
    // The remote control has walked the windows since.
    Settle();

    client.SendFloat("/tc/Filter_UI/red", 0.0f);
    Settle();
    EXPECT_TRUE(OutputRedBecomes(0));
    client.SendInt("/tc/Filter_UI/red", 255);
    Settle();
    EXPECT_TRUE(OutputRedBecomes(254));
    client.SendInt("/tc/Filter_UI/red", 0);
    Settle();
    EXPECT_TRUE(OutputRedBecomes(0));

    client.SendStrings("/tc/patch/unload", {"filter1"});
    Settle();
    ASSERT_TRUE(SlotsFilled(2, true, 0));
    EXPECT_TRUE(OutputRedBecomes(254));
    EXPECT_EQ(app->remote->CurrentStatus().errors, 0u);

    // Unloading what is not there is refused and said so.
    client.SendStrings("/tc/patch/unload", {"filter1"});
    OscReceived answer;
    ASSERT_TRUE(client.ReceiveFor("/tc/error", &answer, 5000));
    ASSERT_EQ(answer.strings.size(), 2u);
    EXPECT_EQ(answer.strings[0], "/tc/patch/unload");
    EXPECT_NE(answer.strings[1].find("empty"), std::string::npos) << answer.strings[1];
}

TEST_F(RemoteProgramTest, MouseChangesAreFedBack)
{
    LoadTwoPatternsAndTheMixer();
    OscClient listener;
    ASSERT_TRUE(app->remote->SetFeedback("127.0.0.1:" + std::to_string(listener.Port())));
    // The client speaks once, and is told of changes from then on.
    client.SendInt("/tc/Mixer_UI/alpha", 30);
    Settle();
    ASSERT_TRUE(listener.ReceiveValue("/tc/Mixer_UI/alpha", 30, 5000));

    BView* slider = FindView(app->mainWindow->mixerUIWindow, "alpha");
    ASSERT_NE(slider, nullptr);
    BRect frame = ScreenFrame(slider);
    Click(BPoint(frame.left + frame.Width() * 0.7f, frame.top + frame.Height() * 0.6f));
    ASSERT_TRUE(WaitUntil([&] { return ScriptValue("Mixer UI", "alpha") != 30; }));
    const int32 byHand = ScriptValue("Mixer UI", "alpha");
    EXPECT_TRUE(listener.ReceiveValue("/tc/Mixer_UI/alpha", byHand, 5000));
    EXPECT_TRUE(client.ReceiveValue("/tc/Mixer_UI/alpha", byHand, 5000));
}

TEST_F(RemoteProgramTest, BadMessagesAreAnsweredCountedAndNeverActedOn)
{
    LoadTwoPatternsAndTheMixer();
    client.SendInt("/tc/Mixer_UI/alpha", 100);
    Settle();
    ASSERT_TRUE(OutputRedBecomes((255 * 100) >> 8));
    const RemoteControl::Status before = app->remote->CurrentStatus();

    struct Case {
        const char* what;
        std::vector<char> datagram;
    };
    std::vector<Case> cases;
    auto message = [](const char* path, lo_message m) {
        size_t size = 0;
        void* data = lo_message_serialise(m, path, nullptr, &size);
        std::vector<char> bytes(static_cast<char*>(data), static_cast<char*>(data) + size);
        free(data);
        lo_message_free(m);
        return bytes;
    };
    lo_message good = lo_message_new();
    lo_message_add_int32(good, 7);
    std::vector<char> whole = message("/tc/Mixer_UI/alpha", good);
    cases.push_back({"truncated", std::vector<char>(whole.begin(), whole.end() - 4)});
    std::vector<char> tags = whole;
    // The type tag ",i" made ",x", a type OSC does not have.
    tags[(std::strlen("/tc/Mixer_UI/alpha") / 4 + 1) * 4 + 1] = 'x';
    cases.push_back({"unknown type tag", tags});
    lo_message text = lo_message_new();
    lo_message_add_string(text, "loud");
    cases.push_back({"string for a value", message("/tc/Mixer_UI/alpha", text)});
    lo_message huge = lo_message_new();
    lo_message_add_string(huge, std::string(60000, 'x').c_str());
    cases.push_back({"huge string", message("/tc/Mixer_UI/alpha", huge)});
    lo_message unknown = lo_message_new();
    lo_message_add_int32(unknown, 1);
    cases.push_back({"unknown address", message("/tc/Nowhere/nothing", unknown)});
    cases.push_back({"no OSC at all", std::vector<char>(37, '\x7f')});
    lo_message nan = lo_message_new();
    lo_message_add_float(nan, NAN);
    cases.push_back({"not a number", message("/tc/Mixer_UI/alpha", nan)});

    for (const Case& c : cases) {
        client.SendRaw(c.datagram.data(), c.datagram.size());
        OscReceived answer;
        EXPECT_TRUE(client.ReceiveFor("/tc/error", &answer, 5000)) << c.what;
    }
    Settle();
    const RemoteControl::Status after = app->remote->CurrentStatus();
    EXPECT_EQ(after.messages - before.messages, cases.size());
    EXPECT_EQ(after.errors - before.errors, cases.size());
    EXPECT_EQ(ScriptValue("Mixer UI", "alpha"), 100);
    EXPECT_TRUE(OutputRedBecomes((255 * 100) >> 8));
}

TEST_F(RemoteProgramTest, AFloodIsCountedAndTheShowGoesOn)
{
    LoadTwoPatternsAndTheMixer();
    const RemoteControl::Status before = app->remote->CurrentStatus();
    lo_message m = lo_message_new();
    lo_message_add_int32(m, 1);
    size_t size = 0;
    void* data = lo_message_serialise(m, "/tc/Flood/nothing", nullptr, &size);
    constexpr uint64 kFlood = 100000;
    for (uint64 i = 0; i < kFlood; i++)
        client.SendRaw(data, size);
    free(data);
    lo_message_free(m);
    // The system tells of what it dropped with the next datagram it delivers.
    Settle();
    client.SendInt("/tc/Mixer_UI/alpha", 180);
    Settle();
    const RemoteControl::Status after = app->remote->CurrentStatus();
    // What the system had no room for is counted as dropped, the rest as
    // messages refused; the last one is taken.
    EXPECT_EQ(after.messages - before.messages + after.dropped - before.dropped, kFlood + 1);
    EXPECT_EQ(after.errors - before.errors, after.messages - before.messages - 1);
    // The show goes on: the change reaches the output.
    EXPECT_TRUE(OutputRedBecomes((255 * 180) >> 8));
}

} // namespace
