#pragma once
// Writing a large frame that the next reader will not find in the cache
// anyway: whole cache lines go to memory with streaming stores, so they are
// not read in first only to be overwritten. A mixer writing its output this
// way moves a quarter less memory. Frames smaller than kStreamedFrameBytes
// stay in the cache for the filters that follow and are written plainly.
// Header-only, so each add-on carries its own copy.

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "SupportDefs.h"

constexpr int64 kStreamedFrameBytes = int64(4) << 20;

namespace streamed_rows
{

// Words are made in a chunk this long: a few cache lines, so the reads of
// the next chunk and the streaming of this one overlap (with 2 KB chunks the
// maximum and minimum mixers took a third longer in the kernel bench).
constexpr int32 kChunkWords = 128;

#if defined(__SSE2__)
__attribute__((target("avx2"))) inline void stream_wide(const uint32* from, uint32* to, int32 count)
{
    for (int32 j = 0; j < count; j += 8)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + j),
                            _mm256_load_si256(reinterpret_cast<const __m256i*>(from + j)));
}

inline void stream_narrow(const uint32* from, uint32* to, int32 count)
{
    for (int32 j = 0; j < count; j += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + j),
                         _mm_load_si128(reinterpret_cast<const __m128i*>(from + j)));
}
#endif

// Both ends 32-byte aligned; count is what is left of the row, the part
// that is no whole number of 32 bytes is stored plainly.
inline void stream_words(const uint32* from, uint32* to, int32 count)
{
    int32 streamed = 0;
#if defined(__SSE2__)
    static const bool wide = __builtin_cpu_supports("avx2");
    streamed = count & ~7;
    if (wide)
        stream_wide(from, to, streamed);
    else
        stream_narrow(from, to, streamed);
#endif
    std::memcpy(to + streamed, from + streamed, static_cast<size_t>(count - streamed) * 4);
}

} // namespace streamed_rows

// Fills `count` words at `out` through fill(first, n, to), which writes
// words first..first + n - 1 of the row to `to`, streamed as they come.
template <class Fill> void write_row_streamed(uint32* out, int32 count, Fill fill)
{
    using namespace streamed_rows;
    const int32 head = std::min<int32>(
        count, static_cast<int32>((32 - (reinterpret_cast<uintptr_t>(out) & 31)) & 31) / 4);
    if (head > 0)
        fill(0, head, out);
    alignas(32) uint32 chunk[kChunkWords];
    for (int32 j = head; j < count; j += kChunkWords) {
        const int32 n = std::min(kChunkWords, count - j);
        fill(j, n, chunk);
        stream_words(chunk, out + j, n);
    }
}

// Streamed words reach memory in no particular order: after the last row,
// and before anyone is told the frame is done, they are made visible.
inline void finish_streamed_rows()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}
