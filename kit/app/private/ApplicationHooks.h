#pragma once
// What the application object needs from the window and display code, which
// lives in other modules of the kit. That code fills the table from a static
// initializer; every entry may stay null (no display: tests of the app kit).

#include <string>

#include "SupportDefs.h"

class BWindow;

namespace kit_private
{

struct application_hooks {
    // Opens the display for the program's arguments; on failure `error` gets
    // one line for the user. Called by the BApplication constructor.
    status_t (*startDisplay)(int argc, char** argv, std::string* error) = nullptr;
    // Names the display those arguments would open, without opening it:
    // single launch holds per display. Called before startDisplay.
    std::string (*displayName)(int argc, char** argv) = nullptr;
    // Closes the display; called by the BApplication destructor after the
    // remaining windows have quit.
    void (*stopDisplay)() = nullptr;
    void (*setCursorVisible)(bool visible) = nullptr;
    // The windows that exist now, in creation order. Called from any thread.
    int32 (*countWindows)() = nullptr;
    BWindow* (*windowAt)(int32 index) = nullptr;
};

application_hooks& app_hooks();

// Replaces the arguments the application reads from /proc/self/cmdline.
// Call before constructing the BApplication.
void set_app_arguments(int argc, const char* const* argv);

} // namespace kit_private
