/*
 * Checks the texts that strerror_status gives: a listed status code has a text of its own, a code
 * with no text falls back to "Unknown error", and an errno value reads as the C library words it.
 */
#include <SupportDefs.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

TEST(ErrorsTest, EveryCodeHasItsOwnText)
{
    // Codes must stand here once. A repeated entry, or two names with one value, would offer the
    // same text to the set twice and fail the size check below.
    const int codes[] = {
        B_OK,
        B_ERROR,
        B_NO_MEMORY,
        B_IO_ERROR,
        B_PERMISSION_DENIED,
        B_BAD_INDEX,
        B_BAD_TYPE,
        B_BAD_VALUE,
        B_MISMATCHED_VALUES,
        B_NAME_NOT_FOUND,
        B_NAME_IN_USE,
        B_TIMED_OUT,
        B_INTERRUPTED,
        B_WOULD_BLOCK,
        B_CANCELED,
        B_NO_INIT,
        B_BUSY,
        B_NOT_ALLOWED,
        B_BAD_DATA,
        B_DONT_DO_THAT,
        B_UNSUPPORTED,
        B_BAD_SEM_ID,
        B_NO_MORE_SEMS,
        B_BAD_THREAD_ID,
        B_NO_MORE_THREADS,
        B_BAD_THREAD_STATE,
        B_BAD_TEAM_ID,
        B_NO_MORE_TEAMS,
        B_BAD_PORT_ID,
        B_NO_MORE_PORTS,
        B_BAD_IMAGE_ID,
        B_BAD_ADDRESS,
        B_NOT_AN_EXECUTABLE,
        B_MISSING_LIBRARY,
        B_MISSING_SYMBOL,
        B_BAD_REPLY,
        B_DUPLICATE_REPLY,
        B_MESSAGE_TO_SELF,
        B_BAD_HANDLER,
        B_ALREADY_RUNNING,
        B_LAUNCH_FAILED,
        B_AMBIGUOUS_APP_LAUNCH,
        B_UNKNOWN_MIME_TYPE,
        B_BAD_SCRIPT_SYNTAX,
        B_LAUNCH_FAILED_NO_RESOLVE_LINK,
        B_LAUNCH_FAILED_EXECUTABLE,
        B_LAUNCH_FAILED_APP_NOT_FOUND,
        B_LAUNCH_FAILED_APP_IN_TRASH,
        B_LAUNCH_FAILED_NO_PREFERRED_APP,
        B_LAUNCH_FAILED_FILES_APP_NOT_FOUND,
        B_BAD_MIME_SNIFFER_RULE,
        B_NOT_A_MESSAGE,
        B_SHUTDOWN_CANCELLED,
        B_SHUTTING_DOWN,
        B_FILE_ERROR,
        B_FILE_NOT_FOUND,
        B_FILE_EXISTS,
        B_ENTRY_NOT_FOUND,
        B_NAME_TOO_LONG,
        B_NOT_A_DIRECTORY,
        B_DIRECTORY_NOT_EMPTY,
        B_DEVICE_FULL,
        B_READ_ONLY_DEVICE,
        B_IS_A_DIRECTORY,
        B_NO_MORE_FDS,
        B_CROSS_DEVICE_LINK,
        B_LINK_LIMIT,
        B_BUSTED_PIPE,
        B_UNSUPPORTED_FILE,
        B_BAD_VIEW,
        B_MEDIA_BAD_FORMAT,
        B_MEDIA_NO_HANDLER,
        B_MEDIA_BAD_NODE,
        B_MEDIA_NODE_BUSY,
    };
    std::set<std::string> texts;
    for (int code : codes) {
        std::string text = strerror_status(code);
        // EXPECT rather than ASSERT lets the loop run on, so one run reports the number of each
        // code that lacks a text.
        EXPECT_NE(text, "Unknown error") << code;
        texts.insert(text);
    }
    // The set drops equal strings, so the sizes agree only if no two codes share a text.
    EXPECT_EQ(texts.size(), std::size(codes));
    // The offset 0xfff must stay without a code of its own, or this no longer reaches the
    // fallback.
    EXPECT_STREQ(strerror_status(B_GENERAL_ERROR_BASE + 0xfff), "Unknown error");
    EXPECT_STREQ(strerror_status(ENOENT), std::strerror(ENOENT));
}
