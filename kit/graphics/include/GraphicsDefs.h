#pragma once
// Colours, colour spaces, patterns and drawing modes.

#include "SupportDefs.h"

struct rgb_color {
    uint8 red;
    uint8 green;
    uint8 blue;
    uint8 alpha;

    constexpr bool operator==(const rgb_color& o) const {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    constexpr bool operator!=(const rgb_color& o) const { return !(*this == o); }
};

constexpr rgb_color make_color(uint8 r, uint8 g, uint8 b, uint8 a = 255) { return {r, g, b, a}; }

// The colour that views treat as "draw nothing" (and that B_OP_OVER skips).
constexpr rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
constexpr rgb_color B_TRANSPARENT_32_BIT = B_TRANSPARENT_COLOR;
constexpr uint8 B_TRANSPARENT_MAGIC_CMAP8 = 0xff;
constexpr uint8 B_TRANSPARENT_8_BIT = 0xff;

enum color_space {
    B_NO_COLOR_SPACE = 0x0000,
    // Little-endian words: B_RGB32 is blue in bits 0-7, green 8-15, red 16-23, unused 24-31.
    B_RGB32 = 0x0008,
    B_RGBA32 = 0x2008,
    B_RGB16 = 0x0005,
    B_RGB15 = 0x0010,
    B_RGBA15 = 0x2010,
    B_CMAP8 = 0x0004,
    B_GRAY8 = 0x0002,
    B_RGB32_BIG = 0x1008,
};

// Bytes per pixel of a colour space, 0 for an unknown one.
int32 bytes_per_pixel(color_space space);

struct pattern {
    uint8 data[8];
};

extern const pattern B_SOLID_HIGH;
extern const pattern B_SOLID_LOW;
extern const pattern B_MIXED_COLORS;

enum drawing_mode {
    B_OP_COPY,
    B_OP_OVER,
    B_OP_ERASE,
    B_OP_INVERT,
    B_OP_ADD,
    B_OP_SUBTRACT,
    B_OP_BLEND,
    B_OP_MIN,
    B_OP_MAX,
    B_OP_SELECT,
    B_OP_ALPHA,
};

enum source_alpha { B_PIXEL_ALPHA, B_CONSTANT_ALPHA };
enum alpha_function { B_ALPHA_OVERLAY, B_ALPHA_COMPOSITE };

// The B_CMAP8 palette: indexes 0-215 are a 6 x 6 x 6 cube (red slowest, levels
// 0, 51, 102, 153, 204, 255), 216-254 greys between the cube's greys, and 255
// is transparent (B_TRANSPARENT_32_BIT).
struct color_map {
    int32 id;
    rgb_color color_list[256];
    uint8 inversion_map[256];
    // Nearest index for a 15-bit colour: (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3.
    uint8 index_map[32768];
};
const color_map* system_colors();
// The exact nearest palette index (never 255 except for B_TRANSPARENT_32_BIT).
uint8 index_for_color(rgb_color color);
rgb_color color_for_index(uint8 index);

enum { B_MAIN_SCREEN_ID = 0 };
typedef int32 screen_id;
