/*
 * Exercises BString from building and comparing through searching, editing and raw buffer access.
 * Many steps work on the string the step before left behind, so the order of calls within a test
 * matters. Null pointers, negative lengths and offsets past the end are mixed in with ordinary
 * input, and must be ignored or clipped.
 */
#include <String.h>

#include <gtest/gtest.h>

#include <cstring>

TEST(StringTest, BuildsAndCompares)
{
    BString text;
    EXPECT_STREQ(text.String(), "");
    EXPECT_EQ(text.Length(), 0);
    text = "Source";
    text += ' ';
    // The casts choose the overloads for the wider and the unsigned type. A float is written with
    // two decimals, so 0.5 gives "0.50".
    text << 1 << " of " << int64(2) << ", " << uint32(3u) << " " << 0.5f;
    EXPECT_STREQ(text.String(), "Source 1 of 2, 3 0.50");
    EXPECT_TRUE(text == "Source 1 of 2, 3 0.50");
    EXPECT_TRUE("Source 1 of 2, 3 0.50" == text);
    EXPECT_EQ(BString("abc").Compare("abd"), -1);
    EXPECT_EQ(BString("b").Compare(BString("a")), 1);
    EXPECT_EQ(BString("abc").Compare("abd", 2), 0);
    EXPECT_EQ(BString("ABC").ICompare("abc"), 0);
    EXPECT_TRUE(BString("a") < BString("b"));
}

TEST(StringTest, NullAndBoundedInputs)
{
    BString text(nullptr);
    EXPECT_STREQ(text.String(), "");
    text.SetTo("abcdef", 3);
    EXPECT_STREQ(text.String(), "abc");
    // Null and the negative length add nothing; the length 2 takes "xy" from "xyz".
    text.Append(nullptr).Append("xyz", -4).Append("xyz", 2).Prepend(nullptr);
    EXPECT_STREQ(text.String(), "abcxy");
    EXPECT_EQ(text.Compare(nullptr), 1);
    EXPECT_EQ(BString("x", 0), "");
    // The argument points into the string's own buffer, so it has to survive being the source and
    // the destination at once.
    text.SetTo(text.String() + 1);
    EXPECT_STREQ(text.String(), "bcxy");
}

TEST(StringTest, FindsFirstAndLast)
{
    BString text("one two one two");
    struct Case {
        int32 got, expected;
    };
    // The words start at 0, 4, 8 and 12. A backward search leaves out a match that starts at its
    // offset: from 8, "one" is found at 0, and from 0 not at all.
    const Case cases[] = {
        {text.FindFirst("two"), 4},         {text.FindFirst("two", 5), 12},
        {text.FindFirst("six"), B_ERROR},   {text.FindFirst("one", 99), B_ERROR},
        {text.FindFirst('o', 1), 6},        {text.FindLast("one"), 8},
        {text.FindLast("one", 8), 0},       {text.FindLast('w'), 13},
        {text.FindLast("one", 0), B_ERROR}, {text.IFindFirst("TWO"), 4},
        {text.IFindLast("ONE"), 8},         {text.FindFirst(nullptr), B_ERROR},
    };
    for (size_t i = 0; i < std::size(cases); i++)
        EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
}

TEST(StringTest, EditsInPlace)
{
    BString text("Hello, World");
    text.Truncate(5);
    EXPECT_STREQ(text.String(), "Hello");
    text.Truncate(50).Truncate(-1);
    EXPECT_STREQ(text.String(), "");

    text = "a-b-c-d";
    // Inserted text is not searched again, or "-" to "--" would never end.
    text.ReplaceAll("-", "--");
    EXPECT_STREQ(text.String(), "a--b--c--d");
    // Step by step: a+b--c--d, a+b--c*d, a+bc*d.
    text.ReplaceFirst("--", "+").ReplaceLast("--", "*").RemoveAll("--");
    EXPECT_STREQ(text.String(), "a+bc*d");
    // The first call leaves "ac*d". The second covers -5 up to 1, of which just index 0 exists, so
    // "a" goes. The third starts past the end and does nothing.
    text.Remove(1, 2).Remove(-5, 6).Remove(10, 1);
    EXPECT_STREQ(text.String(), "c*d");
    // "xy" goes in after the "c", "zz" at 99 is dropped, and two "!" go in front.
    text.Insert("xy", 1).Insert("zz", 99).Insert('!', 2, 0);
    EXPECT_STREQ(text.String(), "!!cxy*d");
    text.RemoveSet("!*");
    EXPECT_STREQ(text.String(), "cxyd");
    text = "  mixed Case  ";
    text.Trim().ToUpper();
    EXPECT_STREQ(text.String(), "MIXED CASE");
    text.Capitalize();
    EXPECT_STREQ(text.String(), "Mixed case");

    BString part;
    text.CopyInto(part, 6, 100);
    EXPECT_STREQ(part.String(), "case");
    text.MoveInto(part, 0, 6);
    EXPECT_STREQ(part.String(), "Mixed ");
    EXPECT_STREQ(text.String(), "case");
}

TEST(StringTest, BufferAccessAndFormat)
{
    BString text("ab");
    char* buffer = text.LockBuffer(16);
    std::strcpy(buffer, "filled");
    // Without a length the string is measured up to its terminator; with one, as below, it is cut
    // there.
    text.UnlockBuffer();
    EXPECT_EQ(text.Length(), 6);
    text.LockBuffer(0);
    text.UnlockBuffer(3);
    EXPECT_STREQ(text.String(), "fil");
    text.SetToFormat("%s %d", "frame", 42);
    EXPECT_STREQ(text.String(), "frame 42");
    // The accented letter takes two bytes, so six bytes count as five characters.
    EXPECT_EQ(BString("h\xc3\xa9llo").CountChars(), 5);
    EXPECT_EQ(text.ByteAt(100), 0);
    BString moved(std::move(text));
    EXPECT_STREQ(moved.String(), "frame 42");
}
