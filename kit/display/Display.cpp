#include "Display.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ApplicationDisplay.h"
#include "HeadlessDisplay.h"
#include "private/Backends.h"

namespace kit_private
{

namespace
{

std::atomic<Display*> sDisplay{nullptr};

bool parse_size(const char* text, int32* width, int32* height)
{
    int w = 0, h = 0;
    char tail = 0;
    if (!text || sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0 || w > 16384 ||
        h > 16384)
        return false;
    *width = w;
    *height = h;
    return true;
}

// What the application starts and stops: the backend its arguments choose.
class KitDisplay : public ApplicationDisplay
{
public:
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
    return sDisplay.load(std::memory_order_acquire);
}

void set_display(Display* replacement)
{
    // Bitmaps and the clipboard stop asking the old display before it goes.
    set_overlay_display(replacement);
    set_system_clipboard(replacement);
    delete sDisplay.exchange(replacement, std::memory_order_acq_rel);
}

status_t start_display(int argc, char** argv, std::string* error)
{
    if (display())
        return B_OK;
    std::string backend;
    if (const char* env = getenv("TC_DISPLAY"))
        backend = env;
    for (int i = 1; i < argc && argv; i++)
        if (argv[i] && strncmp(argv[i], "--display=", 10) == 0)
            backend = argv[i] + 10;
    if (backend.empty())
        backend = "sdl";

    if (backend == "headless") {
        headless_options options;
        if (const char* size = getenv("TC_HEADLESS_SIZE");
            size && !parse_size(size, &options.width, &options.height)) {
            if (error)
                *error = "TapiocaCircus: TC_HEADLESS_SIZE must look like 1280x1024, not \"" +
                         std::string(size) + "\"";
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
