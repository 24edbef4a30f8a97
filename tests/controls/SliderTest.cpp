// Sliders: dragging, modification messages, keys, the value hook and geometry.

#include <atomic>

#include "ControlsTestSupport.h"
#include "InterfaceDefs.h"
#include "Slider.h"

namespace
{

// Counts the calls of the value hook, as a settings view's slider does.
class CountingSlider : public BSlider
{
public:
    CountingSlider(BRect frame, BMessage* message, std::atomic<int32>* lastValue)
        : BSlider(frame, "alpha", "Alpha", message, 0, 255, B_BLOCK_THUMB), fLast(lastValue)
    {
    }
    void SetValue(int32 value) override
    {
        // The base class stores the value first, so what is read back below is the value after
        // limiting: SetValue(-20) records 0. Calls that change nothing are counted too.
        BSlider::SetValue(value);
        calls++;
        *fLast = Value();
    }
    // Atomic because a drag sets the value on the window's thread while the test reads the count
    // without a lock.
    std::atomic<int32> calls{0};

private:
    std::atomic<int32>* fLast;
};

int64 when_of(const BMessage& m)
{
    // Stays -1 when the field is missing; two such messages would be 0 apart and fail the spacing
    // check.
    int64 when = -1;
    m.FindInt64("when", &when);
    return when;
}

} // namespace

TEST_F(ControlsTest, SliderDragSendsModificationsThenTheInvocationOnRelease)
{
    RecordingWindow* w = MakeWindow(BRect(20, 20, 319, 119));
    std::atomic<int32> last{-1};
    // The invocation and the modification message have different codes, so the log shows which of
    // them was sent.
    auto* slider = new CountingSlider(BRect(10, 10, 270, 60), new BMessage('chch'), &last);
    slider->SetModificationMessage(new BMessage('seta'));
    slider->SetSnoozeAmount(5000);
    Panel(w)->AddChild(slider);
    Show(w);

    // The press has to land on the thumb's centre, so that the drag starts from where the thumb
    // is.
    BRect thumb = with_lock(w, [&] { return slider->ThumbFrame(); });
    BPoint start =
        OnScreen(slider, BPoint((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2));
    BRect bar = with_lock(w, [&] { return slider->BarFrame(); });
    BPoint end = OnScreen(slider, BPoint((bar.left + bar.right) / 2, start.y));
    // start.y was already a screen coordinate, so the conversion above is right for x alone.
    // Setting y again keeps the drag level.
    end.y = start.y;

    screen->MovePointer(start);
    screen->PressButtons(B_PRIMARY_MOUSE_BUTTON);
    Sync();
    // Each of the six moves is followed by 6000 microseconds, longer than the snooze of 5000, so
    // throttling does not swallow the modifications.
    for (int32 i = 1; i <= 6; i++) {
        screen->MovePointer(BPoint(start.x + (end.x - start.x) * i / 6, start.y));
        Sync();
        snooze(6000);
    }
    screen->ReleaseButtons();
    Sync();

    ASSERT_TRUE(log.WaitFor(3));
    std::vector<BMessage> got = log.Take();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.back().what, uint32('chch'));
    // Stops one short of the end, where the invocation is. Writing i + 1 < size avoids subtracting
    // from an unsigned size.
    for (size_t i = 0; i + 1 < got.size(); i++) {
        EXPECT_EQ(got[i].what, uint32('seta'));
        void* source = nullptr;
        EXPECT_EQ(got[i].FindPointer("source", &source), B_OK);
        EXPECT_EQ(source, slider);
        // The first message has none before it to be measured against.
        if (i > 0) {
            EXPECT_GE(when_of(got[i]) - when_of(got[i - 1]), 5000);
        }
    }
    int32 value = with_lock(w, [&] { return slider->Value(); });
    // The middle of 0 to 255 is 127.5; the margin of 2 allows for whole pixels.
    EXPECT_NEAR(value, 128, 2);
    EXPECT_EQ(last.load(), value);
    EXPECT_GE(slider->calls.load(), 3);
}

TEST_F(ControlsTest, SliderThrottlesModificationsAndStillReportsTheLastValue)
{
    RecordingWindow* w = MakeWindow(BRect(20, 20, 319, 119));
    std::atomic<int32> last{-1};
    auto* slider = new CountingSlider(BRect(10, 10, 270, 60), nullptr, &last);
    slider->SetModificationMessage(new BMessage('seta'));
    // One second is meant to outlast the whole drag, so after the first modification the later
    // ones are held back.
    slider->SetSnoozeAmount(1000000);
    Panel(w)->AddChild(slider);
    Show(w);

    BRect bar = with_lock(w, [&] { return slider->BarFrame(); });
    BPoint from = OnScreen(slider, BPoint(bar.left, (bar.top + bar.bottom) / 2));
    BPoint to = OnScreen(slider, BPoint(bar.right, (bar.top + bar.bottom) / 2));
    Drag(from, to, 10);
    // Without an invocation message the last value still reaches the target.
    ASSERT_TRUE(log.WaitFor(2));
    std::vector<BMessage> got = log.Take();
    // Exactly two: the first change is sent at once, and the final value follows when the button
    // is released.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].what, uint32('seta'));
    EXPECT_EQ(got[1].what, uint32('seta'));
    EXPECT_EQ(with_lock(w, [&] { return slider->Value(); }), 255);
    EXPECT_EQ(last.load(), 255);
}

TEST_F(ControlsTest, SliderArrowKeysStepWhenFocused)
{
    struct Case {
        const char* key;
        int32 increment;
        int32 expected;
    };
    // Each case starts from 100, so a right arrow gives 101 and an up arrow with increment 10
    // gives 110. Home and end ignore the increment and go to the limits.
    const Case cases[] = {
        {"\x1d", 1, 101},  // right
        {"\x1c", 1, 99},   // left
        {"\x1e", 10, 110}, // up, a larger step
        {"\x1f", 10, 90},  // down
        {"\x01", 1, 0},    // home
        {"\x04", 1, 255},  // end
    };
    for (const Case& c : cases) {
        // A new window and slider for each key, so that no case builds on the value left by
        // another.
        RecordingWindow* w = MakeWindow(BRect(20, 20, 319, 119));
        auto* slider = new BSlider(BRect(10, 10, 270, 60), "red", "Red", new BMessage('chch'), 0,
                                   255, B_TRIANGLE_THUMB);
        Panel(w)->AddChild(slider);
        with_lock(w, [&] {
            slider->SetValue(100);
            slider->SetKeyIncrementValue(c.increment);
            slider->MakeFocus(true);
        });
        Show(w);
        Type(c.key);
        // The key is a control character, so its number is printed on failure.
        ASSERT_TRUE(log.WaitFor(1)) << int(c.key[0]);
        EXPECT_EQ(log.Take()[0].what, uint32('chch'));
        EXPECT_EQ(with_lock(w, [&] { return slider->Value(); }), c.expected) << int(c.key[0]);
    }
}

TEST_F(ControlsTest, SliderValueAndPositionStayInRange)
{
    std::atomic<int32> last{-1};
    CountingSlider slider(BRect(0, 0, 200, 40), nullptr, &last);
    // The hook's value changes as well, which shows that SetPosition goes through the overridden
    // SetValue.
    slider.SetPosition(1.0f);
    EXPECT_EQ(slider.Value(), 255);
    EXPECT_EQ(last.load(), 255);
    EXPECT_FLOAT_EQ(slider.Position(), 1.0f);
    slider.SetValue(-20);
    EXPECT_EQ(slider.Value(), 0);
    slider.SetValue(127);
    // The position is the value's share of the range: 127 / 255 is about 0.498.
    EXPECT_NEAR(slider.Position(), 127.0f / 255.0f, 1e-6);
    // Positions above 1 are limited like values, so 2.0 ends at 255.
    slider.SetPosition(2.0f);
    EXPECT_EQ(slider.Value(), 255);
    // A snooze of 1 microsecond is raised to the smallest one allowed, 5000.
    slider.SetSnoozeAmount(1);
    EXPECT_EQ(slider.SnoozeAmount(), 5000);

    // The thumb sits on the bar at the value's place.
    BRect bar = slider.BarFrame();
    // At both limits the thumb's centre, not its edge, meets the end of the bar, within a pixel.
    slider.SetValue(0);
    EXPECT_NEAR((slider.ThumbFrame().left + slider.ThumbFrame().right) / 2, bar.left, 1);
    slider.SetValue(255);
    EXPECT_NEAR((slider.ThumbFrame().left + slider.ThumbFrame().right) / 2, bar.right, 1);
    EXPECT_TRUE(slider.Bounds().Contains(bar));
}

TEST_F(ControlsTest, SliderPreferredSizeMakesRoomForLabelsAndHashMarks)
{
    // Both sliders have the same frame and range, so the difference in height comes from the
    // labels and hash marks alone.
    BSlider plain(BRect(0, 0, 150, 10), "s", nullptr, nullptr, 0, 10);
    BSlider full(BRect(0, 0, 150, 10), "s", "Alpha", nullptr, 0, 10);
    full.SetLimitLabels("0", "1");
    full.SetHashMarks(B_HASH_MARKS_BOTH);
    full.SetHashMarkCount(3);
    float w1, h1, w2, h2;
    plain.GetPreferredSize(&w1, &h1);
    full.GetPreferredSize(&w2, &h2);
    EXPECT_GT(h2, h1 + 20);
    // The frame was made just 10 high, so the slider has to grow before its hash marks can fit
    // inside.
    full.ResizeToPreferred();
    EXPECT_FLOAT_EQ(full.Bounds().Height(), h2);
    EXPECT_TRUE(full.Bounds().Contains(full.HashMarksFrame()));
    EXPECT_STREQ(full.MinLimitLabel(), "0");
    EXPECT_STREQ(full.MaxLimitLabel(), "1");
}
