#pragma once
// The clipboard other programs see, which the display (above app in the
// kit) owns: the display module installs its own, and the "system"
// BClipboard reads and writes its text through it. The clipboard names no
// display header.

#include <string>

namespace kit_private
{

class SystemClipboard
{
public:
    virtual ~SystemClipboard() = default;
    // The text the system clipboard holds now, empty when it holds none.
    // False when the system could not be asked (no answer in time): the
    // caller then keeps what it had.
    virtual bool ReadClipboardText(std::string* text) = 0;
    // Puts text on the system clipboard for other programs.
    virtual void WriteClipboardText(const std::string& text) = 0;
};

// Installs the system clipboard; null leaves the "system" clipboard in
// memory. Waits for a call on the old one to end, so the caller may delete it
// once this returns.
void set_system_clipboard(SystemClipboard* clipboard);

} // namespace kit_private
