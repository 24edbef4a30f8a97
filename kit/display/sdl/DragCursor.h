#pragma once
// The drag image shown as the pointer while a drag lasts. Display thread only.

#include <SDL.h>

#include "private/WindowStack.h"

namespace kit_private
{

class DragCursor
{
public:
    DragCursor() = default;
    DragCursor(const DragCursor&) = delete;
    DragCursor& operator=(const DragCursor&) = delete;

    // Shows the image of `drag` when a drag begins and the default pointer
    // once it ends (`drag` null).
    void Follow(const DragState* drag);
    // Frees the cursor; call before SDL shuts down.
    void Free();

private:
    SDL_Cursor* fCursor = nullptr;
    bool fShown = false;
};

} // namespace kit_private
