// The routing both backends share: which window an event goes to and what it says.

#include <gtest/gtest.h>

#include "AppDefs.h"
#include "Entry.h"
#include "InputDefs.h"
#include "private/WindowStack.h"

using namespace kit_private;

namespace
{

display_window_spec spec(BRect frame, bool closable = true, bool avoidFocus = false)
{
    display_window_spec s;
    s.frame = frame;
    s.closable = closable;
    s.avoidFocus = avoidFocus;
    return s;
}

// Two windows side by side; the messengers are empty, so deliveries are told
// apart by their order and content.
struct Fixture : public ::testing::Test {
    WindowStack stack;
    std::vector<Delivery> out;
    display_window_id a = 0, b = 0;

    void SetUp() override
    {
        a = stack.Add(spec(BRect(0, 0, 99, 99)), BMessenger());
        b = stack.Add(spec(BRect(200, 0, 299, 99)), BMessenger());
        stack.SetVisible(a, true, &out);
        // Shown last, b starts out active and in front, which the tests below rely on. The
        // messages this causes are cleared so that each test sees only its own.
        stack.SetVisible(b, true, &out);
        out.clear();
    }

    std::vector<uint32> Whats() const
    {
        std::vector<uint32> whats;
        for (const Delivery& d : out)
            whats.push_back(d.message.what);
        return whats;
    }
};

} // namespace

TEST_F(Fixture, ShowingActivatesAndRaises)
{
    EXPECT_EQ(stack.ActiveWindow(), b);
    EXPECT_EQ(stack.Order().front(), b);
    // The window losing its place is told first, with active false, then the one gaining it, so a
    // receiver never sees two active windows in this order.
    stack.Activate(a, &out);
    EXPECT_EQ(stack.ActiveWindow(), a);
    EXPECT_EQ(stack.Order().front(), a);
    ASSERT_EQ(out.size(), 2u);
    bool active = true;
    EXPECT_EQ(out[0].message.FindBool("active", &active), B_OK);
    EXPECT_FALSE(active);
    EXPECT_EQ(out[1].message.FindBool("active", &active), B_OK);
    EXPECT_TRUE(active);
}

TEST_F(Fixture, FloatingWindowsStayInFront)
{
    // The frame overlaps both a and b. Activating a lifts it over b but not over the floating
    // window, which still wins at (60, 10) although a is the active one.
    display_window_spec floating = spec(BRect(50, 0, 249, 49));
    floating.floating = true;
    display_window_id f = stack.Add(floating, BMessenger());
    stack.SetVisible(f, true, &out);
    stack.Activate(a, &out);
    EXPECT_EQ(stack.Order(), (std::vector<display_window_id>{f, a, b}));
    EXPECT_EQ(stack.WindowAt(BPoint(60, 10))->id, f);
    EXPECT_EQ(stack.ActiveWindow(), a);
}

TEST_F(Fixture, HidingTheActiveWindowActivatesTheNext)
{
    // With b hidden, a is next in the order and becomes active. Hidden windows are not hit either:
    // only b covers (250, 50), so nothing is found there.
    stack.SetVisible(b, false, &out);
    EXPECT_EQ(stack.ActiveWindow(), a);
    EXPECT_EQ(stack.WindowAt(BPoint(250, 50)), nullptr);
}

TEST_F(Fixture, WindowAtUsesWholePixelsAndStacking)
{
    struct Case {
        BPoint p;
        display_window_id expected;
    } cases[] = {
        {{0, 0}, a}, {{99, 99}, a}, {{99.5f, 50}, a}, {{100, 50}, 0}, {{200, 0}, b}, {{300, 0}, 0},
    };
    for (const Case& c : cases) {
        DisplayWindow* w = stack.WindowAt(c.p);
        EXPECT_EQ(w ? w->id : 0, c.expected) << c.p.x << "," << c.p.y;
    }
    // Moved to 150 to 249, a now overlaps b from 200 to 249. Both contain x = 220, so the stacking
    // order alone decides.
    stack.SetFrame(a, BRect(150, 0, 249, 99));
    stack.Activate(a, &out);
    EXPECT_EQ(stack.WindowAt(BPoint(220, 50))->id, a);
    stack.Activate(b, &out);
    EXPECT_EQ(stack.WindowAt(BPoint(220, 50))->id, b);
}

TEST_F(Fixture, PressCapturesUntilRelease)
{
    stack.PointerMoved(BPoint(10, 20), 1, &out);
    out.clear();
    // The arguments are position, buttons held, time and output. As b is active, this press on a
    // first produces activation messages, which is why the mouse down is looked for at the back.
    EXPECT_EQ(stack.ButtonsChanged(BPoint(10, 20), 1, 2, &out), a);
    // The press on the inactive window activates it and says so.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().message.what, (uint32)B_MOUSE_DOWN);
    EXPECT_TRUE(out.back().message.HasField(kDisplayActivatingClick));
    out.clear();

    // The pointer is over b, yet only a hears of it while the button is held. The point is
    // relative to a, whose corner is at (0, 0), so it reads the same as on screen.
    stack.PointerMoved(BPoint(250, 30), 3, &out);
    ASSERT_EQ(out.size(), 1u);
    BPoint where;
    EXPECT_EQ(out[0].message.FindPoint("where", &where), B_OK);
    EXPECT_EQ(where, BPoint(250, 30));
    EXPECT_TRUE(out[0].message.HasField(kDisplayPointerLeft));
    out.clear();

    EXPECT_EQ(stack.ButtonsChanged(BPoint(250, 30), 0, 4, &out), 0);
    // The release goes to the pressed window, then b hears the pointer.
    EXPECT_EQ(Whats(), (std::vector<uint32>{B_MOUSE_UP, B_MOUSE_MOVED}));
    EXPECT_EQ(out[1].message.FindPoint("where", &where), B_OK);
    // In b's own coordinates: 250 less its left edge of 200 gives 50.
    EXPECT_EQ(where, BPoint(50, 30));
}

TEST_F(Fixture, LeavingAWindowTellsIt)
{
    stack.PointerMoved(BPoint(10, 10), 1, &out);
    out.clear();
    // The window left behind comes first and carries the pointer-left mark; the move for the
    // window entered follows without it.
    stack.PointerMoved(BPoint(210, 10), 2, &out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[0].message.HasField(kDisplayPointerLeft));
    EXPECT_FALSE(out[1].message.HasField(kDisplayPointerLeft));
}

TEST_F(Fixture, ClicksCountCloseQuickPresses)
{
    struct Step {
        BPoint p;
        bigtime_t when;
        int32 clicks;
    } steps[] = {
        {{10, 10}, 1000000, 1}, {{11, 10}, 1200000, 2}, {{11, 11}, 1400000, 3},
        {{11, 11}, 2000000, 1}, {{40, 40}, 2100000, 1},
    };
    for (const Step& s : steps) {
        out.clear();
        // The first press also activates a, so the mouse down is the last delivery, not the first.
        stack.ButtonsChanged(s.p, 1, s.when, &out);
        int32 clicks = 0;
        EXPECT_EQ(out.back().message.FindInt32("clicks", &clicks), B_OK);
        EXPECT_EQ(clicks, s.clicks);
        stack.ButtonsChanged(s.p, 0, s.when + 1, &out);
    }
}

TEST_F(Fixture, DragEndsWithDropOnTheWindowUnderThePointer)
{
    stack.ButtonsChanged(BPoint(10, 10), 1, 1, &out);
    BMessage drag('cvdd');
    drag.AddInt32("index", 3);
    // A drag may start without an image. It belongs to the button pressed in a, and the offset (2,
    // 3) has to come back unchanged in the drop.
    stack.StartDrag(drag, nullptr, BPoint(2, 3), B_OP_COPY, 2, &out);
    out.clear();

    // Unlike a plain press, which keeps moves for the pressed window, a drag is also told to the
    // window under the pointer, and that one comes first.
    stack.PointerMoved(BPoint(220, 40), 2, &out);
    // b gets the move with the drag; a, pressed and left behind, too.
    ASSERT_EQ(out.size(), 2u);
    BMessage carried;
    EXPECT_EQ(out[0].message.FindMessage(kDisplayDragMessage, &carried), B_OK);
    EXPECT_EQ(carried.what, (uint32)'cvdd');
    EXPECT_FALSE(out[0].message.HasField(kDisplayPointerLeft));
    EXPECT_TRUE(out[1].message.HasField(kDisplayPointerLeft));
    EXPECT_TRUE(out[1].message.HasField(kDisplayDragMessage));
    out.clear();

    stack.ButtonsChanged(BPoint(220, 40), 0, 3, &out);
    ASSERT_GE(out.size(), 3u);
    // The drop precedes both releases, so the target has the data before it hears the button go
    // up. The drop point stays in screen coordinates, (220, 40), not b's own (20, 40).
    EXPECT_TRUE(out[0].dropped);
    EXPECT_EQ(out[0].message.what, (uint32)'cvdd');
    EXPECT_EQ(out[0].dropPoint, BPoint(220, 40));
    EXPECT_EQ(out[0].dropOffset, BPoint(2, 3));
    EXPECT_EQ(out[1].message.what, (uint32)B_MOUSE_UP);
    EXPECT_EQ(out[2].message.what, (uint32)B_MOUSE_UP);
    EXPECT_FALSE(stack.Dragging());
}

TEST_F(Fixture, DropOutsideEveryWindowIsLost)
{
    stack.ButtonsChanged(BPoint(10, 10), 1, 1, &out);
    stack.StartDrag(BMessage('cvdd'), nullptr, BPoint(), B_OP_COPY, 2, &out);
    // x = 150 lies in the gap between a, which ends at 99, and b, which starts at 200. Other
    // messages may still go out on release, but none may be a drop.
    stack.PointerMoved(BPoint(150, 50), 2, &out);
    out.clear();
    stack.ButtonsChanged(BPoint(150, 50), 0, 3, &out);
    for (const Delivery& d : out)
        EXPECT_FALSE(d.dropped);
}

TEST_F(Fixture, FilesDropAsRefs)
{
    // Each path is split at its last slash into directory and name. For "/b.avi" the directory has
    // to be "/" rather than an empty string. Other messages may come before the drop, so it is
    // taken from the back.
    stack.DropFiles(BPoint(250, 50), {"/tmp/clips/a.mp4", "/b.avi"}, 5, &out);
    ASSERT_FALSE(out.empty());
    const Delivery& d = out.back();
    EXPECT_TRUE(d.dropped);
    EXPECT_EQ(d.message.what, (uint32)B_SIMPLE_DATA);
    entry_ref ref;
    ASSERT_EQ(d.message.FindRef("refs", 0, &ref), B_OK);
    EXPECT_EQ(ref.name, "a.mp4");
    EXPECT_EQ(ref.directory, "/tmp/clips");
    ASSERT_EQ(d.message.FindRef("refs", 1, &ref), B_OK);
    EXPECT_EQ(ref.name, "b.avi");
    EXPECT_EQ(ref.directory, "/");
    EXPECT_NE(d.message.FindRef("refs", 2, &ref), B_OK);
}

TEST_F(Fixture, CloseBoxOnlyWhereThereIsOne)
{
    // Made with closable false, so a request to close it produces no message at all, while the
    // same request for a asks it to quit.
    display_window_id c = stack.Add(spec(BRect(0, 200, 9, 209), false), BMessenger());
    stack.CloseRequested(c, &out);
    EXPECT_TRUE(out.empty());
    stack.CloseRequested(a, &out);
    EXPECT_EQ(Whats(), (std::vector<uint32>{B_QUIT_REQUESTED}));
}

TEST_F(Fixture, KeysGoToTheActiveWindow)
{
    // SetModifiers only stores the state and sends nothing, so the key is the one delivery, and it
    // picks up the stored modifiers.
    stack.SetModifiers(0x2);
    stack.Key(true, 7, "q", 'q', false, 9, &out);
    ASSERT_EQ(out.size(), 1u);
    const char* bytes = nullptr;
    int32 modifiers = 0;
    EXPECT_EQ(out[0].message.FindString("bytes", &bytes), B_OK);
    EXPECT_STREQ(bytes, "q");
    EXPECT_EQ(out[0].message.FindInt32("modifiers", &modifiers), B_OK);
    EXPECT_EQ(modifiers, 0x2);
}

TEST_F(Fixture, ComposingStartsChangesAndStops)
{
    // Empties the output as it reads, so look at message contents before calling it. A message
    // without an opcode would show up as -1.
    auto opcodes = [&] {
        std::vector<int32> codes;
        for (const Delivery& d : out) {
            int32 opcode = -1;
            EXPECT_EQ(d.message.what, uint32(B_INPUT_METHOD_EVENT));
            d.message.FindInt32("be:opcode", &opcode);
            codes.push_back(opcode);
        }
        out.clear();
        return codes;
    };
    // The first text gives two messages: a start, then a change that carries the text. The text is
    // two bytes long and the selection counts bytes, so 2 to 2 is a caret at its end.
    stack.Composing("\xc2\xb4", 2, 2, 1, &out);
    ASSERT_EQ(out.size(), 2u);
    const char* text = nullptr;
    int32 start = -1, end = -1;
    EXPECT_EQ(out[1].message.FindString("be:string", &text), B_OK);
    EXPECT_STREQ(text, "\xc2\xb4");
    EXPECT_EQ(out[1].message.FindInt32("be:selection", 0, &start), B_OK);
    EXPECT_EQ(out[1].message.FindInt32("be:selection", 1, &end), B_OK);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 2);
    EXPECT_EQ(opcodes(), (std::vector<int32>{B_INPUT_METHOD_STARTED, B_INPUT_METHOD_CHANGED}));
    stack.Composing("e\xcc\x81", 3, 3, 2, &out);
    EXPECT_EQ(opcodes(), (std::vector<int32>{B_INPUT_METHOD_CHANGED}));
    // Empty text ends the composing. A second empty text has nothing to end and must stay silent.
    stack.Composing("", 0, 0, 3, &out);
    EXPECT_EQ(opcodes(), (std::vector<int32>{B_INPUT_METHOD_STOPPED}));
    stack.Composing("", 0, 0, 4, &out);
    EXPECT_TRUE(out.empty());

    // The keyboard moving on ends the composing in the window it left.
    stack.Composing("k", 1, 1, 5, &out);
    out.clear();
    stack.Activate(a, &out);
    out.clear();
    // The stop comes out with this next call, ahead of the start and change for the newly active
    // window, even though the output of Activate was thrown away.
    stack.Composing("k", 1, 1, 6, &out);
    EXPECT_EQ(opcodes(), (std::vector<int32>{B_INPUT_METHOD_STOPPED, B_INPUT_METHOD_STARTED,
                                             B_INPUT_METHOD_CHANGED}));
}

TEST_F(Fixture, TextInputFollowsTheActiveWindow)
{
    BRect caret;
    EXPECT_FALSE(stack.TextInputWanted(&caret));
    // The request is remembered for a although b is active, and takes effect with its caret once a
    // is activated. Withdrawing it works while a stays active.
    stack.SetTextInput(a, true, BRect(5, 6, 5, 20));
    EXPECT_FALSE(stack.TextInputWanted(&caret));
    stack.Activate(a, &out);
    EXPECT_TRUE(stack.TextInputWanted(&caret));
    EXPECT_EQ(caret, BRect(5, 6, 5, 20));
    stack.SetTextInput(a, false, BRect());
    EXPECT_FALSE(stack.TextInputWanted(&caret));
}

TEST_F(Fixture, ModifierChangesAreToldOnce)
{
    stack.ModifiersChanged(0x1, 1, &out);
    // The same bits again add nothing. The one message carries both states, old 0 and new 1, so a
    // receiver can tell which keys changed.
    stack.ModifiersChanged(0x1, 2, &out);
    ASSERT_EQ(Whats(), (std::vector<uint32>{B_MODIFIERS_CHANGED}));
    int32 now = 0, old = -1;
    EXPECT_EQ(out[0].message.FindInt32("modifiers", &now), B_OK);
    EXPECT_EQ(out[0].message.FindInt32("be:old_modifiers", &old), B_OK);
    EXPECT_EQ(now, 0x1);
    EXPECT_EQ(old, 0);
    EXPECT_EQ(stack.Modifiers(), 0x1u);
}

TEST_F(Fixture, PresentedPixelsAreClippedToTheWindow)
{
    std::vector<uint32> image(100 * 100, 0x00ff0000);
    std::vector<BRect> clipped =
        stack.StorePixels(a, image.data(), 400, 100, 100, {BRect(90, 90, 120, 120)});
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_EQ(clipped[0], BRect(90, 90, 99, 99));
    DisplayWindow* w = stack.Find(a);
    // Index 9999 is the last pixel, inside the clipped part. Pixel 0 lies outside it and keeps its
    // zero, though the source image is red there too.
    EXPECT_EQ(w->pixels[99 * 100 + 99], 0x00ff0000u);
    EXPECT_EQ(w->pixels[0], 0u);
}
