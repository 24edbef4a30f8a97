// xshot: reads the X screen, for tests and the README picture.
//   xshot [--png PATH] [X Y]...
// Writes the whole screen as PNG and prints "X Y RRGGBB" for each point.

#include <cairo-xlib.h>
#include <cairo.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Reads pixels straight from the root window, first saving the optional PNG through cairo, then
// fetching each requested point in a separate round trip, so the picture and the printed colours
// are not one atomic snapshot.
int main(int argc, char** argv)
{
    const char* png = nullptr;
    int first = 1;
    // The option counts only as the first argument and with a path after it; points then start at
    // index 3.
    if (argc > 2 && std::strcmp(argv[1], "--png") == 0) {
        png = argv[2];
        first = 3;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xshot: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);

    if (png != nullptr) {
        cairo_surface_t* surface =
            cairo_xlib_surface_create(display, root, DefaultVisual(display, screen), width, height);
        if (cairo_surface_write_to_png(surface, png) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "xshot: cannot write %s\n", png);
            return 1;
        }
        cairo_surface_destroy(surface);
    }
    // A trailing X without its Y is ignored.
    for (int i = first; i + 1 < argc; i += 2) {
        const int x = std::atoi(argv[i]);
        const int y = std::atoi(argv[i + 1]);
        // XGetImage raises BadMatch beyond the root's edges, which by default ends the program.
        if (x < 0 || y < 0 || x >= width || y >= height) {
            std::printf("%d %d outside\n", x, y);
            continue;
        }
        XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
        // The mask keeps the low 24 bits: 0xFF102030 prints as 102030.
        std::printf("%d %d %06lX\n", x, y, XGetPixel(image, 0, 0) & 0xFFFFFF);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return 0;
}
