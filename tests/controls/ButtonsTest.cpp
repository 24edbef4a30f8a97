// Buttons, check boxes, radio buttons and picture buttons used with the mouse and keys.

#include "Box.h"
#include "Button.h"
#include "CheckBox.h"
#include "ControlsTestSupport.h"
#include "InterfaceDefs.h"
#include "Looper.h"
#include "Picture.h"
#include "PictureButton.h"
#include "RadioButton.h"
#include "StringView.h"

namespace
{

// The message is allocated with new because the control it is handed to takes ownership. The
// "which" value travels along in the copy that the control sends.
BMessage* with_which(uint32 what, int32 which)
{
    auto* message = new BMessage(what);
    message->AddInt32("which", which);
    return message;
}

} // namespace

// A control keeps its own message and sends a copy with "when" and "source" added. The "which"
// field checks that the original contents survive the copying.
TEST_F(ControlsTest, ButtonReleasedInsideSendsCopyWithWhenAndSourceToWindow)
{
    RecordingWindow* w = MakeWindow(BRect(20, 20, 219, 119));
    auto* button = new BButton(BRect(10, 10, 90, 35), "ok", "OK", with_which('okay', 7));
    Panel(w)->AddChild(button);
    Show(w);

    // Read before the click and from the same clock as "when", so the time in the message cannot
    // be earlier.
    bigtime_t before = system_time();
    Click(OnScreen(button));
    ASSERT_TRUE(log.WaitFor(1));
    std::vector<BMessage> got = log.Take();
    // WaitFor(1) is also satisfied by two messages, so the exact size is checked to catch a click
    // that sends twice.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].what, uint32('okay'));
    int32 which = 0;
    EXPECT_EQ(got[0].FindInt32("which", &which), B_OK);
    EXPECT_EQ(which, 7);
    int64 when = 0;
    EXPECT_EQ(got[0].FindInt64("when", &when), B_OK);
    EXPECT_GE(when, before);
    void* source = nullptr;
    EXPECT_EQ(got[0].FindPointer("source", &source), B_OK);
    EXPECT_EQ(source, button);
    // A button springs back: its value is off again once the click is over.
    EXPECT_EQ(with_lock(w, [&] { return button->Value(); }), B_CONTROL_OFF);
}

TEST_F(ControlsTest, ButtonReleasedOutsideOrDisabledSendsNothing)
{
    RecordingWindow* w = MakeWindow(BRect(20, 20, 219, 119));
    auto* button = new BButton(BRect(10, 10, 90, 35), "ok", "OK", new BMessage('okay'));
    Panel(w)->AddChild(button);
    Show(w);

    // The press starts on the button and the release is 60 pixels lower. The button ends at y 35
    // in a window 100 pixels high, so the pointer has left the button but not the window.
    Drag(OnScreen(button), OnScreen(button) + BPoint(0, 60));
    EXPECT_EQ(with_lock(w, [&] { return button->Value(); }), B_CONTROL_OFF);

    with_lock(w, [&] { button->SetEnabled(false); });
    Click(OnScreen(button));
    // Silence can only be shown by waiting, here for 0.2 seconds. The log was not emptied after
    // the drag, so this covers both the drag and the click on the disabled button.
    EXPECT_FALSE(log.WaitFor(1, 200000));
}

// The handler belongs to no looper when it becomes the target and joins the window later. The
// click must still find it, so the target's looper has to be looked up at the time of sending.
TEST_F(ControlsTest, TargetWithoutLooperIsResolvedWhenInvoked)
{
    // A separate log tells the two receivers apart: a message that fell back to the window would
    // be counted in log instead.
    MessageLog other;
    RecordingWindow* w = MakeWindow(BRect(20, 20, 219, 119));
    auto* button = new BButton(BRect(10, 10, 90, 35), "go", "Go", new BMessage('goes'));
    auto* handler = new RecordingHandler("later", &other);
    button->SetTarget(handler);
    Panel(w)->AddChild(button);
    with_lock(w, [&] { w->AddHandler(handler); });
    Show(w);

    Click(OnScreen(button));
    ASSERT_TRUE(other.WaitFor(1));
    EXPECT_EQ(other.Take()[0].what, uint32('goes'));
    EXPECT_EQ(log.Count(), 0u);
    // The handler is taken out under the window's lock before it is deleted, or the window would
    // be left with a pointer to freed memory.
    with_lock(w, [&] { w->RemoveHandler(handler); });
    delete handler;
}

// The log is not emptied between steps, so the counts waited for add up: 1 and 2 after the clicks,
// 3 after the space bar. The value goes on, off, on.
TEST_F(ControlsTest, CheckBoxTogglesByClickAndBySpaceWhenFocused)
{
    RecordingWindow* w = MakeWindow(BRect(20, 20, 219, 119));
    auto* box = new BCheckBox(BRect(10, 10, 150, 30), "check", "Use Overlay", new BMessage('fsuo'));
    Panel(w)->AddChild(box);
    Show(w);

    Click(OnScreen(box));
    ASSERT_TRUE(log.WaitFor(1));
    EXPECT_EQ(with_lock(w, [&] { return box->Value(); }), B_CONTROL_ON);
    Click(OnScreen(box));
    ASSERT_TRUE(log.WaitFor(2));
    EXPECT_EQ(with_lock(w, [&] { return box->Value(); }), B_CONTROL_OFF);

    with_lock(w, [&] { box->MakeFocus(true); });
    Type(" ");
    ASSERT_TRUE(log.WaitFor(3));
    EXPECT_EQ(with_lock(w, [&] { return box->Value(); }), B_CONTROL_ON);
    for (const BMessage& m : log.Take())
        EXPECT_EQ(m.what, uint32('fsuo'));
}

// Grouping follows the parent view. The three radios on the panel turn each other off, while the
// one inside the box keeps its value whatever they do.
TEST_F(ControlsTest, RadioButtonsSharingAParentFormOneGroup)
{
    RecordingWindow* w = MakeWindow(BRect(20, 20, 219, 149));
    BRadioButton* radios[3];
    const char* labels[3] = {"Forwards", "Backwards", "Back & Forth"};
    for (int32 i = 0; i < 3; i++) {
        auto* message = new BMessage('spld');
        message->AddInt32("dir", i);
        // The rows are 25 pixels apart and 20 high, so they do not overlap: the third runs from y
        // 60 to 80.
        radios[i] = new BRadioButton(BRect(10, 10 + 25 * i, 150, 30 + 25 * i), labels[i], labels[i],
                                     message);
        Panel(w)->AddChild(radios[i]);
    }
    // A radio button elsewhere belongs to another group.
    auto* box = new BBox(BRect(160, 10, 195, 60), "other");
    auto* outsider = new BRadioButton(BRect(5, 5, 30, 25), "x", "", nullptr);
    box->AddChild(outsider);
    Panel(w)->AddChild(box);
    with_lock(w, [&] {
        // Values set by code are not meant to send anything. The log is read from its oldest
        // message below, so a message sent here would show up there with "dir" 0 instead of 2.
        radios[0]->SetValue(B_CONTROL_ON);
        outsider->SetValue(B_CONTROL_ON);
    });
    Show(w);

    Click(OnScreen(radios[2]));
    ASSERT_TRUE(log.WaitFor(1));
    BMessage got = log.Take()[0];
    int32 dir = -1;
    EXPECT_EQ(got.FindInt32("dir", &dir), B_OK);
    EXPECT_EQ(dir, 2);
    with_lock(w, [&] {
        EXPECT_EQ(radios[0]->Value(), B_CONTROL_OFF);
        EXPECT_EQ(radios[1]->Value(), B_CONTROL_OFF);
        EXPECT_EQ(radios[2]->Value(), B_CONTROL_ON);
        EXPECT_EQ(outsider->Value(), B_CONTROL_ON);
        // Setting a value in code keeps the group exclusive too, not just a click.
        radios[1]->SetValue(B_CONTROL_ON);
        EXPECT_EQ(radios[2]->Value(), B_CONTROL_OFF);
    });

    // Space on a focused radio button chooses it and never turns it off.
    with_lock(w, [&] { radios[1]->MakeFocus(true); });
    // This radio is already on, so the key changes nothing, yet the message is still expected.
    Type(" ");
    ASSERT_TRUE(log.WaitFor(1));
    EXPECT_EQ(with_lock(w, [&] { return radios[1]->Value(); }), B_CONTROL_ON);
}

// A two-state button flips with each click, giving on and then off. A one-state button is off
// again after each click. Both send one message per click.
TEST_F(ControlsTest, PictureButtonBehaviours)
{
    struct Case {
        uint32 behavior;
        int32 valueAfterOneClick;
        int32 valueAfterTwoClicks;
    };
    const Case cases[] = {
        {B_TWO_STATE_BUTTON, B_CONTROL_ON, B_CONTROL_OFF},
        {B_ONE_STATE_BUTTON, B_CONTROL_OFF, B_CONTROL_OFF},
    };
    for (const Case& c : cases) {
        // Each round opens a new window in the same place, and the earlier one stays open until
        // TearDown.
        RecordingWindow* w = MakeWindow(BRect(20, 20, 119, 69));
        // The pictures stay empty, since this test looks at values and messages and not at
        // drawing.
        BPicture off, on;
        auto* button = new BPictureButton(BRect(10, 10, 19, 19), "start", &off, &on,
                                          with_which('stsc', 0), c.behavior);
        Panel(w)->AddChild(button);
        Show(w);
        Click(OnScreen(button));
        ASSERT_TRUE(log.WaitFor(1));
        EXPECT_EQ(with_lock(w, [&] { return button->Value(); }), c.valueAfterOneClick);
        Click(OnScreen(button));
        ASSERT_TRUE(log.WaitFor(2));
        EXPECT_EQ(with_lock(w, [&] { return button->Value(); }), c.valueAfterTwoClicks);
        // Taking the two messages also empties the log, so the wait after the disabled click can
        // be satisfied only by a new one.
        EXPECT_EQ(log.Take().size(), 2u);
        with_lock(w, [&] { button->SetEnabled(false); });
        Click(OnScreen(button));
        EXPECT_FALSE(log.WaitFor(1, 100000));
    }
}

TEST_F(ControlsTest, PictureButtonShowsThePictureOfItsState)
{
    RecordingWindow* w = MakeWindow(BRect(20, 20, 119, 69));
    BPicture on, off, disabledOff;
    // The pictures are passed as null and set later, because recording them needs a view that is
    // already attached to a window.
    auto* button = new BPictureButton(BRect(10, 10, 19, 19), "stop", nullptr, nullptr,
                                      new BMessage('spsc'), B_TWO_STATE_BUTTON);
    Panel(w)->AddChild(button);
    BView* panel = Panel(w);
    with_lock(w, [&] {
        // Between BeginPicture and EndPicture the panel's drawing goes into the picture and not to
        // the screen. The rectangle from 0 to 9 covers the button's full 10 by 10 pixels.
        auto record = [&](BPicture* picture, rgb_color color) {
            panel->BeginPicture(picture);
            panel->SetHighColor(color);
            panel->FillRect(BRect(0, 0, 9, 9));
            panel->EndPicture();
        };
        record(&on, make_color(0, 0, 0));
        record(&off, make_color(200, 0, 0));
        record(&disabledOff, make_color(0, 0, 200));
        button->SetEnabledOn(&on);
        button->SetEnabledOff(&off);
        button->SetDisabledOff(&disabledOff);
    });
    Show(w);
    BPoint c = OnScreen(button);
    // The button starts enabled and off, so the red picture shows: 200 is 0xc8, in the top of the
    // three colour bytes.
    EXPECT_EQ(Pixel(c.x, c.y), 0xc80000u);
    with_lock(w, [&] { button->SetValue(B_CONTROL_ON); });
    // The redraw happens on the window's side, so the screen is read only after a Sync.
    Sync();
    EXPECT_EQ(Pixel(c.x, c.y), 0x000000u);
    with_lock(w, [&] {
        button->SetValue(B_CONTROL_OFF);
        button->SetEnabled(false);
    });
    Sync();
    EXPECT_EQ(Pixel(c.x, c.y), 0x0000c8u);
}

// Fading is measured by the darkest pixel, as red plus green plus blue from 0 to 765. Both buttons
// carry the same label, so a difference comes from their state and not from the text.
TEST_F(ControlsTest, DisabledControlsAreDrawnFaded)
{
    RecordingWindow* w = MakeWindow(BRect(20, 20, 319, 119));
    auto* enabled = new BButton(BRect(10, 10, 120, 40), "a", "Start", nullptr);
    auto* disabled = new BButton(BRect(150, 10, 260, 40), "b", "Start", nullptr);
    auto* label = new BStringView(BRect(10, 60, 200, 80), "s", "Background:");
    Panel(w)->AddChild(enabled);
    Panel(w)->AddChild(disabled);
    Panel(w)->AddChild(label);
    with_lock(w, [&] { disabled->SetEnabled(false); });
    Show(w);
    // Trimming 4 pixels from each side leaves out the border, whose dark edge could otherwise be
    // taken for the label.
    int32 enabledInk = DarkestSum(ScreenFrame(enabled).InsetByCopy(4, 4));
    int32 disabledInk = DarkestSum(ScreenFrame(disabled).InsetByCopy(4, 4));
    EXPECT_LT(enabledInk, 150);
    EXPECT_GT(disabledInk, enabledInk + 150);
    EXPECT_LT(DarkestSum(ScreenFrame(label)), 150);
}

// The mark is found by counting pixels of exactly the navigation colour. Both counts start at 0,
// so a later count above 10 must come from the focus and not from the normal drawing.
TEST_F(ControlsTest, FocusedControlIsMarkedInTheNavigationColour)
{
    RecordingWindow* w = MakeWindow(BRect(20, 20, 219, 119));
    auto* box = new BCheckBox(BRect(10, 10, 150, 30), "check", "Use Overlay", nullptr);
    auto* button = new BButton(BRect(10, 50, 100, 75), "b", "Start", nullptr);
    Panel(w)->AddChild(box);
    Panel(w)->AddChild(button);
    Show(w);
    rgb_color focus = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
    EXPECT_EQ(CountColor(ScreenFrame(box), focus), 0);
    EXPECT_EQ(CountColor(ScreenFrame(button), focus), 0);
    // MakeFocus does not wait for the redraw, so a Sync follows. Type, used for the Tab key below,
    // already syncs.
    with_lock(w, [&] { box->MakeFocus(true); });
    Sync();
    EXPECT_GT(CountColor(ScreenFrame(box), focus), 10);
    // Tab moves the focus, and the mark with it.
    Type("\t");
    EXPECT_EQ(CountColor(ScreenFrame(box), focus), 0);
    EXPECT_GT(CountColor(ScreenFrame(button), focus), 10);
}

// Neither the box nor the check box is given a colour here. They take it from the panel that
// MakeWindow coloured, the check box through its parent, the box.
TEST_F(ControlsTest, ControlsTakeTheirParentsViewColour)
{
    RecordingWindow* w = MakeWindow(BRect(20, 20, 219, 119));
    auto* box = new BBox(BRect(5, 5, 190, 90), "box");
    box->SetLabel("Source 1");
    auto* check = new BCheckBox(BRect(10, 20, 150, 40), "check", "On", nullptr);
    box->AddChild(check);
    Panel(w)->AddChild(box);
    Show(w);
    rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
    with_lock(w, [&] {
        EXPECT_EQ(box->ViewColor(), panel);
        EXPECT_EQ(check->ViewColor(), panel);
    });
    // The label breaks the box's top edge; its text is dark.
    EXPECT_LT(DarkestSum(ScreenFrame(box) & BRect(0, 0, 639, ScreenFrame(box).top + 12)), 150);
}
