#pragma once
// Reading scripting replies in tests: the status, and a refusal's reason,
// which is checked for what it names rather than for its wording.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <Message.h>

inline int32 reply_error(const BMessage& reply)
{
    int32 error = 1;
    EXPECT_EQ(reply.FindInt32("error", &error), B_OK);
    return error;
}

inline std::string reply_text(const BMessage& reply)
{
    const char* text = "";
    reply.FindString("message", &text);
    return text;
}

// The reason is one line that names every piece.
inline ::testing::AssertionResult names(const BMessage& reply,
                                        const std::vector<std::string>& pieces)
{
    const std::string text = reply_text(reply);
    if (text.empty() || text.find('\n') != std::string::npos)
        return ::testing::AssertionFailure() << "the reason is not one line: \"" << text << "\"";
    for (const std::string& piece : pieces)
        if (text.find(piece) == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << text << "\" does not name " << piece;
    return ::testing::AssertionSuccess();
}
