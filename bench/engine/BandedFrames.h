#pragma once
// Numbers in a band of a frame, for the show bench: source 1's clip carries
// its frame numbers along the top, source 2's along the bottom, each band
// black in the other clip. After the alpha mixer has laid one over the other
// and the filters have run, the top band of an output frame still tells which
// frame of source 1 it shows, and the bottom band which of source 2.
//
// A band is a row of big blocks: a marker block that is always set, so the
// reader knows whether the chain left set blocks lighter or darker than clear
// ones, then the number's bits and their complement, so a misread frame is
// told from a read one.

#include <cstdint>
#include <vector>

namespace banded
{

constexpr int kBits = 12;
constexpr int kBlock = 48;
constexpr int kBandHeight = 64;
constexpr int kBlocks = 1 + 2 * kBits;

enum class Band { kTop, kBottom };

// The band of frame `index`, 8-bit grey, width × kBandHeight.
void DrawBand(int index, int width, std::vector<uint8_t>* grey);

// The number in a band of a B_RGB32 frame, -1 if it carries none.
int Read(const void* bits, int bytesPerRow, int width, int height, Band band);

} // namespace banded
