#pragma once
// Interface-wide constants: keys, modifiers, system colours, layout enums.

#include "GraphicsDefs.h"
#include "SupportDefs.h"

// Key bytes delivered in B_KEY_DOWN's "bytes" and to KeyDown.
enum {
    B_BACKSPACE = 0x08,
    B_RETURN = 0x0a,
    B_ENTER = 0x0a,
    B_SPACE = 0x20,
    B_TAB = 0x09,
    B_ESCAPE = 0x1b,
    B_SUBSTITUTE = 0x1a,
    B_LEFT_ARROW = 0x1c,
    B_RIGHT_ARROW = 0x1d,
    B_UP_ARROW = 0x1e,
    B_DOWN_ARROW = 0x1f,
    B_INSERT = 0x05,
    B_DELETE = 0x7f,
    B_HOME = 0x01,
    B_END = 0x04,
    B_PAGE_UP = 0x0b,
    B_PAGE_DOWN = 0x0c,
    B_FUNCTION_KEY = 0x10,
};

// Modifier bits. B_COMMAND_KEY is the shortcut key: Ctrl on Linux, so it is
// reported together with B_CONTROL_KEY.
enum {
    B_SHIFT_KEY = 0x00000001,
    B_COMMAND_KEY = 0x00000002,
    B_CONTROL_KEY = 0x00000004,
    B_CAPS_LOCK = 0x00000008,
    B_SCROLL_LOCK = 0x00000010,
    B_NUM_LOCK = 0x00000020,
    B_OPTION_KEY = 0x00000040,
    B_MENU_KEY = 0x00000080,
    B_LEFT_SHIFT_KEY = 0x00000100,
    B_RIGHT_SHIFT_KEY = 0x00000200,
    B_LEFT_COMMAND_KEY = 0x00000400,
    B_RIGHT_COMMAND_KEY = 0x00000800,
    B_LEFT_CONTROL_KEY = 0x00001000,
    B_RIGHT_CONTROL_KEY = 0x00002000,
    B_LEFT_OPTION_KEY = 0x00004000,
    B_RIGHT_OPTION_KEY = 0x00008000,
};

// The modifier keys held now (0 when no display runs).
uint32 modifiers();

enum color_which {
    B_PANEL_BACKGROUND_COLOR = 1,
    B_PANEL_TEXT_COLOR = 10,
    B_DOCUMENT_BACKGROUND_COLOR = 11,
    B_DOCUMENT_TEXT_COLOR = 12,
    B_CONTROL_BACKGROUND_COLOR = 13,
    B_CONTROL_TEXT_COLOR = 14,
    B_CONTROL_BORDER_COLOR = 15,
    B_CONTROL_HIGHLIGHT_COLOR = 16,
    B_NAVIGATION_BASE_COLOR = 4,
    B_NAVIGATION_PULSE_COLOR = 17,
    B_SHINE_COLOR = 18,
    B_SHADOW_COLOR = 19,
    B_MENU_BACKGROUND_COLOR = 2,
    B_MENU_SELECTED_BACKGROUND_COLOR = 6,
    B_MENU_ITEM_TEXT_COLOR = 7,
    B_MENU_SELECTED_ITEM_TEXT_COLOR = 8,
    B_MENU_SELECTED_BORDER_COLOR = 9,
    B_TOOLTIP_BACKGROUND_COLOR = 20,
    B_TOOLTIP_TEXT_COLOR = 21,
    B_SUCCESS_COLOR = 100,
    B_FAILURE_COLOR = 101,
    B_WINDOW_TAB_COLOR = 3,
    B_KEYBOARD_NAVIGATION_COLOR = B_NAVIGATION_BASE_COLOR,
    B_LIST_BACKGROUND_COLOR = 22,
    B_LIST_SELECTED_BACKGROUND_COLOR = 23,
    B_LIST_ITEM_TEXT_COLOR = 24,
    B_LIST_SELECTED_ITEM_TEXT_COLOR = 25,
};

// The system's colour for a user-interface element; black for an unknown one.
rgb_color ui_color(color_which which);

// Lighter (tint < 1) or darker (tint > 1) versions of a colour.
rgb_color tint_color(rgb_color color, float tint);

constexpr float B_LIGHTEN_MAX_TINT = 0.0f;
constexpr float B_LIGHTEN_2_TINT = 0.385f;
constexpr float B_LIGHTEN_1_TINT = 0.590f;
constexpr float B_NO_TINT = 1.0f;
constexpr float B_DARKEN_1_TINT = 1.147f;
constexpr float B_DARKEN_2_TINT = 1.295f;
constexpr float B_DARKEN_3_TINT = 1.407f;
constexpr float B_DARKEN_4_TINT = 1.555f;
constexpr float B_DARKEN_MAX_TINT = 2.0f;
constexpr float B_DISABLED_LABEL_TINT = B_DARKEN_3_TINT;
constexpr float B_HIGHLIGHT_BACKGROUND_TINT = B_DARKEN_2_TINT;
constexpr float B_DISABLED_MARK_TINT = B_LIGHTEN_2_TINT;

enum orientation { B_HORIZONTAL, B_VERTICAL };

enum border_style { B_PLAIN_BORDER, B_FANCY_BORDER, B_NO_BORDER };

enum alignment { B_ALIGN_LEFT, B_ALIGN_RIGHT, B_ALIGN_CENTER };

enum join_mode { B_ROUND_JOIN, B_MITER_JOIN, B_BEVEL_JOIN, B_BUTT_JOIN, B_SQUARE_JOIN };
enum cap_mode {
    B_ROUND_CAP = B_ROUND_JOIN,
    B_BUTT_CAP = B_BUTT_JOIN,
    B_SQUARE_CAP = B_SQUARE_JOIN
};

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

namespace kit_private
{
// The display installs the function that reports the modifier keys.
typedef uint32 (*modifiers_hook)();
void set_modifiers_hook(modifiers_hook hook);
} // namespace kit_private
