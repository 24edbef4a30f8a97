/*
 * Checks the alpha mixer and the four operations of the experimental mixer against worked pixels
 * and a reference kernel. Mixers::Run turns test frames into each mixer's own frame views and
 * picks the mixer by operation, while Mixers::Scale sets the size factors that a following Run
 * uses. For frames of different sizes Scale must therefore come before Run, and the output must
 * have the size of the larger frame for the results to match. Other tests cover a single input, no
 * input, and factors that do not fit the frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "ExpMix.h"
#include "ReferenceKernels.h"
#include "SuperMix.h"

namespace
{

// One alpha mixer and one experimental mixer for a whole test, so their
// column maps are rebuilt as sizes come and go.
struct Mixers {
    SuperMix alpha;
    ExpMix exp;

    // Either input may be null, meaning that frame is absent. weight is used by the Alpha
    // operation alone; the others leave the alpha mixer untouched.
    void Run(ReferenceOp op, uint8 weight, TestFrame* back, TestFrame* over, TestFrame& out)
    {
        if (op == ReferenceOp::Alpha) {
            alpha.SetAlpha(weight);
            // The optionals hold the views for the length of the call, so that an absent frame can
            // be passed on as a null pointer.
            std::optional<SuperMix::Frame> b, o;
            if (back)
                b = back->view<SuperMix::Frame>();
            if (over)
                o = over->view<SuperMix::Frame>();
            alpha.MixFrames(b ? &*b : nullptr, o ? &*o : nullptr, out.view<SuperMix::Frame>());
            return;
        }
        // An operation that is not Alpha, Add, Sub or Max ends up as MIN.
        exp.SetMixOp(op == ReferenceOp::Add   ? MIX_OP_ADD
                     : op == ReferenceOp::Sub ? MIX_OP_SUB
                     : op == ReferenceOp::Max ? MIX_OP_MAX
                                              : MIX_OP_MIN);
        std::optional<ExpMix::Frame> b, o;
        if (back)
            b = back->view<ExpMix::Frame>();
        if (over)
            o = over->view<ExpMix::Frame>();
        exp.MixFrames(b ? &*b : nullptr, o ? &*o : nullptr, out.view<ExpMix::Frame>());
    }

    // Every output spread over `pool` in bands of `rows` rows, and streamed.
    void Band(BWorkerPool* pool, int32 rows)
    {
        // The casts give the braced list a single element type, which the loop needs. Both mixers
        // keep the pool pointer, so the pool must outlive their runs.
        for (TwoFrameMixer* mixer :
             {static_cast<TwoFrameMixer*>(&alpha), static_cast<TwoFrameMixer*>(&exp)}) {
            mixer->bands = RowBands{pool, 0, rows};
            // Zero removes the size limit, so even a one-pixel output takes the streamed path.
            mixer->streamedFrameBytes = 0;
        }
    }

    // The output-size rule: the wider frame, the taller on a tie, and the
    // other frame's extents over its own as factors.
    void Scale(const TestFrame& a, const TestFrame& b, float* scaleX, float* scaleY)
    {
        // The edges are inclusive, so a width of 640 becomes a right edge of 639, and the factors
        // are ratios of these smaller extents: 320 against 640 columns gives 319/639, not 1/2.
        BRect ra(0, 0, a.width - 1, a.height - 1), rb(0, 0, b.width - 1, b.height - 1);
        const bool aLarge = a.width > b.width || (a.width == b.width && a.height > b.height);
        // SetScale takes the small frame first. Width decides before height, so 8x2 counts as
        // larger than 4x6; the factors are then 3/7 across and 5/1 down, which shows that a factor
        // can exceed 1.
        alpha.SetScale(aLarge ? rb : ra, aLarge ? ra : rb);
        exp.SetScale(aLarge ? rb : ra, aLarge ? ra : rb);
        *scaleX = alpha.scaleX;
        *scaleY = alpha.scaleY;
    }
};

struct Operation {
    ReferenceOp op;
    uint8 alpha;
};

// Weights at both ends, next to the lower end and on both sides of the middle. The 0 given to the
// other operations has no effect.
const Operation kOperations[] = {
    {ReferenceOp::Alpha, 0},   {ReferenceOp::Alpha, 1},   {ReferenceOp::Alpha, 127},
    {ReferenceOp::Alpha, 128}, {ReferenceOp::Alpha, 255}, {ReferenceOp::Add, 0},
    {ReferenceOp::Sub, 0},     {ReferenceOp::Max, 0},     {ReferenceOp::Min, 0},
};

struct PixelCase {
    ReferenceOp op;
    uint8 alpha;
    uint32 back;
    uint32 over;
    uint32 expected;
};

const uint32 kRed = rgb(255, 0, 0), kGreen = rgb(0, 255, 0), kBlue = rgb(0, 0, 255);
const uint32 kWhite = rgb(255, 255, 255), kBlack = 0;

// The Alpha rows fit weights of alpha/256 for over and (256 - alpha)/256 for back, cut to an
// integer: 255 * 255 / 256 gives 254, so weight 255 does not quite reach the over frame, while
// weight 0 returns the back colours exactly. The Add rows fit a remainder by 255, not by 256 and
// not a clamp: 200 + 100 = 300 gives 45, 127 + 128 = 255 gives 0, and 254 stays 254. Top bytes set
// in the inputs come out as 0.
const PixelCase kPixelCases[] = {
    {ReferenceOp::Alpha, 255, kRed, kGreen, rgb(0, 254, 0)},
    {ReferenceOp::Alpha, 0, kRed, kGreen, kRed},
    {ReferenceOp::Alpha, 128, kRed, kGreen, rgb(127, 127, 0)},
    {ReferenceOp::Alpha, 255, kBlack, kWhite, rgb(254, 254, 254)},
    {ReferenceOp::Alpha, 255, kWhite, kBlack, kBlack},
    {ReferenceOp::Alpha, 0, rgb(1, 2, 3, 0xff), rgb(9, 9, 9, 0xff), rgb(1, 2, 3)},
    {ReferenceOp::Add, 0, kWhite, kBlack, kBlack},
    {ReferenceOp::Add, 0, rgb(100, 100, 100), rgb(100, 100, 100), rgb(200, 200, 200)},
    {ReferenceOp::Add, 0, rgb(200, 127, 254), rgb(100, 128, 0), rgb(45, 0, 254)},
    {ReferenceOp::Add, 0, kWhite, kWhite, kBlack},
    {ReferenceOp::Add, 0, rgb(255, 254, 1, 0x80), rgb(0, 1, 253, 0x80), rgb(0, 0, 254)},
    {ReferenceOp::Max, 0, kRed, kBlue, rgb(255, 0, 255)},
    {ReferenceOp::Min, 0, kRed, kBlue, kBlack},
    {ReferenceOp::Max, 0, rgb(7, 200, 0, 0xff), rgb(8, 100, 0, 0xff), rgb(8, 200, 0)},
    {ReferenceOp::Min, 0, rgb(7, 200, 0, 0xff), rgb(8, 100, 0, 0xff), rgb(7, 100, 0)},
    {ReferenceOp::Sub, 0, rgb(200, 200, 200), rgb(100, 100, 100), rgb(100, 100, 100)},
    // A negative difference clamps to 0 in its own channel only.
    {ReferenceOp::Sub, 0, rgb(10, 200, 50), rgb(20, 100, 50), rgb(0, 100, 0)},
    {ReferenceOp::Sub, 0, rgb(0, 255, 0), rgb(255, 0, 255), rgb(0, 255, 0)},
};

TEST(MixerKernels, PixelFormulas)
{
    Mixers mixers;
    for (const PixelCase& c : kPixelCases) {
        // The output is new for each case, while the mixers carry over from one case and operation
        // to the next.
        TestFrame back(3, 2, 1), over(3, 2, 1), out(3, 2, 1);
        back.Fill(c.back);
        over.Fill(c.over);
        mixers.Run(c.op, c.alpha, &back, &over, out);
        for (int32 i = 0; i < 2; i++)
            for (int32 j = 0; j < 3; j++)
                ASSERT_EQ(out.at(i, j), c.expected)
                    << "op " << int(c.op) << " alpha " << int(c.alpha) << " back " << std::hex
                    << c.back << " over " << c.over;
        EXPECT_TRUE(out.PaddingIntact());
    }
}

// Every pair of channel values, in each of the three channels.
TEST(MixerKernels, EveryPairOfChannelValuesMatchesTheReference)
{
    Mixers mixers;
    // The paddings differ between the inputs and the output below, so using one frame's row length
    // for another would misplace pixels.
    TestFrame back(256, 256, 1), over(256, 256, 2);
    for (uint32 i = 0; i < 256; i++) {
        for (uint32 j = 0; j < 256; j++) {
            // Red meets the pair (i, j), green (j, i) and blue (255 - i, j), so each channel sees
            // all 65,536 pairs in one frame. The top bytes vary as well, to show that they do not
            // leak into the colours.
            back.at(i, j) = rgb(i, j, 255 - i, i ^ j);
            over.at(i, j) = rgb(j, i, j, 255 - j);
        }
    }
    for (const Operation& o : kOperations) {
        TestFrame fast(256, 256, 3), expected(256, 256);
        mixers.Run(o.op, o.alpha, &back, &over, fast);
        // The factors are 1 because the frames are equal in size and these mixers still have their
        // initial factors.
        reference_mix(o.op, o.alpha, 1.0f, 1.0f, &back, &over, expected);
        EXPECT_TRUE(fast.SamePixels(expected)) << "op " << int(o.op) << " alpha " << int(o.alpha);
        EXPECT_TRUE(fast.PaddingIntact());
    }
}

TEST(MixerKernels, SubTakesTheBackgroundFirst)
{
    Mixers mixers;
    TestFrame a(4, 4), b(4, 4), out(4, 4);
    a.Fill(rgb(200, 10, 0));
    b.Fill(rgb(100, 20, 0));
    // 200 - 100 leaves 100, and 10 - 20 clamps to 0. With the frames swapped below, red clamps to
    // 0 and green becomes 20 - 10 = 10.
    mixers.Run(ReferenceOp::Sub, 0, &a, &b, out);
    EXPECT_EQ(out.at(3, 3), rgb(100, 0, 0));
    mixers.Run(ReferenceOp::Sub, 0, &b, &a, out);
    EXPECT_EQ(out.at(3, 3), rgb(0, 10, 0));
}

struct SizeCase {
    int32 backWidth, backHeight, overWidth, overHeight, pad;
};

// Equal sizes, either frame the smaller, equal widths or heights only, a
// one-pixel frame stretched, and one frame wider while the other is taller.
const SizeCase kSizeCases[] = {
    {1, 1, 1, 1, 0},         {7, 3, 7, 3, 0},         {33, 17, 33, 17, 3},
    {640, 480, 640, 480, 0}, {640, 480, 320, 240, 0}, {320, 240, 640, 480, 5},
    {64, 10, 64, 30, 1},     {64, 30, 64, 10, 0},     {10, 20, 30, 20, 2},
    {5, 3, 1, 1, 0},         {101, 80, 100, 37, 7},   {8, 2, 4, 6, 0},
    {4, 6, 8, 2, 3},         {333, 7, 17, 190, 1},
};

// Every size case and operation on random frames against the reference,
// and the copy path of each case's background; `what` names the mixers' set-up.
void expect_reference_results(Mixers& mixers, std::mt19937& random, const std::string& what)
{
    for (const SizeCase& s : kSizeCases) {
        TestFrame back(s.backWidth, s.backHeight, s.pad),
            over(s.overWidth, s.overHeight, s.pad + 1);
        back.Randomize(random);
        over.Randomize(random);
        float scaleX, scaleY;
        mixers.Scale(back, over, &scaleX, &scaleY);
        // This must choose the same frame as Mixers::Scale, or the factors would not belong to the
        // output size. On a full tie it takes over, whose size is then the same as that of back.
        const TestFrame& large =
            back.width > over.width || (back.width == over.width && back.height > over.height)
                ? back
                : over;
        for (const Operation& o : kOperations) {
            TestFrame fast(large.width, large.height, s.pad + 2),
                expected(large.width, large.height);
            // Random contents beforehand make a pixel that the mixer fails to write show up as a
            // mismatch.
            fast.Randomize(random);
            mixers.Run(o.op, o.alpha, &back, &over, fast);
            reference_mix(o.op, o.alpha, scaleX, scaleY, &back, &over, expected);
            EXPECT_TRUE(fast.SamePixels(expected))
                << what << ", back " << s.backWidth << "x" << s.backHeight << " over "
                << s.overWidth << "x" << s.overHeight << " op " << int(o.op) << " alpha "
                << int(o.alpha);
            EXPECT_TRUE(fast.PaddingIntact());
        }
        // With one frame present the output is a plain copy, in either argument position. The
        // factors of the pair are still set from Scale above, so this also shows that they do not
        // affect a copy of equal size.
        for (bool frameFirst : {true, false}) {
            TestFrame copy(back.width, back.height, 1);
            mixers.Run(ReferenceOp::Alpha, 50, frameFirst ? &back : nullptr,
                       frameFirst ? nullptr : &back, copy);
            EXPECT_TRUE(copy.SamePixels(back)) << what;
            EXPECT_TRUE(copy.PaddingIntact());
        }
    }
}

TEST(MixerKernels, FastMatchesReferenceOnRandomFrames)
{
    std::mt19937 random(1234);
    Mixers mixers;
    expect_reference_results(mixers, random, "one thread");
}

// Bands of one row, of a few and of more rows than the frame has, each
// thread with its own gathered rows, and every row streamed.
TEST(MixerKernels, BandedAndStreamedMatchReferenceOnRandomFrames)
{
    std::mt19937 random(4321);
    BWorkerPool pool(4);
    for (int32 rows : {1, 3, 1000}) {
        // The mixers are new for each band size and end before the pool they point to.
        Mixers mixers;
        mixers.Band(&pool, rows);
        expect_reference_results(mixers, random, "bands of " + std::to_string(rows) + " rows");
    }
}

TEST(MixerKernels, StretchedFrameReadsTruncatedColumnsUpToItsLast)
{
    std::mt19937 random(7);
    Mixers mixers;
    TestFrame small(320, 240), large(640, 480), out(640, 480);
    small.Randomize(random);
    large.Randomize(random);
    float scaleX, scaleY;
    // The small frame is the background here, so it is the one stretched over the output.
    mixers.Scale(small, large, &scaleX, &scaleY);
    EXPECT_FLOAT_EQ(scaleX, 319.0f / 639.0f);
    EXPECT_FLOAT_EQ(scaleY, 239.0f / 479.0f);
    // At alpha 0 the output is the background, here the small frame, exactly.
    mixers.Run(ReferenceOp::Alpha, 0, &small, &large, out);
    // Column 638 maps to 638 * 319 / 639, about 318.5, and is cut to 318; column 639 reaches 319,
    // the last one. A plain factor of 1/2 would put both on 319. Rows behave alike: 478 gives 238
    // and 479 gives 239.
    for (int32 i : {0, 1, 478, 479}) {
        const int32 row = static_cast<int32>(i * scaleY);
        EXPECT_EQ(out.at(i, 638), small.at(row, 318) & 0x00ffffff);
        EXPECT_EQ(out.at(i, 639), small.at(row, 319) & 0x00ffffff);
    }
    // Names the source row as a literal, so the corner is checked without relying on the row
    // arithmetic used in the loop.
    EXPECT_EQ(out.at(479, 639), small.at(239, 319) & 0x00ffffff);
}

TEST(MixerKernels, OneFramePresentIsCopiedWordForWord)
{
    std::mt19937 random(99);
    Mixers mixers;
    // The frame and the outputs have different padding, so the copy has to advance each by its own
    // row length.
    TestFrame frame(37, 11, 2);
    frame.Randomize(random);
    for (const Operation& o : kOperations) {
        for (bool frameFirst : {true, false}) {
            TestFrame out(37, 11, 1);
            mixers.Run(o.op, o.alpha, frameFirst ? &frame : nullptr, frameFirst ? nullptr : &frame,
                       out);
            // The comparison uses the frame as it is, without the mask that mixed results need,
            // because a copy keeps the top byte too.
            EXPECT_TRUE(out.SamePixels(frame)) << "op " << int(o.op);
            EXPECT_TRUE(out.PaddingIntact());
        }
    }
}

TEST(MixerKernels, CopyOfASmallerFrameRepeatsItsLastColumnAndRow)
{
    Mixers mixers;
    TestFrame frame(3, 2), out(5, 4, 1);
    // Numbers the six pixels 0 to 5 under a top byte of 0xff, so each output word tells which
    // source pixel it came from. The output corner at row 3, column 4 must show row 1, column 2,
    // which is 0xff000005.
    for (int32 i = 0; i < 2; i++)
        for (int32 j = 0; j < 3; j++)
            frame.at(i, j) = 0xff000000 | (i * 3 + j);
    for (ReferenceOp op : {ReferenceOp::Alpha, ReferenceOp::Add}) {
        // Refilled for each operation with a word that is not in the frame, so a pixel left over
        // from the previous pass cannot pass for a copied one.
        out.Fill(0x12345678);
        mixers.Run(op, 127, &frame, nullptr, out);
        for (int32 i = 0; i < 4; i++)
            for (int32 j = 0; j < 5; j++)
                EXPECT_EQ(out.at(i, j), frame.at(std::min(i, 1), std::min(j, 2)));
        EXPECT_TRUE(out.PaddingIntact());
    }
}

TEST(MixerKernels, NoFrameGivesBlack)
{
    Mixers mixers;
    // One operation for each mixer: Alpha runs the alpha mixer and Max the experimental one.
    for (ReferenceOp op : {ReferenceOp::Alpha, ReferenceOp::Max}) {
        TestFrame out(6, 5, 2);
        // Starts from all bits set, so the black has to be written by the mixer.
        out.Fill(0xffffffff);
        mixers.Run(op, 10, nullptr, nullptr, out);
        TestFrame black(6, 5);
        EXPECT_TRUE(out.SamePixels(black));
        EXPECT_TRUE(out.PaddingIntact());
    }
}

// Factors or an output left over from other sizes (the pipeline resizes
// between frames) must never take a read outside either frame.
TEST(MixerKernels, StaleFactorsAndLargerOutputStayInsideTheFrames)
{
    std::mt19937 random(5);
    Mixers mixers;
    TestFrame back(4, 4), over(2, 2), out(10, 9, 1);
    back.Randomize(random);
    over.Randomize(random);
    // The factors are written directly, past SetScale, to get values that no pair of sizes here
    // would give. With 5, output column 1 already points at column 5 of a frame two pixels wide;
    // infinity times column 0 is not a number, and neither it nor NAN converts to a usable index.
    for (float factor : {5.0f, INFINITY, NAN, 0.0f}) {
        mixers.alpha.scaleX = mixers.alpha.scaleY = factor;
        mixers.exp.scaleX = mixers.exp.scaleY = factor;
        for (const Operation& o : kOperations) {
            mixers.Run(o.op, o.alpha, &back, &over, out);
            EXPECT_TRUE(out.PaddingIntact());
        }
    }
    // The large frame's last column and row stand in beyond its edge.
    mixers.Run(ReferenceOp::Alpha, 0, &back, &over, out);
    // Row 8 and column 9 both lie beyond the 4x4 frame and are held at 3; in row 0 only the column
    // is held. Alpha 0 leaves the background alone, with its top byte cleared.
    EXPECT_EQ(out.at(8, 9), back.at(3, 3) & 0x00ffffff);
    EXPECT_EQ(out.at(0, 9), back.at(0, 3) & 0x00ffffff);
}

TEST(MixerKernels, SetScaleIsTheSmallExtentOverTheLarge)
{
    SuperMix alpha;
    ExpMix exp;
    // The initial values are checked before SetScale replaces the factors.
    EXPECT_EQ(alpha.alpha.load(), 127);
    EXPECT_EQ(exp.op.load(), MIX_OP_ADD);
    EXPECT_EQ(alpha.scaleX, 1.0f);
    EXPECT_EQ(exp.scaleY, 1.0f);
    // The small rectangle does not start at the origin, so its extents must come from differences:
    // 329 - 10 = 319 and 259 - 20 = 239. Using the right and bottom edges alone would give 329/639
    // and 259/479.
    BRect small(10, 20, 329, 259), large(0, 0, 639, 479);
    alpha.SetScale(small, large);
    exp.SetScale(small, large);
    EXPECT_EQ(alpha.scaleX, 319.0f / 639.0f);
    EXPECT_EQ(alpha.scaleY, 239.0f / 479.0f);
    EXPECT_EQ(exp.scaleX, alpha.scaleX);
    EXPECT_EQ(exp.scaleY, alpha.scaleY);
}

} // namespace
