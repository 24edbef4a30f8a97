// Every add-on in the add-ons directory: load it, list its table, create each
// plug-in that needs no source thread, run frames of changing sizes through
// it, free it and delete the record as the host does.

#include <filesystem>
#include <memory>
#include <random>

#include "AddonImage.h"

namespace
{

// Makes a bitmap whose pixels are random words, top byte included. BRect edges are inclusive,
// hence the added 1: BRect(0, 0, 63, 47) gives 64 columns and 48 rows. The caller must pass valid
// bounds.
std::unique_ptr<BBitmap> random_frame(BRect bounds, std::mt19937& random)
{
    auto frame = std::make_unique<BBitmap>(bounds, B_RGB32);
    const int32 columns = bounds.IntegerWidth() + 1, rows = bounds.IntegerHeight() + 1;
    for (int32 i = 0; i < rows; i++)
        for (int32 j = 0; j < columns; j++)
            *pixel(frame.get(), i, j) = random();
    return frame;
}

// Pairs of input sizes that run one after another through the same record, so the sizes change
// under it. A default BRect is invalid and stands for an absent frame; no pair lacks both.
const BRect kSizes[][2] = {
    {BRect(0, 0, 63, 47), BRect(0, 0, 31, 23)},
    {BRect(0, 0, 31, 23), BRect(0, 0, 63, 47)},
    {BRect(0, 0, 40, 10), BRect(0, 0, 20, 30)},
    {BRect(0, 0, 0, 0), BRect(0, 0, 16, 0)},
    {BRect(0, 0, 15, 15), BRect()},
    {BRect(), BRect(0, 0, 15, 15)},
};

void exercise_mixer(tc_mixer_plugin* mixer, std::mt19937& random)
{
    for (const auto& sizes : kSizes) {
        std::unique_ptr<BBitmap> first, second;
        if (sizes[0].IsValid())
            first = random_frame(sizes[0], random);
        if (sizes[1].IsValid())
            second = random_frame(sizes[1], random);
        BRect size = mixer->getOutputSize(mixer, sizes[0], sizes[1]);
        // A failure here returns from this function only, so the caller still frees and deletes
        // the mixer.
        ASSERT_TRUE(size.IsValid());
        auto output = random_frame(size, random);
        // A lone frame goes in the first position with null second, whichever side of the pair it
        // came from, while getOutputSize above still saw the two rectangles in their own places.
        for (int frame = 0; frame < 3; frame++)
            mixer->mix(mixer, first ? first.get() : second.get(), first ? second.get() : nullptr,
                       output.get());
    }
}

TEST(AddonHarness, EveryPluginRunsAndFrees)
{
    std::mt19937 random(11);
    int plugins = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TC_TEST_ADDONS_DIR)) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().string());
        AddonImage addon(entry.path().string());
        ASSERT_GE(addon.image, 0);
        ASSERT_NE(addon.table, nullptr);
        for (tc_plugin** p = addon.table; *p != nullptr; p++) {
            SCOPED_TRACE((*p)->name);
            const int32 type = (*p)->type;
            if (type != TC_MIXER_PLUGIN && type != TC_FILTER_PLUGIN && type != TC_OUTPUT_PLUGIN)
                continue;
            // The second instance starts after the first has been freed and deleted, so state that
            // the first leaves behind in the loaded image would meet it.
            for (int instance = 0; instance < 2; instance++) {
                void* record = (*p)->instantiate(nullptr);
                ASSERT_NE(record, nullptr);
                plugins++;
                if (type == TC_MIXER_PLUGIN) {
                    auto* mixer = static_cast<tc_mixer_plugin*>(record);
                    EXPECT_EQ(mixer->getUI(mixer), mixer->getUI(mixer));
                    exercise_mixer(mixer, random);
                    // The plug-in's free comes first because it is handed the record; the record
                    // itself is the host's to delete, through its concrete type since instantiate
                    // returns void*.
                    mixer->free(mixer);
                    delete mixer;
                } else if (type == TC_FILTER_PLUGIN) {
                    auto* filter = static_cast<tc_filter_plugin*>(record);
                    EXPECT_EQ(filter->getUI(filter), filter->getUI(filter));
                    for (const auto& sizes : kSizes) {
                        auto frame = random_frame(sizes[0].IsValid() ? sizes[0] : sizes[1], random);
                        for (int i = 0; i < 3; i++)
                            filter->filter(filter, frame.get());
                    }
                    filter->free(filter);
                    delete filter;
                } else {
                    auto* output = static_cast<tc_output_plugin*>(record);
                    EXPECT_EQ(output->getUI(output), output->getUI(output));
                    auto frame = random_frame(BRect(0, 0, 63, 47), random);
                    for (int i = 0; i < 3; i++)
                        output->output(output, frame.get());
                    output->free(output);
                    delete output;
                }
            }
        }
    }
    // Instances are counted, two per plug-in, so four plug-ins reach 8. Without this check an
    // empty directory would pass.
    EXPECT_GE(plugins, 8);
}

} // namespace
