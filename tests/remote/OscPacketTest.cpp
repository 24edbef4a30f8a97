// Reading OSC datagrams: messages and bundles as liblo writes them, and
// what is cut short, nested without end or of types no address takes.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include <lo/lo.h>

#include "OscPacket.h"

namespace
{

// Copies liblo's allocated buffer into a vector and frees it. The message stays with the caller,
// unlike in OscClient::Send, and still has to be freed there.
std::vector<char> serialise(const char* path, lo_message message)
{
    size_t size = 0;
    void* data = lo_message_serialise(message, path, nullptr, &size);
    std::vector<char> bytes(static_cast<char*>(data), static_cast<char*>(data) + size);
    free(data);
    return bytes;
}

// Lays out a bundle by hand: the 8-byte tag, an 8-byte time tag of value 1, which OSC reads as
// "immediately", then each element behind its size. An element may itself be a bundle, which is
// how the tests nest them.
std::vector<char> bundle_of(const std::vector<std::vector<char>>& elements)
{
    std::vector<char> bytes = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0', 0, 0, 0, 0, 0, 0, 0, 1};
    for (const std::vector<char>& element : elements) {
        const uint32_t size = uint32_t(element.size());
        // Sizes are big-endian: the 28 bytes of an alpha_message become 0, 0, 0, 28.
        const char length[4] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
        bytes.insert(bytes.end(), length, length + 4);
        bytes.insert(bytes.end(), element.begin(), element.end());
    }
    return bytes;
}

// 28 bytes in all: the 18-character path padded to 20, the type tags in 4 and the int in the last
// 4. The cuts and offsets in the tests below count on this layout.
std::vector<char> alpha_message(int32_t value)
{
    lo_message message = lo_message_new();
    lo_message_add_int32(message, value);
    std::vector<char> bytes = serialise("/tc/Mixer_UI/alpha", message);
    lo_message_free(message);
    return bytes;
}

TEST(OscPacketTest, AMessageIsReadWithItsArguments)
{
    lo_message message = lo_message_new();
    lo_message_add_int32(message, -5);
    lo_message_add_float(message, 0.5f);
    lo_message_add_string(message, "Alpha Mixer");
    lo_message_add_double(message, 2.0);
    std::vector<char> bytes = serialise("/tc/patch/load", message);
    lo_message_free(message);

    OscPacket packet = read_osc_packet(bytes.data(), bytes.size());
    ASSERT_TRUE(packet.error.empty()) << packet.error;
    ASSERT_EQ(packet.commands.size(), 1u);
    const RemoteCommand& command = packet.commands[0];
    EXPECT_EQ(command.path, "/tc/patch/load");
    // The double keeps its place in the tags, so the arguments before it are found at their own
    // positions.
    EXPECT_EQ(remote_type_tags(command), "ifsd");
    EXPECT_EQ(std::get<int32_t>(command.arguments[0]), -5);
    EXPECT_EQ(std::get<float>(command.arguments[1]), 0.5f);
    EXPECT_EQ(std::get<std::string>(command.arguments[2]), "Alpha Mixer");
}

TEST(OscPacketTest, WhatWeWriteLibloReadsBack)
{
    RemoteCommand change{"/tc/error", {std::string("/tc/x"), int32_t(3), 1.5f}};
    std::vector<char> bytes = write_osc_message(change);
    ASSERT_FALSE(bytes.empty());
    int result = 0;
    lo_message message = lo_message_deserialise(bytes.data(), bytes.size(), &result);
    ASSERT_NE(message, nullptr) << result;
    EXPECT_STREQ(lo_message_get_types(message), "sif");
    // The datagram begins with its zero-terminated path, so its start can be compared as a C
    // string.
    EXPECT_STREQ(bytes.data(), "/tc/error");
    lo_message_free(message);
    // An argument that cannot be written gives no bytes at all, rather than a message without it.
    EXPECT_TRUE(write_osc_message({"/tc/x", {UnsupportedArgument{'b'}}}).empty());
}

TEST(OscPacketTest, ABundleGivesItsMessagesInOrder)
{
    // The inner bundle's messages come out in the same flat list, after the one that stands before
    // it: 1, then 2 and 3.
    std::vector<char> bytes =
        bundle_of({alpha_message(1), bundle_of({alpha_message(2), alpha_message(3)})});
    OscPacket packet = read_osc_packet(bytes.data(), bytes.size());
    ASSERT_TRUE(packet.error.empty()) << packet.error;
    ASSERT_EQ(packet.commands.size(), 3u);
    for (int32_t i = 0; i < 3; i++)
        EXPECT_EQ(std::get<int32_t>(packet.commands[i].arguments[0]), i + 1);
}

TEST(OscPacketTest, MalformedDatagramsAreRefusedWhole)
{
    std::vector<char> good = alpha_message(7);
    std::vector<char> deep = alpha_message(1);
    // Wraps the message in one bundle more than kOscBundleDepth.
    for (int i = 0; i < kOscBundleDepth + 1; i++)
        deep = bundle_of({deep});
    std::vector<char> oversized = bundle_of({good});
    // Byte 19 is the low byte of the first element's size, after 16 bytes of header: 28 becomes
    // 32, though only 28 bytes follow.
    oversized[19] = char(oversized[19] + 4);
    // The second element's size is true to its 24 bytes, so the bundle itself adds up; only the
    // message inside lacks its int.
    std::vector<char> partlyGood =
        bundle_of({good, std::vector<char>(good.begin(), good.end() - 4)});
    // No zero byte anywhere, so a search for the path's end has only the datagram's size to stop
    // it.
    std::vector<char> noPath(good.size(), 'x');
    // An empty bundle is the bare 16-byte header: its first 8 bytes are the tag alone, its first
    // 12 end halfway through the time tag.
    const std::vector<char> header = bundle_of({});
    struct Case {
        const char* what;
        std::vector<char> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut in the argument", std::vector<char>(good.begin(), good.end() - 4)},
        {"cut in the path", std::vector<char>(good.begin(), good.begin() + 6)},
        {"a path with no end", noPath},
        {"a bundle tag alone", std::vector<char>(header.begin(), header.begin() + 8)},
        {"bundles nested too deep", deep},
        {"element larger than the bundle", oversized},
        {"a good message beside a cut one", partlyGood},
        {"a bundle cut in its time tag", std::vector<char>(header.begin(), header.begin() + 12)},
        {"a bundle element cut in its size",
         std::vector<char>(oversized.begin(), oversized.begin() + 18)},
    };
    for (const Case& c : cases) {
        OscPacket packet = read_osc_packet(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(packet.error.empty()) << c.what;
        // Holds for the bundle with a good first message too: what was read before the fault must
        // not be handed out.
        EXPECT_TRUE(packet.commands.empty()) << c.what;
    }
}

// A small, fixed share of what the fuzz target tries: every byte of good
// datagrams changed, and their ends cut, never read beyond what arrived.
TEST(OscPacketTest, DamagedDatagramsNeverReadPastTheirEnd)
{
    lo_message strings = lo_message_new();
    lo_message_add_string(strings, "source1");
    lo_message_add_float(strings, 0.25f);
    const std::vector<std::vector<char>> seeds = {alpha_message(3),
                                                  serialise("/tc/patch/load", strings),
                                                  bundle_of({alpha_message(1), alpha_message(2)})};
    lo_message_free(strings);
    // A fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 random(22);
    int read = 0;
    for (const std::vector<char>& seed : seeds) {
        for (int round = 0; round < 3000; round++) {
            // Each try in a buffer of its own size, so a read past it is caught.
            std::vector<char> bytes = seed;
            bytes[random() % bytes.size()] = char(random());
            // Keeps between 1 byte and the full length, so some tries are changed but not cut, and
            // some lose the changed byte again.
            bytes.resize(1 + random() % bytes.size());
            // After resize alone the vector would keep its longer allocation, and a read into the
            // cut-off bytes would still land in owned memory.
            bytes.shrink_to_fit();
            OscPacket packet = read_osc_packet(bytes.data(), bytes.size());
            EXPECT_TRUE(packet.error.empty() || packet.commands.empty());
            read += packet.error.empty();
        }
    }
    // Some tries have to be read successfully, or the loop would have exercised refusals alone.
    EXPECT_GT(read, 0);
}

} // namespace
