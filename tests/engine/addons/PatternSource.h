#pragma once
// The pattern source test add-on ("pattern_source"): a source whose frames
// are computed, so tests can check what reaches a window pixel by pixel.
//
// Descriptors, by index:
//   0 "Pattern 29.97"   33366 us, 640 x 480
//   1 "Pattern 25"      40000 us, 640 x 480
//   2 "Pattern Quick"   10000 us, 160 x 120
//   3 "Pattern Silent"  10000 us, 160 x 120, never sends 'scrd'
//   4 "Pattern Tiny"    40000 us, 80 x 60
// The environment can override every descriptor's period and size:
//   TC_PATTERN_PERIOD_US=<microseconds>, TC_PATTERN_SIZE=<width>x<height>.
//
// The loop sends 'fmrt' and 'fmsz' once at start, renders the first frame at
// once and then one every period on an absolute schedule, sends 'draw' to
// the preview window after each frame and 'scrd' after the first. While
// stopped it keeps its schedule but renders nothing. getFrame is null until
// the first frame exists.

#include <SupportDefs.h>

// Pixel (x, y) of frame number `frame` (0 for the first) of the source in
// slot `which`: blue = (x + frame) mod 256, green = y mod 256, red = 255 in
// slot 1 and 0 in slot 0, fourth byte 0.
constexpr uint32 pattern_pixel(int32 x, int32 y, int64 frame, int32 which)
{
    return (which != 0 ? 0x00FF0000u : 0u) | ((uint32)(y & 0xFF) << 8) |
           (uint32)((x + frame) & 0xFF);
}
