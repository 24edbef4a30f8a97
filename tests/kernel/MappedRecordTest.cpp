/*
 * Checks that a BMappedRecord, a file mapped into memory, outlives a writer that dies but not one
 * that ends properly. While the object lives, ReadLeftBehind and a second record on the same path
 * get B_BUSY, and its destructor removes the file.
 */
#include <MappedRecord.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{

// The process id keeps test runs at the same time from using one file.
std::string record_path(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            ("tc-record-" + std::to_string(getpid()) + "-" + name))
        .string();
}

} // namespace

TEST(MappedRecordTest, AWrittenRecordIsBusyWhileItsWriterLivesAndGoneAfter)
{
    const std::string path = record_path("live");
    {
        BMappedRecord record(path.c_str(), 4096);
        ASSERT_EQ(record.InitCheck(), B_OK);
        ASSERT_EQ(record.Size(), 4096u);
        const char* bytes = static_cast<const char*>(record.Data());
        EXPECT_EQ(std::count(bytes, bytes + 4096, 0), 4096);
        std::memcpy(record.Data(), "hello", 5);

        std::string read;
        EXPECT_EQ(BMappedRecord::ReadLeftBehind(path.c_str(), &read), B_BUSY);
        EXPECT_EQ(std::filesystem::file_size(path), 4096u);
        // Nobody empties a record its writer still holds.
        BMappedRecord second(path.c_str(), 4096);
        EXPECT_EQ(second.InitCheck(), B_BUSY);
        EXPECT_EQ(std::memcmp(record.Data(), "hello", 5), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    std::string read;
    EXPECT_NE(BMappedRecord::ReadLeftBehind(path.c_str(), &read), B_OK);
}

TEST(MappedRecordTest, ARecordLeftByAProcessThatDiedIsReadable)
{
    // Built before the fork, so parent and child use the same process id in the name.
    const std::string path = record_path("dead");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Left undeleted on purpose: _exit runs no destructors, so the file stays behind as it
        // would after a crash.
        auto* record = new BMappedRecord(path.c_str(), 64);
        if (record->InitCheck() != B_OK)
            _exit(1);
        std::memcpy(record->Data(), "last words", 10);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string read;
    ASSERT_EQ(BMappedRecord::ReadLeftBehind(path.c_str(), &read), B_OK);
    // The whole 64-byte record comes back, not just the 10 bytes written.
    EXPECT_EQ(read.size(), 64u);
    EXPECT_EQ(read.substr(0, 10), "last words");
    std::filesystem::remove(path);
}
