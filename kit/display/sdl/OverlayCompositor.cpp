/*
 * Shows a window's pixels with a bitmap behind them, both drawn by SDL's renderer.
 * choose_overlay_driver probes for a driver before the real windows are made, and Create then
 * makes a renderer on one window with it. UpdateContent copies the window's pixels into one
 * texture, turning the key colour transparent; UpdateOverlay copies the bitmap into another and
 * records where it goes. Present stacks the two over a key-coloured ground, and draws nothing
 * until UpdateContent has made its texture. The updates and Present return false when SDL fails,
 * while input that cannot be shown counts as success.
 */
#include "OverlayCompositor.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "PixelFormats.h"

namespace kit_private
{

namespace
{

// The drivers worth an overlay, best first, with the OpenGL context each
// asks for. OpenGL ES 2 takes B_RGB32 rows as they are and swaps the
// channels in its shader; Mesa's desktop OpenGL converts every uploaded pixel.
struct overlay_driver {
    const char* name;
    int profile;
    int major;
    int minor;
};

constexpr overlay_driver kDrivers[] = {
    {"opengles2", SDL_GL_CONTEXT_PROFILE_ES, 2, 0},
    {"opengl", 0, 2, 1},
};

// Window coordinates beyond this show nothing; it keeps scaled edges in an int.
constexpr float kCoordinateLimit = 1 << 16;

// Turns a name into the index SDL_CreateRenderer takes. The -1 for a driver SDL lacks must not be
// passed on, as SDL reads it as leave to pick a driver itself.
int driver_index(const char* name)
{
    for (int i = 0; i < SDL_GetNumRenderDrivers(); i++) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && strcmp(info.name, name) == 0)
            return i;
    }
    return -1;
}

bool accelerated(SDL_Renderer* renderer, SDL_RendererInfo* info)
{
    return SDL_GetRendererInfo(renderer, info) == 0 && (info->flags & SDL_RENDERER_ACCELERATED);
}

// SDL lists drivers it was built with; only a renderer made shows one works here.
bool driver_works(int index)
{
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!window)
        return false;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, index, SDL_RENDERER_ACCELERATED);
    SDL_RendererInfo info;
    bool works = renderer && accelerated(renderer, &info);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return works;
}

std::vector<std::string> loaded_objects()
{
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* list) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(list)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}

// OpenGL drivers keep process-wide allocations they never free, and SDL
// unloads them when it closes its X connection, leaving that memory lost
// to leak checkers. What the probe loaded stays loaded (and a display
// opened again finds it there).
void keep_loaded_since(const std::vector<std::string>& before)
{
    for (const std::string& name : loaded_objects())
        if (std::find(before.begin(), before.end(), name) == before.end())
            dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// The whole pixels a rectangle covers, floored as the headless screen does.
bool pixel_rect(BRect r, SDL_Rect* out)
{
    for (float edge : {r.left, r.top, r.right, r.bottom})
        if (!std::isfinite(edge) || std::fabs(edge) > kCoordinateLimit)
            return false;
    // BRect edges are inclusive, hence the + 1: left 10.5 and right 19.5 floor to 10 and 19, which
    // is 10 pixels.
    int32 left = (int32)std::floor(r.left), top = (int32)std::floor(r.top);
    *out = {left, top, (int32)std::floor(r.right) - left + 1,
            (int32)std::floor(r.bottom) - top + 1};
    // An empty rectangle fails here: left 0 and right -1 give a width of 0.
    return out->w > 0 && out->h > 0;
}

// A limit of zero or less counts as no limit.
bool fits(int32 width, int32 height, int32 maxWidth, int32 maxHeight)
{
    return (maxWidth <= 0 || width <= maxWidth) && (maxHeight <= 0 || height <= maxHeight);
}

} // namespace

int choose_overlay_driver()
{
    std::vector<std::string> before = loaded_objects();
    for (const overlay_driver& d : kDrivers) {
        int index = driver_index(d.name);
        if (index < 0)
            continue;
        // SDL applies these when it makes a window or context, so they are set before driver_works
        // makes its own.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, d.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, d.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, d.minor);
        if (driver_works(index)) {
            keep_loaded_since(before);
            return index;
        }
    }
    // No driver worked, so the attributes of one that was tried must not linger for windows made
    // later.
    SDL_GL_ResetAttributes();
    keep_loaded_since(before);
    return -1;
}

std::unique_ptr<OverlayCompositor> OverlayCompositor::Create(SDL_Window* window, int driver)
{
    SDL_Renderer* renderer = SDL_CreateRenderer(window, driver, SDL_RENDERER_ACCELERATED);
    if (!renderer)
        return nullptr;
    SDL_RendererInfo info;
    if (!accelerated(renderer, &info)) {
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    std::unique_ptr<OverlayCompositor> compositor(new OverlayCompositor(renderer));
    compositor->fMaxTextureWidth = info.max_texture_width;
    compositor->fMaxTextureHeight = info.max_texture_height;
    return compositor;
}

OverlayCompositor::OverlayCompositor(SDL_Renderer* renderer) : fRenderer(renderer) {}

// Textures go before the renderer: SDL frees a renderer's remaining textures with it, and
// destroying them afterwards would touch freed memory.
OverlayCompositor::~OverlayCompositor()
{
    if (fContent)
        SDL_DestroyTexture(fContent);
    if (fOverlay)
        SDL_DestroyTexture(fOverlay);
    SDL_DestroyRenderer(fRenderer);
}

bool OverlayCompositor::UpdateContent(const DisplayWindow& w, const std::vector<BRect>& dirty,
                                      uint32 keyWord)
{
    // A window with no full set of pixels yet is no renderer failure; the texture stays as it was.
    if (w.width <= 0 || w.height <= 0 || w.pixels.size() < (size_t)w.width * w.height)
        return true;
    bool all = false;
    if (!fContent || w.width != fContentWidth || w.height != fContentHeight) {
        if (fContent)
            SDL_DestroyTexture(fContent);
        fContent = SDL_CreateTexture(fRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     w.width, w.height);
        fContentWidth = fContent ? w.width : 0;
        fContentHeight = fContent ? w.height : 0;
        if (!fContent || SDL_SetTextureBlendMode(fContent, SDL_BLENDMODE_BLEND) != 0 ||
            SDL_SetTextureScaleMode(fContent, SDL_ScaleModeNearest) != 0)
            return false;
        // Room for the whole window, so UploadContent can pack any clipped rectangle without
        // resizing. The new texture holds nothing yet, so every pixel is sent whatever `dirty`
        // lists.
        fContentRows.resize((size_t)w.width * w.height);
        all = true;
    }
    // The key is baked into the texture as transparency, so a new key outdates the pixels already
    // there. The top byte is dropped because UploadContent compares colour alone.
    uint32 key = keyWord & 0xffffff;
    if (key != fKey) {
        fKey = key;
        all = true;
    }
    if (all)
        return UploadContent(w, 0, 0, w.width - 1, w.height - 1);
    for (BRect r : dirty) {
        // Clipped to the window: in one 100 wide, edges -5 and 120 become 0 and 99. A rectangle
        // wholly outside ends with x0 above x1 or y0 above y1 and is skipped.
        int32 x0 = std::max(0, (int32)r.left), y0 = std::max(0, (int32)r.top);
        int32 x1 = std::min(w.width - 1, (int32)r.right);
        int32 y1 = std::min(w.height - 1, (int32)r.bottom);
        if (x0 <= x1 && y0 <= y1 && !UploadContent(w, x0, y0, x1, y1))
            return false;
    }
    return true;
}

// Sends one rectangle, edges inclusive. The caller must have clipped it to the window, since the
// rows are read without further checks.
bool OverlayCompositor::UploadContent(const DisplayWindow& w, int32 x0, int32 y0, int32 x1,
                                      int32 y1)
{
    int32 width = x1 - x0 + 1, height = y1 - y0 + 1;
    const uint32 key = fKey;
    uint32* out = fContentRows.data();
    for (int32 y = y0; y <= y1; y++, out += width) {
        const uint32* in = &w.pixels[(size_t)y * w.width + x0];
        // A zero word has no alpha, so the blend in Present lets the overlay through. With key
        // 0xff00ff both 0x00ff00ff and 0xffff00ff match; other pixels get their alpha bits set,
        // whatever the top byte held.
        for (int32 x = 0; x < width; x++)
            out[x] = (in[x] & 0xffffff) == key ? 0 : in[x] | kAlphaMask;
    }
    SDL_Rect rect{x0, y0, width, height};
    return SDL_UpdateTexture(fContent, &rect, fContentRows.data(), width * 4) == 0;
}

bool OverlayCompositor::MakeOverlayTexture(color_space space, int32 width, int32 height)
{
    // The colour space counts as well as the size, because it decides whether fOverlayRows has
    // room: a B_RGB32 texture of the right size would leave a B_RGB16 bitmap without rows to widen
    // into.
    if (fOverlay && space == fOverlaySpace && width == fOverlayWidth && height == fOverlayHeight)
        return true;
    if (fOverlay)
        SDL_DestroyTexture(fOverlay);
    fOverlay = SDL_CreateTexture(fRenderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STATIC,
                                 width, height);
    fOverlaySpace = fOverlay ? space : B_NO_COLOR_SPACE;
    fOverlayWidth = width;
    fOverlayHeight = height;
    fOverlayRows.resize(space == B_RGB16 ? (size_t)width * height : 0);
    return fOverlay && SDL_SetTextureScaleMode(fOverlay, SDL_ScaleModeNearest) == 0;
}

bool OverlayCompositor::OverlayChanged(const window_overlay& overlay) const
{
    return overlay.bitmap != fShown.bitmap || overlay.source != fShown.source ||
           overlay.dest != fShown.dest || overlay.keyWord != fShown.keyWord ||
           (overlay.bitmap && overlay_writes(overlay.bitmap) != fShownWrites);
}

bool OverlayCompositor::UpdateOverlay(const window_overlay& overlay)
{
    fShown = overlay;
    // Read before the pixels: a write that lands meanwhile is shown next time.
    fShownWrites = overlay.bitmap ? overlay_writes(overlay.bitmap) : 0;
    fShowOverlay = false;
    const BBitmap* b = overlay.bitmap;
    if (!b || (b->ColorSpace() != B_RGB32 && b->ColorSpace() != B_RGB16))
        return true;
    BRect bounds = b->Bounds();
    SDL_Rect whole, source, dest;
    if (!pixel_rect(bounds, &whole) || !pixel_rect(overlay.source & bounds, &source) ||
        !pixel_rect(overlay.dest, &dest))
        return true;
    // From the bitmap's coordinates to columns and rows of its bits: with bounds starting at 10, a
    // source at 14 starts in column 4.
    source.x -= whole.x;
    source.y -= whole.y;
    // The owner writes an overlay bitmap between LockBits and UnlockBits; the
    // same lock keeps it still while it is read here.
    BBitmap* shared = const_cast<BBitmap*>(b);
    if (shared->LockBits() != B_OK)
        return true;
    const uint8* bits = (const uint8*)b->Bits();
    int32 bytesPerRow = b->BytesPerRow();
    bool ok = true;
    if (b->ColorSpace() == B_RGB32) {
        // As wide as a row with its padding, so SDL takes the rows as they are.
        int32 width = bytesPerRow / 4;
        if (fits(width, whole.h, fMaxTextureWidth, fMaxTextureHeight)) {
            // Just the source's rows are sent, but to their place in a texture as tall as the
            // bitmap, so `source` holds for the texture too.
            SDL_Rect rows{0, source.y, width, source.h};
            ok = MakeOverlayTexture(B_RGB32, width, whole.h) &&
                 SDL_UpdateTexture(fOverlay, &rows, bits + (size_t)source.y * bytesPerRow,
                                   bytesPerRow) == 0;
            fShowOverlay = ok;
        }
    } else if (fits(source.w, source.h, fMaxTextureWidth, fMaxTextureHeight)) {
        // No renderer takes 16-bit pixels; they are widened once, the kit's way.
        ok = MakeOverlayTexture(B_RGB16, source.w, source.h);
        for (int32 y = 0; ok && y < source.h; y++) {
            const uint16* in =
                (const uint16*)(bits + (size_t)(source.y + y) * bytesPerRow) + source.x;
            uint32* out = &fOverlayRows[(size_t)y * source.w];
            for (int32 x = 0; x < source.w; x++)
                out[x] = rgb16_to_word(in[x]);
        }
        ok = ok && SDL_UpdateTexture(fOverlay, nullptr, fOverlayRows.data(), source.w * 4) == 0;
        // This texture holds the source part alone, so it is drawn from its corner.
        source.x = source.y = 0;
        fShowOverlay = ok;
    }
    // Reached on failure too: once the lock is held, nothing above returns.
    shared->UnlockBits();
    fSource = source;
    fDest = dest;
    return ok;
}

// Draws from back to front: black, the key colour over the window's area, the overlay, then the
// window's own pixels. Black stays visible around the area when the native window is larger.
bool OverlayCompositor::Present(const Placement& placement)
{
    if (!fContent)
        return true;
    int32 scale = placement.scale;
    SDL_Rect area{placement.left, placement.top, fContentWidth * scale, fContentHeight * scale};
    // Key-coloured pixels the overlay does not reach show as themselves.
    bool ok = SDL_SetRenderDrawColor(fRenderer, 0, 0, 0, 255) == 0 &&
              SDL_RenderClear(fRenderer) == 0 &&
              SDL_SetRenderDrawColor(fRenderer, (fKey >> 16) & 0xff, (fKey >> 8) & 0xff,
                                     fKey & 0xff, 255) == 0 &&
              SDL_RenderFillRect(fRenderer, &area) == 0;
    if (ok && fShowOverlay) {
        // Window coordinates to native ones: with the area at 100 and a scale of 2, an overlay at
        // 10 that is 50 wide lands at 120 and is 100 wide.
        SDL_Rect dest{area.x + fDest.x * scale, area.y + fDest.y * scale, fDest.w * scale,
                      fDest.h * scale};
        // The overlay may reach past the window, and the clip keeps it off the black surround. It
        // is lifted again so that later drawing is whole.
        ok = SDL_RenderSetClipRect(fRenderer, &area) == 0 &&
             SDL_RenderCopy(fRenderer, fOverlay, &fSource, &dest) == 0 &&
             SDL_RenderSetClipRect(fRenderer, nullptr) == 0;
    }
    ok = ok && SDL_RenderCopy(fRenderer, fContent, nullptr, &area) == 0;
    // A frame is shown once the steps above have all worked, so a half-drawn one never appears.
    if (ok)
        SDL_RenderPresent(fRenderer);
    return ok;
}

} // namespace kit_private
