/*
 * Chooses the display backend from the environment and the arguments, and owns the one display of
 * the process. The application starts and stops it through the object from kit_display, which
 * forwards to the free functions here. Each change goes through set_display, which deletes the
 * display it replaces, so a pointer from display() must not be used after that. Before the start
 * and after the stop, display() returns null.
 */
#include "Display.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "ApplicationDisplay.h"
#include "EnvironmentSettings.h"
#include "HeadlessDisplay.h"
#include "private/Backends.h"

namespace kit_private
{

namespace
{

std::atomic<Display*> sDisplay{nullptr};

std::string chosen_backend(int argc, char** argv)
{
    // The last "--display=" wins over earlier ones and over TC_DISPLAY. An empty one gives "sdl"
    // even when TC_DISPLAY names something else.
    std::string backend;
    if (const char* env = getenv("TC_DISPLAY"))
        backend = env;
    for (int i = 1; i < argc && argv; i++)
        if (argv[i] && strncmp(argv[i], "--display=", 10) == 0)
            backend = argv[i] + 10;
    return backend.empty() ? "sdl" : backend;
}

// ":0", ":0.1" and "unix:0" are one X server; the screen does not matter.
std::string x_server_name(const char* display)
{
    std::string name = display;
    size_t colon = name.rfind(':');
    if (colon == std::string::npos)
        return name;
    std::string host = name.substr(0, colon);
    std::string number = name.substr(colon + 1);
    // Only the part after the last colon is cut at a dot, so dots in a host name stay: "unix:0.1"
    // gives ":0" and "a.b:10.0" gives "a.b:10".
    number = number.substr(0, number.find('.'));
    return (host == "unix" ? std::string() : host) + ":" + number;
}

// What the application starts and stops: the backend its arguments choose.
class KitDisplay : public ApplicationDisplay
{
public:
    std::string Name(int argc, char** argv) const override { return display_name(argc, argv); }
    status_t Start(int argc, char** argv, std::string* error) override
    {
        return start_display(argc, argv, error);
    }
    void Stop() override { stop_display(); }
    void SetCursorVisible(bool visible) override
    {
        if (Display* d = display())
            d->SetCursorVisible(visible);
    }
};

} // namespace

ApplicationDisplay& kit_display()
{
    static KitDisplay instance;
    return instance;
}

Display* display()
{
    // Pairs with the exchange in set_display: a thread that sees the pointer also sees the
    // finished object behind it.
    return sDisplay.load(std::memory_order_acquire);
}

void set_display(Display* replacement)
{
    // Bitmaps and the clipboard stop asking the old display before it goes.
    set_overlay_display(replacement);
    set_system_clipboard(replacement);
    // The new pointer is in place before the old display is destroyed, so display() does not hand
    // out one whose destructor is running.
    delete sDisplay.exchange(replacement, std::memory_order_acq_rel);
}

std::string display_name(int argc, char** argv)
{
    std::string backend = chosen_backend(argc, argv);
    // Every headless screen is the process's own.
    if (backend == "headless")
        return "headless-" + std::to_string(getpid());
    // An unknown backend is named as given; start_display is what refuses it.
    if (backend != "sdl")
        return backend;
    const char* x = getenv("DISPLAY");
    const char* driver = getenv("SDL_VIDEODRIVER");
    // SDL_VIDEODRIVER decides when it is set; otherwise Wayland is assumed only if DISPLAY is
    // unset or empty. Nothing is opened to find out, so the name is available before the display
    // starts.
    bool wayland = driver ? strcmp(driver, "wayland") == 0 : !(x && *x);
    if (wayland) {
        const char* name = getenv("WAYLAND_DISPLAY");
        return std::string("wayland-") + (name && *name ? name : "wayland-0");
    }
    return "x11-" + x_server_name(x ? x : "");
}

status_t start_display(int argc, char** argv, std::string* error)
{
    // A second start succeeds and keeps the running display, whatever its arguments ask for.
    if (display())
        return B_OK;
    std::string backend = chosen_backend(argc, argv);

    if (backend == "headless") {
        headless_options options;
        // A screen of another size than asked for would fail every test that
        // relies on it obscurely, so a size that makes no sense is refused.
        if (get_setting_size("TC_HEADLESS_SIZE", 16384, &options.width, &options.height) ==
            B_BAD_VALUE) {
            if (error)
                *error = "TapiocaCircus: TC_HEADLESS_SIZE must look like 1280x1024, not \"" +
                         std::string(getenv("TC_HEADLESS_SIZE")) + "\"";
            return B_BAD_VALUE;
        }
        set_display(new HeadlessDisplay(options));
        return B_OK;
    }
    if (backend != "sdl") {
        if (error)
            *error = "TapiocaCircus: unknown display \"" + backend +
                     "\"; use --display=sdl or --display=headless";
        return B_BAD_VALUE;
    }
    std::string reason;
    Display* sdl = create_sdl_display(&reason);
    if (!sdl) {
        if (error)
            *error = "TapiocaCircus: cannot open a display: " + reason +
                     "; set DISPLAY or use --display=headless";
        return B_ERROR;
    }
    set_display(sdl);
    return B_OK;
}

void stop_display()
{
    set_display(nullptr);
}

} // namespace kit_private
