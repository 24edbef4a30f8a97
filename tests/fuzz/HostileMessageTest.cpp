// Damaged requests through the message fuzz target's own code path: every
// truncation of each seed and every byte of it set to a few telling values.

#include <gtest/gtest.h>

#include "MessageProbe.h"

namespace
{

void expect_kept(const std::string& bytes, const std::string& what)
{
    std::vector<std::string> broken =
        fuzz::ProbeMessageBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    for (const std::string& promise : broken)
        ADD_FAILURE() << what << ": " << promise;
}

} // namespace

TEST(HostileMessageTest, SeedsReadBackAsThemselves)
{
    for (const fuzz::MessageSeed& seed : fuzz::MessageSeeds()) {
        ASSERT_FALSE(seed.bytes.empty()) << seed.name;
        expect_kept(seed.bytes, seed.name);
    }
}

TEST(HostileMessageTest, TruncatedAndAlteredSeedsAreRefusedOrReadExactly)
{
    const unsigned char values[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};
    for (const fuzz::MessageSeed& seed : fuzz::MessageSeeds()) {
        for (size_t length = 0; length < seed.bytes.size(); length++)
            expect_kept(seed.bytes.substr(0, length),
                        seed.name + " cut at " + std::to_string(length));
        for (size_t at = 0; at < seed.bytes.size(); at++) {
            for (unsigned char value : values) {
                std::string altered = seed.bytes;
                altered[at] = char(value);
                expect_kept(altered, seed.name + " byte " + std::to_string(at));
            }
        }
    }
}
