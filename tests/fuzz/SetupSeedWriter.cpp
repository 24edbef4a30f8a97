// Writes the set-up fuzz target's seeds, one file each, into a directory.
//   setup_seeds DIRECTORY

#include <cstdio>
#include <fstream>

#include "SetupProbe.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: setup_seeds DIRECTORY\n");
        return 2;
    }
    for (const fuzz::SetupSeed& seed : fuzz::SetupSeeds()) {
        std::ofstream out(std::string(argv[1]) + "/" + seed.name, std::ios::binary);
        out << seed.text;
        if (!out) {
            std::fprintf(stderr, "setup_seeds: cannot write %s\n", seed.name.c_str());
            return 1;
        }
    }
    return 0;
}
