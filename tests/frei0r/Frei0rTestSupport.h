#pragma once
// What the bridge's tests share: the test effects, their counters, and
// B_RGB32 frames to feed them.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Frei0rCatalogue.h"
#include "HostFrame.h"
#include "image.h"

inline std::string effect_path(const char* leaf)
{
    return std::string(TC_FREI0R_TEST_EFFECTS) + "/" + leaf;
}

// The catalogue of the test effects, with the lines it writes swallowed.
inline std::vector<Frei0rEffectInfo> test_effects()
{
    testing::internal::CaptureStderr();
    std::vector<Frei0rEffectInfo> effects = Frei0rCatalogue::Scan({TC_FREI0R_TEST_EFFECTS});
    testing::internal::GetCapturedStderr();
    return effects;
}

inline const Frei0rEffectInfo& effect_named(const std::string& name)
{
    static const std::vector<Frei0rEffectInfo> effects = test_effects();
    for (const Frei0rEffectInfo& info : effects)
        if (info.name == name)
            return info;
    ADD_FAILURE() << "no test effect " << name;
    return effects.front();
}

// A test effect's counters, read from its image as it is loaded anyway
// (loading the same file again shares it).
class EffectCounters
{
public:
    explicit EffectCounters(const char* leaf) : fImage(load_add_on(effect_path(leaf).c_str())) {}
    ~EffectCounters()
    {
        if (fImage >= 0)
            unload_add_on(fImage);
    }
    EffectCounters(const EffectCounters&) = delete;
    EffectCounters& operator=(const EffectCounters&) = delete;

    template <class T> T Get(const char* name) const
    {
        void* location = nullptr;
        EXPECT_EQ(get_image_symbol(fImage, name, B_SYMBOL_TYPE_DATA, &location), B_OK) << name;
        return location != nullptr ? *static_cast<T*>(location) : T();
    }
    int Inits() const { return Get<int>("probe_inits"); }
    int Deinits() const { return Get<int>("probe_deinits"); }
    int Instances() const { return Get<int>("probe_instances"); }
    int Updates() const { return Get<int>("probe_updates"); }
    unsigned Width() const { return Get<unsigned>("probe_width"); }
    unsigned Height() const { return Get<unsigned>("probe_height"); }
    double Time() const { return Get<double>("probe_time"); }

private:
    image_id fImage;
};

inline uint32* pixel_at(BBitmap* bitmap, int32 row, int32 column)
{
    return reinterpret_cast<uint32*>(static_cast<uint8*>(bitmap->Bits()) +
                                     size_t(row) * bitmap->BytesPerRow()) +
           column;
}

// A frame of random colours with a fourth byte of 0, as the mixers write
// it; bytesPerRow 0 for the bitmap's own.
inline std::unique_ptr<BBitmap> random_frame(int32 width, int32 height, std::mt19937& random,
                                             int32 bytesPerRow = 0)
{
    auto frame = bytesPerRow == 0
                     ? std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32)
                     : std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), 0, B_RGB32,
                                                 bytesPerRow);
    for (int32 y = 0; y < height; y++)
        for (int32 x = 0; x < width; x++)
            *pixel_at(frame.get(), y, x) = random() & 0xFFFFFF;
    return frame;
}
