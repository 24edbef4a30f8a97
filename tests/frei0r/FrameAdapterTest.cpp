// The frames the bridge gives an effect and takes back, against a plain
// per-pixel reference, at sizes that need padding, strides that need
// copying and sides beyond frei0r's bound.

#include <gtest/gtest.h>

#include <frei0r.h>

#include <random>
#include <vector>

#include "FrameAdapter.h"

namespace
{

// Checks a FrameAdapter in both directions by comparing every pixel with slow, simple reference
// functions. A host frame goes in through TakeFrame and is read back from Input; random words then
// stand in for the effect's Output and come back through GiveFrame. The parameterised test runs
// this for each Case and, within it, each colour model, while separate tests cover the chosen
// effect size and output written straight into the host's bitmap. SetSize has to come before any
// of the buffers are used.
struct Case {
    int32 width;
    int32 height;
    int32 extraBytesPerRow;
};

// The extra bytes are whole pixels, because the stride is counted in words: 17 wide with 12 extra
// bytes gives rows of 20 words.
const Case kCases[] = {
    {1, 1, 0},      {7, 3, 0},      {8, 8, 0},     {17, 9, 12},   {320, 240, 0},
    {320, 240, 64}, {1000, 562, 0}, {2048, 16, 0}, {2100, 90, 0}, {90, 3000, 8},
};
const int32 kModels[] = {F0R_COLOR_MODEL_BGRA8888, F0R_COLOR_MODEL_RGBA8888,
                         F0R_COLOR_MODEL_PACKED32};

// Only the packed model keeps the fourth byte; the other two force it to 255. The word 0x00112233
// becomes 0xFF112233 for BGRA, 0xFF332211 for RGBA, and stays as it is for PACKED32.
uint32 reference_to_effect(int32 model, uint32 word)
{
    const uint32 b = word & 0xFF, g = (word >> 8) & 0xFF, r = (word >> 16) & 0xFF, a = word >> 24;
    switch (model) {
    case F0R_COLOR_MODEL_BGRA8888:
        return b | g << 8 | r << 16 | 0xFFu << 24;
    case F0R_COLOR_MODEL_RGBA8888:
        return r | g << 8 | b << 16 | 0xFFu << 24;
    }
    return b | g << 8 | r << 16 | a << 24;
}

// The fourth byte comes back untouched in every model, so this is no exact inverse of the way in.
uint32 reference_from_effect(int32 model, uint32 word)
{
    if (model != F0R_COLOR_MODEL_RGBA8888)
        return word;
    const uint32 r = word & 0xFF, g = (word >> 8) & 0xFF, b = (word >> 16) & 0xFF, a = word >> 24;
    return b | g << 8 | r << 16 | a << 24;
}

// The host pixel an effect pixel comes from, along one side.
int32 source_of(int32 at, int32 effectSide, int32 hostSide, bool scaled)
{
    // Integer division rounds down to the nearest earlier pixel: with 2100 host columns on 2048
    // effect columns, column 2047 reads host column 2098.
    if (scaled)
        return int32(int64(at) * hostSide / effectSide);
    // Padding repeats the last real pixel: a 7 wide frame padded to 8 has its column 7 read from
    // column 6.
    return at < hostSide ? at : hostSide - 1;
}

class FrameAdapterTest : public ::testing::TestWithParam<Case>
{
};

TEST(FrameAdapterSize, MultiplesOfEightWithinTheBound)
{
    // Small sides are padded up, 9 to 16, but a frame beyond the bound is shrunk in proportion
    // first: 100x4096 halves to 50x2048, and 50 then becomes 48.
    const struct {
        int32 width, height, effectWidth, effectHeight;
    } sizes[] = {{1, 1, 8, 8},
                 {8, 8, 8, 8},
                 {9, 17, 16, 24},
                 {1920, 1080, 1920, 1080},
                 {2048, 2048, 2048, 2048},
                 {2049, 100, 2048, 96},
                 {3840, 2160, 2048, 1152},
                 {100, 4096, 48, 2048}};
    for (const auto& size : sizes) {
        int32 width, height;
        FrameAdapter::EffectSize(size.width, size.height, &width, &height);
        EXPECT_EQ(width, size.effectWidth) << size.width << "x" << size.height;
        EXPECT_EQ(height, size.effectHeight) << size.width << "x" << size.height;
    }
}

TEST_P(FrameAdapterTest, TakesAndGivesFramesPixelForPixel)
{
    const Case c = GetParam();
    std::mt19937 random(c.width * 31 + c.height);
    const int32 stride = c.width + c.extraBytesPerRow / 4;
    std::vector<uint32> host(size_t(stride) * c.height);
    for (uint32& word : host)
        word = random();
    for (int32 model : kModels) {
        SCOPED_TRACE(model);
        FrameAdapter frames(model);
        ASSERT_TRUE(frames.SetSize(c.width, c.height, 2));
        const int32 ew = frames.EffectWidth(), eh = frames.EffectHeight();
        // One side over the bound scales both, so the 90 rows of the 2100x90 case are resampled
        // too.
        const bool scaled = c.width > FrameAdapter::kMaxSide || c.height > FrameAdapter::kMaxSide;
        EXPECT_EQ(ew % 8, 0);
        EXPECT_EQ(eh % 8, 0);
        EXPECT_LE(ew, FrameAdapter::kMaxSide);
        EXPECT_LE(eh, FrameAdapter::kMaxSide);
        for (int32 which = 0; which < 2; which++)
            EXPECT_EQ(reinterpret_cast<uintptr_t>(frames.Input(which)) % 16, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(frames.Output()) % 16, 0u);

        // Goes into the second of the two inputs, so a mix-up of input numbers shows as wrong
        // pixels.
        frames.TakeFrame(host.data(), stride * 4, 1);
        int32 wrong = 0;
        for (int32 r = 0; r < eh; r++)
            for (int32 col = 0; col < ew; col++) {
                const uint32 expected = reference_to_effect(
                    model, host[size_t(source_of(r, eh, c.height, scaled)) * stride +
                                source_of(col, ew, c.width, scaled)]);
                wrong += frames.Input(1)[size_t(r) * ew + col] != expected;
            }
        EXPECT_EQ(wrong, 0) << "effect pixels wrong";

        std::vector<uint32> effectOutput(size_t(ew) * eh);
        for (uint32& word : effectOutput)
            word = random();
        std::copy(effectOutput.begin(), effectOutput.end(), frames.Output());
        // The filler marks the words past the width of each row, which GiveFrame must leave alone.
        std::vector<uint32> back(host.size(), 0xDEADBEEF);
        frames.GiveFrame(back.data(), stride * 4);
        wrong = 0;
        for (int32 y = 0; y < c.height; y++) {
            for (int32 x = 0; x < c.width; x++) {
                // Unscaled, the effect's padding rows and columns are simply dropped; scaled, this
                // is the mapping of source_of with the two sides exchanged.
                const int32 r = scaled ? int32(int64(y) * eh / c.height) : y;
                const int32 col = scaled ? int32(int64(x) * ew / c.width) : x;
                wrong += back[size_t(y) * stride + x] !=
                         reference_from_effect(model, effectOutput[size_t(r) * ew + col]);
            }
            for (int32 x = c.width; x < stride; x++)
                wrong += back[size_t(y) * stride + x] != 0xDEADBEEF;
        }
        EXPECT_EQ(wrong, 0) << "host pixels wrong";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FrameAdapterTest, ::testing::ValuesIn(kCases));

TEST(FrameAdapterDirect, OnlyAFrameTheEffectCouldHaveBeenGiven)
{
    FrameAdapter frames(F0R_COLOR_MODEL_BGRA8888);
    ASSERT_TRUE(frames.SetSize(64, 16, 1));
    // The four spare words keep a whole 64x16 frame inside the array even when it starts one word
    // late.
    alignas(16) static uint32 tight[64 * 16 + 4];
    EXPECT_TRUE(frames.CanOutputInto(tight, 64 * 4));
    EXPECT_FALSE(frames.CanOutputInto(tight + 1, 64 * 4)) << "not 16-byte aligned";
    EXPECT_FALSE(frames.CanOutputInto(tight, 65 * 4)) << "rows further apart";
    ASSERT_TRUE(frames.SetSize(60, 16, 1));
    EXPECT_FALSE(frames.CanOutputInto(tight, 60 * 4)) << "padded to 64 wide";
}

TEST(FrameAdapterDirect, RgbaOutputTurnsBackInPlace)
{
    FrameAdapter frames(F0R_COLOR_MODEL_RGBA8888);
    ASSERT_TRUE(frames.SetSize(8, 8, 1));
    alignas(16) uint32 bits[64];
    // Read as RGBA, red is 0x44 and blue 0x22; exchanging them gives 0x11443322, with the fourth
    // byte 0x11 kept.
    for (uint32& word : bits)
        word = 0x11223344;
    frames.FinishOutputIn(bits);
    for (uint32 word : bits)
        EXPECT_EQ(word, 0x11443322u);
}

} // namespace
