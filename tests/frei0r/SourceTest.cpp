// A frei0r source's frame loop on a thread of its own, as a source thread
// runs it, talking to stand-ins for the pipeline and the preview window.

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "Frei0rSettingsView.h"
#include "Frei0rSource.h"
#include "Frei0rTestSupport.h"
#include "Menu.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "MessageLog.h"
#include "TCMessages.h"
#include "TCPlugin.h"

namespace
{

// Runs one source record the way its host would, through the function pointers in the record.
// SetUp builds it for slot 1 and starts its run loop on a second thread; what it announces arrives
// in the pipeline log and its draws in the preview log, and the tests wait on those. Settings are
// changed through the record's view, and the effect's own counters show what reached it.
class Frei0rSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pipeline = new MessageLog("pipeline");
        pipeline->Run();
        preview = new MessageLog("preview");
        preview->Run();
        tc_source_args args{new BMessenger(pipeline), new BMessenger(preview), 1};
        record = static_cast<tc_source_plugin*>(
            frei0r_source_instantiate(effect_named("Source Probe"), &args));
        ASSERT_NE(record, nullptr);
        // run does not return until exit is called, so it needs a thread to itself.
        runner = std::thread([this] { record->run(record); });
    }
    void TearDown() override
    {
        // The loop must have ended before its record is freed, and the logs go last because the
        // source posts to them.
        Exit();
        record->free(record);
        delete record;
        pipeline->Stop();
        preview->Stop();
    }

    void Exit()
    {
        // Lets a test end the loop early and TearDown call this again: after the join the thread
        // is no longer joinable.
        if (!runner.joinable())
            return;
        record->exit(record);
        runner.join();
    }

    // Chooses a menu item of the settings view as the menu would send it.
    void Choose(const char* field, const char* label)
    {
        BView* view = record->getUI(record);
        BMenuField* menuField = dynamic_cast<BMenuField*>(view->FindView(field));
        ASSERT_NE(menuField, nullptr) << field;
        BMenuItem* item = menuField->Menu()->FindItem(label);
        ASSERT_NE(item, nullptr) << label;
        view->MessageReceived(item->Message());
    }

    MessageLog* pipeline;
    MessageLog* preview;
    tc_source_plugin* record = nullptr;
    std::thread runner;
};

TEST_F(Frei0rSourceTest, AnnouncesItselfAndDrawsItsFrames)
{
    ASSERT_TRUE(pipeline->WaitForCount(TC_SOURCE_READY, 1));
    const std::vector<BMessage> told = pipeline->Messages();
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told[0].what, TC_FRAMERATE_CHANGED);
    int64 period = 0;
    EXPECT_EQ(told[0].FindInt64("framerate", &period), B_OK);
    // Microseconds for 30 frames a second, 1000000 / 30 rounded down.
    EXPECT_EQ(period, 33333);
    EXPECT_EQ(told[1].what, TC_FRAME_SIZE_CHANGED);
    EXPECT_EQ(told[2].what, TC_SOURCE_READY);
    for (const BMessage& message : told) {
        int32 which = -1;
        EXPECT_EQ(message.FindInt32("which", &which), B_OK);
        EXPECT_EQ(which, 1);
    }
    // A BRect includes its last row and column, so this is 640x480.
    EXPECT_EQ(record->outputSize(record), BRect(0, 0, 639, 479));
    EXPECT_GT(record->nextFrameTime(record), 0);

    ASSERT_TRUE(preview->WaitForCount(TC_DRAW, 3));
    // Held while the frame is examined, so the source does not draw into it meanwhile.
    record->lock(record);
    BBitmap* frame = record->getFrame(record);
    ASSERT_NE(frame, nullptr);
    void* drawn = nullptr;
    EXPECT_EQ(preview->Messages().back().FindPointer("bitmap", &drawn), B_OK);
    EXPECT_EQ(drawn, frame);
    // RGBA8888: red the time, green the level 0.5, blue 0x40.
    EXPECT_EQ(*pixel_at(frame, 479, 639) & 0xFFFF, 0x8040u);
    record->unlock(record);
}

TEST_F(Frei0rSourceTest, TakesANewRateAndSizeFromItsSettings)
{
    ASSERT_TRUE(pipeline->WaitForCount(TC_SOURCE_READY, 1));
    EffectCounters counters("source_probe.so");
    Choose("size", "320 × 240");
    Choose("rate", "10 frames a second");
    ASSERT_TRUE(pipeline->WaitFor([](const std::vector<BMessage>& messages) {
        for (const BMessage& message : messages) {
            int64 period = 0;
            // The first announcement, of 33333, is in the log as well, so the wait looks for the
            // new period and not just another message.
            if (message.what == TC_FRAMERATE_CHANGED &&
                message.FindInt64("framerate", &period) == B_OK && period == 100000)
                return true;
        }
        return false;
    }));
    // 'fmsz' follows the new 'fmrt'.
    EXPECT_TRUE(pipeline->WaitForCount(TC_FRAME_SIZE_CHANGED, 2));
    EXPECT_EQ(record->outputSize(record), BRect(0, 0, 319, 239));
    // Two further draws from here, so the effect has certainly run at the new size before its
    // counters are read.
    ASSERT_TRUE(preview->WaitForCount(TC_DRAW, count_of(preview->Messages(), TC_DRAW) + 2));
    EXPECT_EQ(counters.Width(), 320u);
    EXPECT_EQ(counters.Height(), 240u);
}

TEST_F(Frei0rSourceTest, ItsTimeIsTheSumOfItsFramesPeriods)
{
    ASSERT_TRUE(preview->WaitForCount(TC_DRAW, 5));
    EffectCounters counters("source_probe.so");
    // Stopped before reading, so that the time and the update count belong to the same last frame.
    // The first frame is at time 0, hence one period fewer than frames: 5 updates give 0.133332.
    Exit();
    EXPECT_NEAR(counters.Time(), (counters.Updates() - 1) * 0.033333, 1e-9)
        << counters.Updates() << " frames";
}

TEST_F(Frei0rSourceTest, ExitReturnsWhileStopped)
{
    ASSERT_TRUE(pipeline->WaitForCount(TC_SOURCE_READY, 1));
    record->stop(record);
    record->start(record);
    // Left stopped on purpose: the check is in TearDown, whose join would hang if exit did not
    // wake the loop.
    record->stop(record);
}

} // namespace
