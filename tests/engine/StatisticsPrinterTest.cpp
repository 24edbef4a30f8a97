/*
 * Checks when StatisticsPrinter prints and what its last line holds, by capturing the process's
 * output streams around the printer's lifetime. The printer reports on a FrameCounters object it
 * shares with the test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "StatisticsPrinter.h"

namespace
{

TEST(StatisticsPrinterTest, PrintsOnlyWhenAskedAndSaysWhyNot)
{
    auto counters = std::make_shared<FrameCounters>();
    // Only "1" prints. Unset, empty and "0" are silent, while other values such as "10" print
    // nothing and are named in a complaint on stderr.
    const struct {
        const char* setting;
        bool prints;
        bool complains;
    } cases[] = {{nullptr, false, false}, {"0", false, false},  {"", false, false},
                 {"1", true, false},      {"yes", false, true}, {"10", false, true}};
    for (const auto& c : cases) {
        if (c.setting != nullptr)
            setenv("TC_PRINT_STATISTICS", c.setting, 1);
        else
            unsetenv("TC_PRINT_STATISTICS");
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        std::unique_ptr<StatisticsPrinter> printer = StatisticsPrinter::IfAsked(counters);
        // Destroyed before the capture ends, so that its closing line is part of the output; for a
        // null printer this does nothing.
        printer.reset();
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(!out.empty(), c.prints) << (c.setting ? c.setting : "unset");
        EXPECT_EQ(err.find("TC_PRINT_STATISTICS") != std::string::npos, c.complains)
            << (c.setting ? c.setting : "unset");
    }
    unsetenv("TC_PRINT_STATISTICS");
}

// The last line goes out as the printer stops, so what a run counted to
// its end is never lost.
TEST(StatisticsPrinterTest, TheLastLineHoldsTheFinalFigures)
{
    auto counters = std::make_shared<FrameCounters>();
    testing::internal::CaptureStdout();
    {
        StatisticsPrinter printer(counters);
        for (int i = 0; i < 3; i++)
            counters->FrameMade();
        counters->TickSkipped();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(out.empty());
    // Searches from the end, since earlier lines may precede the final one.
    const size_t last = out.rfind("statistics:");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(out.substr(last), FrameCounters::Line(counters->Read()) + "\n");
    EXPECT_NE(out.find("made 3, skipped 1"), std::string::npos);
}

} // namespace
