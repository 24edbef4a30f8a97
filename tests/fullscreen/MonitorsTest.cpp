// The Fullscreen Output on a desk of two monitors: each one's own modes in
// the resolution menu after the table's, a monitor menu, and the frame on
// the monitor chosen, laid as the Fit menu says. The controls are set
// through the scripting protocol, as set-ups and performers' scripts do.

#include <string>
#include <vector>

#include <AppDefs.h>
#include <Application.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <TCPlugin.h>

#include "FullScreenOut.h"
#include "FullScreenTestSupport.h"
#include "FullScreenUI.h"
#include "VideoScreen.h"

namespace {

class MonitorsTest : public FullScreenTest {
protected:
    void SetUp() override
    {
        // A 1280 x 1024 desk monitor beside a 1920 x 1080 projector.
        kit_private::headless_options options;
        options.width = 3200;
        options.height = 1080;
        options.monitors = {
            {"desk", BRect(0, 0, 1279, 1023), {{1280, 1024}, {1024, 768}, {800, 600}}},
            {"projector", BRect(1280, 0, 3199, 1079), {{1920, 1080}, {1280, 720}}},
        };
        kit_private::set_display(new kit_private::HeadlessDisplay(options));
        screen = kit_private::headless_display();
        app = new BApplication("application/x-vnd.tapioca-circus-monitors-test");
        record = static_cast<tc_output_plugin*>(instantiate_fullscreen_output(nullptr));
        data = static_cast<fullscreen_output_private*>(record->data);
        window = new BWindow(BRect(20, 20, 219, 119), "Output UI", B_TITLED_WINDOW, 0);
        ui = record->getUI(record);
        window->AddChild(ui);
        window->Show();
        Sync();
    }

    void TearDown() override
    {
        window->Lock();
        ui->RemoveSelf();
        window->Quit();
        record->free(record);
        delete record;
        Sync();
        delete app;
        FullScreenTest::TearDown();
    }

    // Chooses the item labelled `label` of a menu field, as a script does.
    void Choose(const char* field, const char* label)
    {
        BMessage set(B_SET_PROPERTY);
        set.AddSpecifier("Value");
        set.AddSpecifier("View", field);
        set.AddString("data", label);
        BMessage reply;
        ASSERT_EQ(BMessenger(window).SendMessage(&set, &reply), B_OK);
        int32 error = B_ERROR;
        reply.FindInt32("error", &error);
        ASSERT_EQ(error, B_OK) << field << " " << label;
        Sync();
    }

    std::vector<std::string> Labels(const char* field)
    {
        std::vector<std::string> labels;
        window->Lock();
        BMenu* menu = static_cast<BMenuField*>(window->FindView(field))->Menu();
        for (int32 i = 0; i < menu->CountItems(); i++)
            labels.push_back(menu->ItemAt(i)->Label() ? menu->ItemAt(i)->Label() : "");
        window->Unlock();
        return labels;
    }

    void Start()
    {
        BMessenger(ui).SendMessage(TC_FULLSCREEN_START);
        Sync();
    }

    // A frame of one colour, through the plug-in.
    void Output(int32 width, int32 height, uint32 colour)
    {
        BBitmap frame(BRect(0, 0, width - 1, height - 1), 0, B_RGB32);
        uint32* words = static_cast<uint32*>(frame.Bits());
        for (int32 i = 0; i < frame.BytesPerRow() / 4 * height; i++)
            words[i] = colour;
        record->output(record, &frame);
        // The screen's presenter shows the buffer at its own pace.
        const bigtime_t end = system_time() + 5000000;
        while (system_time() < end && (screen->PixelAt(2240, 540) & 0xFFFFFF) != colour) {
            snooze(5000);
            Sync();
        }
    }

    BApplication* app = nullptr;
    tc_output_plugin* record = nullptr;
    fullscreen_output_private* data = nullptr;
    BWindow* window = nullptr;
    BView* ui = nullptr;
};

TEST_F(MonitorsTest, EachMonitorOffersItsOwnModesAfterTheTable)
{
    const std::vector<std::string> table = {"640x480x32bpp", "800x600x32bpp", "1024x768x32bpp",
                                            ""};
    std::vector<std::string> desk = table;
    desk.insert(desk.end(), {"1280x1024x32bpp", "1024x768x32bpp", "800x600x32bpp"});
    EXPECT_EQ(Labels("menu"), desk);
    EXPECT_EQ(Labels("monitor"),
              (std::vector<std::string>{"Monitor 1 (desk)", "Monitor 2 (projector)"}));
    EXPECT_EQ(Labels("fit"), (std::vector<std::string>{"Stretch", "Letterbox", "Fill"}));

    Choose("monitor", "Monitor 2 (projector)");
    std::vector<std::string> projector = table;
    projector.insert(projector.end(), {"1920x1080x32bpp", "1280x720x32bpp"});
    EXPECT_EQ(Labels("menu"), projector);
}

TEST_F(MonitorsTest, TheFrameGoesToTheChosenMonitorInTheChosenFit)
{
    Choose("monitor", "Monitor 2 (projector)");
    Choose("menu", "1920x1080x32bpp");
    ASSERT_NE(data->screen, nullptr);
    Choose("fit", "Letterbox");
    Start();
    ASSERT_TRUE(data->screen->connected);
    EXPECT_EQ(data->screen->screenWidth, 1920);

    Output(640, 480, 0x00FF8800);
    // On the projector, whole in a 1440 x 1080 box with bars beside it.
    EXPECT_EQ(screen->PixelAt(2240, 540) & 0xFFFFFF, 0xFF8800u);
    EXPECT_EQ(screen->PixelAt(1280 + 240 + 1, 540) & 0xFFFFFF, 0xFF8800u);
    EXPECT_EQ(screen->PixelAt(1280 + 100, 540) & 0xFFFFFF, 0u);
    EXPECT_EQ(screen->PixelAt(3199 - 100, 540) & 0xFFFFFF, 0u);
    // The desk monitor keeps its windows.
    EXPECT_EQ(screen->PixelAt(600, 900) & 0xFFFFFF,
              kit_private::HeadlessDisplay::kDesktopColor & 0xFFFFFF);

    Choose("fit", "Fill");
    Output(640, 480, 0x000088FF);
    EXPECT_EQ(screen->PixelAt(1280 + 100, 540) & 0xFFFFFF, 0x0088FFu);
}

TEST_F(MonitorsTest, ATableModeOnTheSecondMonitorFollowsIt)
{
    Choose("monitor", "Monitor 2 (projector)");
    ASSERT_NE(data->screen, nullptr) << "640 x 480 fits the projector";
    Start();
    ASSERT_TRUE(data->screen->connected);
    Output(640, 480, 0x0000FF00);
    // Twice 640 x 480, centred on the projector.
    EXPECT_EQ(screen->PixelAt(2240, 540) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(screen->PixelAt(1280 + 300, 540) & 0xFFFFFF, 0u);
}

} // namespace
