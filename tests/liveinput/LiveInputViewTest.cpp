// The live input's settings view on the headless screen, used with the
// pointer and the keyboard: what it lists, and how it tells the state of
// the input it was given.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "Button.h"
#include "ClipMaker.h"
#include "ControlsTestSupport.h"
#include "LiveChoice.h"
#include "LiveInputUI.h"
#include "LivePluginHost.h"
#include "LiveViewTest.h"
#include "LocalPort.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "StreamSender.h"
#include "StringView.h"
#include "TextControl.h"

namespace
{

class LiveInputViewTest : public LiveViewTest
{
protected:
    void SetUp() override
    {
        LiveViewTest::SetUp();
        // The X screen is listed only where there is one; here there is none.
        unsetenv("DISPLAY");
    }
    void TearDown() override
    {
        LiveViewTest::TearDown();
        unsetenv("TC_LIVE_URLS");
    }

    // Outlives the view, which reads it until it is deleted.
    LiveChoice choice;
};

TEST_F(LiveInputViewTest, AFolderWithoutCamerasListsTheStreamsOnly)
{
    setenv("TC_LIVE_URLS", "tcp://127.0.0.1:9 srt://127.0.0.1:5000?mode=caller", 1);
    const std::string folder = clipmaker::MakeTempDir("tc-live-dev-");
    Host(new LiveInputUI(BRect(0, 0, 299, 139), "uiview", &choice, folder.c_str()), true);

    std::vector<std::string> labels = Labels("input");
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[0], "None");
    EXPECT_EQ(labels[1], "tcp://127.0.0.1:9");
    EXPECT_EQ(labels[2], "srt://127.0.0.1:5000?mode=caller");
    for (const std::string& label : labels)
        EXPECT_EQ(label.find("/dev"), std::string::npos) << label;

    // Files named like cameras are still none, also after "Refresh".
    std::ofstream(folder + "/video0") << "not a camera\n";
    ASSERT_EQ(symlink("/dev/null", (folder + "/video1").c_str()), 0);
    Click(OnScreen(view->FindView("refresh")));
    EXPECT_EQ(Labels("input"), labels);
    EXPECT_TRUE(Labels("mode").empty());
    EXPECT_FALSE(choice.Status().chosen);
    clipmaker::RemoveTree(folder);
}

TEST_F(LiveInputViewTest, TellsWhyTheChosenStreamDoesNotPlayAndWhenNothingIsChosen)
{
    const std::string refused =
        "tcp://127.0.0.1:" + std::to_string(testservers::FreeLocalPort(false));
    setenv("TC_LIVE_URLS", refused.c_str(), 1);
    LivePluginHost& host = Plugin();
    Host(host.record->getUI(host.record));
    EXPECT_EQ(Text("state"), "No input");

    Pick("input", refused);
    EXPECT_TRUE(WaitForText("state", "Reconnecting: connection refused")) << Text("state");
    EXPECT_EQ(Text("counts"), "Shown 0, dropped 0");
    EXPECT_TRUE(host.data->choice.Status().chosen);

    Pick("input", "None");
    EXPECT_TRUE(WaitForText("state", "No input")) << Text("state");
    EXPECT_FALSE(host.data->choice.Status().chosen);
    EXPECT_EQ(host.record->getFrame(host.record), nullptr);
}

TEST_F(LiveInputViewTest, AnAddressTypedInTheFieldIsPlayedAndJoinsTheMenu)
{
    const std::string typed =
        "tcp://127.0.0.1:" + std::to_string(testservers::FreeLocalPort(false));
    LivePluginHost& host = Plugin();
    Host(host.record->getUI(host.record));
    BTextControl* field = dynamic_cast<BTextControl*>(view->FindView("url"));
    ASSERT_NE(field, nullptr);
    Click(OnScreen(field));
    for (char c : typed)
        Type(std::string(1, c).c_str());
    EXPECT_FALSE(host.data->choice.Status().chosen) << "nothing goes before Enter";
    Type("\n");
    EXPECT_TRUE(WaitForText("state", "Reconnecting: connection refused")) << Text("state");
    EXPECT_TRUE(host.data->choice.Status().chosen);
    const std::vector<std::string> labels = Labels("input");
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[1], typed);

    // Chosen from the menu, a stream shows in the field; "None" empties it.
    Pick("input", "None");
    EXPECT_TRUE(WaitForText("state", "No input")) << Text("state");
    EXPECT_EQ(with_lock(window, [&] { return std::string(field->Text()); }), "");
    Pick("input", typed);
    EXPECT_EQ(with_lock(window, [&] { return std::string(field->Text()); }), typed);
}

} // namespace
