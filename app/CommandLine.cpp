/*
 * Turns the arguments into an action, an error text and a list of files, and supplies the texts
 * for help and version. Parse prints nothing and opens nothing; the caller acts on the result.
 */
#include "CommandLine.h"

#include <cstring>

#include "SetupFiles.h"

namespace
{

// A name added here also belongs in the error text in Parse and in Usage.
const char* const kDisplays[] = {"sdl", "headless"};

bool is_display(const char* name)
{
    for (const char* display : kDisplays)
        if (strcmp(name, display) == 0)
            return true;
    return false;
}

} // namespace

// Goes through all the arguments, even after the action is settled, so files are collected in any
// case. A refusal replaces an earlier HELP or VERSION, and the first refusal's text is kept.
CommandLine CommandLine::Parse(int argc, const char* const* argv)
{
    CommandLine line;
    bool options = true;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        // A lone "-" and an empty argument count as files. Once "--" has been seen everything
        // does, a second "--" included.
        if (!options || arg[0] != '-' || strcmp(arg, "-") == 0) {
            line.files.emplace_back(arg);
        } else if (strcmp(arg, "--") == 0) {
            options = false;
        } else if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
            // The first of --help and --version wins; nothing else is looked at.
            if (line.action == RUN)
                line.action = HELP;
        } else if (strcmp(arg, "--version") == 0) {
            if (line.action == RUN)
                line.action = VERSION;
        } else if (strncmp(arg, "--display=", 10) == 0) {
            // 10 is the length of "--display=". The name is only checked here, not stored in the
            // result. It must match exactly, so "--display=" with nothing after it is refused,
            // while "--display" without the sign falls through to the unknown options.
            if (!is_display(arg + 10) && line.action != REFUSE) {
                line.action = REFUSE;
                line.error = std::string("unknown display \"") + (arg + 10) +
                             "\": use --display=sdl or --display=headless";
            }
        } else if (line.action != REFUSE) {
            line.action = REFUSE;
            line.error = std::string("unknown option ") + arg + " (try --help)";
        }
    }
    return line;
}

std::string CommandLine::Usage(const char* program)
{
    std::string text;
    text += "Usage: ";
    text += program;
    text += " [OPTION]... [FILE]...\n";
    text += "Real-time video effects: a patch bay of sources, a mixer, filters and an output.\n"
            "\n"
            "Each FILE is opened: a set-up (*";
    // Taken from the constant so that the help follows a change of the extension.
    text += kSetupExtension;
    text += "), or a movie, which goes into Source 1's clip\n"
            "list (the Movie Looper is put into Source 1 when the slot is empty). When the\n"
            "program already runs on this display, the files go to it and it comes to the\n"
            "front.\n"
            "\n"
            "Options:\n"
            "  --display=sdl       real windows (X11 or Wayland; the default)\n"
            "  --display=headless  an in-memory screen, no display needed\n"
            "  --help              show this text and end\n"
            "  --version           show the name and version and end\n"
            "  --                  what follows are files, even when they begin with -\n"
            "\n"
            "Environment:\n"
            "  TC_DISPLAY          sdl or headless, when no --display= is given\n"
            "  TC_HEADLESS_SIZE    the headless screen's size, as 1280x1024\n"
            "  TC_OVERLAYS         0 turns the hardware overlays off\n"
            "  TC_LIVE_URLS        streams for the Live Input's menu, separated by spaces\n"
            "  TC_MEDIA_CACHE_MB   megabytes of decoded pictures all movies keep (1024)\n"
            "  TC_AUTHOR_EMAIL     the address \"Email Author\" writes to\n"
            "  TC_MAILER           the mail program (xdg-email otherwise)\n"
            "  TC_OPENER           the program that opens links (xdg-open otherwise)\n"
            "  FREI0R_PATH         where the frei0r effects are looked for\n"
            "Yes-or-no settings take 1, yes, true, on or 0, no, false, off.\n"
            "\n"
            "Exit status: 0 when the program ended or handed its files over, 1 when it\n"
            "could not start, 2 for a wrong command line.\n";
    return text;
}

// Ends with a newline, as Usage does, so it can be printed as it is.
std::string CommandLine::Version()
{
    return std::string("Tapioca Circus ") + TC_VERSION + "\n";
}
