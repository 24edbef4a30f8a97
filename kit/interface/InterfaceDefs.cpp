/*
 * Supplies the fixed system colours, derives lighter and darker shades from a colour, and reports
 * which modifier keys are held. The modifier query prefers an installed hook and falls back to the
 * display.
 */
#include "InterfaceDefs.h"

#include <atomic>
#include <cmath>

#include "Display.h"

namespace
{

// Atomic because one thread may install the hook while another asks for the modifiers. Relaxed
// order is enough, as the pointer announces no other data.
std::atomic<kit_private::modifiers_hook> sModifiersHook{nullptr};

} // namespace

rgb_color ui_color(color_which which)
{
    switch (which) {
    case B_PANEL_BACKGROUND_COLOR:
        return make_color(216, 216, 216);
    case B_PANEL_TEXT_COLOR:
    case B_DOCUMENT_TEXT_COLOR:
    case B_CONTROL_TEXT_COLOR:
    case B_MENU_ITEM_TEXT_COLOR:
    case B_TOOLTIP_TEXT_COLOR:
    case B_LIST_ITEM_TEXT_COLOR:
    case B_LIST_SELECTED_ITEM_TEXT_COLOR:
        return make_color(0, 0, 0);
    case B_DOCUMENT_BACKGROUND_COLOR:
    case B_CONTROL_BACKGROUND_COLOR:
    case B_LIST_BACKGROUND_COLOR:
    case B_SHINE_COLOR:
        return make_color(255, 255, 255);
    case B_CONTROL_BORDER_COLOR:
        return make_color(64, 64, 64);
    case B_CONTROL_HIGHLIGHT_COLOR:
        return make_color(102, 152, 203);
    // B_KEYBOARD_NAVIGATION_COLOR has the same value as this constant, so it gets this colour and
    // cannot have a case of its own.
    case B_NAVIGATION_BASE_COLOR:
        return make_color(0, 0, 229);
    case B_NAVIGATION_PULSE_COLOR:
        return make_color(0, 0, 0);
    case B_SHADOW_COLOR:
        return make_color(0, 0, 0);
    case B_MENU_BACKGROUND_COLOR:
        return make_color(216, 216, 216);
    case B_MENU_SELECTED_BACKGROUND_COLOR:
    case B_LIST_SELECTED_BACKGROUND_COLOR:
        return make_color(178, 178, 178);
    case B_MENU_SELECTED_ITEM_TEXT_COLOR:
        return make_color(0, 0, 0);
    case B_MENU_SELECTED_BORDER_COLOR:
        return make_color(128, 128, 128);
    case B_TOOLTIP_BACKGROUND_COLOR:
        return make_color(255, 255, 208);
    case B_SUCCESS_COLOR:
        return make_color(0, 255, 0);
    case B_FAILURE_COLOR:
        return make_color(255, 0, 0);
    case B_WINDOW_TAB_COLOR:
        return make_color(255, 203, 0);
    }
    return make_color(0, 0, 0);
}

// Up to 1 the tint scales the distance to white, above 1 it scales the channel towards black; at 1
// both give the colour unchanged. A channel of 216 becomes 255 - 39 * 0.59, rounded to 232, with
// B_LIGHTEN_1_TINT, and 216 * 0.853, rounded to 184, with B_DARKEN_1_TINT. Alpha is kept.
rgb_color tint_color(rgb_color color, float tint)
{
    auto channel = [tint](uint8 c) -> uint8 {
        float v = tint <= 1.0f ? 255.0f - (255.0f - c) * tint : c * (2.0f - tint);
        // The clamp matters for tints outside 0 to 2: a tint of 3 would give a negative channel,
        // which the cast to uint8 could not represent.
        return (uint8)std::lround(std::fmin(255.0f, std::fmax(0.0f, v)));
    };
    return make_color(channel(color.red), channel(color.green), channel(color.blue), color.alpha);
}

uint32 modifiers()
{
    // The hook is loaded once into a local, so it cannot turn null between the test and the call.
    if (kit_private::modifiers_hook hook = sModifiersHook.load(std::memory_order_relaxed))
        return hook();
    kit_private::Display* d = kit_private::display();
    return d ? d->Modifiers() : 0;
}

namespace kit_private
{

// Passing null removes the hook, and modifiers() asks the display again.
void set_modifiers_hook(modifiers_hook hook)
{
    sModifiersHook.store(hook, std::memory_order_relaxed);
}

} // namespace kit_private
