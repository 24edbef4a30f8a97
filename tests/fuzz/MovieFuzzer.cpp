// libFuzzer target: arbitrary bytes as a movie file dropped on the program.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "MovieProbe.h"

namespace
{

std::string sDirectory;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A small frame cache keeps the many short-lived tracks within the RSS limit.
    setenv("TC_MEDIA_CACHE_MB", "64", 0);
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tc-fuzz-movie-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    sDirectory = pattern;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ProbeResult result = fuzz::ProbeMovieBytes(sDirectory, data, size);
    if (result.broken.empty())
        return 0;
    for (const std::string& what : result.broken)
        std::fprintf(stderr, "broken promise: %s\n", what.c_str());
    std::abort();
}
