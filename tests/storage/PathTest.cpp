/*
 * Checks that BPath turns its input into a clean absolute path or else holds no path at all. The
 * first test runs a table of inputs through SetTo(); the others take paths apart, extend them and
 * build them from entries and refs. TempDir supplies real folders where a ".." or an entry has to
 * be resolved on disk.
 */
#include <Entry.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"

TEST(PathTest, SetsToCleanAbsolutePaths)
{
    TempDir tmp;
    tmp.Dir("a/b");
    std::string cwd = std::filesystem::current_path().string();
    // The folder a/b exists and c does not: resolving ".." needs the folders before it, but the
    // leaf may be missing.
    std::string throughDotDot = tmp / "a/b/../b/c";
    std::string directoryA = tmp / "a";
    struct Case {
        const char* path;
        const char* leaf;
        bool normalize;
        status_t status;
        std::string expected;
    };
    // Plain cleaning accepts paths that need not exist, such as /x/y/z. A ".." or the normalize
    // flag makes missing folders matter, hence B_ENTRY_NOT_FOUND for /no/such. An absolute leaf is
    // refused instead of replacing the path.
    const Case cases[] = {
        {"/usr//lib/./", nullptr, false, B_OK, "/usr/lib"},
        {"/", nullptr, false, B_OK, "/"},
        {"/x", "y/z", false, B_OK, "/x/y/z"},
        {"relative", nullptr, false, B_OK, cwd + "/relative"},
        {throughDotDot.c_str(), nullptr, false, B_OK, tmp / "a/b/c"},
        {directoryA.c_str(), "b/..", false, B_OK, tmp / "a"},
        {"/no/such/../dir", nullptr, false, B_ENTRY_NOT_FOUND, ""},
        {"/no/such/dir", nullptr, true, B_ENTRY_NOT_FOUND, ""},
        {"/x", "/absolute", false, B_BAD_VALUE, ""},
        {nullptr, nullptr, false, B_BAD_VALUE, ""},
        {"", nullptr, false, B_BAD_VALUE, ""},
    };
    for (const Case& c : cases) {
        BPath path;
        EXPECT_EQ(path.SetTo(c.path, c.leaf, c.normalize), c.status)
            << (c.path != nullptr ? c.path : "(null)");
        EXPECT_EQ(path.InitCheck(), c.status);
        // After a failure Path() is null, so no half-built path can be read.
        if (c.status == B_OK)
            EXPECT_EQ(path.Path(), c.expected);
        else
            EXPECT_EQ(path.Path(), nullptr);
    }
}

TEST(PathTest, LeafParentAndAppend)
{
    BPath path("/opt/tapioca/TapiocaCircus");
    EXPECT_STREQ(path.Leaf(), "TapiocaCircus");
    BPath parent;
    ASSERT_EQ(path.GetParent(&parent), B_OK);
    EXPECT_STREQ(parent.Path(), "/opt/tapioca");
    EXPECT_EQ(parent.Append("add-ons"), B_OK);
    EXPECT_STREQ(parent.Path(), "/opt/tapioca/add-ons");
    EXPECT_EQ(parent.Append("/etc"), B_BAD_VALUE);
    // Appending nothing succeeds, and the unchanged text after it also shows that the refused
    // "/etc" left the path as it was.
    EXPECT_EQ(parent.Append(""), B_OK);
    EXPECT_STREQ(parent.Path(), "/opt/tapioca/add-ons");

    BPath root("/");
    // The root's leaf is an empty string, while an unset path's leaf is null.
    EXPECT_STREQ(root.Leaf(), "");
    EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);
    ASSERT_EQ(BPath("/opt").GetParent(&parent), B_OK);
    EXPECT_STREQ(parent.Path(), "/");

    BPath unset;
    EXPECT_EQ(unset.Leaf(), nullptr);
    EXPECT_EQ(unset.Append("x"), B_BAD_VALUE);
    EXPECT_EQ(unset.GetParent(&parent), B_NO_INIT);
    EXPECT_TRUE(unset == static_cast<const char*>(nullptr));
    EXPECT_TRUE(path == "/opt/tapioca/TapiocaCircus");
}

TEST(PathTest, FromEntriesAndRefs)
{
    TempDir tmp;
    std::string file = tmp.File("clip.mov");
    BEntry entry(file.c_str());
    BPath fromEntry(&entry);
    EXPECT_STREQ(fromEntry.Path(), file.c_str());
    entry_ref ref(tmp.Path().c_str(), "clip.mov");
    BPath fromRef(&ref);
    EXPECT_TRUE(fromRef == fromEntry);
    entry_ref unset;
    // An unset ref is reported as a bad value, but an unset entry passes on its own B_NO_INIT.
    EXPECT_EQ(BPath(&unset).InitCheck(), B_BAD_VALUE);
    BEntry none;
    EXPECT_EQ(BPath(&none).InitCheck(), B_NO_INIT);
}
