/*
 * Writes a frame number into a picture as a row of light and dark blocks, and reads it back from
 * the top or bottom band of a 32-bit frame. The first block is always lit as a reference; the
 * number's bits follow, then their complement as a check.
 */
#include "BandedFrames.h"

#include <cstring>

namespace banded
{

namespace
{

constexpr int kMask = (1 << kBits) - 1;

// The grey level of one block's middle, a few pixels averaged.
int Level(const uint8_t* frame, int bytesPerRow, int x, int y)
{
    // Nine pixels of three colour bytes each make the 27 samples averaged below.
    int sum = 0;
    for (int dy = -4; dy <= 4; dy += 4)
        for (int dx = -4; dx <= 4; dx += 4) {
            const uint8_t* pixel = frame + (y + dy) * bytesPerRow + (x + dx) * 4;
            sum += pixel[0] + pixel[1] + pixel[2];
        }
    return sum / 27;
}

} // namespace

void DrawBand(int index, int width, std::vector<uint8_t>* grey)
{
    grey->assign(size_t(width) * kBandHeight, 0);
    const int number = index & kMask;
    // With three bits, number 5 (101) has the complement 2 (010), and the code is 1 + 10 + 32 =
    // 43.
    const int code = 1 | number << 1 | (~number & kMask) << (1 + kBits);
    for (int y = 8; y < kBandHeight - 8; y++) {
        uint8_t* row = grey->data() + size_t(y) * width;
        for (int block = 0; block < kBlocks && (block + 1) * kBlock <= width; block++)
            if ((code >> block) & 1)
                memset(row + block * kBlock + 6, 255, kBlock - 12);
    }
}

int Read(const void* bits, int bytesPerRow, int width, int height, Band band)
{
    if (width < kBlocks * kBlock || height < 2 * kBandHeight)
        return -1;
    const auto* frame = static_cast<const uint8_t*>(bits);
    const int y = band == Band::kTop ? kBandHeight / 2 : height - kBandHeight / 2;
    // Set and clear blocks are told apart by the middle of the two levels
    // the band shows, whatever the blend and the filters made of them.
    int levels[kBlocks];
    int lowest = 255, highest = 0;
    for (int block = 0; block < kBlocks; block++) {
        levels[block] = Level(frame, bytesPerRow, block * kBlock + kBlock / 2, y);
        lowest = levels[block] < lowest ? levels[block] : lowest;
        highest = levels[block] > highest ? levels[block] : highest;
    }
    if (highest - lowest < 48)
        return -1;
    const int middle = (lowest + highest) / 2;
    // Block 0 is drawn lit, so its side of the middle stands for a set bit: if it reads 20 and the
    // others 20 or 220, dark means set and an inverted picture still decodes.
    const bool setIsLight = levels[0] > middle;
    int code = 0;
    for (int block = 1; block < kBlocks; block++)
        if ((levels[block] > middle) == setIsLight)
            code |= 1 << (block - 1);
    const int number = code & kMask;
    const int complement = (code >> kBits) & kMask;
    // A single misread bit breaks the match with the complement and gives -1.
    return (number ^ complement) == kMask ? number : -1;
}

} // namespace banded
