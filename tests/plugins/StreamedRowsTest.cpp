/*
 * Runs write_row_streamed over rows filled with a sentinel, then reads back the words before,
 * inside and after the stretch it was given. The callback derives a word from its index in the
 * whole row, so a chunk put in the wrong place shows as a wrong value. The callback also logs
 * where its stretches start, for the order check at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "StreamedRows.h"

namespace
{

// Every start within a cache line and lengths around the chunk and the
// vector widths: the words land where they belong, and none beyond.
TEST(StreamedRows, WritesEveryWordOfTheRowAndNothingElse)
{
    constexpr uint32 kUntouched = 0xdeadbeef;
    const int32 counts[] = {0, 1, 3, 7, 8, 9, 15, 16, 17, 511, 512, 513, 1030, 1920};
    for (int32 offset = 0; offset < 16; offset++) {
        for (int32 count : counts) {
            // With 64 spare words, at least 49 sentinels follow the row even at the largest
            // offset, 15.
            std::vector<uint32> row(static_cast<size_t>(count) + 64, kUntouched);
            uint32* out = row.data() + offset;
            std::vector<int32> calls;
            write_row_streamed(out, count, [&](int32 first, int32 n, uint32* to) {
                // An empty stretch is logged as -1, which the last check rejects.
                calls.push_back(n > 0 ? first : -1);
                for (int32 j = 0; j < n; j++)
                    to[j] = uint32(first + j) * 2654435761u;
            });
            finish_streamed_rows();
            for (int32 j = 0; j < offset; j++)
                ASSERT_EQ(row[j], kUntouched) << "before, offset " << offset << " count " << count;
            for (int32 j = 0; j < count; j++)
                ASSERT_EQ(out[j], uint32(j) * 2654435761u)
                    << "word " << j << ", offset " << offset << " count " << count;
            for (size_t j = size_t(offset) + count; j < row.size(); j++)
                ASSERT_EQ(row[j], kUntouched) << "after, offset " << offset << " count " << count;
            for (size_t k = 0; k < calls.size(); k++)
                ASSERT_TRUE(calls[k] >= 0 && (k == 0 || calls[k - 1] < calls[k]))
                    << "stretches in order, none empty";
        }
    }
}

} // namespace
