/*
 * Builds small trees in a TempDir and reads them back through BDirectory: listing, link traversal,
 * opening by path, entry or parent, and error codes. The listing tests share scan(), which reads
 * from the directory's current position to its end. A test that wants to read the same BDirectory
 * again therefore has to call Rewind() first.
 */
#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"

namespace
{

// Collects the leaf names from the current position on and leaves the directory at its end. The
// loop stops at the first status other than B_OK, and the check after it tells a normal end,
// B_ENTRY_NOT_FOUND, from a real failure.
std::vector<std::string> scan(BDirectory& directory, bool traverse)
{
    std::vector<std::string> names;
    BEntry entry;
    status_t status;
    while ((status = directory.GetNextEntry(&entry, traverse)) == B_OK) {
        BPath path;
        EXPECT_EQ(entry.GetPath(&path), B_OK);
        names.push_back(path.Leaf());
    }
    EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
    return names;
}

} // namespace

TEST(DirectoryTest, ScansInByteOrderOfNames)
{
    TempDir tmp;
    for (const char* name : {"a", "B", "_x", "10", "9", "\xc3\xa9t\xc3\xa9", "Z.so"})
        tmp.File(name);
    tmp.Dir("sub");

    BDirectory directory(tmp.Path().c_str());
    ASSERT_EQ(directory.InitCheck(), B_OK);
    // Seven files and one folder; "." and ".." are not counted.
    EXPECT_EQ(directory.CountEntries(), 8);
    // Names compare byte by byte, not as numbers or by locale: '1' (0x31) puts "10" before "9"
    // (0x39), capitals come before '_' (0x5f), which comes before small letters, and the UTF-8
    // name starting with 0xc3 is last.
    const std::vector<std::string> expected = {"10", "9", "B",   "Z.so",
                                               "_x", "a", "sub", "\xc3\xa9t\xc3\xa9"};
    EXPECT_EQ(scan(directory, false), expected);
    BEntry entry;
    // Asking again at the end keeps failing, and the entry passed in is left unset rather than
    // holding the last name.
    EXPECT_EQ(directory.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(entry.InitCheck(), B_NO_INIT);

    // '0' (0x30) sorts before the '1' of "10", so after Rewind() the new file must come first.
    // This shows that rewinding picks up files made since the first scan.
    tmp.File("0-new");
    ASSERT_EQ(directory.Rewind(), B_OK);
    entry_ref ref;
    ASSERT_EQ(directory.GetNextRef(&ref), B_OK);
    EXPECT_EQ(ref, entry_ref(tmp.Path().c_str(), "0-new"));
}

TEST(DirectoryTest, TraversedLinksCarryTheTargetsName)
{
    TempDir tmp;
    tmp.Dir("elsewhere");
    tmp.File("elsewhere/Blendlab");
    tmp.Dir("add-ons");
    tmp.File("add-ons/BasePack");
    // A relative target is resolved from the folder holding the link, so this one leads from
    // add-ons up and into elsewhere.
    tmp.Link("add-ons/link-to-blendlab", "../elsewhere/Blendlab");
    tmp.Link("add-ons/loop", "loop");
    tmp.Link("add-ons/missing", "gone");

    BDirectory directory((tmp / "add-ons").c_str());
    ASSERT_EQ(directory.InitCheck(), B_OK);
    EXPECT_EQ(scan(directory, false),
              (std::vector<std::string>{"BasePack", "link-to-blendlab", "loop", "missing"}));
    ASSERT_EQ(directory.Rewind(), B_OK);
    // The loop cannot be followed and comes back as the link itself.
    EXPECT_EQ(scan(directory, true),
              (std::vector<std::string>{"BasePack", "Blendlab", "loop", "gone"}));

    // The order is that of the links' own names, not of their targets, so the second entry read is
    // link-to-blendlab. Its path must be the target's full path, outside the scanned folder.
    ASSERT_EQ(directory.Rewind(), B_OK);
    BEntry entry;
    ASSERT_EQ(directory.GetNextEntry(&entry, true), B_OK);
    ASSERT_EQ(directory.GetNextEntry(&entry, true), B_OK);
    BPath path;
    ASSERT_EQ(entry.GetPath(&path), B_OK);
    EXPECT_EQ(std::string(path.Path()), tmp / "elsewhere/Blendlab");
}

TEST(DirectoryTest, OpensThroughEntriesAndLinks)
{
    TempDir tmp;
    tmp.Dir("real");
    tmp.File("real/inside");
    tmp.Link("linked", "real");

    BDirectory viaLink((tmp / "linked").c_str());
    ASSERT_EQ(viaLink.InitCheck(), B_OK);
    EXPECT_EQ(viaLink.CountEntries(), 1);
    BEntry self;
    // The directory's own entry names the real folder, even though it was opened through a link.
    ASSERT_EQ(viaLink.GetEntry(&self), B_OK);
    BPath path(&self);
    EXPECT_EQ(std::string(path.Path()), tmp / "real");

    BEntry entry((tmp / "real").c_str());
    BDirectory viaEntry(&entry);
    EXPECT_EQ(viaEntry.InitCheck(), B_OK);
    BDirectory parent(tmp.Path().c_str());
    BDirectory child(&parent, "real");
    EXPECT_EQ(child.InitCheck(), B_OK);
    EXPECT_TRUE(child.Contains("inside"));
    EXPECT_FALSE(child.Contains("outside"));
    BEntry found;
    EXPECT_EQ(child.FindEntry("inside", &found), B_OK);
    EXPECT_TRUE(found.IsFile());
    EXPECT_EQ(child.FindEntry("outside", &found), B_ENTRY_NOT_FOUND);
    EXPECT_TRUE(BDirectory("/").IsRootDirectory());
}

TEST(DirectoryTest, BadDirectoriesGetErrorCodes)
{
    TempDir tmp;
    std::string file = tmp.File("plain.txt");
    struct Case {
        const char* path;
        status_t expected;
    };
    const Case cases[] = {
        {"/no/such/directory", B_ENTRY_NOT_FOUND},
        {file.c_str(), B_NOT_A_DIRECTORY},
        {"", B_ENTRY_NOT_FOUND},
        {nullptr, B_BAD_VALUE},
    };
    // A directory that failed to open keeps its error, and each later call hands back the same
    // code. CountEntries() returns it in place of a count, so callers must check for a negative
    // result.
    for (const Case& c : cases) {
        BDirectory directory(c.path);
        EXPECT_EQ(directory.InitCheck(), c.expected);
        BEntry entry;
        EXPECT_EQ(directory.GetNextEntry(&entry, true), c.expected);
        EXPECT_EQ(directory.CountEntries(), c.expected);
        EXPECT_EQ(directory.Rewind(), c.expected);
    }
    // This directory is valid, so B_BAD_VALUE can come from the null argument alone.
    BDirectory directory(tmp.Path().c_str());
    EXPECT_EQ(directory.GetNextEntry(nullptr), B_BAD_VALUE);
    EXPECT_EQ(directory.GetNextRef(nullptr), B_BAD_VALUE);
}
