// The filter and mixer records the bridge makes, driven as the pipeline
// drives them, with the test effects checking frei0r's promises (they abort
// on a broken one) and showing what they were given.

#include <gtest/gtest.h>

#include <frei0r.h>

#include <functional>
#include <random>

#include "Frei0rFilter.h"
#include "Frei0rMixer.h"
#include "Frei0rTestSupport.h"
#include "TCPlugin.h"

namespace
{

// Owns a filter record for one scope. The record is null when the bridge could make no instance,
// so the destructor checks for that, while Filter needs a record.
struct FilterRecord {
    tc_filter_plugin* record;
    explicit FilterRecord(const char* name)
        : record(static_cast<tc_filter_plugin*>(frei0r_filter_instantiate(effect_named(name))))
    {
    }
    ~FilterRecord()
    {
        if (record != nullptr) {
            record->free(record);
            delete record;
        }
    }
    void Filter(BBitmap* frame) { record->filter(record, frame); }
};

// What each probe makes of our word: the first byte it sees inverted, the
// second replaced by the alpha it sees, 0x7F in the fourth.
uint32 probed(int32 model, uint32 word)
{
    // Green is not read, since every model overwrites that byte. For the word 0x80102030 the
    // results are 0x7F10FFCF for BGRA, 0x7FEFFF30 for RGBA and 0x7F1080CF for PACKED32, the only
    // one where the frame's own alpha 0x80 comes through.
    const uint32 b = word & 0xFF, r = (word >> 16) & 0xFF, a = word >> 24;
    switch (model) {
    case F0R_COLOR_MODEL_BGRA8888: // sees B G R 255
        return 0x7Fu << 24 | r << 16 | 0xFFu << 8 | (255 - b);
    case F0R_COLOR_MODEL_RGBA8888: // sees R G B 255
        return 0x7Fu << 24 | (255 - r) << 16 | 0xFFu << 8 | b;
    }
    return 0x7Fu << 24 | r << 16 | a << 8 | (255 - b); // sees our word
}

struct FilterCase {
    const char* effect;
    const char* leaf;
    int32 model;
    int32 width;
    int32 height;
    int32 bytesPerRow;
};

// The sizes cover exact multiples of 8, odd sizes and a single pixel. The 64 pixel wide case has
// 32 spare bytes after the 256 bytes of pixels in each row, so a bridge that ignored the stride
// would shift its rows.
const FilterCase kFilterCases[] = {
    {"Probe BGRA", "probe_bgra.so", F0R_COLOR_MODEL_BGRA8888, 320, 240, 0},
    {"Probe RGBA", "probe_rgba.so", F0R_COLOR_MODEL_RGBA8888, 320, 240, 0},
    {"Probe PACKED32", "probe_packed.so", F0R_COLOR_MODEL_PACKED32, 320, 240, 0},
    {"Probe BGRA", "probe_bgra.so", F0R_COLOR_MODEL_BGRA8888, 17, 9, 0},
    {"Probe RGBA", "probe_rgba.so", F0R_COLOR_MODEL_RGBA8888, 1000, 562, 0},
    {"Probe PACKED32", "probe_packed.so", F0R_COLOR_MODEL_PACKED32, 64, 16, 64 * 4 + 32},
    {"Probe RGBA", "probe_rgba.so", F0R_COLOR_MODEL_RGBA8888, 1, 1, 0},
};

class Frei0rFilterTest : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(Frei0rFilterTest, TheEffectSeesItsOwnColourModelAndOpaqueAlpha)
{
    const FilterCase c = GetParam();
    // Seeding with the width gives each case the same pixels on every run.
    std::mt19937 random(c.width);
    EffectCounters counters(c.leaf);
    FilterRecord filter(c.effect);
    ASSERT_NE(filter.record, nullptr);
    auto frame = random_frame(c.width, c.height, random, c.bytesPerRow);
    // The filter works in place, so the input has to be kept. This second frame only provides
    // storage of the same shape; its random pixels are overwritten with those of the first.
    auto original = random_frame(c.width, c.height, random, c.bytesPerRow);
    for (int32 y = 0; y < c.height; y++)
        for (int32 x = 0; x < c.width; x++)
            *pixel_at(original.get(), y, x) = *pixel_at(frame.get(), y, x);
    filter.Filter(frame.get());
    int32 wrong = 0;
    for (int32 y = 0; y < c.height; y++)
        for (int32 x = 0; x < c.width; x++)
            wrong +=
                *pixel_at(frame.get(), y, x) != probed(c.model, *pixel_at(original.get(), y, x));
    EXPECT_EQ(wrong, 0);
    // The effect is given sizes rounded up to a multiple of 8 and no smaller than 8: 17x9 becomes
    // 24x16, 1000x562 becomes 1000x568 and 1x1 becomes 8x8. The pixel check above shows that the
    // added area does not disturb the picture.
    EXPECT_EQ(counters.Width(), unsigned(std::max(8, (c.width + 7) / 8 * 8)));
    EXPECT_EQ(counters.Height(), unsigned(std::max(8, (c.height + 7) / 8 * 8)));
}

INSTANTIATE_TEST_SUITE_P(Models, Frei0rFilterTest, ::testing::ValuesIn(kFilterCases));

// A width of 3840 is brought down to 2048, and the height shrinks by the same ratio: 16 * 2048 /
// 3840 is 8.53, which the effect sees as 8. Each half of the frame has one flat colour, so scaling
// leaves the values exact away from the seam.
TEST(Frei0rFilter, AFrameBeyondTheBoundIsShrunkForTheEffectAndStretchedBack)
{
    EffectCounters counters("probe_bgra.so");
    FilterRecord filter("Probe BGRA");
    BBitmap frame(BRect(0, 0, 3839, 15), B_RGB32);
    for (int32 x = 0; x < 3840; x++)
        for (int32 y = 0; y < 16; y++)
            *pixel_at(&frame, y, x) = x < 1920 ? 0x102030 : 0x405060;
    filter.Filter(&frame);
    EXPECT_EQ(counters.Width(), 2048u);
    EXPECT_EQ(counters.Height(), 8u);
    // The columns are the two outer edges and one on each side of the seam at 1920. Columns 1919
    // and 1920 are left out, as scaling may pick either colour there.
    for (int32 y : {0, 15})
        for (int32 x : {0, 1918, 1921, 3839})
            EXPECT_EQ(*pixel_at(&frame, y, x),
                      probed(F0R_COLOR_MODEL_BGRA8888, x < 1920 ? 0x102030 : 0x405060))
                << x << "," << y;
}

TEST(Frei0rFilter, IsBuiltAgainWhenTheSizeChanges)
{
    EffectCounters counters("probe_bgra.so");
    std::mt19937 random(3);
    FilterRecord filter("Probe BGRA");
    // Counted once the filter exists, so an unchanged number after each new size means the old
    // instance was destroyed when its replacement was made. All the sizes are multiples of 8 and
    // reach the effect without rounding.
    const int instances = counters.Instances();
    for (auto [width, height] : {std::pair{320, 240}, std::pair{640, 360}, std::pair{320, 240}}) {
        auto frame = random_frame(width, height, random);
        filter.Filter(frame.get());
        EXPECT_EQ(counters.Width(), unsigned(width));
        EXPECT_EQ(counters.Height(), unsigned(height));
        EXPECT_EQ(counters.Instances(), instances);
    }
}

TEST(Frei0rFilter, EachLibraryIsOpenedOnceAndClosedWithItsLastInstance)
{
    // Looked up before the counters are read, so that any opening of the library by the lookup
    // itself stays out of the counts below.
    effect_named("Probe RGBA");
    EffectCounters counters("probe_rgba.so");
    const int inits = counters.Inits(), deinits = counters.Deinits();
    {
        FilterRecord first("Probe RGBA");
        FilterRecord second("Probe RGBA");
        // Two live records add a single init. The matching deinit comes only after both are gone,
        // and a later record then has to init the library again, which makes two in all.
        EXPECT_EQ(counters.Inits(), inits + 1);
        EXPECT_EQ(counters.Instances(), 2);
    }
    EXPECT_EQ(counters.Deinits(), deinits + 1);
    EXPECT_EQ(counters.Instances(), 0);
    FilterRecord again("Probe RGBA");
    EXPECT_EQ(counters.Inits(), inits + 2);
}

TEST(Frei0rFilter, AnEffectThatGivesNoInstanceLeavesTheSlotEmpty)
{
    // The lookup comes before the capture, so nothing it might print can get into the exact
    // comparison of the message.
    const Frei0rEffectInfo& info = effect_named("Null Construct");
    testing::internal::CaptureStderr();
    void* record = frei0r_filter_instantiate(info);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(said, "frei0r: " + effect_path("broken_null_construct.so") +
                        ": \"Null Construct\": f0r_construct gave no instance for 640x480; the "
                        "slot stays empty\n");
}

// The instance made with the record works, and only the one for 1280x720 is refused. Both large
// frames go through the same capture, and comparing the whole text proves that the second adds no
// line.
TEST(Frei0rFilter, AFrameTheEffectRefusesPassesUnchangedAndIsSaidOnce)
{
    std::mt19937 random(4);
    FilterRecord filter("Small Only");
    ASSERT_NE(filter.record, nullptr);
    auto frame = random_frame(1280, 720, random);
    const uint32 before = *pixel_at(frame.get(), 5, 5);
    testing::internal::CaptureStderr();
    filter.Filter(frame.get());
    filter.Filter(frame.get());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(*pixel_at(frame.get(), 5, 5), before);
    EXPECT_EQ(said, "frei0r: " + effect_path("broken_small_only.so") +
                        ": \"Small Only\": f0r_construct gave no instance for 1280x720; frames "
                        "of that size pass unchanged\n");
    auto small = random_frame(320, 240, random);
    const uint32 smallBefore = *pixel_at(small.get(), 0, 0);
    filter.Filter(small.get());
    // This effect changes nothing but the alpha, which comes out opaque, so a set top byte is the
    // sign that it ran.
    EXPECT_EQ(*pixel_at(small.get(), 0, 0), smallBefore | 0xFF000000) << "runs again at 320";
}

// The second time depends on how fast the test runs, so it is only held between 0 and 1 second.
TEST(Frei0rFilter, TimeStartsAtZeroAndAdvances)
{
    EffectCounters counters("probe_packed.so");
    std::mt19937 random(6);
    FilterRecord filter("Probe PACKED32");
    auto frame = random_frame(16, 16, random);
    filter.Filter(frame.get());
    EXPECT_EQ(counters.Time(), 0.0);
    filter.Filter(frame.get());
    EXPECT_GT(counters.Time(), 0.0);
    EXPECT_LT(counters.Time(), 1.0);
}

// Owns one Mixer Probe record for a test; the free hook gets the record and so runs before the
// delete.
struct MixerRecord {
    tc_mixer_plugin* record =
        static_cast<tc_mixer_plugin*>(frei0r_mixer_instantiate(effect_named("Mixer Probe")));
    ~MixerRecord()
    {
        record->free(record);
        delete record;
    }
};

TEST(Frei0rMixer, TheSmallerFrameIsStretchedOverTheLarger)
{
    EffectCounters counters("mixer_probe.so");
    std::mt19937 random(8);
    MixerRecord mixer;
    auto first = random_frame(64, 48, random);
    auto second = random_frame(33, 20, random);
    const BRect size = mixer.record->getOutputSize(mixer.record, first->Bounds(), second->Bounds());
    EXPECT_EQ(size, first->Bounds());
    BBitmap output(size, B_RGB32);
    mixer.record->mix(mixer.record, first.get(), second.get(), &output);
    // Corners map to corners, so the scale is the last column of the small frame over the last of
    // the large one: 32 / 63 and 19 / 47. Column 10 of the output lands on 5.08 and takes column 5
    // of the second frame, as the conversion to int cuts off the fraction.
    const float scaleX = 32.0f / 63.0f, scaleY = 19.0f / 47.0f;
    int32 wrong = 0;
    for (int32 y = 0; y < 48; y++)
        for (int32 x = 0; x < 64; x++) {
            // The expected blue is the difference modulo 256, so 0x10 less 0x20 gives 0xF0.
            // Masking after the subtraction is enough, because higher bytes cannot affect the
            // lowest one.
            const uint32 a = *pixel_at(first.get(), y, x);
            const uint32 b = *pixel_at(second.get(), int32(y * scaleY), int32(x * scaleX));
            // RGBA: red from the first, green from the second, blue the difference.
            const uint32 expected = 0xFFu << 24 | (a & 0xFF0000) | (b & 0xFF00) | ((a - b) & 0xFF);
            wrong += *pixel_at(&output, y, x) != expected;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(counters.Width(), 64u);
    EXPECT_EQ(counters.Height(), 48u);
}

TEST(Frei0rMixer, ALoneFrameIsCopiedWithoutTheEffect)
{
    EffectCounters counters("mixer_probe.so");
    std::mt19937 random(9);
    MixerRecord mixer;
    auto only = random_frame(40, 30, random);
    // An invalid rectangle stands for the missing input, and the size must then come from the
    // other. The lone frame is second here but first in the mix call below, so both places are
    // tried.
    BBitmap output(mixer.record->getOutputSize(mixer.record, BRect(0, 0, -1, -1), only->Bounds()),
                   B_RGB32);
    const int updates = counters.Updates();
    mixer.record->mix(mixer.record, only.get(), nullptr, &output);
    // An unchanged update count shows that the effect was not run; the pixels then have to match
    // exactly, alpha included.
    EXPECT_EQ(counters.Updates(), updates);
    for (int32 y = 0; y < 30; y++)
        for (int32 x = 0; x < 40; x++)
            ASSERT_EQ(*pixel_at(&output, y, x), *pixel_at(only.get(), y, x)) << x << "," << y;
}

} // namespace
