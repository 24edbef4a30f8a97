// The settings views in a window of the headless display, operated with the
// pointer and the keyboard as a person would; their effect is read back
// through the instance's own processing slot.

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <thread>

#include "AddonImage.h"
#include "ClipMaker.h"
#include "ListView.h"
#include "MessageLog.h"
#include "RetiredFrames.h"
#include "HeadlessDisplay.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "OS.h"
#include "RadioButton.h"
#include "Slider.h"
#include "Window.h"

using namespace kit_private;

namespace
{

constexpr uint32 rgb(uint32 red, uint32 green, uint32 blue)
{
    return red << 16 | green << 8 | blue;
}

// Runs f under the window's lock, which is needed to touch the views of a window that is already
// showing. The result is stored before the unlock, so f has to return something; callers with
// nothing to report return 0.
template <typename F> auto locked(BWindow* window, F f)
{
    window->Lock();
    auto result = f();
    window->Unlock();
    return result;
}

// Fixture that shows one settings view in a window on a display of its own. A test passes the view
// to Host, works it with Click and DragThumb, and calls Close before it frees the plugin instance
// the view belongs to. The helpers share window and view; window is null while nothing is hosted.
class SettingsWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        headless_options options;
        options.width = 640;
        options.height = 480;
        set_display(new HeadlessDisplay(options));
        screen = headless_display();
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override
    {
        // Has to come while the display is still installed. If the test has closed the window
        // itself, window is null and only the sync remains.
        Close();
        set_display(nullptr);
    }

    // As the host does before the instance may free its view: take the view
    // out of the window, then close the window.
    void Close()
    {
        if (window != nullptr && window->Lock()) {
            // A window deletes the views still attached to it, so the view is detached first and
            // stays with its instance. Quit wants the lock held and ends the window together with
            // its lock, which is why no Unlock follows.
            view->RemoveSelf();
            window->Quit();
        }
        window = nullptr;
        Sync();
    }

    // A settings window of the view's preferred size (and room below it), shown.
    void Host(BView* settings, float roomBelow = 0)
    {
        view = settings;
        float width = 0, height = 0;
        view->GetPreferredSize(&width, &height);
        // The window is as large as the view prefers, plus the extra height, and cannot be
        // resized, so the positions of the controls stay put.
        window = new BWindow(BRect(40, 40, 40 + width, 40 + height + roomBelow), "settings",
                             B_TITLED_WINDOW, B_NOT_RESIZABLE);
        window->AddChild(view);
        window->Show();
        Sync();
    }
    void Sync()
    {
        screen->Sync();
        screen->Sync();
    }
    BPoint Centre(BView* child)
    {
        // Positions are read under the lock and converted to screen coordinates, which is what the
        // pointer works in; the floor gives a whole pixel.
        return locked(window, [&] {
            BRect r = child->ConvertToScreen(child->Bounds());
            return BPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
        });
    }
    void Click(BPoint where)
    {
        screen->MovePointer(where);
        screen->Click(where);
        Sync();
    }
    // Drags a slider's thumb to an end of its bar, through the snooze amount.
    void DragThumb(BSlider* slider, bool toRight)
    {
        BPoint from, to;
        locked(window, [&] {
            BRect thumb = slider->ThumbFrame(), bar = slider->BarFrame();
            BPoint centre((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
            from = slider->ConvertToScreen(centre);
            // Aims 20 past the end of the bar, so that the thumb is pushed against its limit and
            // cannot stop a value short of it.
            to =
                slider->ConvertToScreen(BPoint(toRight ? bar.right + 20 : bar.left - 20, centre.y));
            return 0;
        });
        screen->MovePointer(from);
        screen->PressButtons(1);
        Sync();
        // Goes in quarters, the last of which lands exactly on to.x. Each pause of 35000
        // microseconds is longer than the sliders' snooze amount of 33000, so the slider gets to
        // see every step.
        for (int32 i = 1; i <= 4; i++) {
            screen->MovePointer(BPoint(from.x + (to.x - from.x) * i / 4, from.y));
            Sync();
            snooze(35000);
        }
        screen->ReleaseButtons();
        Sync();
    }

    HeadlessDisplay* screen = nullptr;
    BWindow* window = nullptr;
    BView* view = nullptr;
};

std::unique_ptr<BBitmap> solid(uint32 value)
{
    // 8 by 6 pixels, so row 5, column 7 is the last one.
    auto frame = std::make_unique<BBitmap>(BRect(0, 0, 7, 5), B_RGB32);
    fill(frame.get(), value);
    return frame;
}

TEST_F(SettingsWindowTest, AlphaMixerRadioAndSlider)
{
    AddonImage addon(addon_path("BasePack"));
    tc_plugin* descriptor = addon.Find("Alpha Mixer");
    ASSERT_NE(descriptor, nullptr);
    auto* mixer = static_cast<tc_mixer_plugin*>(descriptor->instantiate(nullptr));
    Host(mixer->getUI(mixer));

    auto red = solid(rgb(255, 0, 0)), green = solid(rgb(0, 255, 0)), out = solid(0);
    // Mixes with whatever settings the instance has now, so each gesture below can be checked by
    // its effect on a pixel.
    auto mixed = [&] {
        mixer->mix(mixer, red.get(), green.get(), out.get());
        return *pixel(out.get(), 5, 7);
    };
    auto* slider = dynamic_cast<BSlider*>(view->FindView("alpha"));
    ASSERT_NE(slider, nullptr);

    DragThumb(slider, false);
    EXPECT_EQ(locked(window, [&] { return slider->Value(); }), 0);
    EXPECT_EQ(mixed(), rgb(255, 0, 0));
    // At alpha 0 only the background shows, so choosing the second source turns the result from
    // red to green.
    Click(Centre(view->FindView("radio2")));
    EXPECT_EQ(
        locked(window,
               [&] { return dynamic_cast<BRadioButton*>(view->FindView("radio2"))->Value(); }),
        1);
    EXPECT_EQ(mixed(), rgb(0, 255, 0));
    // Now red lies over green at 255 and gives 65025 >> 8 = 254, while green keeps 255 >> 8 = 0.
    // Going back to the first source swaps the two roles.
    DragThumb(slider, true);
    EXPECT_EQ(mixed(), rgb(254, 0, 0));
    Click(Centre(view->FindView("radio1")));
    EXPECT_EQ(mixed(), rgb(0, 254, 0));

    // The view must be out of the window before the instance is freed.
    Close();
    mixer->free(mixer);
    delete mixer;
}

// The pipeline thread reads the settings while the window thread changes
// them, with no lock between the two (run under the thread sanitizer too).
TEST_F(SettingsWindowTest, SettingsChangeWhileThePipelineMixesAndFilters)
{
    AddonImage addon(addon_path("BasePack"));
    auto* mixer = static_cast<tc_mixer_plugin*>(addon.Find("Alpha Mixer")->instantiate(nullptr));
    auto* filter =
        static_cast<tc_filter_plugin*>(addon.Find("Channel Whacker Filter")->instantiate(nullptr));
    BView* whackerView = filter->getUI(filter);
    // The 160 make room for the second view: placed at 80 with a preferred height of 149 it ends
    // at 229, which is this view's 69 plus 160.
    Host(mixer->getUI(mixer), 160);
    locked(window, [&] {
        whackerView->MoveTo(0, 80);
        window->AddChild(whackerView);
        return 0;
    });
    Sync();

    std::atomic<bool> running{true};
    // Starts before the first gesture, so all three changes arrive while frames are being
    // processed. The thread has bitmaps of its own; only the two instances are shared.
    std::thread pipeline([&] {
        auto a = solid(rgb(255, 0, 0)), b = solid(rgb(0, 255, 0)), out = solid(0);
        while (running.load()) {
            mixer->mix(mixer, a.get(), b.get(), out.get());
            filter->filter(filter, out.get());
        }
    });
    DragThumb(dynamic_cast<BSlider*>(view->FindView("alpha")), true);
    Click(Centre(view->FindView("radio2")));
    DragThumb(dynamic_cast<BSlider*>(whackerView->FindView("blue")), false);
    running = false;
    // From here on this thread alone uses the instances, so the settings can be checked and both
    // can be freed.
    pipeline.join();

    // Alpha 255 over the second source, then blue removed.
    auto a = solid(rgb(255, 0, 255)), b = solid(rgb(0, 255, 255)), out = solid(0);
    // The second source is the background: red gives 65025 >> 8 = 254 and green 255 >> 8 = 0. Blue
    // is 255 in both frames and stays 255, so there is something left for the filter to remove.
    mixer->mix(mixer, a.get(), b.get(), out.get());
    EXPECT_EQ(*pixel(out.get(), 0, 0), rgb(254, 0, 255));
    filter->filter(filter, out.get());
    EXPECT_EQ(*pixel(out.get(), 0, 0), rgb(254, 0, 0));

    // Close detaches only the view given to Host. This one has to be taken out by hand, or the
    // window would delete it while the filter still owns it.
    locked(window, [&] { return whackerView->RemoveSelf(); });
    Close();
    filter->free(filter);
    delete filter;
    mixer->free(mixer);
    delete mixer;
}

TEST_F(SettingsWindowTest, ExperimentalMixerMenuChoosesTheOperation)
{
    AddonImage addon(addon_path("Blendlab"));
    tc_plugin* descriptor = addon.Find("Experimental Mixer");
    ASSERT_NE(descriptor, nullptr);
    auto* mixer = static_cast<tc_mixer_plugin*>(descriptor->instantiate(nullptr));
    Host(mixer->getUI(mixer));

    auto* field = dynamic_cast<BMenuField*>(view->FindView("menu"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(locked(window, [&] { return field->Menu()->ItemAt(0)->IsMarked(); }));
    EXPECT_STREQ(locked(window, [&] { return field->MenuLabel(); }), "add");

    auto a = solid(rgb(200, 10, 0)), b = solid(rgb(100, 20, 0)), out = solid(0);
    locked(window, [&] {
        // The keys go to the focused view. Space opens the menu, 0x1f is the down arrow and moves
        // from "add" to "sub", and Enter chooses it.
        field->MakeFocus(true);
        return 0;
    });
    screen->TypeKey(" ");
    Sync();
    screen->TypeKey("\x1f");
    Sync();
    screen->TypeKey("\n");
    Sync();
    EXPECT_STREQ(locked(window, [&] { return field->MenuLabel(); }), "sub");
    mixer->mix(mixer, a.get(), b.get(), out.get());
    // 200 - 100 = 100 in red, and 10 - 20 is held at 0 in green. With the second source as
    // background the subtraction turns round and gives 0 and 10.
    EXPECT_EQ(*pixel(out.get(), 0, 0), rgb(100, 0, 0));

    Click(Centre(view->FindView("radio2")));
    mixer->mix(mixer, a.get(), b.get(), out.get());
    EXPECT_EQ(*pixel(out.get(), 0, 0), rgb(0, 10, 0));

    Close();
    mixer->free(mixer);
    delete mixer;
}

TEST_F(SettingsWindowTest, ChannelSliderDraggedToItsLeftEndRemovesTheChannel)
{
    AddonImage addon(addon_path("BasePack"));
    tc_plugin* descriptor = addon.Find("Channel Whacker Filter");
    ASSERT_NE(descriptor, nullptr);
    auto* filter = static_cast<tc_filter_plugin*>(descriptor->instantiate(nullptr));
    Host(filter->getUI(filter));
    // Host does not ask for this flag, so the test makes sure that the window has it once the view
    // is attached.
    EXPECT_TRUE(locked(window, [&] { return (window->Flags() & B_ASYNCHRONOUS_CONTROLS) != 0; }));

    auto* green = dynamic_cast<BSlider*>(view->FindView("green"));
    ASSERT_NE(green, nullptr);
    DragThumb(green, false);
    auto frame = solid(rgb(90, 180, 250));
    filter->filter(filter, frame.get());
    EXPECT_EQ(*pixel(frame.get(), 5, 7), rgb(90, 0, 250));

    DragThumb(green, true);
    // Filtering works in place, so a new frame is needed. Green coming back to 180 shows that the
    // factor is set from the position and not multiplied onto the earlier 0.
    frame = solid(rgb(90, 180, 250));
    filter->filter(filter, frame.get());
    EXPECT_EQ(*pixel(frame.get(), 5, 7), rgb(90, 180, 250));

    Close();
    filter->free(filter);
    delete filter;
}

// Clip changes replace the movie looper's frame bitmap while its preview may
// still have 'draw's of the old one queued. Here the preview is held still
// while a clip plays and two more are chosen one after the other; once let
// go it reads every frame it was sent, which the address sanitizer checks
// were all still alive, and each carries a frame of its clip.
TEST_F(SettingsWindowTest, MovieLooperFramesOutliveTheDrawsThatNameThem)
{
    const std::string directory = clipmaker::MakeTempDir("tc-frames-");
    std::vector<std::string> clips;
    const struct {
        const char* name;
        int width, height;
    } specs[] = {{"a", 64, 48}, {"b", 32, 32}, {"c", 48, 16}};
    // The three sizes differ, so a bitmap made for one clip does not fit the next.
    for (const auto& spec : specs) {
        clipmaker::ClipSpec clip{spec.name, "mkv", {"-c:v", "ffv1"}, spec.width, spec.height, 50, 50, 1};
        std::string path, error;
        ASSERT_TRUE(clipmaker::MakeClip(directory, clip, &path, &error)) << error;
        clips.push_back(path);
    }

    // gateLock guards held, and the preview thread waits on gateChanged until the test clears it.
    // The counters are atomic because both threads use them.
    std::mutex gateLock;
    std::condition_variable gateChanged;
    bool held = true;
    std::atomic<int> blocked{0}, unreadable{0}, drawn{0};
    auto* preview = new MessageLog("preview");
    preview->SetHook([&](BMessage* message) {
        BBitmap* frame = frame_of_draw(message);
        if (frame == nullptr)
            return;
        {
            // The lock covers only the wait. The frame is read after it is released, which is the
            // moment when a bitmap freed too early would be touched.
            std::unique_lock<std::mutex> lock(gateLock);
            blocked++;
            gateChanged.notify_all();
            gateChanged.wait(lock, [&] { return !held; });
        }
        const BRect bounds = frame->Bounds();
        // The bounds are inclusive, hence the + 1 for width and height in pixels. A negative
        // result means that no frame number could be read.
        if (clipmaker::ReadFrameNumber(frame->Bits(), bounds.IntegerWidth() + 1,
                                       bounds.IntegerHeight() + 1, frame->BytesPerRow()) < 0)
            unreadable++;
        drawn++;
    });
    preview->Run();
    auto* pipeline = new MessageLog("pipeline");
    pipeline->Run();

    AddonImage addon(addon_path("BasePack"));
    tc_plugin* descriptor = addon.Find("Movie Looper");
    ASSERT_NE(descriptor, nullptr);
    tc_source_args args{new BMessenger(pipeline), new BMessenger(preview), 0};
    auto* looper = static_cast<tc_source_plugin*>(descriptor->instantiate(&args));
    ASSERT_NE(looper, nullptr);
    // run occupies its thread until exit is called, so it cannot be made on the test's own thread.
    std::thread run([looper] { looper->run(looper); });
    Host(looper->getUI(looper));
    BView* list = view->FindView("cliplist");
    ASSERT_NE(list, nullptr);
    screen->DropFiles(Centre(list), clips);
    Sync();
    auto row = [&](int32 index) {
        return locked(window, [&] {
            auto* clipList = static_cast<BListView*>(list);
            const BRect frame = clipList->ConvertToScreen(clipList->ItemFrame(index));
            return BPoint(std::floor(frame.left + 10), std::floor((frame.top + frame.bottom) / 2));
        });
    };
    ASSERT_EQ(locked(window, [&] { return static_cast<BListView*>(list)->CountItems(); }), 3);

    // The first clip plays into the held preview until two more frames wait
    // behind the one it holds.
    Click(row(0));
    {
        std::unique_lock<std::mutex> lock(gateLock);
        // Waits until the preview is stuck at the gate with a frame in hand; changing clips
        // earlier might find no draw outstanding.
        ASSERT_TRUE(gateChanged.wait_for(lock, std::chrono::seconds(5), [&] { return blocked > 0; }));
    }
    const bigtime_t first = looper->nextFrameTime(looper);
    // Waits for the looper's clock to move on by two frame times of 20000 microseconds each.
    while (looper->nextFrameTime(looper) < first + 2 * 20000)
        snooze(1000);
    Click(row(1));
    Click(row(2));
    {
        std::lock_guard<std::mutex> lock(gateLock);
        // Cleared under the lock, so that the preview cannot check held and then miss the
        // notification.
        held = false;
        gateChanged.notify_all();
    }
    // Four draws are the held one, the two queued behind it and at least one more after the gate
    // opened.
    ASSERT_TRUE(preview->WaitFor([&](const std::vector<BMessage>&) { return drawn >= 4; }));

    // The order matters: stop the looper and join its thread, let the preview finish the draws
    // that still name frames, detach the view, and only then free the instance.
    looper->exit(looper);
    run.join();
    wait_until_drawn(BMessenger(preview));
    Close();
    looper->free(looper);
    delete looper;
    EXPECT_EQ(unreadable, 0);
    // The hook refers to locals of this test, so the preview has to stop before they go out of
    // scope.
    preview->Stop();
    pipeline->Stop();
    clipmaker::RemoveTree(directory);
}

} // namespace
