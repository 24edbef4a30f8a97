// libFuzzer target: arbitrary bytes as a set-up file the user opens.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "SetupProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> broken = fuzz::ProbeSetupText(data, size);
    if (broken.empty())
        return 0;
    for (const std::string& what : broken)
        std::fprintf(stderr, "broken promise: %s\n", what.c_str());
    std::abort();
}
