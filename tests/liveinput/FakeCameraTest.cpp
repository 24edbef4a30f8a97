// Camera listing against a camera the test program fakes (FakeCamera.cpp):
// its card name, its sizes and rates in order, its metadata node left out,
// and the settings view offering it with its modes.

#include <gtest/gtest.h>

#include <unistd.h>

#include "CaptureDevices.h"
#include "ClipMaker.h"
#include "ControlsTestSupport.h"
#include "LiveChoice.h"
#include "LiveInputUI.h"
#include "LiveStream.h"
#include "LiveViewTest.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "OS.h"

namespace
{

// Gives each test a folder that stands in for the device directory. Its entries are links to
// /dev/null and /dev/zero, since the fake ioctl picks its answers by the path the opened
// descriptor leads to, which is the link's target.
class FakeCameraTest : public LiveViewTest
{
protected:
    void SetUp() override
    {
        LiveViewTest::SetUp();
        unsetenv("DISPLAY");
        folder = clipmaker::MakeTempDir("tc-live-dev-");
        ASSERT_EQ(symlink("/dev/null", (folder + "/video0").c_str()), 0);
        ASSERT_EQ(symlink("/dev/zero", (folder + "/video1").c_str()), 0);
    }
    void TearDown() override
    {
        LiveViewTest::TearDown();
        clipmaker::RemoveTree(folder);
    }

    std::string folder;
    // Outlives the view, which reads it until it is deleted.
    LiveChoice choice;
};

TEST_F(FakeCameraTest, ACameraIsListedWithItsSizesAndRatesLargestFirst)
{
    std::vector<capture_device_info> devices;
    ASSERT_EQ(get_video_devices(folder.c_str(), &devices), B_OK);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].path, BString((folder + "/video0").c_str()));
    EXPECT_STREQ(devices[0].name.String(), "Stage Camera");
    // The third number is the frame period in microseconds, rounded down: 1000000 / 30 = 33333, 60
    // a second gives 16666 and 15 gives 66666. The fake spreads 640 by 480 over two pixel formats,
    // one with rates of 30 and 15, the other with a range up to 60, and the list merges them,
    // fastest first.
    const std::vector<capture_mode> expected = {
        {1280, 720, 33333}, {640, 480, 16666}, {640, 480, 33333},
        {640, 480, 66666},  {320, 240, 33333},
    };
    EXPECT_EQ(devices[0].modes, expected);

    capture_device_info metadata;
    // The second node reports metadata capture only, so asking for it directly is refused as well.
    EXPECT_EQ(get_video_device((folder + "/video1").c_str(), &metadata), B_MEDIA_NO_HANDLER);
}

TEST_F(FakeCameraTest, TheViewOffersTheCameraAndItsModes)
{
    Host(new LiveInputUI(BRect(0, 0, 299, 139), "uiview", &choice, folder.c_str()), true);
    auto* mode = dynamic_cast<BMenuField*>(view->FindView("mode"));
    const std::string camera = "Stage Camera (" + folder + "/video0)";
    EXPECT_EQ(Labels("input")[1], camera);
    Pick("input", camera);
    uint64 generation = 0;
    live_source source;
    bool chosen = false;
    ASSERT_TRUE(choice.Take(&generation, &source, &chosen));
    EXPECT_TRUE(chosen);
    EXPECT_EQ(source.kind, B_LIVE_DEVICE);
    EXPECT_EQ(source.address, BString((folder + "/video0").c_str()));
    // Picking the camera without picking a mode selects the first one listed, the largest.
    EXPECT_EQ(source.mode, (capture_mode{1280, 720, 33333}));
    EXPECT_EQ(with_lock(window, [&] { return mode->Menu()->CountItems(); }), 5);
    // Item 3 is the mode {640, 480, 66666}, shown as a rate of 15.
    EXPECT_EQ(with_lock(window, [&] { return std::string(mode->Menu()->ItemAt(3)->Label()); }),
              "640 × 480, 15 fps");

    Pick("mode", "320 × 240");
    ASSERT_TRUE(choice.Take(&generation, &source, &chosen));
    EXPECT_EQ(source.mode, (capture_mode{320, 240, 33333}));
}

TEST_F(FakeCameraTest, ACameraInUseElsewhereSaysItIsBusy)
{
    live_source source;
    source.kind = B_LIVE_DEVICE;
    source.address = (folder + "/video0").c_str();
    source.mode = {640, 480, 33333};
    BLiveStream stream(source);
    live_status status;
    bigtime_t deadline = system_time() + 10000000;
    // The status is polled until the reason appears or ten seconds have passed, and is read at
    // least once.
    do {
        snooze(2000);
        stream.GetStatus(&status);
    } while (status.reason != "device busy" && system_time() < deadline);
    EXPECT_STREQ(status.reason.String(), "device busy");
    // The fake answers the listing questions but fails other video requests with EBUSY, so the
    // camera can be listed yet not captured from. The stream is expected to keep trying rather
    // than give up.
    EXPECT_EQ(status.state, B_LIVE_RECONNECTING);
    EXPECT_EQ(status.error, B_BUSY);
}

} // namespace
