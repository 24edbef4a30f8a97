/*
 * Copies rows of pixels with SSE2 stores that bypass the cache, or with memcpy where SSE2 is not
 * built in. copy_streaming joins rows without gaps into one long row, has each row copied, and
 * with SSE2 fences once after the last.
 */
#include "private/StreamingCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit_private
{

namespace
{

#if defined(__SSE2__)
void copy_row(uint8_t* out, const uint8_t* in, size_t bytes)
{
    // Up to the destination's first 16-byte boundary as usual.
    const size_t head = std::min(bytes, (16 - (reinterpret_cast<uintptr_t>(out) & 15)) & 15);
    // The streaming stores below fault on an address that is no multiple of 16, while the loads
    // take any. An address 5 past a boundary gets 11 bytes here, an aligned one none.
    std::memcpy(out, in, head);
    out += head;
    in += head;
    bytes -= head;
    for (size_t left = bytes / 64; left > 0; left--, out += 64, in += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(out), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + 48), d);
    }
    // At most 63 bytes are left: of 200 with a head of 11, 189 remain, two blocks take 128 and 61
    // are copied here.
    std::memcpy(out, in, bytes % 64);
}
#endif

} // namespace

void copy_streaming(void* to, size_t toStride, const void* from, size_t fromStride, size_t rowBytes,
                    size_t rows)
{
    auto* out = static_cast<uint8_t*>(to);
    const auto* in = static_cast<const uint8_t*>(from);
    // With no gaps on either side the frame is one run of bytes, which saves a head and a tail for
    // each row: 1080 rows of 7680 bytes become one of 8294400.
    if (toStride == rowBytes && fromStride == rowBytes) {
        rowBytes *= rows;
        rows = 1;
    }
#if defined(__SSE2__)
    for (size_t y = 0; y < rows; y++)
        copy_row(out + y * toStride, in + y * fromStride, rowBytes);
    // The reader hears of the frame after this: the stores must reach it first.
    _mm_sfence();
#else
    for (size_t y = 0; y < rows; y++)
        std::memcpy(out + y * toStride, in + y * fromStride, rowBytes);
#endif
}

} // namespace kit_private
