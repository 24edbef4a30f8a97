/*
 * Turns key presses in a window into commands for the remote control. The filter first leaves the
 * key to a focus view that uses keys itself, then asks key_trigger what the key means, posts that
 * command and swallows the key; a key without a meaning is dispatched as usual. Neither helper
 * function keeps any state.
 */
#include "KeyTriggers.h"

#include <cctype>
#include <cstring>

#include <AppDefs.h>
#include <InputDefs.h>
#include <ListView.h>
#include <MenuField.h>
#include <Message.h>
#include <Slider.h>
#include <TextControl.h>
#include <Window.h>

#include "RemoteControl.h"

namespace
{

// Shift with a digit types these on the layouts SDL maps (US).
constexpr char kShiftedDigits[] = "!@#$%^&*(";

} // namespace

std::optional<RemoteCommand> key_trigger(const char* bytes, uint32 modifiers)
{
    // A trigger is exactly one byte long, so a character of several UTF-8 bytes is never one. The
    // null test covers a message without "bytes".
    if (bytes == nullptr || bytes[0] == '\0' || bytes[1] != '\0')
        return std::nullopt;
    if (modifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY | B_MENU_KEY))
        return std::nullopt;
    const bool shift = (modifiers & B_SHIFT_KEY) != 0;
    const char key = bytes[0];
    const std::string source = shift ? "/tc/source/2/" : "/tc/source/1/";
    if (key >= '1' && key <= '9')
        return RemoteCommand{source + "clip", {int32_t(key - '0')}};
    // With Shift a digit may arrive as its symbol: '#' stands at index 2, so it asks for clip 3.
    // strchr would also match the terminating null, but an empty key was turned away above.
    if (const char* digit = std::strchr(kShiftedDigits, key); digit != nullptr && shift)
        return RemoteCommand{"/tc/source/2/clip", {int32_t(digit - kShiftedDigits + 1)}};
    // 'F' and 'f' are the same key here; the source is chosen by the Shift modifier alone, so Caps
    // Lock does not change it.
    switch (std::tolower(static_cast<unsigned char>(key))) {
    case 'f':
        return RemoteCommand{source + "direction", {int32_t(0)}};
    case 'b':
        return RemoteCommand{source + "direction", {int32_t(1)}};
    case 'p':
        return RemoteCommand{source + "direction", {int32_t(2)}};
    case 't':
        return RemoteCommand{"/tc/tap", {}};
    default:
        break;
    }
    if (key == B_LEFT_ARROW || key == B_RIGHT_ARROW)
        return RemoteCommand{"/tc/mixer/step", {int32_t(key == B_RIGHT_ARROW ? 1 : -1)}};
    return std::nullopt;
}

bool focus_takes_keys(BView* focus)
{
    if (focus == nullptr)
        return false;
    // Buttons and boxes take only Space and Enter, which trigger nothing.
    if (dynamic_cast<BListView*>(focus) || dynamic_cast<BTextControl*>(focus) ||
        dynamic_cast<BSlider*>(focus) || dynamic_cast<BMenuField*>(focus))
        return true;
    // A focus view that is no control at all is taken to want its keys.
    return dynamic_cast<BControl*>(focus) == nullptr;
}

KeyTriggerFilter::KeyTriggerFilter(std::shared_ptr<RemoteControl> remote)
    : BMessageFilter(B_KEY_DOWN), fRemote(std::move(remote))
{
}

filter_result KeyTriggerFilter::Filter(BMessage* message, BHandler**)
{
    BWindow* window = dynamic_cast<BWindow*>(Looper());
    if (window == nullptr || focus_takes_keys(window->CurrentFocus()))
        return B_DISPATCH_MESSAGE;
    const char* bytes = nullptr;
    int32 modifiers = 0;
    message->FindString("bytes", &bytes);
    message->FindInt32("modifiers", &modifiers);
    std::optional<RemoteCommand> command = key_trigger(bytes, uint32(modifiers));
    if (!command)
        return B_DISPATCH_MESSAGE;
    // A tap counts from when the key went down, not from when it is handled.
    int64 whenUs = 0;
    if (message->FindInt64("when", &whenUs) == B_OK)
        command->whenUs = whenUs;
    fRemote->Post(std::move(*command));
    return B_SKIP_MESSAGE;
}
