/*
 * Checks plugin add-ons through the function records they hand out, used as a host would use them:
 * load an image, find a descriptor, instantiate it and call its slots directly. Mixer and Filter
 * each own one instance for the length of a test. The tests set controls or pass messages to the
 * settings view without any window, run mix or filter on small bitmaps and compare pixel words;
 * getOutputSize runs before mix wherever frames are stretched. Later tests turn to frames of
 * another colour depth and with fractional bounds, and the last group checks the layout, labels
 * and messages of the settings views.
 */
#include <algorithm>
#include <cstring>
#include <memory>

#include "AddonImage.h"
#include "InterfaceDefs.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "Message.h"
#include "RadioButton.h"
#include "Slider.h"
#include "StringView.h"
#include "View.h"

namespace
{

// The fourth byte sits above red and defaults to 0, which is what the kernels leave there. Tests
// set it on input frames to tell a processed pixel from an untouched or copied one.
constexpr uint32 rgb(uint32 red, uint32 green, uint32 blue, uint32 fourth = 0)
{
    return fourth << 24 | red << 16 | green << 8 | blue;
}

std::unique_ptr<BBitmap> bitmap(int32 width, int32 height, uint32 value)
{
    // BRect edges are inclusive, so a bitmap 8 pixels wide runs from 0 to 7.
    auto result = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32);
    fill(result.get(), value);
    return result;
}

// A mixer instance from one of the two libraries, freed as the host frees it.
struct Mixer {
    // Members are destroyed after the destructor body, so the image outlives the calls into the
    // record that the destructor makes.
    AddonImage addon;
    tc_mixer_plugin* record = nullptr;

    Mixer(const char* file, const char* name) : addon(addon_path(file))
    {
        // If the add-on has no plugin of that name, record stays null; tests assert on it before
        // they use the instance.
        if (tc_plugin* descriptor = addon.Find(name))
            record = static_cast<tc_mixer_plugin*>(descriptor->instantiate(nullptr));
    }
    ~Mixer()
    {
        if (record != nullptr) {
            // The plugin's free slot runs first, as it still needs the record; the record itself
            // is the caller's to delete.
            record->free(record);
            delete record;
        }
    }
    BView* ui() { return record->getUI(record); }
    // Calls MessageReceived directly on this thread, with no looper in between, so the setting is
    // in force when Send returns. The overload without which leaves the field out altogether,
    // which is a case of its own for the plugins.
    void Send(uint32 what, int32 which)
    {
        BMessage message(what);
        message.AddInt32("which", which);
        ui()->MessageReceived(&message);
    }
    void Send(uint32 what)
    {
        BMessage message(what);
        ui()->MessageReceived(&message);
    }
};

struct MixerKind {
    const char* file;
    const char* name;
};
const MixerKind kMixers[] = {{"BasePack", "Alpha Mixer"}, {"Blendlab", "Experimental Mixer"}};

struct SizeRule {
    BRect first, second, expected;
};

// The wider rectangle wins, and at equal widths the taller one. A default BRect has a width of -1,
// so it loses to any real frame.
const SizeRule kSizeRules[] = {
    {BRect(0, 0, 639, 479), BRect(0, 0, 319, 239), BRect(0, 0, 639, 479)},
    {BRect(0, 0, 319, 239), BRect(0, 0, 639, 479), BRect(0, 0, 639, 479)},
    // Equal sizes give the second, offsets and all.
    {BRect(10, 10, 649, 489), BRect(0, 0, 639, 479), BRect(0, 0, 639, 479)},
    {BRect(0, 0, 99, 49), BRect(0, 0, 99, 99), BRect(0, 0, 99, 99)},
    {BRect(0, 0, 99, 99), BRect(0, 0, 99, 49), BRect(0, 0, 99, 99)},
    // The width decides before the height.
    {BRect(0, 0, 639, 99), BRect(0, 0, 319, 479), BRect(0, 0, 639, 99)},
    {BRect(0, 0, 63, 47), BRect(), BRect(0, 0, 63, 47)},
    {BRect(), BRect(5, 5, 68, 52), BRect(5, 5, 68, 52)},
    {BRect(), BRect(), BRect()},
};

TEST(MixerRecords, OutputSizeRule)
{
    for (const MixerKind& kind : kMixers) {
        Mixer mixer(kind.file, kind.name);
        ASSERT_NE(mixer.record, nullptr) << kind.name;
        // All rules run on one instance, so a result that depended on an earlier call would show
        // up here.
        for (const SizeRule& rule : kSizeRules) {
            BRect result = mixer.record->getOutputSize(mixer.record, rule.first, rule.second);
            EXPECT_EQ(result, rule.expected) << kind.name;
        }
    }
}

// At alpha 0 and with "add" of a black frame the output is the background's
// colours, which shows the choice of background and the stretching.
void make_transparent(Mixer& mixer)
{
    // Does nothing for a mixer without an "alpha" view, since dynamic_cast of a null pointer gives
    // null.
    if (auto* slider = dynamic_cast<BSlider*>(mixer.ui()->FindView("alpha")))
        slider->SetValue(0);
}

TEST(MixerRecords, BackgroundChoiceAndCopyPath)
{
    for (const MixerKind& kind : kMixers) {
        Mixer mixer(kind.file, kind.name);
        ASSERT_NE(mixer.record, nullptr);
        make_transparent(mixer);
        auto first = bitmap(8, 6, rgb(10, 20, 30, 0xff));
        auto second = bitmap(8, 6, rgb(40, 50, 60, 0xee));
        auto black = bitmap(8, 6, 0);
        auto out = bitmap(8, 6, 0x12345678);
        // The std::string makes this compare text; == on two char pointers would compare
        // addresses. Blendlab starts with "add", where only a black second frame leaves the
        // background's colours as they were, while at alpha 0 the other mixer may get any second
        // frame.
        BBitmap* other = kind.file == std::string("Blendlab") ? black.get() : second.get();
        mixer.record->getOutputSize(mixer.record, first->Bounds(), other->Bounds());

        mixer.record->mix(mixer.record, first.get(), other, out.get());
        // Row 5, column 7 is the last pixel of an 8 by 6 frame. The input's top byte 0xff is gone:
        // mixing two frames writes 0 there.
        EXPECT_EQ(*pixel(out.get(), 5, 7), rgb(10, 20, 30)) << kind.name;
        // A 'setb' without "which" must leave the first source as the background, as it was from
        // the start.
        mixer.Send('setb');
        mixer.record->mix(mixer.record, first.get(), other, out.get());
        EXPECT_EQ(*pixel(out.get(), 5, 7), rgb(10, 20, 30)) << "'setb' without \"which\"";
        mixer.Send('setb', 1);
        // The background is now the second argument, so the frames are swapped and the expected
        // colour stays the same.
        mixer.record->mix(mixer.record, other, first.get(), out.get());
        EXPECT_EQ(*pixel(out.get(), 0, 0), rgb(10, 20, 30)) << kind.name;

        // With one source missing the other is copied whole, top byte included, hence 0xee here
        // and 0xff below. The background choice has no say in this: 'setb' 1 is still in force,
        // yet the first frame is copied when the second is null.
        mixer.record->mix(mixer.record, nullptr, second.get(), out.get());
        EXPECT_EQ(*pixel(out.get(), 5, 7), rgb(40, 50, 60, 0xee)) << kind.name;
        mixer.record->mix(mixer.record, first.get(), nullptr, out.get());
        EXPECT_EQ(*pixel(out.get(), 5, 7), rgb(10, 20, 30, 0xff)) << kind.name;
    }
}

TEST(MixerRecords, SmallerFrameIsStretchedWithTheOutputSizeFactors)
{
    for (const MixerKind& kind : kMixers) {
        Mixer mixer(kind.file, kind.name);
        ASSERT_NE(mixer.record, nullptr);
        make_transparent(mixer);
        auto large = bitmap(640, 480, 0);
        auto small = bitmap(320, 240, 0);
        // Each pixel names its own position: the column needs 9 bits and stays below the row,
        // which starts at bit 12. Row 239 still ends below bit 24, so nothing falls into the top
        // byte that mixing clears.
        for (int32 i = 0; i < 240; i++)
            for (int32 j = 0; j < 320; j++)
                *pixel(small.get(), i, j) = static_cast<uint32>(i << 12 | j);
        // This call also sets the stretching factors that mix uses below, so it has to see the
        // same two bounds in the same order as the frames.
        BRect size = mixer.record->getOutputSize(mixer.record, large->Bounds(), small->Bounds());
        auto out = std::make_unique<BBitmap>(size, B_RGB32);
        // Makes the small frame the background, so that its stretched pixels are the ones that
        // show.
        mixer.Send('setb', 1);
        mixer.record->mix(mixer.record, large.get(), small.get(), out.get());
        // The factor is the ratio of the last row indices, not of the heights. Source rows are
        // truncated, not rounded: row 100 maps to 49.9 and so reads row 49. Using the same float
        // arithmetic here keeps the expected row in step at the edges.
        const float scaleY = 239.0f / 479.0f;
        for (int32 i : {0, 100, 479}) {
            const uint32 row = static_cast<uint32>(static_cast<int32>(i * scaleY)) << 12;
            // Column 638 maps to 318.5 and reads 318; column 639, the last, must reach the last
            // source column, 319.
            EXPECT_EQ(*pixel(out.get(), i, 638), row | 318) << kind.name << " row " << i;
            EXPECT_EQ(*pixel(out.get(), i, 639), row | 319) << kind.name << " row " << i;
        }
    }
}

TEST(MixerRecords, AlphaSliderDrivesTheBlend)
{
    Mixer mixer("BasePack", "Alpha Mixer");
    ASSERT_NE(mixer.record, nullptr);
    auto* slider = dynamic_cast<BSlider*>(mixer.ui()->FindView("alpha"));
    ASSERT_NE(slider, nullptr);
    auto red = bitmap(3, 3, rgb(255, 0, 0)), green = bitmap(3, 3, rgb(0, 255, 0));
    auto out = bitmap(3, 3, 0);
    // Each channel is (back * (256 - alpha) + over * alpha) >> 8. At 255 green gives 65025 >> 8 =
    // 254 and red 255 >> 8 = 0; at 127 red gives 32895 >> 8 = 128 and green 32385 >> 8 = 126. Full
    // opacity is thus never quite reached, while 0 gives the background exactly.
    const struct {
        int32 value;
        uint32 expected;
    } cases[] = {{255, rgb(0, 254, 0)},
                 {0, rgb(255, 0, 0)},
                 {128, rgb(127, 127, 0)},
                 {127, rgb(128, 126, 0)}};
    for (const auto& c : cases) {
        // Setting the value is enough for the next mix; no message has to be delivered, unlike
        // with the channel sliders of the filter.
        slider->SetValue(c.value);
        mixer.record->mix(mixer.record, red.get(), green.get(), out.get());
        EXPECT_EQ(*pixel(out.get(), 2, 2), c.expected) << c.value;
    }
}

TEST(MixerRecords, InstancesShareNoSettings)
{
    // Both instances come from the same add-on, so settings kept in a global of the library would
    // make one overwrite the other.
    Mixer one("BasePack", "Alpha Mixer"), two("BasePack", "Alpha Mixer");
    ASSERT_TRUE(one.record && two.record);
    EXPECT_NE(one.ui(), two.ui());
    dynamic_cast<BSlider*>(one.ui()->FindView("alpha"))->SetValue(0);
    dynamic_cast<BSlider*>(two.ui()->FindView("alpha"))->SetValue(255);
    // The second instance has green as background and red over it at 255, so red gives 254 and
    // green 255 >> 8 = 0. The first keeps alpha 0 over its red background.
    two.Send('setb', 1);
    auto red = bitmap(2, 2, rgb(255, 0, 0)), green = bitmap(2, 2, rgb(0, 255, 0));
    auto out = bitmap(2, 2, 0);
    one.record->mix(one.record, red.get(), green.get(), out.get());
    EXPECT_EQ(*pixel(out.get(), 1, 1), rgb(255, 0, 0));
    two.record->mix(two.record, red.get(), green.get(), out.get());
    EXPECT_EQ(*pixel(out.get(), 1, 1), rgb(254, 0, 0));
}

TEST(MixerRecords, OperationMessages)
{
    Mixer mixer("Blendlab", "Experimental Mixer");
    ASSERT_NE(mixer.record, nullptr);
    auto a = bitmap(4, 2, rgb(200, 100, 10)), b = bitmap(4, 2, rgb(100, 200, 10));
    auto out = bitmap(4, 2, 0);
    // The operations are 0 add, 1 sub, 2 max and 3 min. Add wraps at 255, so 200 + 100 gives 45,
    // and sub stops at 0. An unknown number such as 7 and a missing "which" both select add; the
    // sub before each of them makes sure that a setting merely left unchanged would be noticed.
    const struct {
        int32 which; // -1: no "which"
        uint32 expected;
    } cases[] = {{1, rgb(100, 0, 0)},  {2, rgb(200, 200, 10)}, {3, rgb(100, 100, 10)},
                 {0, rgb(45, 45, 20)}, {1, rgb(100, 0, 0)},    {7, rgb(45, 45, 20)},
                 {1, rgb(100, 0, 0)},  {-1, rgb(45, 45, 20)}};
    for (const auto& c : cases) {
        if (c.which < 0)
            mixer.Send('seto');
        else
            mixer.Send('seto', c.which);
        mixer.record->mix(mixer.record, a.get(), b.get(), out.get());
        EXPECT_EQ(*pixel(out.get(), 1, 3), c.expected) << "which " << c.which;
    }
    // The order of operands follows the background: with the second source chosen it is b - a, so
    // red is 100 - 200, held at 0, and green 200 - 100 = 100.
    mixer.Send('seto', 1);
    mixer.Send('setb', 1);
    mixer.record->mix(mixer.record, a.get(), b.get(), out.get());
    EXPECT_EQ(*pixel(out.get(), 1, 3), rgb(0, 100, 0)) << "\"sub\" takes the background first";
}

// A filter instance, freed as the host frees it.
struct Filter {
    AddonImage addon;
    tc_filter_plugin* record = nullptr;

    explicit Filter(const char* name) : addon(addon_path("BasePack"))
    {
        if (tc_plugin* descriptor = addon.Find(name))
            record = static_cast<tc_filter_plugin*>(descriptor->instantiate(nullptr));
    }
    ~Filter()
    {
        if (record != nullptr) {
            record->free(record);
            delete record;
        }
    }
};

TEST(FilterRecords, InvertCoversTheLastColumnAndRow)
{
    Filter invert("Invert Filter");
    ASSERT_NE(invert.record, nullptr);
    auto frame = bitmap(5, 3, rgb(255, 0, 10, 0xff));
    invert.record->filter(invert.record, frame.get());
    // The four corners of a 5 by 3 frame, as row and column; a loop that stopped one short in
    // either direction would leave three of them unchanged.
    for (auto [i, j] : {std::pair{0, 0}, {2, 4}, {0, 4}, {2, 0}})
        EXPECT_EQ(*pixel(frame.get(), i, j), rgb(0, 255, 245));
}

TEST(FilterRecords, ChannelSlidersSetTheFactorsFromTheirPosition)
{
    Filter whacker("Channel Whacker Filter");
    ASSERT_NE(whacker.record, nullptr);
    BView* ui = whacker.record->getUI(whacker.record);
    auto* red = dynamic_cast<BSlider*>(ui->FindView("red"));
    auto* green = dynamic_cast<BSlider*>(ui->FindView("green"));
    ASSERT_TRUE(red && green);

    // Delivers the message, if there is one, and then filters a new white frame, so that every
    // result shows the current factors alone and not the product of several runs. The pixel read
    // is the last one.
    auto run = [&](BMessage* message) {
        if (message != nullptr)
            ui->MessageReceived(message);
        auto frame = bitmap(3, 2, rgb(255, 255, 255, 0xff));
        whacker.record->filter(whacker.record, frame.get());
        return *pixel(frame.get(), 1, 2);
    };
    EXPECT_EQ(run(nullptr), rgb(255, 255, 255));

    // Moving the sliders changes no factor by itself. The filter takes one over only when a 'chch'
    // message names that slider in its "source" pointer, so a message with no source, or with a
    // view that is not one of its sliders, leaves the picture white.
    red->SetValue(0);
    green->SetValue(127);
    BMessage noSource('chch');
    EXPECT_EQ(run(&noSource), rgb(255, 255, 255));
    BMessage stranger('chch');
    stranger.AddPointer("source", ui);
    EXPECT_EQ(run(&stranger), rgb(255, 255, 255));

    BMessage fromRed('chch');
    fromRed.AddPointer("source", red);
    // Green already stands at 127 but has not been reported yet, so only red drops out.
    EXPECT_EQ(run(&fromRed), rgb(0, 255, 255));
    BMessage fromGreen('chch');
    fromGreen.AddPointer("source", green);
    // The factor is the slider's position as a fraction, 127 / 255 here, and the product is
    // truncated. It is computed as the filter would do it and then pinned to 127 below.
    const uint32 g = static_cast<uint32>(static_cast<int32>(255 * green->Position()));
    EXPECT_EQ(run(&fromGreen), rgb(0, g, 255));
    EXPECT_EQ(g, 127u);
}

// Frames are B_RGB32 by contract; an 8-bit frame has rows too short for a
// word per pixel and must not be read as one.
TEST(FilterRecords, FramesNotInThirtyTwoBitsAreLeftAlone)
{
    BBitmap eightBit(BRect(0, 0, 63, 47), B_CMAP8);
    ASSERT_EQ(eightBit.InitCheck(), B_OK);
    std::memset(eightBit.Bits(), 7, eightBit.BitsLength());
    for (const char* name : {"Invert Filter", "Channel Whacker Filter"}) {
        Filter filter(name);
        ASSERT_NE(filter.record, nullptr);
        filter.record->filter(filter.record, &eightBit);
        const uint8* bytes = static_cast<const uint8*>(eightBit.Bits());
        // Counts over the whole buffer, padding included, so a write to any byte but with the
        // value 7 is found.
        EXPECT_EQ(std::count(bytes, bytes + eightBit.BitsLength(), 7), eightBit.BitsLength());
    }
    for (const MixerKind& kind : kMixers) {
        Mixer mixer(kind.file, kind.name);
        auto out = bitmap(64, 48, 0x12345678);
        // The second source is null, so this takes the copying path. The output must come out
        // black: neither the old 0x12345678 nor bytes of the 8-bit frame may remain in it.
        mixer.record->mix(mixer.record, &eightBit, nullptr, out.get());
        EXPECT_EQ(*pixel(out.get(), 47, 63), 0u) << kind.name;
    }
}

// Bounds that are not whole numbers: the bitmap stores floor-based rows and
// columns while the extent rounds up, so a kernel that trusted the bounds
// would walk one row or column past the pixels. Every kernel must work on
// exactly the pixels the bitmap holds (the address sanitizer sees a step
// outside), and on all of them.
struct StoredGrid {
    int32 rows, columns;
};

StoredGrid stored_grid(BBitmap* bitmap)
{
    // Derived from the storage and not from the bounds: 0, 0, 9.5, 7.5 has 40 bytes a row and 320
    // in all, so 8 rows of 10 columns, where rounding the extent up would give 9 rows of 11.
    return {bitmap->BitsLength() / bitmap->BytesPerRow(), bitmap->BytesPerRow() / 4};
}

void fill_stored(BBitmap* bitmap, uint32 value)
{
    // Fills by the stored grid, so the test itself stays inside the buffer for fractional bounds.
    const StoredGrid grid = stored_grid(bitmap);
    for (int32 i = 0; i < grid.rows; i++)
        for (int32 j = 0; j < grid.columns; j++)
            *pixel(bitmap, i, j) = value;
}

// Returns how many stored pixels differ from value; 0 means that the kernel reached all of them.
int32 stored_pixels_not(BBitmap* bitmap, uint32 value)
{
    const StoredGrid grid = stored_grid(bitmap);
    int32 wrong = 0;
    for (int32 i = 0; i < grid.rows; i++)
        for (int32 j = 0; j < grid.columns; j++)
            wrong += *pixel(bitmap, i, j) != value;
    return wrong;
}

const BRect kFractionalBounds[] = {
    BRect(0, 0, 9.5f, 7.5f),  BRect(0, 0, 9, 7.25f),         BRect(0, 0, 9.75f, 7),
    BRect(0.5f, 0.5f, 10, 8), BRect(0.2f, 0.3f, 9.7f, 7.9f), BRect(0, 0, 0.5f, 0.5f),
};

TEST(FilterRecords, FractionalBoundsCoverEveryStoredPixelAndNoMore)
{
    Filter invert("Invert Filter");
    Filter whacker("Channel Whacker Filter");
    ASSERT_TRUE(invert.record && whacker.record);
    for (const BRect& bounds : kFractionalBounds) {
        BBitmap frame(bounds, B_RGB32);
        ASSERT_EQ(frame.InitCheck(), B_OK);
        fill_stored(&frame, rgb(255, 0, 10, 0xff));
        invert.record->filter(invert.record, &frame);
        EXPECT_EQ(stored_pixels_not(&frame, rgb(0, 255, 245)), 0)
            << "invert " << bounds.right << "x" << bounds.bottom;
        // The factors are still 1, so the colours cannot show whether a pixel was visited. The top
        // byte can: the filter clears it, and a skipped pixel keeps its 0xff and is counted.
        fill_stored(&frame, rgb(12, 34, 56, 0xff));
        whacker.record->filter(whacker.record, &frame);
        EXPECT_EQ(stored_pixels_not(&frame, rgb(12, 34, 56)), 0)
            << "whacker " << bounds.right << "x" << bounds.bottom;
    }
}

TEST(MixerRecords, FractionalBoundsCoverEveryStoredPixelAndNoMore)
{
    for (const MixerKind& kind : kMixers) {
        Mixer mixer(kind.file, kind.name);
        ASSERT_NE(mixer.record, nullptr);
        make_transparent(mixer);
        for (const BRect& bounds : kFractionalBounds) {
            BBitmap first(bounds, B_RGB32), second(bounds, B_RGB32), out(bounds, B_RGB32);
            ASSERT_EQ(out.InitCheck(), B_OK);
            // The top byte is 0 because mixing clears it and copying keeps it; this way one
            // expected value serves both checks.
            fill_stored(&first, rgb(10, 20, 30));
            fill_stored(&second, 0);
            mixer.record->getOutputSize(mixer.record, bounds, bounds);
            // Alpha 0, or "add" of black: the background shows in every pixel.
            mixer.record->mix(mixer.record, &first, &second, &out);
            EXPECT_EQ(stored_pixels_not(&out, rgb(10, 20, 30)), 0)
                << kind.name << " " << bounds.right << "x" << bounds.bottom;
            // Clears the result of the mix, which would otherwise pass for that of the copy.
            fill_stored(&out, 0);
            mixer.record->mix(mixer.record, &first, nullptr, &out);
            EXPECT_EQ(stored_pixels_not(&out, rgb(10, 20, 30)), 0)
                << kind.name << " copy " << bounds.right << "x" << bounds.bottom;
        }
        // A fractional frame mixed into a whole output and the other way round.
        BBitmap whole(BRect(0, 0, 9, 7), B_RGB32), fractional(BRect(0, 0, 9.5f, 7.5f), B_RGB32);
        fill_stored(&fractional, rgb(1, 2, 3));
        fill_stored(&whole, rgb(1, 2, 3));
        BBitmap outWhole(BRect(0, 0, 9, 7), B_RGB32),
            outFractional(BRect(0, 0, 9.5f, 7.5f), B_RGB32);
        // Both shapes store 8 rows of 10 columns although their bounds differ, so a copy either
        // way has to fill the output completely.
        mixer.record->mix(mixer.record, &fractional, nullptr, &outWhole);
        mixer.record->mix(mixer.record, &whole, nullptr, &outFractional);
        EXPECT_EQ(stored_pixels_not(&outWhole, rgb(1, 2, 3)), 0) << kind.name;
        EXPECT_EQ(stored_pixels_not(&outFractional, rgb(1, 2, 3)), 0) << kind.name;
    }
}

struct ChildLayout {
    const char* name;
    BRect frame;
    uint32 flags;
};

constexpr uint32 kText = B_WILL_DRAW, kRadio = B_WILL_DRAW | B_NAVIGABLE,
                 kSlider = B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS;

// Compares a settings view with its expected size and its children, found by name; the count
// catches a child that is not listed. It returns void because the ASSERT macros require that, and
// a failed one leaves only this helper, not the calling test.
void expect_layout(BView* ui, float width, float height,
                   std::initializer_list<ChildLayout> children)
{
    ASSERT_NE(ui, nullptr);
    float w = 0, h = 0;
    ui->GetPreferredSize(&w, &h);
    EXPECT_FLOAT_EQ(w, width);
    EXPECT_FLOAT_EQ(h, height);
    EXPECT_EQ(ui->ResizingMode(), static_cast<uint32>(B_FOLLOW_ALL));
    EXPECT_EQ(ui->Flags(), static_cast<uint32>(B_WILL_DRAW));
    EXPECT_EQ(ui->ViewColor(), ui_color(B_PANEL_BACKGROUND_COLOR));
    EXPECT_EQ(ui->CountChildren(), static_cast<int32>(children.size()));
    for (const ChildLayout& child : children) {
        BView* view = ui->FindView(child.name);
        ASSERT_NE(view, nullptr) << child.name;
        const BRect f = view->Frame();
        EXPECT_FLOAT_EQ(f.left, child.frame.left) << child.name;
        EXPECT_FLOAT_EQ(f.top, child.frame.top) << child.name;
        EXPECT_FLOAT_EQ(f.right, child.frame.right) << child.name;
        EXPECT_FLOAT_EQ(f.bottom, child.frame.bottom) << child.name;
        EXPECT_EQ(view->ResizingMode(), static_cast<uint32>(B_FOLLOW_LEFT | B_FOLLOW_TOP))
            << child.name;
        EXPECT_EQ(view->Flags(), child.flags) << child.name;
    }
}

// Gives the "which" number a control would send, or -1 if it has no message at all. Radio buttons
// and menu items both come in as BInvoker.
int32 which_of(BInvoker* invoker)
{
    int32 which = -1;
    if (invoker->Message() != nullptr)
        invoker->Message()->FindInt32("which", &which);
    return which;
}

TEST(SettingsViews, AlphaMixer)
{
    Mixer mixer("BasePack", "Alpha Mixer");
    ASSERT_NE(mixer.record, nullptr);
    BView* ui = mixer.ui();
    // Asking again must return the same view: the instance makes one and keeps it.
    EXPECT_EQ(mixer.ui(), ui);
    const float third = 199.0f / 3;
    expect_layout(ui, 199, 69,
                  {{"string", BRect(5, 5, third, 20), kText},
                   {"radio1", BRect(5, 25, third, 40), kRadio},
                   {"radio2", BRect(5, 45, third, 60), kRadio},
                   {"alpha", BRect(third + 10, 10, 194, 59), kSlider}});
    EXPECT_STREQ(dynamic_cast<BStringView*>(ui->FindView("string"))->Text(), "Background:");
    auto* radio1 = dynamic_cast<BRadioButton*>(ui->FindView("radio1"));
    auto* radio2 = dynamic_cast<BRadioButton*>(ui->FindView("radio2"));
    ASSERT_TRUE(radio1 && radio2);
    EXPECT_STREQ(radio1->Label(), "Source 1");
    EXPECT_STREQ(radio2->Label(), "Source 2");
    // The marked button has to agree with the mixer's initial state, in which the first source is
    // the background.
    EXPECT_EQ(radio1->Value(), 1);
    EXPECT_EQ(radio2->Value(), 0);
    EXPECT_EQ(radio1->Command(), static_cast<uint32>('setb'));
    EXPECT_EQ(which_of(radio1), 0);
    EXPECT_EQ(which_of(radio2), 1);

    auto* slider = dynamic_cast<BSlider*>(ui->FindView("alpha"));
    ASSERT_NE(slider, nullptr);
    EXPECT_STREQ(slider->Label(), "Alpha");
    int32 minimum, maximum;
    slider->GetLimits(&minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 255);
    EXPECT_EQ(slider->Value(), 127);
    EXPECT_STREQ(slider->MinLimitLabel(), "0");
    EXPECT_STREQ(slider->MaxLimitLabel(), "1");
    EXPECT_EQ(slider->HashMarks(), B_HASH_MARKS_BOTH);
    EXPECT_EQ(slider->HashMarkCount(), 3);
    EXPECT_EQ(slider->SnoozeAmount(), 33000);
    EXPECT_EQ(slider->Style(), B_BLOCK_THUMB);
    // The slider has no message for the end of a drag, only the modification message that goes out
    // while the thumb moves.
    EXPECT_EQ(slider->Message(), nullptr);
    ASSERT_NE(slider->ModificationMessage(), nullptr);
    EXPECT_EQ(slider->ModificationMessage()->what, static_cast<uint32>('seta'));
}

TEST(SettingsViews, ExperimentalMixer)
{
    Mixer mixer("Blendlab", "Experimental Mixer");
    ASSERT_NE(mixer.record, nullptr);
    BView* ui = mixer.ui();
    expect_layout(ui, 249, 69,
                  {{"string", BRect(5, 5, 124.5f, 20), kText},
                   {"radio1", BRect(5, 25, 124.5f, 40), kRadio},
                   {"radio2", BRect(5, 45, 124.5f, 60), kRadio},
                   {"menu", BRect(144.5f, 25, 239, 50), kRadio}});
    EXPECT_EQ(dynamic_cast<BRadioButton*>(ui->FindView("radio1"))->Value(), 1);
    auto* field = dynamic_cast<BMenuField*>(ui->FindView("menu"));
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->Label(), "Op: ");
    BMenu* menu = field->Menu();
    ASSERT_EQ(menu->CountItems(), 4);
    EXPECT_STREQ(menu->Name(), "op menu");
    const char* labels[] = {"add", "sub", "max", "min"};
    for (int32 i = 0; i < 4; i++) {
        EXPECT_STREQ(menu->ItemAt(i)->Label(), labels[i]);
        EXPECT_EQ(menu->ItemAt(i)->Command(), static_cast<uint32>('seto'));
        // The item's position is the operation number, the same numbering that the 'seto' messages
        // use, so reordering the labels would change what each one does.
        EXPECT_EQ(which_of(menu->ItemAt(i)), i);
    }
}

TEST(SettingsViews, ChannelWhacker)
{
    Filter whacker("Channel Whacker Filter");
    ASSERT_NE(whacker.record, nullptr);
    BView* ui = whacker.record->getUI(whacker.record);
    expect_layout(ui, 199, 149,
                  {{"str", BRect(5, 5, 99.5f, 20), kText},
                   {"red", BRect(5, 25, 194, 55), kSlider},
                   {"green", BRect(5, 60, 194, 90), kSlider},
                   {"blue", BRect(5, 95, 194, 125), kSlider}});
    EXPECT_STREQ(dynamic_cast<BStringView*>(ui->FindView("str"))->Text(), "Channels:");
    const char* names[] = {"red", "green", "blue"};
    const char* labels[] = {"Red", "Green", "Blue"};
    for (int32 i = 0; i < 3; i++) {
        auto* slider = dynamic_cast<BSlider*>(ui->FindView(names[i]));
        ASSERT_NE(slider, nullptr);
        EXPECT_STREQ(slider->Label(), labels[i]);
        // Full right stands for factor 1, so a new filter leaves the colours as they are.
        EXPECT_EQ(slider->Value(), 255);
        EXPECT_EQ(slider->SnoozeAmount(), 33000);
        // The same command is used for the end of a drag and for the moves during it, so the
        // factor follows the thumb and also takes its final position.
        EXPECT_EQ(slider->Command(), static_cast<uint32>('chch'));
        ASSERT_NE(slider->ModificationMessage(), nullptr);
        EXPECT_EQ(slider->ModificationMessage()->what, static_cast<uint32>('chch'));
    }
}

TEST(SettingsViews, InvertFilterHasNoSettings)
{
    Filter invert("Invert Filter");
    ASSERT_NE(invert.record, nullptr);
    BView* ui = invert.record->getUI(invert.record);
    // The text is centred: (75 - 30) / 2 = 22.5 from the left and (50 - 10) / 2 = 20 from the top.
    expect_layout(ui, 75, 50, {{"str", BRect(22.5f, 20, 52.5f, 30), kText}});
    EXPECT_STREQ(dynamic_cast<BStringView*>(ui->FindView("str"))->Text(), "No UI");
}

} // namespace
