// The generated settings views in a window of the headless display,
// operated with the pointer as a person would; what they set is read back
// through the effect's own frames.

#include <gtest/gtest.h>

#include <frei0r.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "CheckBox.h"
#include "Frei0rInstance.h"
#include "Frei0rSettingsView.h"
#include "Frei0rTestSupport.h"
#include "HeadlessDisplay.h"
#include "OS.h"
#include "ParameterSlider.h"
#include "StringView.h"
#include "TextControl.h"
#include "Window.h"

using namespace kit_private;

namespace
{

// Puts the settings view of the parameter probe effect in a window on a headless display and works
// it with simulated pointer and keys. A changed control writes to the instance's parameters, and
// Frame runs the effect once, which paints its parameters into the first pixels of row 0, where
// the tests read them. Tests that use controls call Host first, and Sync after input lets the
// window catch up before anything is checked. A last test, without the fixture, checks only the
// layout.
class SettingsViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        headless_options options;
        options.width = 1024;
        options.height = 768;
        // The display has to be in place before the view and window are made.
        set_display(new HeadlessDisplay(options));
        screen = headless_display();
        ASSERT_NE(screen, nullptr);
        instance.reset(Frei0rInstance::Create(effect_named("Parameter Probe")));
        ASSERT_NE(instance, nullptr);
        // The view keeps working on the instance's own parameters, so the instance must outlive
        // it; TearDown deletes the view while the instance still stands.
        view = new Frei0rSettingsView(instance->Info(), &instance->Parameters(), nullptr);
    }
    void TearDown() override
    {
        if (window != nullptr && window->Lock()) {
            // Taken out first because a window deletes its children when it quits, and the view is
            // deleted below whether or not it was ever hosted.
            view->RemoveSelf();
            window->Quit();
        }
        delete view;
        Sync();
        set_display(nullptr);
    }

    void Host()
    {
        float width = 0, height = 0;
        view->GetPreferredSize(&width, &height);
        window = new BWindow(BRect(20, 20, 20 + width, 20 + height), "Filter UI",
                             B_FLOATING_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_NOT_ZOOMABLE);
        window->AddChild(view);
        window->Show();
        Sync();
    }
    void Sync()
    {
        screen->Sync();
        screen->Sync();
    }
    template <class T> T* Child(const char* name)
    {
        // A view of the right name but another class counts as missing too.
        T* found = dynamic_cast<T*>(view->FindView(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    BPoint OnScreen(BView* child, BPoint point)
    {
        // A view's coordinates may only be converted with its window locked.
        window->Lock();
        const BPoint where = child->ConvertToScreen(point);
        window->Unlock();
        return where;
    }
    void Click(BPoint where)
    {
        screen->MovePointer(where);
        screen->Click(where);
        Sync();
    }
    void DragThumbToTheRight(BSlider* slider)
    {
        window->Lock();
        // Both frames are read once, before the drag, since the thumb moves with it.
        const BRect thumb = slider->ThumbFrame(), bar = slider->BarFrame();
        const BPoint centre((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
        const BPoint from = slider->ConvertToScreen(centre);
        // Aims 20 pixels past the end of the bar, so the slider stops at its maximum whatever the
        // rounding.
        const BPoint to = slider->ConvertToScreen(BPoint(bar.right + 20, centre.y));
        // Unlocked before the pointer moves, as the window's thread needs the lock to handle the
        // events that Sync waits for.
        window->Unlock();
        screen->MovePointer(from);
        screen->PressButtons(1);
        Sync();
        for (int32 i = 1; i <= 4; i++) {
            // Four equal steps: from x 100 to 300 the pointer stops at 150, 200, 250 and 300.
            screen->MovePointer(BPoint(from.x + (to.x - from.x) * i / 4, from.y));
            Sync();
        }
        screen->ReleaseButtons();
        Sync();
    }
    // One frame through the effect, as the pipeline thread runs it.
    std::unique_ptr<BBitmap> Frame()
    {
        auto frame = std::make_unique<BBitmap>(BRect(0, 0, 63, 63), B_RGB32);
        const HostFrame host(frame.get());
        // Prepare sets the size and the number of inputs, so it comes before the frame is taken;
        // Run then writes its result over the same bitmap.
        EXPECT_TRUE(instance->Prepare(64, 64, 1));
        instance->Frames().TakeFrame(host.bits, host.bytesPerRow, 0);
        instance->Run(0, host.bits, host.bytesPerRow);
        return frame;
    }

    HeadlessDisplay* screen = nullptr;
    std::unique_ptr<Frei0rInstance> instance;
    Frei0rSettingsView* view = nullptr;
    // Stays null until Host, which is how TearDown knows whether there is a window to close.
    BWindow* window = nullptr;
};

TEST_F(SettingsViewTest, OneControlPerPartStartingAtTheDefaults)
{
    Host();
    window->Lock();
    EXPECT_EQ(Child<BCheckBox>("switch")->Value(), B_CONTROL_ON);
    EXPECT_STREQ(Child<ParameterSlider>("amount")->Label(), "amount: 0.250");
    // Sliders count in thousandths, so 0.5 stands at 500 and 0.125 at 125.
    EXPECT_EQ(Child<ParameterSlider>("tint:Red")->Value(), 1000);
    EXPECT_EQ(Child<ParameterSlider>("tint:Green")->Value(), 500);
    EXPECT_EQ(Child<ParameterSlider>("tint:Blue")->Value(), 0);
    EXPECT_EQ(Child<ParameterSlider>("spot:X")->Value(), 750);
    EXPECT_EQ(Child<ParameterSlider>("spot:Y")->Value(), 125);
    EXPECT_STREQ(Child<BTextControl>("label")->Text(), "hello");
    bool explained = false;
    for (int32 i = 0; BView* child = view->ChildAt(i); i++)
        if (BStringView* text = dynamic_cast<BStringView*>(child)) {
            const std::string line = text->Text();
            // Compares only the beginning of the line, so the explanation may go on or wrap after
            // these words.
            explained = explained || line.rfind("How much of it there is", 0) == 0;
        }
    window->Unlock();
    EXPECT_TRUE(explained) << "the amount's explanation";

    auto frame = Frame();
    // Values are scaled to 255 and rounded: the switch gives 0xFF, the amount 0.25 gives 63.75 and
    // so 0x40, and a green of 0.5 gives 0x80. The spot has X 0.75 as 0xBF in the low byte and Y
    // 0.125 as 0x20 above it; the label shows as its length.
    EXPECT_EQ(*pixel_at(frame.get(), 0, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(*pixel_at(frame.get(), 0, 1) & 0xFFFFFF, 0x000040u);
    EXPECT_EQ(*pixel_at(frame.get(), 0, 2) & 0xFFFFFF, 0xFF8000u);
    EXPECT_EQ(*pixel_at(frame.get(), 0, 3) & 0xFFFFFF, 0x0020BFu);
    EXPECT_EQ(*pixel_at(frame.get(), 0, 4) & 0xFFFFFF, 5u) << "the label reaches the effect";
}

TEST_F(SettingsViewTest, AChangeReachesTheEffectAtTheNextFrame)
{
    Host();
    BCheckBox* box = Child<BCheckBox>("switch");
    window->Lock();
    const BRect boxBounds = box->Bounds();
    window->Unlock();
    // Six pixels in from the left edge at half height, which lands on the box itself.
    Click(OnScreen(box, BPoint(boxBounds.left + 6, (boxBounds.top + boxBounds.bottom) / 2)));
    DragThumbToTheRight(Child<ParameterSlider>("amount"));
    DragThumbToTheRight(Child<ParameterSlider>("tint:Blue"));
    window->Lock();
    EXPECT_STREQ(Child<ParameterSlider>("amount")->Label(), "amount: 1.000");
    window->Unlock();

    auto frame = Frame();
    EXPECT_EQ(*pixel_at(frame.get(), 0, 0) & 0xFF, 0u) << "switched off";
    EXPECT_EQ(*pixel_at(frame.get(), 0, 1) & 0xFF, 255u) << "amount at its end";
    // Red and green keep their defaults, so moving one part of a colour must not disturb the
    // others.
    EXPECT_EQ(*pixel_at(frame.get(), 0, 2) & 0xFFFFFF, 0xFF80FFu) << "blue tint at its end";
}

TEST_F(SettingsViewTest, TextTypedInTheFieldReachesTheEffectWithEnter)
{
    Host();
    BTextControl* field = Child<BTextControl>("label");
    window->Lock();
    const BRect text = field->TextFrame();
    window->Unlock();
    // Taking the focus selects the text, which the typing replaces.
    Click(OnScreen(field, BPoint(text.left + 4, (text.top + text.bottom) / 2)));
    window->Lock();
    field->SelectAll();
    window->Unlock();
    for (const char* key : {"a", "b", "c"})
        screen->TypeKey(key);
    Sync();
    // Still the length of "hello"; Enter is what commits the three typed letters.
    EXPECT_EQ(*pixel_at(Frame().get(), 0, 4) & 0xFF, 5u) << "nothing goes before Enter";
    screen->TypeKey("\n");
    Sync();
    EXPECT_EQ(*pixel_at(Frame().get(), 0, 4) & 0xFF, 3u);
}

TEST_F(SettingsViewTest, ChangesWhileTheEffectRunsWaitForTheNextFrame)
{
    // The probe aborts if a value is set while it updates.
    std::atomic<bool> done{false};
    // Stands in for the pipeline thread, running frames without pause while the loop below sets
    // the amount, parameter 1, from the test's thread.
    std::thread pipeline([&] {
        while (!done)
            Frame();
    });
    for (int i = 0; i < 2000; i++) {
        Frei0rValue value = instance->Parameters().Value(1);
        value.x = (i % 100) / 100.0;
        instance->Parameters().SetValue(1, value);
    }
    done = true;
    // Joined before the last frame, so that Frame never runs on two threads at once.
    pipeline.join();
    Frei0rValue last = instance->Parameters().Value(1);
    auto frame = Frame();
    // The loop ends at i 1999, so the amount is 0.99 and the pixel 252, from 252.45.
    EXPECT_EQ(*pixel_at(frame.get(), 0, 1) & 0xFF, uint32(std::lround(last.x * 255)));
}

TEST(Frei0rSettingsLayout, ALongListFlowsIntoColumnsThatDoNotOverlap)
{
    Frei0rEffectInfo info{
        "", "Many", "", "Forty parameters", F0R_PLUGIN_TYPE_FILTER, F0R_COLOR_MODEL_BGRA8888,
        1,  0,      {}};
    // The types go round frei0r's bool, double, colour and position, and every third parameter has
    // an explanation, so controls of unequal height are mixed.
    for (int32 i = 0; i < 40; i++)
        info.params.push_back({"p" + std::to_string(i), i % 4,
                               i % 3 == 0 ? "An explanation long enough to need a second line "
                                            "and then some more words than two lines can hold"
                                          : ""});
    Frei0rParameters parameters(info.params);
    Frei0rSettingsView view(info, &parameters, nullptr);
    float width, height;
    // Laid out without a window: the children's frames are already final once the view has been
    // asked for its size.
    view.GetPreferredSize(&width, &height);
    EXPECT_GT(width, 600) << "more than two columns";
    EXPECT_LT(height, 560);
    const BRect bounds(0, 0, width, height);
    for (int32 i = 0; BView* a = view.ChildAt(i); i++) {
        EXPECT_TRUE(bounds.Contains(a->Frame())) << a->Name();
        // Starting at i + 1 compares each pair of children once and none with itself.
        for (int32 j = i + 1; BView* b = view.ChildAt(j); j++)
            EXPECT_FALSE(a->Frame().Intersects(b->Frame())) << a->Name() << " " << b->Name();
    }
}

} // namespace
