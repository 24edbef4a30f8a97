// The fast pixel kernels against their plain references on random data.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "private/Raster.h"

namespace
{

using kit_private::combine_row;
using kit_private::combine_row_reference;

// Each mode runs with both alpha functions, seven lengths, and with and without a mask, on two
// equal copies of the destination, so any differing pixel comes from the kernels themselves.
TEST(KernelTest, CombineRowMatchesReference)
{
    const drawing_mode modes[] = {B_OP_COPY, B_OP_BLEND,  B_OP_ADD,    B_OP_SUBTRACT, B_OP_MIN,
                                  B_OP_MAX,  B_OP_INVERT, B_OP_SELECT, B_OP_ALPHA};
    // 255, 256 and 257 straddle one boundary, while 1 and 3 are very short rows.
    const int32 sizes[] = {1, 3, 16, 255, 256, 257, 1000};
    // The fixed seed repeats the same pixels on every run, so a failure can be reproduced.
    std::mt19937 rng(1234);
    for (drawing_mode mode : modes)
        for (alpha_function func : {B_ALPHA_OVERLAY, B_ALPHA_COMPOSITE})
            for (int32 n : sizes)
                for (bool masked : {false, true}) {
                    std::vector<uint32> dst(n), src(n);
                    std::vector<uint8> mask(n);
                    for (int32 i = 0; i < n; i++) {
                        dst[i] = rng();
                        src[i] = rng();
                        // About a quarter of the mask is 0 and a quarter 255, the two ends of the
                        // range; the rest is any byte.
                        uint32 m = rng() % 4;
                        mask[i] = m == 0 ? 0 : m == 1 ? 255 : (uint8)rng();
                    }
                    // Random words would hardly ever equal the two colours, so both are taken from
                    // the source and, where four pixels exist, planted in the destination too.
                    uint32 high = src[0], low = n > 1 ? src[1] : 0;
                    if (n > 3) {
                        dst[2] = high;
                        dst[3] = low;
                    }
                    std::vector<uint32> fast = dst, ref = dst;
                    const uint8* m = masked ? mask.data() : nullptr;
                    combine_row(mode, func, fast.data(), src.data(), m, n, high, low);
                    combine_row_reference(mode, func, ref.data(), src.data(), m, n, high, low);
                    for (int32 i = 0; i < n; i++)
                        ASSERT_EQ(fast[i], ref[i]) << "mode " << mode << " func " << func << " n "
                                                   << n << " masked " << masked << " at " << i;
                }
}

TEST(KernelTest, ScaleMatchesReferenceAtSizesAndStrides)
{
    struct Case {
        int32 sw, sh, sStride, dw, dh, dStride;
    } cases[] = {
        {1920, 1080, 1920, 320, 240, 320},
        {1920, 1080, 1936, 160, 120, 170},
        {640, 480, 640, 1920, 1080, 1920},
        {5, 3, 9, 12, 7, 13},
        {1, 1, 1, 33, 17, 40},
        {333, 77, 340, 333, 77, 333},
        {100, 100, 100, 99, 101, 128},
    };
    std::mt19937 rng(99);
    for (const Case& c : cases) {
        std::vector<uint32> src((size_t)c.sStride * c.sh);
        for (uint32& w : src)
            w = rng();
        // Whole buffers are compared, row padding included: with width 160 and stride 170, the ten
        // spare words of each row must match as well.
        std::vector<uint32> fast((size_t)c.dStride * c.dh, 0xdeadbeef), ref = fast;
        kit_private::scale_rgb32(src.data(), c.sStride, c.sw, c.sh, fast.data(), c.dStride, c.dw,
                                 c.dh);
        kit_private::scale_rgb32_reference(src.data(), c.sStride, c.sw, c.sh, ref.data(), c.dStride,
                                           c.dw, c.dh);
        ASSERT_EQ(fast, ref) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
    }
}

// The expected values fit sampling at pixel centres, rounded down, plus the offset: index 0 from
// 1920 to 320 gives 0.5 * 6 = 3, and index 1919 from 640 to 1920 gives 1919.5 / 3, so 639.
TEST(KernelTest, ScaledIndexIsExact)
{
    EXPECT_EQ(kit_private::scaled_index(0, 0, 1920, 320), 3);
    EXPECT_EQ(kit_private::scaled_index(319, 0, 1920, 320), 1917);
    EXPECT_EQ(kit_private::scaled_index(0, 0, 2, 1), 1);
    EXPECT_EQ(kit_private::scaled_index(5, 10, 7, 7), 15);
    EXPECT_EQ(kit_private::scaled_index(1919, 0, 640, 1920), 639);
    EXPECT_EQ(kit_private::scaled_index(0, 0, 640, 1920), 0);
}

} // namespace
