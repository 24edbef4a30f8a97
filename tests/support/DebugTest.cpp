/*
 * Checks that debugger() counts the call, prints its message, passes it to the installed hook and
 * then returns to the caller.
 */
#include <Debug.h>

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string gLastMessage;

void remember(const char* message)
{
    gLastMessage = message;
}

} // namespace

TEST(DebugTest, DebuggerReportsAndReturns)
{
    int32 before = debugger_call_count();
    debugger_hook previous = set_debugger_hook(remember);
    testing::internal::CaptureStderr();
    debugger("lock not held");
    debugger(nullptr);
    std::string printed = testing::internal::GetCapturedStderr();
    // Puts the earlier hook back for the tests that follow.
    set_debugger_hook(previous);

    EXPECT_EQ(debugger_call_count(), before + 2);
    // The null message came last and reached the hook as a substitute text.
    EXPECT_EQ(gLastMessage, "(no message)");
    EXPECT_NE(printed.find("lock not held"), std::string::npos);
}
