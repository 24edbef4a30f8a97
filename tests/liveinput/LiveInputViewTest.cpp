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
#include "MenuField.h"
#include "MenuItem.h"
#include "StreamSender.h"
#include "StringView.h"

namespace
{

class LiveInputViewTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // The X screen is listed only where there is one; here there is none.
        unsetenv("DISPLAY");
    }
    void TearDown() override
    {
        if (window != nullptr)
            with_lock(window, [&] { return view->RemoveSelf(); });
        ControlsTest::TearDown();
        unsetenv("TC_LIVE_URLS");
    }

    void Host(BView* settings)
    {
        view = settings;
        float width = 0, height = 0;
        view->GetPreferredSize(&width, &height);
        window = MakeWindow(BRect(40, 40, 40 + width, 40 + height), "Live Input");
        with_lock(window, [&] {
            window->AddChild(view);
            return 0;
        });
        Show(window);
    }

    std::vector<std::string> Labels(const char* field)
    {
        return with_lock(window, [&] {
            std::vector<std::string> labels;
            BMenu* menu = dynamic_cast<BMenuField*>(view->FindView(field))->Menu();
            for (int32 i = 0; i < menu->CountItems(); i++)
                labels.push_back(menu->ItemAt(i)->Label());
            return labels;
        });
    }

    // With the keyboard, as a person without a mouse: open the menu, walk
    // from the marked item to the one wanted, take it.
    void Pick(const char* field, const std::string& label)
    {
        std::vector<std::string> labels = Labels(field);
        auto wanted = std::find(labels.begin(), labels.end(), label);
        ASSERT_NE(wanted, labels.end()) << label;
        auto* menuField = dynamic_cast<BMenuField*>(view->FindView(field));
        int32 marked = with_lock(window, [&] { return menuField->Menu()->FindMarkedIndex(); });
        with_lock(window, [&] {
            menuField->MakeFocus(true);
            return 0;
        });
        Type(" ");
        for (int32 i = std::max<int32>(marked, 0); i < wanted - labels.begin(); i++)
            Type("\x1f");
        Type("\n");
    }

    std::string Text(const char* name)
    {
        return with_lock(window, [&] {
            return std::string(dynamic_cast<BStringView*>(view->FindView(name))->Text());
        });
    }

    // The view tells the state four times a second.
    bool WaitForText(const char* name, const std::string& text)
    {
        bigtime_t deadline = system_time() + 10000000;
        while (system_time() < deadline) {
            Sync();
            if (Text(name) == text)
                return true;
            snooze(20000);
        }
        return false;
    }

    BWindow* window = nullptr;
    BView* view = nullptr;
};

TEST_F(LiveInputViewTest, AFolderWithoutCamerasListsTheStreamsOnly)
{
    setenv("TC_LIVE_URLS", "tcp://127.0.0.1:9 srt://127.0.0.1:5000?mode=caller", 1);
    const std::string folder = clipmaker::MakeTempDir("tc-live-dev-");
    LiveChoice choice;
    Host(new LiveInputUI(BRect(0, 0, 299, 139), "uiview", &choice, folder.c_str()));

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
    const std::string refused = "tcp://127.0.0.1:" + std::to_string(live_test::FreePort(false));
    setenv("TC_LIVE_URLS", refused.c_str(), 1);
    LivePluginHost host;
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

} // namespace
