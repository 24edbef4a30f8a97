#pragma once
// A window shown through an accelerated renderer instead of its surface:
// the renderer scales the overlay bitmap into place and lays the window's
// own pixels over it, the key colour left transparent. Display thread only.

#include <SDL.h>

#include <memory>
#include <vector>

#include "Bitmap.h"
#include "private/WindowStack.h"

namespace kit_private
{

// What a window shows through its key colour (Display::SetWindowOverlay).
struct window_overlay {
    const BBitmap* bitmap = nullptr;
    BRect source;
    BRect dest;
    uint32 keyWord = 0;
};

// The render driver overlay windows use, or -1 when none is accelerated.
// Leaves SDL's OpenGL settings as that driver wants them, so that windows
// made afterwards with SDL_WINDOW_OPENGL take a renderer without SDL making
// their native window again (which would lose its place and the keyboard).
int choose_overlay_driver();

class OverlayCompositor
{
public:
    // Null when `driver` gives no accelerated renderer for the window.
    static std::unique_ptr<OverlayCompositor> Create(SDL_Window* window, int driver);
    ~OverlayCompositor();

    // Takes the listed rectangles of the window's presented pixels (all of
    // them after a change of size or key), key-coloured pixels transparent.
    // False when the renderer fails.
    bool UpdateContent(const DisplayWindow& w, const std::vector<BRect>& dirty, uint32 keyWord);
    // Reads the overlay's pixels, holding the bitmap's bits while it does.
    // A bitmap that cannot be shown leaves the key colour showing.
    bool UpdateOverlay(const window_overlay& overlay);
    // Whether the overlay has moved, or its bitmap been written, since
    // UpdateOverlay last read it.
    bool OverlayChanged(const window_overlay& overlay) const;
    // Draws and shows the window where `placement` says (window coordinates
    // of the native window).
    bool Present(const Placement& placement);

private:
    explicit OverlayCompositor(SDL_Renderer* renderer);
    bool UploadContent(const DisplayWindow& w, int32 x0, int32 y0, int32 x1, int32 y1);
    bool MakeOverlayTexture(color_space space, int32 width, int32 height);

    SDL_Renderer* fRenderer;
    int32 fMaxTextureWidth = 0;
    int32 fMaxTextureHeight = 0;

    SDL_Texture* fContent = nullptr;
    int32 fContentWidth = 0;
    int32 fContentHeight = 0;
    uint32 fKey = 0;
    // Rows on their way to a texture, packed so SDL passes them on uncopied.
    std::vector<uint32> fContentRows;

    SDL_Texture* fOverlay = nullptr;
    color_space fOverlaySpace = B_NO_COLOR_SPACE;
    int32 fOverlayWidth = 0;
    int32 fOverlayHeight = 0;
    std::vector<uint32> fOverlayRows;
    bool fShowOverlay = false;
    window_overlay fShown;
    uint32 fShownWrites = 0;
    SDL_Rect fSource{};
    SDL_Rect fDest{};
};

} // namespace kit_private
