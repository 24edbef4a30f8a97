/*
 * Checks how entry_ref splits a path into directory and leaf, and how BEntry resolves paths,
 * links, parents and refs. The link and parent tests build their files in a TempDir and compare
 * results with the paths it returned. A rule runs through them: a missing leaf still makes a valid
 * entry, while a missing parent folder is an error.
 */
#include <Entry.h>
#include <Path.h>

#include <gtest/gtest.h>

#include "TempDir.h"

TEST(EntryTest, EntryRefNamesDirectoryAndLeaf)
{
    entry_ref unset;
    EXPECT_EQ(unset.Path(), "");
    entry_ref ref("/usr/lib", "libkit.so");
    EXPECT_EQ(ref.Path(), "/usr/lib/libkit.so");
    // Joining to the root must not double the slash.
    EXPECT_EQ(entry_ref("/", "tmp").Path(), "/tmp");
    // A null name is refused; the next call replaces the leaf and keeps the directory.
    EXPECT_EQ(ref.set_name(nullptr), B_BAD_VALUE);
    EXPECT_EQ(ref.set_name("other"), B_OK);
    EXPECT_EQ(ref, entry_ref("/usr/lib", "other"));
    EXPECT_NE(ref, entry_ref("/usr", "other"));
}

TEST(EntryTest, LinksWithAndWithoutTraversal)
{
    TempDir tmp;
    tmp.Dir("real");
    std::string target = tmp.File("real/BasePack");
    std::string link = tmp.Link("link", "real/BasePack");

    // Without the traverse argument the entry stands for the link itself, so it has the link's
    // name and is not a file.
    BEntry plain(link.c_str());
    ASSERT_EQ(plain.InitCheck(), B_OK);
    EXPECT_TRUE(plain.IsSymLink());
    EXPECT_FALSE(plain.IsFile());
    char name[B_FILE_NAME_LENGTH];
    ASSERT_EQ(plain.GetName(name), B_OK);
    EXPECT_STREQ(name, "link");

    // With traversal the entry becomes the target: name, type and path are those of real/BasePack,
    // and nothing of the link is left.
    BEntry traversed(link.c_str(), true);
    ASSERT_EQ(traversed.InitCheck(), B_OK);
    EXPECT_TRUE(traversed.IsFile());
    ASSERT_EQ(traversed.GetName(name), B_OK);
    EXPECT_STREQ(name, "BasePack");
    BPath path;
    ASSERT_EQ(traversed.GetPath(&path), B_OK);
    EXPECT_STREQ(path.Path(), target.c_str());
    EXPECT_STREQ(path.Leaf(), "BasePack");
}

TEST(EntryTest, LinkChainsLoopsAndDanglingLinks)
{
    TempDir tmp;
    std::string file = tmp.File("file");
    tmp.Link("one", "file");
    // Two hops of different kinds: "two" holds an absolute path to "one", which holds the relative
    // name "file". Following "two" must go through both.
    tmp.Link("two", tmp / "one");
    tmp.Link("loop", "loop");
    tmp.Link("dangling", "nowhere");

    BPath path;
    ASSERT_EQ(BEntry((tmp / "two").c_str(), true).GetPath(&path), B_OK);
    EXPECT_STREQ(path.Path(), file.c_str());
    EXPECT_EQ(BEntry((tmp / "loop").c_str(), true).InitCheck(), B_LINK_LIMIT);
    // The link's target is missing but the folder it would be in exists, so InitCheck() succeeds
    // and Exists() tells the difference. The entry is named after the target, "nowhere".
    BEntry dangling((tmp / "dangling").c_str(), true);
    ASSERT_EQ(dangling.InitCheck(), B_OK);
    EXPECT_FALSE(dangling.Exists());
    ASSERT_EQ(dangling.GetPath(&path), B_OK);
    EXPECT_STREQ(path.Leaf(), "nowhere");
}

TEST(EntryTest, ParentsRefsAndAbstractEntries)
{
    TempDir tmp;
    tmp.Dir("sub");
    BEntry missing((tmp / "sub/not-yet").c_str());
    EXPECT_EQ(missing.InitCheck(), B_OK);
    EXPECT_FALSE(missing.Exists());

    entry_ref ref;
    ASSERT_EQ(missing.GetRef(&ref), B_OK);
    EXPECT_EQ(ref.directory, tmp / "sub");
    EXPECT_EQ(ref.name, "not-yet");

    BEntry parent;
    ASSERT_EQ(missing.GetParent(&parent), B_OK);
    EXPECT_TRUE(parent.IsDirectory());
    // The same object is both source and result, so GetParent() must finish reading its own path
    // before it overwrites it. The walk goes from sub to the scratch directory.
    ASSERT_EQ(parent.GetParent(&parent), B_OK);
    BPath path;
    ASSERT_EQ(parent.GetPath(&path), B_OK);
    EXPECT_STREQ(path.Path(), tmp.Path().c_str());

    BEntry root("/");
    // The root has no parent, yet its ref must still give "/" and lead back to a directory below.
    EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);
    ASSERT_EQ(root.GetRef(&ref), B_OK);
    EXPECT_EQ(ref.Path(), "/");

    BEntry fromRef(&ref);
    EXPECT_TRUE(fromRef.IsDirectory());
    // The "." is removed before the path is split, so the directory part equals a ref built from
    // the plain path. The leaf "x" does not exist and need not.
    ASSERT_EQ(get_ref_for_path((tmp / "sub/./x").c_str(), &ref), B_OK);
    EXPECT_EQ(ref, entry_ref((tmp / "sub").c_str(), "x"));
}

TEST(EntryTest, BadInputGetsAnErrorCode)
{
    BEntry entry;
    EXPECT_EQ(entry.InitCheck(), B_NO_INIT);
    char name[B_FILE_NAME_LENGTH];
    EXPECT_EQ(entry.GetName(name), B_NO_INIT);
    EXPECT_FALSE(entry.Exists());
    EXPECT_EQ(entry.SetTo(static_cast<const char*>(nullptr)), B_BAD_VALUE);
    EXPECT_EQ(entry.SetTo(""), B_ENTRY_NOT_FOUND);
    // Here the parent folder is missing too, which is an error, unlike the missing leaf in the
    // tests above.
    EXPECT_EQ(entry.SetTo("/no/such/dir/file"), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(entry.SetTo(static_cast<const entry_ref*>(nullptr)), B_BAD_VALUE);
    entry_ref unset;
    // An unset ref counts as not found, whereas a null pointer to a ref is B_BAD_VALUE.
    EXPECT_EQ(entry.SetTo(&unset), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(entry.GetRef(nullptr), B_BAD_VALUE);
    EXPECT_EQ(get_ref_for_path(nullptr, &unset), B_BAD_VALUE);
    // The folder exists, so the 300-character leaf is what makes this fail.
    EXPECT_EQ(entry.SetTo((std::string("/tmp/") + std::string(300, 'n')).c_str()), B_NAME_TOO_LONG);
}
