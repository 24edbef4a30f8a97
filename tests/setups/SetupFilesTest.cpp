/*
 * Checks how a set-up's text is written to disk and read from it, using a fresh temporary folder
 * for each test. Writing must replace a file whole or leave the old one as it was; reading must
 * refuse what is not a regular file within the size limit. The folder's entries are counted after
 * writing, so a leftover beside the saved file fails the test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <SupportDefs.h>

#include "FileText.h"

#include "ClipMaker.h"
#include "SetupFiles.h"

namespace
{

class SetupFilesTest : public ::testing::Test
{
protected:
    void SetUp() override { folder = clipmaker::MakeTempDir("tc-setup-files"); }
    void TearDown() override
    {
        // A test that stops while the folder is read-only would leave a tree that cannot be
        // emptied, so the write permission comes back first.
        chmod(folder.c_str(), 0755);
        clipmaker::RemoveTree(folder);
    }
    int32 Entries()
    {
        int32 count = 0;
        for (auto& entry : std::filesystem::directory_iterator(folder)) {
            (void)entry;
            count++;
        }
        return count;
    }
    std::string folder;
};

TEST_F(SetupFilesTest, ASaveReplacesTheFileWholeAndLeavesNothingBeside)
{
    const std::string path = folder + "/show.tcsetup";
    std::string why;
    ASSERT_EQ(write_file_atomically(path, "first", &why), B_OK) << why;
    ASSERT_EQ(write_file_atomically(path, "second, longer", &why), B_OK) << why;
    EXPECT_EQ(file_text(path), "second, longer");
    EXPECT_EQ(Entries(), 1);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions, which must let others read the
    // file but not write it.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(SetupFilesTest, ASaveThatCannotBeWrittenKeepsTheSetupThatWasThere)
{
    const std::string path = folder + "/show.tcsetup";
    std::string why;
    ASSERT_EQ(write_file_atomically(path, "kept", &why), B_OK);
    // Permission bits do not hold root back: as root the write would succeed, so this part is left
    // out.
    if (geteuid() != 0) {
        chmod(folder.c_str(), 0555);
        EXPECT_NE(write_file_atomically(path, "lost", &why), B_OK);
        EXPECT_FALSE(why.empty());
        chmod(folder.c_str(), 0755);
        EXPECT_EQ(file_text(path), "kept");
    }
    // A folder or a device of that name is never replaced.
    mkdir((folder + "/shows").c_str(), 0755);
    EXPECT_NE(write_file_atomically(folder + "/shows", "x", &why), B_OK);
    EXPECT_NE(write_file_atomically("/dev/null", "x", &why), B_OK);
    EXPECT_NE(write_file_atomically(folder + "/missing/show.tcsetup", "x", &why), B_OK);
    EXPECT_EQ(file_text(path), "kept");
    // The two are show.tcsetup and the folder shows; the failed writes added nothing.
    EXPECT_EQ(Entries(), 2);
}

TEST_F(SetupFilesTest, OnlyARegularFileOfASetupsSizeIsRead)
{
    // A plain open for reading blocks on a pipe that has no writer, so a reader without a guard
    // against it would hang here.
    const std::string fifo = folder + "/pipe.tcsetup";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = folder + "/large.tcsetup";
    // 5000 bytes, against the limit of 4096 passed below.
    std::ofstream(large) << std::string(5000, 'x');
    std::ofstream(folder + "/small.tcsetup") << "{}";
    for (const std::string& path :
         {fifo, folder, std::string("/dev/zero"), large, folder + "/none.tcsetup"}) {
        std::string text;
        std::string why;
        EXPECT_NE(read_setup_text(path, 4096, &text, &why), B_OK) << path;
        EXPECT_FALSE(why.empty()) << path;
    }
    std::string text;
    std::string why;
    ASSERT_EQ(read_setup_text(folder + "/small.tcsetup", 4096, &text, &why), B_OK) << why;
    EXPECT_EQ(text, "{}");
    EXPECT_TRUE(looks_like_setup(folder + "/small.tcsetup"));
    EXPECT_FALSE(looks_like_setup("/dev/zero"));
    // Handed over from outside, a pipe without the extension is not read at all.
    const std::string plainPipe = folder + "/pipe";
    ASSERT_EQ(mkfifo(plainPipe.c_str(), 0600), 0);
    EXPECT_FALSE(looks_like_setup(plainPipe));
}

} // namespace
