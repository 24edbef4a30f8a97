/*
 * Turns the image of a running drag into an SDL colour cursor and goes back to the default pointer
 * afterwards. Follow can be called repeatedly with the current drag state; it acts on the change
 * between drag and no drag, which fShown remembers.
 */
#include "DragCursor.h"

#include <algorithm>

#include "private/DragImage.h"

namespace kit_private
{

void DragCursor::Follow(const DragState* drag)
{
    if (drag && !fShown) {
        // Set before anything can fail, so a drag without a usable image is not tried again on
        // each call.
        fShown = true;
        argb_image image = drag_image_argb(drag->image.get(), drag->mode);
        if (image.width <= 0 || image.height <= 0)
            return;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32,
                                                              SDL_PIXELFORMAT_ARGB8888);
        if (!surface)
            return;
        for (int32 y = 0; y < image.height; y++) {
            // Rows are pitch bytes apart, which may exceed width * 4.
            uint32* row = (uint32*)((uint8*)surface->pixels + (size_t)y * surface->pitch);
            for (int32 x = 0; x < image.width; x++) {
                // X cursors take premultiplied colours.
                uint32 p = image.pixels[(size_t)y * image.width + x];
                uint32 a = p >> 24;
                // Alpha 128 turns red 200 into 200 * 128 / 255 = 100.
                uint32 r = ((p >> 16) & 0xff) * a / 255, g = ((p >> 8) & 0xff) * a / 255,
                       b = (p & 0xff) * a / 255;
                row[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        // The hot spot must lie inside the image.
        int hx = std::clamp((int)drag->offset.x, 0, image.width - 1);
        int hy = std::clamp((int)drag->offset.y, 0, image.height - 1);
        fCursor = SDL_CreateColorCursor(surface, hx, hy);
        SDL_FreeSurface(surface);
        if (fCursor)
            SDL_SetCursor(fCursor);
    } else if (!drag && fShown) {
        fShown = false;
        // The default goes in first, so the cursor being freed is no longer in use.
        SDL_SetCursor(SDL_GetDefaultCursor());
        Free();
    }
}

void DragCursor::Free()
{
    if (fCursor)
        SDL_FreeCursor(fCursor);
    fCursor = nullptr;
}

} // namespace kit_private
