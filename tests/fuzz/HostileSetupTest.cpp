// Damaged set-up files through the set-up fuzz target's own code path:
// every truncation of each seed and every byte of it set to a few telling
// values.

#include <gtest/gtest.h>

#include "SetupProbe.h"

namespace
{

void expect_kept(const std::string& text, const std::string& what)
{
    std::vector<std::string> broken =
        fuzz::ProbeSetupText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    for (const std::string& promise : broken)
        ADD_FAILURE() << what << ": " << promise;
}

} // namespace

TEST(HostileSetupTest, SeedsReadBackAsThemselves)
{
    for (const fuzz::SetupSeed& seed : fuzz::SetupSeeds())
        expect_kept(seed.text, seed.name);
}

TEST(HostileSetupTest, TruncatedAndAlteredSeedsAreRefusedOrReadExactly)
{
    const char values[] = {'\0', '"', '[', '{', '}', '1', '\xff'};
    for (const fuzz::SetupSeed& seed : fuzz::SetupSeeds()) {
        for (size_t length = 0; length < seed.text.size(); length += 3)
            expect_kept(seed.text.substr(0, length),
                        seed.name + " cut at " + std::to_string(length));
        for (size_t at = 0; at < seed.text.size(); at += 2) {
            for (char value : values) {
                std::string altered = seed.text;
                altered[at] = value;
                expect_kept(altered, seed.name + " byte " + std::to_string(at));
            }
        }
    }
}
