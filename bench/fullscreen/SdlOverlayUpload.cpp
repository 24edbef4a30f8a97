/*
 * Hidden SDL window plus an OverlayCompositor on it, which takes one bitmap per Upload call. Open
 * must have returned true before Upload, since Upload uses the compositor without a check. The SDL
 * handles live in Parts, which keeps SDL types out of the class declaration.
 */
#include "SdlOverlayUpload.h"

#include <Bitmap.h>

#include "sdl/OverlayCompositor.h"

struct SdlOverlayUpload::Parts {
    int driver = -1;
    SDL_Window* window = nullptr;
    std::unique_ptr<kit_private::OverlayCompositor> compositor;
};

SdlOverlayUpload::SdlOverlayUpload() : parts(std::make_unique<Parts>()) {}

SdlOverlayUpload::~SdlOverlayUpload()
{
    // The compositor was created on the window, so it goes first, then the window, then SDL
    // itself.
    parts->compositor.reset();
    if (parts->window != nullptr)
        SDL_DestroyWindow(parts->window);
    SDL_Quit();
}

bool SdlOverlayUpload::Open(std::string* error)
{
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    parts->driver = kit_private::choose_overlay_driver();
    if (parts->driver < 0) {
        *error = "no accelerated renderer";
        return false;
    }
    parts->window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (parts->window != nullptr)
        parts->compositor = kit_private::OverlayCompositor::Create(parts->window, parts->driver);
    if (parts->compositor == nullptr) {
        *error = SDL_GetError();
        return false;
    }
    return true;
}

std::string SdlOverlayUpload::Driver() const
{
    SDL_RendererInfo info;
    return SDL_GetRenderDriverInfo(parts->driver, &info) == 0 ? info.name : "?";
}

void SdlOverlayUpload::Upload(const BBitmap* overlay)
{
    kit_private::window_overlay shown;
    shown.bitmap = overlay;
    shown.source = overlay->Bounds();
    // BRect edges are inclusive, so 0 to 63 covers the full 64 pixels of the window.
    shown.dest = BRect(0, 0, 63, 63);
    parts->compositor->UpdateOverlay(shown);
}
