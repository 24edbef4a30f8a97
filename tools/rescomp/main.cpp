// rescomp -o <table.cpp> <resource files...>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ResourceParser.h"

// Returns 2 for a wrong command line and 1 for any later failure, stopping at the first problem
// found.
int main(int argc, char** argv)
{
    std::string output;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; i++) {
        std::string argument = argv[i];
        // A "-o" with nothing after it is taken as an input file, and a repeated "-o" replaces the
        // earlier output.
        if (argument == "-o" && i + 1 < argc)
            output = argv[++i];
        else
            inputs.push_back(argument);
    }
    if (output.empty()) {
        std::fprintf(stderr, "usage: rescomp -o <table.cpp> <resource files...>\n");
        return 2;
    }

    std::vector<rescomp::Resource> resources;
    rescomp::ParseError error;
    for (const std::string& input : inputs) {
        std::ifstream file(input, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "%s: cannot be read\n", input.c_str());
            return 1;
        }
        std::ostringstream text;
        text << file.rdbuf();
        if (!rescomp::parse_resources(text.str(), input, &resources, &error)) {
            std::fprintf(stderr, "%s\n", error.Text().c_str());
            return 1;
        }
    }
    // Runs after the last file is read, because the same type and id may come from two different
    // files.
    if (!rescomp::check_unique(resources, &error)) {
        std::fprintf(stderr, "%s\n", error.Text().c_str());
        return 1;
    }

    // Write beside and rename, so a failed run never leaves half a table.
    std::string temporary = output + ".tmp";
    {
        // The inner block closes the file before the rename below.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << rescomp::generate_source(resources);
        // Flushing pushes buffered bytes out now, so a full disk shows up here and not after the
        // old table has been replaced.
        if (!file.flush()) {
            std::fprintf(stderr, "%s: cannot be written\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot be written\n", output.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
