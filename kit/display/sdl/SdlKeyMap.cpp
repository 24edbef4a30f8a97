/*
 * Translates SDL modifiers, keys and mouse buttons into the kit's values, keeping no state between
 * calls. HandleEvent passes the result of bytes_for_key to key_types_text to decide whether a key
 * press waits for SDL's text event or is sent directly.
 */
#include "SdlKeyMap.h"

#include <cstring>

#include "InputDefs.h"

namespace kit_private
{

// Each side key sets a general bit and a bit for its side, so holding both Shift keys gives three
// bits.
uint32 modifiers_from_sdl(Uint16 mod)
{
    uint32 m = 0;
    if (mod & KMOD_LSHIFT)
        m |= B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
    if (mod & KMOD_RSHIFT)
        m |= B_SHIFT_KEY | B_RIGHT_SHIFT_KEY;
    // Ctrl is the shortcut key.
    if (mod & KMOD_LCTRL)
        m |= B_COMMAND_KEY | B_CONTROL_KEY | B_LEFT_COMMAND_KEY | B_LEFT_CONTROL_KEY;
    if (mod & KMOD_RCTRL)
        m |= B_COMMAND_KEY | B_CONTROL_KEY | B_RIGHT_COMMAND_KEY | B_RIGHT_CONTROL_KEY;
    if (mod & KMOD_LALT)
        m |= B_OPTION_KEY | B_LEFT_OPTION_KEY;
    if (mod & KMOD_RALT)
        m |= B_OPTION_KEY | B_RIGHT_OPTION_KEY;
    if (mod & KMOD_CAPS)
        m |= B_CAPS_LOCK;
    if (mod & KMOD_NUM)
        m |= B_NUM_LOCK;
    return m;
}

// Named keys are matched first, then function keys, and what remains must be printable ASCII.
std::string bytes_for_key(SDL_Keycode sym, Uint16 mod)
{
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return std::string(1, (char)B_ENTER);
    case SDLK_BACKSPACE:
        return std::string(1, (char)B_BACKSPACE);
    case SDLK_TAB:
        return std::string(1, (char)B_TAB);
    case SDLK_ESCAPE:
        return std::string(1, (char)B_ESCAPE);
    case SDLK_LEFT:
        return std::string(1, (char)B_LEFT_ARROW);
    case SDLK_RIGHT:
        return std::string(1, (char)B_RIGHT_ARROW);
    case SDLK_UP:
        return std::string(1, (char)B_UP_ARROW);
    case SDLK_DOWN:
        return std::string(1, (char)B_DOWN_ARROW);
    case SDLK_DELETE:
        return std::string(1, (char)B_DELETE);
    case SDLK_HOME:
        return std::string(1, (char)B_HOME);
    case SDLK_END:
        return std::string(1, (char)B_END);
    case SDLK_PAGEUP:
        return std::string(1, (char)B_PAGE_UP);
    case SDLK_PAGEDOWN:
        return std::string(1, (char)B_PAGE_DOWN);
    case SDLK_INSERT:
        return std::string(1, (char)B_INSERT);
    default:
        break;
    }
    // All twelve keys give the same byte; the scan code passed along by HandleEvent tells them
    // apart.
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return std::string(1, (char)B_FUNCTION_KEY);
    // Also ensures that the cast below loses nothing, as SDL key codes can be far larger than a
    // char.
    if (sym < 32 || sym > 126)
        return std::string();
    char c = (char)sym;
    bool shift = (mod & KMOD_SHIFT) != 0;
    if (c >= 'a' && c <= 'z') {
        // Shift and Caps Lock cancel each other: either one alone turns 'a' into 'A', both
        // together leave 'a'.
        if (shift != ((mod & KMOD_CAPS) != 0))
            c = (char)(c - 'a' + 'A');
        return std::string(1, c);
    }
    if (shift) {
        // The two strings pair up by position and must keep the same order and length: '2' is at
        // index 2 in the first, and index 2 in the second is '@'. A character not listed, such as
        // a space, stays as it is.
        static const char kPlain[] = "`1234567890-=[]\\;',./";
        static const char kShifted[] = "~!@#$%^&*()_+{}|:\"<>?";
        if (const char* p = strchr(kPlain, c))
            c = kShifted[p - kPlain];
    }
    return std::string(1, c);
}

bool key_types_text(const std::string& bytes, Uint16 mod)
{
    // With Ctrl a key is a shortcut, and SDL types nothing for it.
    return bytes.size() == 1 && bytes[0] >= 0x20 && bytes[0] < 0x7f && !(mod & KMOD_CTRL);
}

// The values are single bits that combine into one mask. They do not follow SDL's numbering, where
// the middle button comes before the right one.
uint32 button_bit(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

} // namespace kit_private
