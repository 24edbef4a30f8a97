#include "Display.h"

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
    // Bitmaps stop asking the old display before it goes.
    set_overlay_display(replacement);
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
