// A text control driven by keys and the mouse on the headless screen.

#include <string>

#include "AppDefs.h"
#include "Button.h"
#include "ControlsTestSupport.h"
#include "InterfaceDefs.h"
#include "TextControl.h"

using namespace kit_private;

namespace
{

constexpr uint32 kCtrl = B_COMMAND_KEY | B_CONTROL_KEY;

// Fixture with one text field and a button to take the focus on Tab. Helpers that read the field
// lock its window, since the window's own thread changes it.
class TextControlTest : public ControlsTest
{
protected:
    // A window with a field "Name" (message 'name', modification 'modi')
    // above a button, shown.
    void Open(const char* text = "", float width = 240)
    {
        window = MakeWindow(BRect(20, 20, 20 + width + 20, 110));
        // The control takes over the message given to it, as it does the modification message
        // below, so neither is deleted here.
        field = new BTextControl(BRect(10, 10, 10 + width, 34), "name", "Name", text,
                                 new BMessage('name'));
        field->SetModificationMessage(new BMessage('modi'));
        Panel(window)->AddChild(field);
        button = new BButton(BRect(10, 50, 90, 75), "ok", "OK", new BMessage('okay'));
        Panel(window)->AddChild(button);
        Show(window);
    }

    std::string Text()
    {
        return with_lock(window, [&] { return std::string(field->Text()); });
    }
    // Starts from -1, so a call that sets nothing cannot pass for an empty selection at 0.
    std::pair<int32, int32> Selection()
    {
        int32 start = -1, end = -1;
        with_lock(window, [&] { field->GetSelection(&start, &end); });
        return {start, end};
    }
    bool Focused()
    {
        return with_lock(window, [&] { return field->IsFocus(); });
    }
    // The frame of the text without its border, in the field's own coordinates; callers convert it
    // to the screen.
    BRect Area()
    {
        return with_lock(window, [&] { return field->TextFrame().InsetByCopy(3, 2); });
    }
    // The screen point just right of the first `bytes` of text, mid-height.
    BPoint At(const std::string& text, size_t bytes)
    {
        BRect area = Area();
        // Measured by the field, so its own font counts. The result is right only while the text
        // is not scrolled, and "bytes" should end on a whole character.
        float x = with_lock(window, [&] { return field->StringWidth(text.c_str(), int32(bytes)); });
        return OnScreen(field, BPoint(area.left + x, (area.top + area.bottom) / 2));
    }
    // Sends one byte per key, so it suits ASCII; a longer character has to go through Type in one
    // piece.
    void TypeEach(const std::string& text)
    {
        for (char c : text)
            Type(std::string(1, c).c_str());
    }
    // The messages of one code among those that came, taken.
    std::vector<BMessage> Sent(uint32 what)
    {
        Sync();
        std::vector<BMessage> picked;
        for (BMessage& m : log.Take())
            if (m.what == what)
                picked.push_back(m);
        return picked;
    }
    std::string ClipboardText()
    {
        std::string text;
        screen->ReadClipboardText(&text);
        return text;
    }

    RecordingWindow* window = nullptr;
    BTextControl* field = nullptr;
    BButton* button = nullptr;
};

} // namespace

TEST_F(TextControlTest, TypingEditsByWholeCharactersAndEnterSends)
{
    Open();
    // The lower right corner lies past the text, so the click focuses the field with the caret at
    // the end.
    Click(OnScreen(field, Area().RightBottom() - BPoint(4, 4)));
    ASSERT_TRUE(Focused());
    EXPECT_TRUE(screen->TextInputWanted());
    TypeEach("Beach");
    Type("\xc3\xa9");
    Type("\xe2\x82\xac");
    EXPECT_EQ(Text(), "Beach\xc3\xa9\xe2\x82\xac");
    // Five letters and two longer characters make seven changes: one message per character, not
    // per byte.
    EXPECT_EQ(Sent('modi').size(), 7u);
    // Takes all three bytes of the last character.
    Type("\x08");
    EXPECT_EQ(Text(), "Beach\xc3\xa9");
    Type("\x1c");
    Type("\x1c");
    // Two steps left pass the accented letter and the "h", so Delete removes the "h".
    Type("\x7f");
    EXPECT_EQ(Text(), "Beac\xc3\xa9");
    Type("\x01");
    Type("b");
    // End moves the caret behind the accented letter; the "b" before it went in at Home.
    Type("\x04");
    Type("!");
    EXPECT_EQ(Text(), "bBeac\xc3\xa9!");
    log.Take();

    Type("\n");
    std::vector<BMessage> sent = Sent('name');
    ASSERT_EQ(sent.size(), 1u);
    void* source = nullptr;
    EXPECT_EQ(sent[0].FindPointer("source", &source), B_OK);
    EXPECT_EQ(source, field);
    // Enter sends again even when nothing changed.
    Type("\n");
    EXPECT_EQ(Sent('name').size(), 1u);
}

TEST_F(TextControlTest, ComposedTextShowsAtTheCaretUntilItIsTyped)
{
    Open("caf");
    Click(OnScreen(field, Area().RightBottom() - BPoint(4, 4)));
    BRect area = ScreenFrame(field);
    // Kept for comparison, as the composition changes the picture but not the text.
    std::vector<uint32> before = Pixels(area);
    screen->Compose("\xc2\xb4", 2);
    Sync();
    EXPECT_EQ(Text(), "caf");
    EXPECT_NE(Pixels(area), before) << "the composition shows";
    screen->Compose("e\xcc\x81", 3);
    Sync();
    EXPECT_EQ(Text(), "caf");
    // The committed character replaces the composed "e" and accent, so it appears once.
    screen->CommitText("\xc3\xa9");
    Sync();
    EXPECT_EQ(Text(), "caf\xc3\xa9");
    // Composing replaces the selection, and giving up leaves the text alone.
    Type("a", kCtrl);
    // The selected text goes as soon as composing starts, while the "x" is not yet part of the
    // text. Giving up below does not bring the old text back.
    screen->Compose("x", 1);
    Sync();
    EXPECT_EQ(Text(), "");
    screen->Compose("", 0);
    Sync();
    EXPECT_EQ(Text(), "");
}

TEST_F(TextControlTest, TheMouseAndShiftSelect)
{
    // The words cover 0 to 5, 6 to 10 and 11 to 16, which the selections below refer to.
    const std::string text = "beach clip night";
    Open(text.c_str());
    // Starts one pixel left of the text, so the press falls before the first letter.
    Drag(At(text, 0) - BPoint(1, 0), At(text, 5));
    EXPECT_EQ(Selection(), std::make_pair(0, 5));
    ASSERT_TRUE(Focused());
    Type("\x1d", B_SHIFT_KEY);
    EXPECT_EQ(Selection(), std::make_pair(0, 6));
    // With Ctrl the arrow goes on by a word: from 6 to the end of "clip" at 10.
    Type("\x1d", B_SHIFT_KEY | kCtrl);
    EXPECT_EQ(Selection(), std::make_pair(0, 10));
    Type("\x04", B_SHIFT_KEY);
    EXPECT_EQ(Selection(), std::make_pair(0, 16));

    Click(At(text, 11));
    EXPECT_EQ(Selection(), std::make_pair(11, 11));
    screen->MovePointer(At(text, 3));
    screen->KeyDown("", B_SHIFT_KEY);
    screen->Click(At(text, 3));
    screen->KeyUp("", 0);
    Sync();
    // The caret was at 11 and the click at 3, yet the pair is given with the lower end first.
    EXPECT_EQ(Selection(), std::make_pair(3, 11));

    // A double click takes the word, a third click all of it.
    Click(At(text, 7));
    // Second click on the same spot; the word around byte 7 is "clip", 6 to 10.
    Click(At(text, 7));
    EXPECT_EQ(Selection(), std::make_pair(6, 10));
    Click(At(text, 7));
    EXPECT_EQ(Selection(), std::make_pair(0, 16));
    Type("x");
    EXPECT_EQ(Text(), "x");
}

TEST_F(TextControlTest, CutCopyAndPasteGoThroughTheClipboard)
{
    Open("beach clip");
    Click(At("beach clip", 10));
    // From the end, Ctrl and Shift with the left arrow select the last word back to its start.
    Type("\x1c", B_SHIFT_KEY | kCtrl);
    Type("c", kCtrl);
    EXPECT_EQ(ClipboardText(), "clip");
    EXPECT_EQ(Text(), "beach clip");
    Type("\x01");
    Type("v", kCtrl);
    EXPECT_EQ(Text(), "clipbeach clip");

    // Text another program copied, over the whole selection.
    screen->WriteClipboardText("night \xe2\x9c\x93\nrain");
    Type("a", kCtrl);
    Type("v", kCtrl);
    // The field has one line, so the pasted line break becomes a space.
    EXPECT_EQ(Text(), "night \xe2\x9c\x93 rain");
    Type("\x1c", B_SHIFT_KEY | kCtrl);
    Type("x", kCtrl);
    EXPECT_EQ(Text(), "night \xe2\x9c\x93 ");
    EXPECT_EQ(ClipboardText(), "rain");
    // The editing commands come as messages too, from a menu.
    with_lock(window, [&] { field->Select(0, 5); });
    // Posted to the window's queue with the field as handler, so the clipboard can be read only
    // after the Sync.
    window->PostMessage(B_COPY, field);
    Sync();
    EXPECT_EQ(ClipboardText(), "night");
    // Two pastes and one cut. Copying sends nothing, and a paste over a selection is a single
    // change.
    EXPECT_EQ(Sent('modi').size(), 3u);
}

TEST_F(TextControlTest, LeavingSendsAChangeAndEscapePutsTheTextBack)
{
    Open("beach");
    Click(OnScreen(field));
    // Tab away unchanged: nothing is sent.
    Type("\t");
    EXPECT_FALSE(Focused());
    EXPECT_FALSE(screen->TextInputWanted());
    EXPECT_TRUE(Sent('name').empty());

    Click(OnScreen(field));
    EXPECT_EQ(Selection(), std::make_pair(0, 5)) << "focus by a click on the label selects all";
    // End drops the selection; without it, "side" would replace "beach" instead of following it.
    Type("\x04");
    TypeEach("side");
    Type("\t");
    EXPECT_FALSE(Focused());
    std::vector<BMessage> sent = Sent('name');
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Text(), "beachside");

    Click(OnScreen(field, Area().RightBottom() - BPoint(4, 4)));
    TypeEach("s");
    Type("\x1b");
    // Escape goes back to the text as last sent, not to the "beach" the field opened with.
    EXPECT_EQ(Text(), "beachside");
    EXPECT_FALSE(Focused());
    EXPECT_TRUE(Sent('name').empty());
    EXPECT_FALSE(screen->TextInputWanted());
}

TEST_F(TextControlTest, DrawnWithFocusMarkDisabledLookAndScrolling)
{
    // Narrow on purpose, so that the forty characters typed below do not fit.
    Open("", 120);
    BRect box = with_lock(window, [&] { return field->ConvertToScreen(field->TextFrame()); });
    rgb_color mark = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
    // Counted before the focus too, so the later count is known to come from the focus mark.
    EXPECT_EQ(CountColor(box, mark), 0);
    Click(OnScreen(field, Area().RightBottom() - BPoint(4, 4)));
    EXPECT_GT(CountColor(box, mark), 100);

    // A text longer than the field keeps its caret, and its end, in sight.
    TypeEach("0123456789ABCDEFGHIJ0123456789abcdefghij");
    BRect area = Area();
    // Strips ten wide at both ends of the text area: dark pixels in them show that text reaches
    // that end.
    BRect rightEnd = with_lock(window, [&] {
        return field->ConvertToScreen(
            BRect(area.right - 12, area.top, area.right - 2, area.bottom));
    });
    BRect leftEnd = with_lock(window, [&] {
        return field->ConvertToScreen(BRect(area.left, area.top, area.left + 10, area.bottom));
    });
    EXPECT_LT(DarkestSum(rightEnd), 200);
    std::vector<uint32> scrolled = Pixels(leftEnd);
    Type("\x01");
    EXPECT_NE(Pixels(leftEnd), scrolled) << "Home scrolls back to the start";
    EXPECT_LT(DarkestSum(leftEnd), 200);

    // Disabled: no mark, a faded field and faded text.
    int32 enabledInk = DarkestSum(box.InsetByCopy(3, 3));
    with_lock(window, [&] { field->SetEnabled(false); });
    Sync();
    EXPECT_FALSE(Focused());
    EXPECT_FALSE(screen->TextInputWanted());
    EXPECT_EQ(CountColor(box, mark), 0);
    // A higher sum is a paler colour, so the darkest pixel must have faded by more than 150.
    EXPECT_GT(DarkestSum(box.InsetByCopy(3, 3)), enabledInk + 150);
    EXPECT_EQ(CountColor(box.InsetByCopy(2, 2), make_color(255, 255, 255)), 0);
    Click(OnScreen(field, Area().RightBottom() - BPoint(4, 4)));
    // Neither the click nor the key may reach a disabled field, so the text stays as it was.
    Type("z");
    EXPECT_EQ(Text(), "0123456789ABCDEFGHIJ0123456789abcdefghij");
}

TEST_F(TextControlTest, OddBytesStayAsTheyAreAndDeleteOneByOne)
{
    Open("clip\xff\xfe.mp4");
    EXPECT_EQ(Text(), "clip\xff\xfe.mp4");
    BRect area = ScreenFrame(field);
    EXPECT_LT(DarkestSum(area), 200);
    // An invalid byte is drawn as the replacement character, three bytes in UTF-8. Measuring
    // "clip" and one of them, 4 + 3 bytes, puts the caret between the two odd bytes.
    Click(At("clip\xef\xbf\xbd\xef\xbf\xbd", 4 + 3));
    Type("\x08");
    EXPECT_EQ(Text(), "clip\xfe.mp4");
    // Delete takes the odd byte after the caret, and the Backspace that follows takes the "p".
    Type("\x7f");
    Type("\x08");
    EXPECT_EQ(Text(), "cli.mp4");
}
