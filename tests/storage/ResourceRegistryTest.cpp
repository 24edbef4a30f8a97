/*
 * Registers hand-made resource tables and looks them up through BResourceStrings and BResources.
 * The registered tables are state shared by the whole program, so order matters: the first test
 * needs none registered, and the second takes its own out again before it ends. Two tables share a
 * string id, to show which wins and what appears once the winner is gone.
 */
#include <ResourceStrings.h>
#include <ResourceTable.h>
#include <Resources.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{

const char kOk[] = "OK";
// There is no closing zero, so a lookup must go by the entry's size, 4, to give "File" without
// reading past the array.
const char kUnterminated[] = {'F', 'i', 'l', 'e'};
const unsigned char kIcon[32 * 32] = {255, 0, 1};

// Ids 0 and 2 leave a gap at string 1, while id 1 is used by the icon, so a lookup that ignored
// the type would be caught. The icon alone has a name.
const resource_entry kTable[] = {
    {B_CSTR_RESOURCE, 0, nullptr, kOk, sizeof(kOk)},
    {B_CSTR_RESOURCE, 2, nullptr, kUnterminated, sizeof(kUnterminated)},
    {B_ICON_RESOURCE, 1, "slot", kIcon, sizeof(kIcon)},
};

// Takes the same type and id as the "OK" string; being registered later, it must stay hidden while
// kTable is there.
const char kShadowed[] = "not this one";
const resource_entry kLaterTable[] = {
    {B_CSTR_RESOURCE, 0, nullptr, kShadowed, sizeof(kShadowed)},
};

} // namespace

TEST(ResourceRegistryTest, WithoutATableEveryLookupFails)
{
    BResourceStrings strings;
    EXPECT_EQ(strings.FindString(0), nullptr);
    EXPECT_EQ(strings.NewString(0), nullptr);
    BResources resources;
    // Starts at a value that is not zero, to show that a failed load resets it.
    size_t size = 99;
    EXPECT_EQ(resources.LoadResource(B_ICON_RESOURCE, 1, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(resources.HasResource(B_ICON_RESOURCE, 1));
    EXPECT_FALSE(resources.GetResourceInfo(0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(resources.PreloadResourceType(B_ICON_RESOURCE), B_OK);
}

TEST(ResourceRegistryTest, FindsRegisteredResources)
{
    ASSERT_EQ(register_resource_table(kTable, std::size(kTable)), B_OK);
    // The same table is refused a second time, so one unregister call is enough to remove it.
    EXPECT_EQ(register_resource_table(kTable, std::size(kTable)), B_NAME_IN_USE);
    ASSERT_EQ(register_resource_table(kLaterTable, std::size(kLaterTable)), B_OK);
    {
        // The inner block destroys these readers before their table is unregistered.
        BResourceStrings strings;
        const BString* ok = strings.FindString(0);
        ASSERT_NE(ok, nullptr);
        EXPECT_STREQ(ok->String(), "OK");
        // Looking up the same id again returns the same object, which the caller must not delete.
        // NewString() below makes a copy that the caller owns.
        EXPECT_EQ(strings.FindString(0), ok);
        const BString* file = strings.FindString(2);
        ASSERT_NE(file, nullptr);
        EXPECT_STREQ(file->String(), "File");
        EXPECT_EQ(strings.FindString(1), nullptr);
        std::unique_ptr<BString> copy(strings.NewString(0));
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->String(), "OK");

        BResources resources;
        size_t size = 0;
        const void* icon = resources.LoadResource(B_ICON_RESOURCE, 1, &size);
        // The pointer is compared, not the bytes: the data is handed out in place, without a copy.
        EXPECT_EQ(icon, kIcon);
        EXPECT_EQ(size, sizeof(kIcon));
        EXPECT_EQ(resources.LoadResource(B_ICON_RESOURCE, "slot", &size), kIcon);
        EXPECT_TRUE(resources.HasResource(B_ICON_RESOURCE, "slot"));
        EXPECT_FALSE(resources.HasResource(B_ICON_RESOURCE, static_cast<const char*>(nullptr)));
        EXPECT_FALSE(resources.HasResource(B_CSTR_RESOURCE, 1));
        EXPECT_EQ(resources.LoadResource(B_ICON_RESOURCE, 1, nullptr), kIcon);

        type_code type = 0;
        int32 id = -1;
        // The index counts across types from zero: "OK", "File", then the icon at 2.
        EXPECT_TRUE(resources.GetResourceInfo(2, &type, &id, nullptr, &size));
        EXPECT_EQ(type, B_ICON_RESOURCE);
        EXPECT_EQ(id, 1);
        // Here the number is an index among the strings, not an id. Index 2 is the hidden string
        // of kLaterTable, so hidden entries are still listed, and index 3 is past the end.
        EXPECT_TRUE(resources.GetResourceInfo(B_CSTR_RESOURCE, 2, &id, nullptr, nullptr));
        EXPECT_FALSE(resources.GetResourceInfo(B_CSTR_RESOURCE, 3, &id, nullptr, nullptr));
        EXPECT_FALSE(resources.GetResourceInfo(-1, &type, &id, nullptr, nullptr));
    }
    EXPECT_EQ(unregister_resource_table(kTable), B_OK);
    EXPECT_EQ(unregister_resource_table(kTable), B_NAME_NOT_FOUND);
    // With kTable gone, a new reader finds the later table's string under the same id 0.
    BResourceStrings strings;
    ASSERT_NE(strings.FindString(0), nullptr);
    EXPECT_STREQ(strings.FindString(0)->String(), "not this one");
    EXPECT_EQ(unregister_resource_table(kLaterTable), B_OK);
    EXPECT_EQ(register_resource_table(nullptr, 3), B_BAD_VALUE);
}
