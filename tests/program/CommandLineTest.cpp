/*
 * Runs a table of argument lists through CommandLine::Parse and compares the action, the files and
 * the error text, then looks for the option and setting names in the usage text. Nothing here
 * starts the program.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"

namespace
{

struct Case {
    std::vector<const char*> args;
    CommandLine::Action action;
    std::vector<std::string> files;
    // Only the start of the expected error: an empty string matches whatever Parse reports.
    const char* error;
};

CommandLine parse(std::vector<const char*> args)
{
    // Parse expects the program's name first, as main gets it. The vector is a copy, so the case's
    // own list stays unchanged for the failure text.
    args.insert(args.begin(), "TapiocaCircus");
    return CommandLine::Parse(int(args.size()), args.data());
}

TEST(CommandLineTest, OptionsAndFiles)
{
    // The first option that decides wins: --version before --help gives VERSION, and an unknown
    // option before --help still refuses. A lone "-" is a file, and after "--" so is "--help".
    const Case cases[] = {
        {{}, CommandLine::RUN, {}, ""},
        {{"--help"}, CommandLine::HELP, {}, ""},
        {{"-h", "clip.mp4"}, CommandLine::HELP, {"clip.mp4"}, ""},
        {{"--version", "--help"}, CommandLine::VERSION, {}, ""},
        {{"--display=headless", "a.mp4", "show.tcsetup"},
         CommandLine::RUN,
         {"a.mp4", "show.tcsetup"},
         ""},
        {{"--display=sdl"}, CommandLine::RUN, {}, ""},
        {{"--display=x11"}, CommandLine::REFUSE, {}, "unknown display \"x11\""},
        {{"--displa=sdl"}, CommandLine::REFUSE, {}, "unknown option --displa=sdl"},
        {{"-v"}, CommandLine::REFUSE, {}, "unknown option -v"},
        {{"--frobnicate", "--help"}, CommandLine::REFUSE, {}, "unknown option --frobnicate"},
        {{"--", "--help", "-x.mp4"}, CommandLine::RUN, {"--help", "-x.mp4"}, ""},
        {{"-", "/abs/clip one.mov"}, CommandLine::RUN, {"-", "/abs/clip one.mov"}, ""},
    };
    for (const Case& c : cases) {
        CommandLine line = parse(c.args);
        std::string shown;
        for (const char* arg : c.args)
            shown += std::string(arg) + " ";
        EXPECT_EQ(line.action, c.action) << shown;
        EXPECT_EQ(line.files, c.files) << shown;
        EXPECT_EQ(line.error.find(c.error), 0u) << shown << ": " << line.error;
        // An error has to fit on one line.
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << shown;
    }
}

TEST(CommandLineTest, UsageTellsOptionsAndSettings)
{
    const std::string usage = CommandLine::Usage("TapiocaCircus");
    EXPECT_EQ(usage.find("Usage: TapiocaCircus "), 0u);
    for (const char* word : {"--display=headless", "--display=sdl", "--help", "--version",
                             ".tcsetup", "TC_DISPLAY", "TC_HEADLESS_SIZE", "TC_OVERLAYS",
                             "TC_LIVE_URLS", "TC_MEDIA_CACHE_MB", "TC_AUTHOR_EMAIL", "Exit status"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    EXPECT_EQ(CommandLine::Version(), std::string("Tapioca Circus ") + TC_VERSION + "\n");
}

} // namespace
