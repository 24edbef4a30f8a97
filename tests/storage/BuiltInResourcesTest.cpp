/*
 * Looks up strings, an icon and a data block through fresh BResourceStrings and BResources objects
 * without registering a table first, so the resources must already be in the program. Ids with
 * nothing behind them must give null or false.
 */
#include <ResourceStrings.h>
#include <Resources.h>

#include <gtest/gtest.h>

TEST(BuiltInResourcesTest, StringsOfTheCompiledTable)
{
    BResourceStrings strings;
    ASSERT_NE(strings.FindString(0), nullptr);
    EXPECT_STREQ(strings.FindString(0)->String(), "OK");
    ASSERT_NE(strings.FindString(7), nullptr);
    // The C++ escapes stand for plain quotes, a real tab and a single backslash, so this checks
    // that the stored text was unescaped exactly once.
    EXPECT_STREQ(strings.FindString(7)->String(), "Say \"hi\"\tthen\\go");
    ASSERT_NE(strings.FindString(21), nullptr);
    EXPECT_STREQ(strings.FindString(21)->String(), "Email Author");
    EXPECT_EQ(strings.FindString(1), nullptr);
    EXPECT_EQ(strings.FindString(22), nullptr);
}

TEST(BuiltInResourcesTest, IconOfTheCompiledTable)
{
    BResources resources;
    EXPECT_TRUE(resources.HasResource(B_ICON_RESOURCE, 3));
    EXPECT_FALSE(resources.HasResource(B_ICON_RESOURCE, 1));
    size_t size = 0;
    auto* icon = static_cast<const uint8*>(resources.LoadResource(B_ICON_RESOURCE, 3, &size));
    ASSERT_NE(icon, nullptr);
    // Fatal, because the reads below go up to byte 31 * 32 + 31 = 1023, the last of 1024. A
    // pixel's index is row * 32 + column.
    ASSERT_EQ(size, 32u * 32u);
    EXPECT_EQ(icon[0], 255);
    EXPECT_EQ(icon[1 * 32 + 1], 0x00);
    EXPECT_EQ(icon[2 * 32 + 2], 0xff);
    EXPECT_EQ(icon[3 * 32 + 3], 255);
    EXPECT_EQ(icon[30 * 32 + 30], 0x00);
    EXPECT_EQ(icon[31 * 32 + 31], 255);

    auto* data = static_cast<const uint8*>(resources.LoadResource('TEST', 5, &size));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(size, 5u);
    EXPECT_EQ(data[3], 0x0a);
}
