/*
 * Builds the 256-colour palette and finds the nearest entry for a colour. Entries 0 to 215 are a
 * cube of six levels per channel, 216 to 254 are extra greys, and 255 is transparent. The tables
 * are computed once, on first use, and shared read-only afterwards.
 */
#include <algorithm>
#include <mutex>

#include "GraphicsDefs.h"
#include "PixelFormats.h"

namespace
{

constexpr int kCubeLevels = 6;
constexpr int kCubeStep = 51;
constexpr int kGreyCount = 39;
constexpr int kFirstGrey = kCubeLevels * kCubeLevels * kCubeLevels;

struct Palette {
    color_map map;
    uint32 words[256];
    uint8 greys[kGreyCount];

    Palette()
    {
        map.id = 0;
        int n = 0;
        for (int r = 0; r < kCubeLevels; r++)
            for (int g = 0; g < kCubeLevels; g++)
                for (int b = 0; b < kCubeLevels; b++)
                    map.color_list[n++] = make_color(r * kCubeStep, g * kCubeStep, b * kCubeStep);
        // Eight greys in each gap between the cube's greys, so that no colour repeats.
        for (int i = 0; i < kGreyCount; i++) {
            // The greys rise steadily, as the binary search in Nearest needs: i = 0 gives (51 + 4)
            // / 9 = 6, i = 7 gives 45, and i = 8 starts the next gap at 51 + 6 = 57.
            int gap = i / 8;
            int k = i % 8 + 1;
            greys[i] = (uint8)(gap * kCubeStep + (kCubeStep * k + 4) / 9);
            map.color_list[kFirstGrey + i] = make_color(greys[i], greys[i], greys[i]);
        }
        map.color_list[255] = B_TRANSPARENT_32_BIT;
        for (int i = 0; i < 256; i++) {
            rgb_color c = map.color_list[i];
            // Opaque words with blue lowest; the transparent entry alone has zero alpha.
            words[i] = (uint32)c.blue | (uint32)c.green << 8 | (uint32)c.red << 16 |
                       (i == 255 ? 0u : 0xff000000u);
        }
        for (int i = 0; i < 255; i++) {
            rgb_color c = map.color_list[i];
            // Nearest reads color_list and greys, so both must be complete before this loop.
            map.inversion_map[i] = Nearest(255 - c.red, 255 - c.green, 255 - c.blue);
        }
        map.inversion_map[255] = 255;
        for (int i = 0; i < 32768; i++) {
            int r = (i >> 10) & 31, g = (i >> 5) & 31, b = i & 31;
            // Indexed by 15-bit colour, each channel widened to 8 bits first.
            map.index_map[i] = Nearest(r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2);
        }
    }

    static int Dist(int r, int g, int b, rgb_color c)
    {
        int dr = r - c.red, dg = g - c.green, db = b - c.blue;
        return dr * dr + dg * dg + db * db;
    }

    // Squared distance is separable, so the nearest cube colour is the
    // nearest level per channel; among greys it is a neighbour of the mean.
    uint8 Nearest(int r, int g, int b) const
    {
        // Rounds to the closest level: 25 gives 0 and 26 gives 1.
        auto level = [](int v) { return (v + kCubeStep / 2) / kCubeStep; };
        int best = level(r) * 36 + level(g) * 6 + level(b);
        int bestDist = Dist(r, g, b, map.color_list[best]);
        int mean = (r + g + b) / 3;
        int hi = (int)(std::lower_bound(greys, greys + kGreyCount, mean) - greys);
        for (int i = std::max(0, hi - 1); i <= std::min(kGreyCount - 1, hi + 1); i++) {
            int d = Dist(r, g, b, map.color_list[kFirstGrey + i]);
            // A tie keeps the cube colour. Entry 255 is never a candidate, so transparency comes
            // only from the exact matches tested by the callers.
            if (d < bestDist) {
                bestDist = d;
                best = kFirstGrey + i;
            }
        }
        return (uint8)best;
    }
};

const Palette& palette()
{
    // Initialisation of a local static is thread-safe, so any thread may ask first.
    static const Palette p;
    return p;
}

} // namespace

const color_map* system_colors()
{
    return &palette().map;
}

uint8 index_for_color(rgb_color color)
{
    if (color.red == B_TRANSPARENT_32_BIT.red && color.green == B_TRANSPARENT_32_BIT.green &&
        color.blue == B_TRANSPARENT_32_BIT.blue)
        return B_TRANSPARENT_MAGIC_CMAP8;
    return palette().Nearest(color.red, color.green, color.blue);
}

rgb_color color_for_index(uint8 index)
{
    return palette().map.color_list[index];
}

namespace kit_private
{

const uint32* palette_words()
{
    return palette().words;
}

uint8 palette_index_for_word(uint32 word)
{
    if ((word & kRgbMask) == kTransparentWord)
        return B_TRANSPARENT_MAGIC_CMAP8;
    return palette().Nearest((word >> 16) & 0xff, (word >> 8) & 0xff, word & 0xff);
}

} // namespace kit_private
