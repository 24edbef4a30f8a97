#pragma once
// What the application object needs of the display, which sits above it in
// the kit: the display module provides the kit's own, and tests give fakes.
// The application names no display header.

#include <string>

#include "SupportDefs.h"

namespace kit_private
{

class ApplicationDisplay
{
public:
    virtual ~ApplicationDisplay() = default;
    // Opens the display for the program's arguments; on failure `error` gets
    // one line for the user. Called by the BApplication constructor.
    virtual status_t Start(int argc, char** argv, std::string* error) = 0;
    // Closes it; called by the BApplication destructor after the remaining
    // windows have quit.
    virtual void Stop() = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    // Names the display Start would open for those arguments, without
    // opening it: single launch holds per display. Called before Start; the
    // empty name (the default) is one for every display.
    virtual std::string Name(int argc, char** argv) const
    {
        (void)argc;
        (void)argv;
        return std::string();
    }
};

// The kit's display; defined by the display module.
ApplicationDisplay& kit_display();

// Gives the BApplications made from now on `display` instead of the kit's
// (tests); null gives the kit's back. The caller keeps it alive meanwhile.
void set_application_display(ApplicationDisplay* display);

// Replaces the arguments the program was started with, for the application
// and for single launch's display name.
// Call before constructing the BApplication.
void set_app_arguments(int argc, const char* const* argv);

} // namespace kit_private
