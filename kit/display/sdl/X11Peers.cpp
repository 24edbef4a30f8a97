/*
 * Keeps the program running when an X request fails, and removes the data SDL leaves on a window
 * after a drop.
 */
#include "X11Peers.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>

namespace
{

// Returning lets Xlib carry on; it ignores the value.
int report_x_error(Display* display, XErrorEvent* error)
{
    char text[128] = "";
    XGetErrorText(display, error->error_code, text, sizeof(text));
    fprintf(stderr, "TapiocaCircus: X error ignored: %s (request %d, resource 0x%lx)\n", text,
            error->request_code, error->resourceid);
    return 0;
}

} // namespace

void kit_private::survive_x_errors()
{
    // The handler applies to the whole process, every X connection included.
    XSetErrorHandler(report_x_error);
}

void kit_private::forget_drop_data(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL checks this version and fails the query if it is not filled in first.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    // The property SDL has the drop's data converted into.
    XDeleteProperty(info.info.x11.display, info.info.x11.window,
                    XInternAtom(info.info.x11.display, "PRIMARY", False));
}
