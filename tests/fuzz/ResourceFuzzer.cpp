// libFuzzer target: arbitrary text as a resource file given to rescomp.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ResourceParser.h"

namespace
{

// Aborting is what makes libFuzzer treat the input as a finding and save it.
void Fail(const char* what)
{
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<rescomp::Resource> resources;
    rescomp::ParseError error;
    // A refusal must carry a message, a line counted from 1 and the file name passed in.
    if (!rescomp::parse_resources(text, "fuzz.tcres", &resources, &error)) {
        if (error.message.empty() || error.line < 1 || error.file != "fuzz.tcres")
            Fail("a refusal without a place and a reason");
        // The text is thrown away; building it is the test.
        error.Text();
        return 0;
    }
    // Source is generated just for resources that passed the uniqueness check.
    if (rescomp::check_unique(resources, &error))
        rescomp::generate_source(resources);
    else if (error.line < 1 || error.file != "fuzz.tcres")
        Fail("a duplicate without a place");
    return 0;
}
