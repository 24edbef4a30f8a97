#pragma once
// Interface-wide constants: system colours, layout enums, and the keys and
// modifiers of the display's input.

#include "GraphicsDefs.h"
#include "InputDefs.h"
#include "SupportDefs.h"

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

namespace kit_private
{
// Answers modifiers() instead of the display (tests); null gives it back.
typedef uint32 (*modifiers_hook)();
void set_modifiers_hook(modifiers_hook hook);
} // namespace kit_private
