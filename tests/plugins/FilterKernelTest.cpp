/*
 * Runs the colour-scaling and inverting filters in place on in-memory frames and compares the
 * result with worked pixel values or with slower reference kernels. The random tests copy a frame
 * before filtering, give one copy to the filter and the other to the reference, and then compare
 * both pixels and row padding. The same comparison is repeated with the rows shared out over a
 * worker pool, where the result must not change.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "InvertFilt.h"
#include "ReferenceKernels.h"
#include "WhackerFilt.h"

namespace
{

// Stores the three factors in the filter, where they stay until the next call, and then filters
// the frame in place.
void whack(WhackerFilt& filter, float red, float green, float blue, TestFrame& frame)
{
    filter.redScale = red;
    filter.greenScale = green;
    filter.blueScale = blue;
    filter.FilterFrame(frame.words.data(), frame.bytesPerRow(), frame.width, frame.height);
}

struct WhackCase {
    float red, green, blue;
    uint32 in;
    uint32 expected;
};

// Products are cut toward zero, not rounded: 255 * 0.5 is 127.5 and gives 127, 1 * 0.5 gives 0,
// and 3 * 0.5 gives 1. The top byte comes out as 0 whatever it was. The last row guards against
// quotients that fall just short: 254.0f / 255 times 255 must give 254, and a product slightly
// below it would be cut to 253.
const WhackCase kWhackCases[] = {
    {1, 1, 1, rgb(12, 34, 56, 0xff), rgb(12, 34, 56)},
    {1, 1, 1, rgb(255, 255, 255, 0x7f), rgb(255, 255, 255)},
    {0, 1, 1, rgb(200, 100, 50, 0xff), rgb(0, 100, 50)},
    {0.5f, 0.5f, 0.5f, rgb(255, 1, 0), rgb(127, 0, 0)},
    {1, 0, 0.5f, rgb(3, 250, 3), rgb(3, 0, 1)},
    {1.0f / 255, 254.0f / 255, 128.0f / 255, rgb(255, 255, 255), rgb(1, 254, 128)},
};

TEST(WhackerFilt, StartsAsIdentityOnTheColours)
{
    WhackerFilt filter;
    EXPECT_EQ(filter.redScale.load(), 1.0f);
    EXPECT_EQ(filter.greenScale.load(), 1.0f);
    EXPECT_EQ(filter.blueScale.load(), 1.0f);
}

TEST(WhackerFilt, TruncatedProducts)
{
    WhackerFilt filter;
    for (const WhackCase& c : kWhackCases) {
        TestFrame frame(5, 3, 2);
        frame.Fill(c.in);
        whack(filter, c.red, c.green, c.blue, frame);
        for (int32 i = 0; i < 3; i++)
            for (int32 j = 0; j < 5; j++)
                ASSERT_EQ(frame.at(i, j), c.expected) << c.red << " " << c.green << " " << c.blue;
        EXPECT_TRUE(frame.PaddingIntact());
    }
}

struct FrameSize {
    int32 width, height, pad;
};

const FrameSize kSizes[] = {{1, 1, 0},     {3, 2, 1},     {17, 5, 0},   {64, 64, 7},
                            {640, 480, 0}, {1920, 3, 16}, {333, 111, 3}};

// A random frame of size s whacked by the filter and by the reference.
void expect_reference_whack(WhackerFilt& filter, float red, float green, float blue,
                            const FrameSize& s, std::mt19937& random)
{
    TestFrame fast(s.width, s.height, s.pad);
    fast.Randomize(random);
    // Copied after the random fill and before the filter runs, so both kernels start from the same
    // pixels.
    TestFrame expected = fast;
    whack(filter, red, green, blue, fast);
    reference_whack(red, green, blue, expected);
    EXPECT_TRUE(fast.SamePixels(expected))
        << s.width << "x" << s.height << ", factors " << red << " " << green << " " << blue;
    EXPECT_TRUE(fast.PaddingIntact());
}

TEST(WhackerFilt, FastMatchesReferenceOnRandomFrames)
{
    std::mt19937 random(42);
    std::uniform_real_distribution<float> factor(0.0f, 1.0f);
    WhackerFilt filter;
    for (const FrameSize& s : kSizes) {
        // Round 0 pins red at 1 and round 1 pins green at 0, so the ends of the range are tested
        // without waiting for a random draw to hit them.
        for (int round = 0; round < 4; round++) {
            const float r = round == 0 ? 1.0f : factor(random);
            const float g = round == 1 ? 0.0f : factor(random);
            const float b = factor(random);
            expect_reference_whack(filter, r, g, b, s, random);
        }
    }
}

// Factors no slider gives, on both sides of the size where a product of a
// byte can leave the int32 range: 1e7 keeps some products and loses others.
TEST(WhackerFilt, FastMatchesReferenceForFactorsOutsideTheSliderRange)
{
    // With a factor of 1e7 a byte of 214 gives 2,140,000,000, which fits an int32, while 215 gives
    // 2,150,000,000, which does not. 8388609 times 255 is 2,139,095,295 and still fits. NAN and
    // the infinities have no usable integer product, so here the filter and the reference must
    // agree on the substitute.
    const float kFactors[][3] = {
        {2.0f, -1.0f, 3.7f},          {-2.5f, 255.0f, -0.001f}, {8388608.0f, 1.0f, 0.5f},
        {8388609.0f, 1.0f, 0.5f},     {1e7f, -1e7f, 0.25f},     {NAN, 0.5f, 1.0f},
        {INFINITY, -INFINITY, 0.75f}, {1e30f, -1e30f, 1e-30f},
    };
    std::mt19937 random(11);
    WhackerFilt filter;
    for (const auto& f : kFactors)
        expect_reference_whack(filter, f[0], f[1], f[2], FrameSize{67, 9, 3}, random);
}

TEST(WhackerFilt, FactorsOutsideTheSliderRangeAreCutToAByte)
{
    WhackerFilt filter;
    TestFrame frame(2, 2);
    frame.Fill(rgb(200, 100, 255));
    // Keeping the low byte turns 400 into 144 and -100 into 156.
    whack(filter, 2.0f, -1.0f, 1e30f, frame);
    // 400 & 0xff, -100 & 0xff, and a product no integer holds counts as 0.
    EXPECT_EQ(frame.at(1, 1), rgb(400 & 0xff, -100 & 0xff, 0));
}

TEST(WhackerFilt, BandedMatchesReferenceOnRandomFrames)
{
    std::mt19937 random(8);
    std::uniform_real_distribution<float> factor(0.0f, 1.0f);
    BWorkerPool pool(4);
    WhackerFilt filter;
    for (int32 rows : {1, 5, 1000}) {
        // The last value is the number of rows in a band. 1000 exceeds the tallest frame, 480
        // rows, so a whole frame then fits in one band.
        filter.bands = RowBands{&pool, 0, rows};
        for (const FrameSize& s : kSizes) {
            const float r = factor(random), g = factor(random), b = factor(random);
            expect_reference_whack(filter, r, g, b, s, random);
        }
    }
}

TEST(InvertFilt, Negative)
{
    TestFrame frame(4, 3, 2);
    // The top byte starts at 0xff and must come out as 0, while 10 becomes 255 - 10 = 245.
    frame.Fill(rgb(255, 0, 10, 0xff));
    invert_frame(frame.words.data(), frame.bytesPerRow(), frame.width, frame.height);
    for (int32 i = 0; i < 3; i++)
        for (int32 j = 0; j < 4; j++)
            ASSERT_EQ(frame.at(i, j), rgb(0, 255, 245));
    EXPECT_TRUE(frame.PaddingIntact());
}

TEST(InvertFilt, FastMatchesReferenceAndTwiceRestoresTheColours)
{
    std::mt19937 random(3);
    BWorkerPool pool(3);
    for (const RowBands& bands : {RowBands(), RowBands{&pool, 0, 1}, RowBands{&pool, 0, 7}}) {
        for (const FrameSize& s : kSizes) {
            TestFrame fast(s.width, s.height, s.pad);
            fast.Randomize(random);
            const TestFrame original = fast;
            TestFrame expected = fast;
            invert_frame(fast.words.data(), fast.bytesPerRow(), fast.width, fast.height, bands);
            reference_invert(expected);
            EXPECT_TRUE(fast.SamePixels(expected)) << s.width << "x" << s.height;
            // The second pass works on the output of the first, so the reference comparison has to
            // come before it. 255 - (255 - x) restores each colour, but the top byte was cleared
            // and stays 0, hence the mask on the original.
            invert_frame(fast.words.data(), fast.bytesPerRow(), fast.width, fast.height, bands);
            for (int32 i = 0; i < s.height; i++)
                for (int32 j = 0; j < s.width; j++)
                    ASSERT_EQ(fast.at(i, j), original.at(i, j) & 0x00ffffff);
            EXPECT_TRUE(fast.PaddingIntact());
        }
    }
}

} // namespace
