// Editing one line of text by whole characters, and where its characters fall.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Font.h"
#include "private/TextEditing.h"
#include "private/TextLayout.h"
#include "private/Utf8.h"

using namespace kit_private;

namespace
{

// "aé€𝄞" with a stray byte at the end: characters of 1, 2, 3, 4 and 1 bytes.
const std::string kMixed = "a\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e\xff";

std::vector<int32> boundaries_forward(const std::string& text)
{
    std::vector<int32> all{0};
    for (int32 o = 0; o < int32(text.size());)
        all.push_back(o = utf8_next(text, o));
    return all;
}

} // namespace

TEST(Utf8Test, CharactersAreValidSequencesOrSingleStrayBytes)
{
    struct Case {
        std::string text;
        std::vector<int32> boundaries;
    };
    const Case cases[] = {
        {"", {0}},
        {kMixed, {0, 1, 3, 6, 10, 11}},
        // Cut short, overlong, surrogate, beyond U+10FFFF: each byte alone.
        {"\xe2\x82", {0, 1, 2}},
        {"\xc0\xaf", {0, 1, 2}},
        {"\xed\xa0\x80", {0, 1, 2, 3}},
        {"\xf4\x90\x80\x80", {0, 1, 2, 3, 4}},
        {"\x80\xc3\xa9", {0, 1, 3}},
        {"\xe2\xe2\x82\xac", {0, 1, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(boundaries_forward(c.text), c.boundaries) << c.text;
        std::vector<int32> backward{int32(c.text.size())};
        for (int32 o = int32(c.text.size()); o > 0;)
            backward.insert(backward.begin(), o = utf8_previous(c.text, o));
        EXPECT_EQ(backward, c.boundaries) << c.text;
    }
    EXPECT_EQ(utf8_displayable("a\xff\xc3\xa9", 4), "a\xef\xbf\xbd\xc3\xa9");
}

TEST(TextEditingTest, MovesAndDeletesWholeCharacters)
{
    TextEditing e;
    e.SetText(kMixed);
    EXPECT_EQ(e.Caret(), 11);
    EXPECT_TRUE(e.DeleteBackward(false));
    EXPECT_EQ(e.Text(), kMixed.substr(0, 10));
    EXPECT_TRUE(e.DeleteBackward(false));
    EXPECT_EQ(e.Text(), kMixed.substr(0, 6));
    e.MoveTo(0, false);
    e.MoveRight(false, false);
    EXPECT_EQ(e.Caret(), 1);
    EXPECT_TRUE(e.DeleteForward(false));
    EXPECT_EQ(e.Text(), "a\xe2\x82\xac");
    e.MoveRight(true, false);
    EXPECT_EQ(e.SelectedText(), "\xe2\x82\xac");
    // Without extending, a selection collapses to the side moved to.
    e.MoveLeft(false, false);
    EXPECT_EQ(e.Caret(), 1);
    EXPECT_FALSE(e.HasSelection());
    // Offsets inside a character fall back to its start.
    e.Select(2, 3);
    EXPECT_EQ(e.Anchor(), 1);
    EXPECT_EQ(e.Caret(), 1);
    e.MoveTo(0, false);
    EXPECT_FALSE(e.DeleteBackward(false));
    e.MoveTo(100, false);
    EXPECT_EQ(e.Caret(), 4);
    EXPECT_FALSE(e.DeleteForward(false));
}

TEST(TextEditingTest, InsertReplacesTheSelectionAndKeepsOneLine)
{
    TextEditing e;
    e.SetText("clip.mp4");
    e.Select(0, 4);
    EXPECT_TRUE(e.Insert("beach\n2\tb\x01"));
    EXPECT_EQ(e.Text(), "beach 2 b.mp4");
    EXPECT_EQ(e.Caret(), 9);
    EXPECT_FALSE(e.Insert("\x02"));
    e.Select(0, 5);
    EXPECT_TRUE(e.Insert(""));
    EXPECT_EQ(e.Text(), " 2 b.mp4");

    // A field holds at most kMaxBytes; the cut falls between characters.
    e.SetText(std::string(TextEditing::kMaxBytes - 1, 'x'));
    EXPECT_FALSE(e.Insert("\xc3\xa9\xc3\xa9"));
    EXPECT_EQ(e.Text().size(), size_t(TextEditing::kMaxBytes - 1));
    EXPECT_TRUE(e.Insert("y\xc3\xa9"));
    EXPECT_EQ(e.Text().size(), size_t(TextEditing::kMaxBytes));
    e.DeleteBackward(false);
    e.MoveTo(0, false);
    e.DeleteForward(false);
    EXPECT_TRUE(e.Insert("\xc3\xa9"));
    EXPECT_EQ(e.Text().size(), size_t(TextEditing::kMaxBytes));
}

TEST(TextEditingTest, WordsSelectAndJump)
{
    TextEditing e;
    e.SetText("beach clip_2.mp4  ok");
    struct Case {
        int32 at;
        const char* word;
    };
    const Case cases[] = {{0, "beach"}, {3, "beach"}, {5, " "},   {8, "clip_2"},
                          {12, "."},    {14, "mp4"},  {17, "  "}, {20, "ok"}};
    for (const Case& c : cases) {
        e.SelectWordAt(c.at);
        EXPECT_EQ(e.SelectedText(), c.word) << c.at;
    }
    e.MoveTo(0, false);
    std::vector<int32> stops;
    for (int32 i = 0; i < 6; i++) {
        e.MoveRight(false, true);
        stops.push_back(e.Caret());
    }
    EXPECT_EQ(stops, (std::vector<int32>{5, 12, 13, 16, 20, 20}));
    stops.clear();
    for (int32 i = 0; i < 6; i++) {
        e.MoveLeft(false, true);
        stops.push_back(e.Caret());
    }
    EXPECT_EQ(stops, (std::vector<int32>{18, 13, 12, 6, 0, 0}));
    e.MoveTo(12, false);
    EXPECT_TRUE(e.DeleteBackward(true));
    EXPECT_EQ(e.Text(), "beach .mp4  ok");
    EXPECT_TRUE(e.DeleteForward(true));
    EXPECT_EQ(e.Text(), "beach mp4  ok");
}

TEST(TextLayoutTest, BoundariesFallWhereTheFontPutsTheText)
{
    BFont font;
    TextLayout layout;
    std::string text = "Wave \xc3\xa9t\xc3\xa9\xff!";
    layout.Measure(font, text);
    std::string shown = TextLayout::Shown(text, 0, int32(text.size()));
    EXPECT_EQ(shown, "Wave \xc3\xa9t\xc3\xa9\xef\xbf\xbd!");
    EXPECT_NEAR(layout.Width(), font.StringWidth(shown.c_str()), 0.5);
    EXPECT_NEAR(layout.XAt(5), font.StringWidth("Wave "), 0.5);
    EXPECT_NEAR(layout.XAt(7), font.StringWidth("Wave \xc3\xa9"), 0.5);
    for (int32 o : {0, 5, 7, 8, 10, 11, 12})
        EXPECT_EQ(layout.OffsetAt(layout.XAt(o) + 0.4f), o) << o;
    EXPECT_EQ(layout.OffsetAt(-20), 0);
    EXPECT_EQ(layout.OffsetAt(10000), int32(text.size()));
    int32 start, end;
    layout.VisibleRange(layout.XAt(5) + 1, layout.XAt(8) - 1, &start, &end);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 8);
}
