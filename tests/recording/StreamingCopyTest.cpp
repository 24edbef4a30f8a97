// The writer's copy into its queue: the same bytes as memcpy, for any
// alignment, row length and strides, reading no further than the frame's
// last row (whose end is a guard page here) and writing no further than
// the slot's.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GuardedBuffer.h"
#include "private/StreamingCopy.h"

namespace
{

TEST(StreamingCopy, CopiesWhatMemcpyCopiesAndNoMore)
{
    const struct {
        size_t rowBytes;
        size_t rows;
        size_t fromStride;
        size_t toStride;
        size_t toOffset; // from a 64-byte boundary
    } cases[] = {
        {1920 * 4, 4, 1920 * 4, 1920 * 4, 0}, // one block
        {1921 * 4, 3, 1921 * 4 + 12, 1921 * 4, 0},
        {4 * 4, 5, 4 * 4, 4 * 4, 0},  // rows shorter than a 64-byte step
        {33 * 4, 7, 40 * 4, 33 * 4, 4}, // a destination off its boundary
        {1, 3, 1, 1, 15},
        {0, 3, 16, 16, 0},
        {100, 0, 100, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rowBytes << " bytes x " << c.rows << " rows");
        const size_t fromBytes = c.rows == 0 ? 0 : (c.rows - 1) * c.fromStride + c.rowBytes;
        clipmaker::GuardedBuffer from(fromBytes);
        ASSERT_TRUE(from.Valid());
        for (size_t i = 0; i < fromBytes; i++)
            from.Data()[i] = uint8_t(i * 7 + 3);
        const size_t toBytes = c.rows * c.toStride;
        std::vector<uint8_t> to(toBytes + c.toOffset + 128, 0xee);
        uint8_t* start = to.data() + (64 - reinterpret_cast<uintptr_t>(to.data()) % 64) % 64 + c.toOffset;
        std::vector<uint8_t> expected(to);
        uint8_t* expectedStart = expected.data() + (start - to.data());
        for (size_t y = 0; y < c.rows; y++)
            std::memcpy(expectedStart + y * c.toStride, from.Data() + y * c.fromStride, c.rowBytes);
        kit_private::copy_streaming(start, c.toStride, from.Data(), c.fromStride, c.rowBytes, c.rows);
        EXPECT_EQ(to, expected);
    }
}

} // namespace
