/*
 * Puts window pixels on the screen by one of two routes. PresentPending copies changed rectangles
 * to SDL's window surface, while ComposeOverlays draws windows that have an overlay through an
 * OverlayCompositor. Both use up native.pending under fLock, and an entry in fCompositors decides
 * which route a window takes. Where both locks are needed, fOverlayLock is taken before fLock.
 */
#include "SdlDisplay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kit_private
{

// Expects fLock to be held, as PresentPending does. The rectangles are in window coordinates with
// inclusive edges.
void SdlDisplay::CopyToSurface(display_window_id id, Native& native,
                               const std::vector<BRect>& rects)
{
    DisplayWindow* w = fStack.Find(id);
    if (!w || !native.window)
        return;
    if (!native.surface)
        native.surface = SDL_GetWindowSurface(native.window);
    SDL_Surface* s = native.surface;
    // Pixels are copied as 32-bit values without conversion, so a surface of another depth is left
    // alone.
    if (!s || s->format->BytesPerPixel != 4)
        return;
    // Scaling redraws the whole picture, so the rectangles are not used here.
    if (w->fullScreen) {
        CopyScaled(*w, s);
        SDL_UpdateWindowSurface(native.window);
        return;
    }
    std::vector<SDL_Rect> update;
    SDL_LockSurface(s);
    for (BRect r : rects) {
        int x0 = std::max(0, (int)r.left), y0 = std::max(0, (int)r.top);
        // Clipped to the pixel buffer and the surface, as their sizes can differ around a resize.
        // In a window 300 wide, a rectangle from 10 to 500 ends at 299 and copies 290 pixels, or
        // 1160 bytes, per row.
        int x1 = std::min({(int)r.right, w->width - 1, s->w - 1});
        int y1 = std::min({(int)r.bottom, w->height - 1, s->h - 1});
        if (x0 > x1 || y0 > y1)
            continue;
        for (int y = y0; y <= y1; y++)
            memcpy((uint8*)s->pixels + (size_t)y * s->pitch + (size_t)x0 * 4,
                   &w->pixels[(size_t)y * w->width + x0], (size_t)(x1 - x0 + 1) * 4);
        update.push_back({x0, y0, x1 - x0 + 1, y1 - y0 + 1});
    }
    SDL_UnlockSurface(s);
    if (!update.empty())
        SDL_UpdateWindowSurfaceRects(native.window, update.data(), (int)update.size());
}

// Gives the picture's place inside the native window. On a monitor whose left edge is at 1920, a
// placement at 2000 becomes 80.
Placement SdlDisplay::NativePlacement(const DisplayWindow& w) const
{
    if (!w.fullScreen)
        return {0, 0, 1};
    // The native window covers its monitor from the monitor's origin.
    Placement p = fStack.PlacementOf(w);
    p.left -= (int32)w.fullScreenArea.left;
    p.top -= (int32)w.fullScreenArea.top;
    return p;
}

void SdlDisplay::CopyScaled(const DisplayWindow& w, SDL_Surface* s)
{
    Placement p = NativePlacement(w);
    // Clears what an earlier picture left around the area drawn below.
    SDL_FillRect(s, nullptr, 0);
    SDL_LockSurface(s);
    for (int32 y = 0; y < w.height * p.scale; y++) {
        int32 sy = p.top + y;
        if (sy < 0 || sy >= s->h)
            continue;
        const uint32* row = &w.pixels[(size_t)(y / p.scale) * w.width];
        uint32* dst = (uint32*)((uint8*)s->pixels + (size_t)sy * s->pitch);
        int32 x1 = std::min(w.width * p.scale, s->w - p.left);
        // Starts at the first column that is on the surface: with left at -20, x begins at 20 and
        // lands in column 0. At scale 3, x values 0 to 2 read source pixel 0.
        for (int32 x = std::max(0, -p.left); x < x1; x++)
            dst[p.left + x] = row[x / p.scale];
    }
    SDL_UnlockSurface(s);
}

void SdlDisplay::PresentPending()
{
    std::lock_guard<std::mutex> lock(fLock);
    for (auto& [id, native] : fNative) {
        // Windows with a compositor keep their pending rectangles for ComposeWindow.
        if (native.pending.empty() || fCompositors.count(id))
            continue;
        std::vector<BRect> rects;
        rects.swap(native.pending);
        CopyToSurface(id, native, rects);
    }
}

void SdlDisplay::ComposeOverlays()
{
    std::lock_guard<std::mutex> overlayLock(fOverlayLock);
    if (fOverlaysWork) {
        for (const auto& [id, overlay] : fOverlays) {
            if (!ComposeWindow(id, overlay)) {
                fprintf(stderr, "TapiocaCircus: overlays are off: %s\n", SDL_GetError());
                // One failure turns overlays off for every window; the loop below then drops all
                // compositors.
                fOverlaysWork = false;
                break;
            }
        }
    }
    fComposing = fOverlaysWork && !fOverlays.empty();
    for (auto it = fCompositors.begin(); it != fCompositors.end();) {
        if (fOverlaysWork && fOverlays.count(it->first)) {
            ++it;
            continue;
        }
        std::lock_guard<std::mutex> lock(fLock);
        auto native = fNative.find(it->first);
        DisplayWindow* w = fStack.Find(it->first);
        if (native != fNative.end() && w) {
            // Sends the window back to the surface route with a full redraw. fLock is held until
            // the compositor is erased, so PresentPending cannot fetch a surface while it still
            // exists.
            native->second.surface = nullptr;
            native->second.RedrawWhole(*w);
        }
        it = fCompositors.erase(it);
    }
}

// False means a real failure and makes the caller turn overlays off. A window that is gone, hidden
// or unchanged therefore counts as success.
bool SdlDisplay::ComposeWindow(display_window_id id, const window_overlay& overlay)
{
    OverlayCompositor* compositor;
    Placement placement;
    {
        std::lock_guard<std::mutex> lock(fLock);
        auto it = fNative.find(id);
        DisplayWindow* w = fStack.Find(id);
        if (it == fNative.end() || !it->second.window || !w)
            return true;
        Native& native = it->second;
        // Showing the window again redraws it whole.
        if (!w->visible || w->width <= 0) {
            native.pending.clear();
            return true;
        }
        std::unique_ptr<OverlayCompositor>& slot = fCompositors[id];
        if (!slot) {
            slot = OverlayCompositor::Create(native.window, fOverlayDriver);
            if (!slot) {
                // The empty slot must go, since PresentPending skips any window that has an entry,
                // even a null one.
                fCompositors.erase(id);
                return false;
            }
            // A new compositor has no content yet, so everything is uploaded once.
            native.RedrawWhole(*w);
        }
        // A frame not written since it was shown is not uploaded again.
        if (native.pending.empty() && !slot->OverlayChanged(overlay))
            return true;
        if (!slot->UpdateContent(*w, native.pending, overlay.keyWord))
            return false;
        native.pending.clear();
        placement = NativePlacement(*w);
        compositor = slot.get();
    }
    // Runs without fLock, so drawing does not hold up its other users. The plain pointer is good
    // only as long as its entry in fCompositors.
    return compositor->UpdateOverlay(overlay) && compositor->Present(placement);
}

} // namespace kit_private
