/*
 * Feeds resource text to rescomp::parse_resources and checks the resources it yields or the file,
 * line and message of its error. Parsing adds to the caller's vector, so several files can be
 * gathered there before check_unique looks for clashes between them. The last test damages a valid
 * text at random and checks that a refusal still names a line and a reason.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ResourceParser.h"

namespace
{

// A row is 32 pixels of two characters each, hence 64 dots by default. Tests pass another row to
// get a wrong width or a bad digit, or another count to get a short icon.
std::string icon_rows(int rows, const std::string& row = std::string(64, '.'))
{
    std::string text;
    for (int i = 0; i < rows; i++)
        text += row + "\n";
    return text;
}

} // namespace

TEST(ResourceParserTest, ReadsStringsIconsAndData)
{
    // Five pixels written with spaces between them, then 54 dots for the other 27, make 32. Spaces
    // do not count towards the width, and hex digits may be of either case.
    std::string firstRow = "00 01 0a FF .. " + std::string(54, '.');
    // The first # inside the quotes is text and the one after them starts a comment. The escape
    // \x41 is the letter A, so the string ends in "commentA" and a newline.
    std::string text = "# comment\n"
                       "string 4 \"a \\\"b\\\" #not a comment\\x41\\n\"  # comment\n"
                       "icon 2\n" +
                       firstRow + "\n" + icon_rows(31) +
                       "end\n"
                       "data 'TEST' -3\n"
                       "0102 ff\n"
                       "end\n";
    std::vector<rescomp::Resource> resources;
    rescomp::ParseError error;
    ASSERT_TRUE(rescomp::parse_resources(text, "t.tcres", &resources, &error)) << error.Text();
    ASSERT_EQ(resources.size(), 3u);

    // The four bytes are the ASCII codes of 'CSTR', the first letter in the highest byte.
    EXPECT_EQ(resources[0].type, 0x43535452u);
    EXPECT_EQ(resources[0].id, 4);
    std::string string(resources[0].data.begin(), resources[0].data.end());
    // The stored data includes the terminating zero, which has to be added to the expected text by
    // hand.
    EXPECT_EQ(string, std::string("a \"b\" #not a commentA\n") + '\0');

    EXPECT_EQ(resources[1].type, 0x49434f4eu);
    ASSERT_EQ(resources[1].data.size(), 1024u);
    EXPECT_EQ(resources[1].data[0], 0x00);
    EXPECT_EQ(resources[1].data[2], 0x0a);
    EXPECT_EQ(resources[1].data[3], 0xff);
    // A ".." pixel is stored as 255, the same byte that ff gives.
    EXPECT_EQ(resources[1].data[4], 255);
    EXPECT_EQ(resources[1].data[1023], 255);

    EXPECT_EQ(resources[2].type, 0x54455354u);
    EXPECT_EQ(resources[2].id, -3);
    EXPECT_EQ(resources[2].data, (std::vector<uint8_t>{1, 2, 255}));
}

TEST(ResourceParserTest, BadInputIsReportedWithItsLine)
{
    struct Case {
        std::string text;
        int line;
    };
    const Case cases[] = {
        {"strng 1 \"x\"\n", 1},
        {"\nstring\n", 2},
        {"string x \"a\"\n", 1},
        {"string 99999999999 \"a\"\n", 1},
        {"string 1 unquoted\n", 1},
        {"string 1 \"open\n", 1},
        {"string 1 \"a\" extra\n", 1},
        {"string 1 \"bad \\q escape\"\n", 1},
        {"string 1 \"zero \\x00\"\n", 1},
        {"string 1 \"short \\x4\"\n", 1},
        {"icon 1\n" + icon_rows(3), 4},
        {"icon 1\n" + icon_rows(5) + "end\n", 7},
        {"icon 1\n" + icon_rows(1, std::string(62, '.')), 2},
        {"icon 1\n" + icon_rows(1, std::string(63, '.')), 2},
        {"icon 1\n" + icon_rows(1, "zz" + std::string(62, '.')), 2},
        {"icon 1\n" + icon_rows(1, ".0" + std::string(62, '.')), 2},
        {"icon 1\n" + icon_rows(32) + "more\n", 34},
        {"data TEST 1\nend\n", 1},
        {"data 'TEST' 1\n0g\nend\n", 2},
        {"data 'TEST' 1\n012\nend\n", 2},
        {"data 'TEST' 1\n01\n", 2},
    };
    for (const Case& c : cases) {
        std::vector<rescomp::Resource> resources;
        rescomp::ParseError error;
        EXPECT_FALSE(rescomp::parse_resources(c.text, "bad.tcres", &resources, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text << error.Text();
        EXPECT_EQ(error.file, "bad.tcres");
        EXPECT_FALSE(error.message.empty());
    }
}

TEST(ResourceParserTest, DuplicateIdsOfOneTypeAreRejected)
{
    std::vector<rescomp::Resource> resources;
    rescomp::ParseError error;
    // Both resources have id 1 but differ in type, so they do not clash.
    ASSERT_TRUE(rescomp::parse_resources("string 1 \"a\"\ndata 'CSTX' 1\nend\n", "a.tcres",
                                         &resources, &error));
    EXPECT_TRUE(rescomp::check_unique(resources, &error));
    ASSERT_TRUE(rescomp::parse_resources("\nstring 1 \"b\"\n", "b.tcres", &resources, &error));
    EXPECT_FALSE(rescomp::check_unique(resources, &error));
    EXPECT_EQ(error.file, "b.tcres");
    EXPECT_EQ(error.line, 2);
    EXPECT_NE(error.message.find("a.tcres:1"), std::string::npos);
}

TEST(ResourceParserTest, NoResourcesMakeAnEmptyTable)
{
    std::vector<rescomp::Resource> resources;
    rescomp::ParseError error;
    ASSERT_TRUE(rescomp::parse_resources("# nothing\n\n", "empty.tcres", &resources, &error));
    EXPECT_TRUE(resources.empty());
}

TEST(ResourceParserTest, DamagedFilesNeverCrashTheParser)
{
    // Starting from a valid text with all three kinds of resource lets the damage reach each part
    // of the parser, not just its first check.
    const std::string valid = "string 1 \"a\\\"b\\x41\"\nicon 2\n" +
                              icon_rows(32, "00" + std::string(62, '.')) +
                              "end\ndata 'ABCD' 3\n0102\nend\n";
    // Characters that mean something to the format, so edits tend to make near-valid text. The
    // sizeof - 1 below keeps the literal's closing zero out of the draw.
    const char alphabet[] = "0aF.\"\\x \n#'-9end";
    // The fixed seed gives the same edits on each run, so a failing round can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; round++) {
        std::string text = valid;
        int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits; e++) {
            size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                text[at] = alphabet[random() % (sizeof(alphabet) - 1)];
                break;
            case 1:
                // The position is always inside the text, and erase() stops at its end when fewer
                // characters are left than asked for.
                text.erase(at, 1 + random() % 8);
                break;
            default:
                text.insert(at, 1, alphabet[random() % (sizeof(alphabet) - 1)]);
                break;
            }
            // The next edit takes a remainder by text.size(), which must not be zero.
            if (text.empty())
                text = "x";
        }
        std::vector<rescomp::Resource> resources;
        rescomp::ParseError error;
        // Some edits leave the text valid, for instance inside a comment or a string, so success
        // is accepted and only refusals are checked.
        if (!rescomp::parse_resources(text, "damaged.tcres", &resources, &error)) {
            EXPECT_GT(error.line, 0);
            EXPECT_FALSE(error.message.empty());
        }
    }
}
