// Writes the message fuzz target's seeds, one file each, into a directory.
//   message_seeds DIRECTORY

#include <cstdio>
#include <fstream>

#include "MessageProbe.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: message_seeds DIRECTORY\n");
        return 2;
    }
    for (const fuzz::MessageSeed& seed : fuzz::MessageSeeds()) {
        std::ofstream out(std::string(argv[1]) + "/" + seed.name, std::ios::binary);
        out << seed.bytes;
        if (!out) {
            std::fprintf(stderr, "message_seeds: cannot write %s\n", seed.name.c_str());
            return 1;
        }
    }
    return 0;
}
