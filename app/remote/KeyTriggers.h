#pragma once
// Keys that play the show, in the patch bay and the output window:
//   1-9        Source 1's clip of that number; with Shift, Source 2's
//   F, B, P    Source 1 forwards, backwards, back and forth; with Shift, Source 2
//   Left/Right the mixer's slider a step down or up
//   T          a tap of the tempo
// A key is left alone while a view that takes typing or arrows has the
// focus (a text field, a list, a slider), and with Ctrl, Alt or Menu held.
// What a key asks is posted to the remote control, which does it as the
// OSC address of the same name would.

#include <memory>
#include <optional>

#include <MessageFilter.h>

#include "RemoteCommand.h"

class BView;
class RemoteControl;

// The command a key stands for, if any: bytes as the display gave them.
std::optional<RemoteCommand> key_trigger(const char* bytes, uint32 modifiers);
// Whether the kit gives the key to that focus view rather than to us.
bool focus_takes_keys(BView* focus);

class KeyTriggerFilter : public BMessageFilter
{
public:
    explicit KeyTriggerFilter(std::shared_ptr<RemoteControl> remote);

    filter_result Filter(BMessage* message, BHandler** target) override;

private:
    std::shared_ptr<RemoteControl> fRemote;
};
