#pragma once
// The program's command line: what `main` does before any display is opened,
// and which arguments are files the application opens.

#include <string>
#include <vector>

struct CommandLine {
    enum Action {
        RUN,     // start, or hand the files to the copy already running
        HELP,    // print Usage() and end with 0
        VERSION, // print Version() and end with 0
        REFUSE,  // print `error` (one line) and end with 2
    };
    Action action = RUN;
    std::string error;
    // The files named, in order, as given (relative or absolute).
    std::vector<std::string> files;

    static CommandLine Parse(int argc, const char* const* argv);
    static std::string Usage(const char* program);
    static std::string Version();
};
