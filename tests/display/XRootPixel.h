#pragma once
// One pixel of a real X screen, as the tests that look at it read it.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

// 0xRRGGBB at (x, y) of the root window, or 0xffffffff when it cannot be read.
inline uint32_t root_pixel(::Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0xffffffffu;
    uint32_t pixel = (uint32_t)XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel;
}
