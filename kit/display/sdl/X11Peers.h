#pragma once
// Living beside other X clients: errors about their windows, and the data
// a drop leaves behind.

#include <SDL.h>

namespace kit_private
{

// Reports X errors on standard error instead of ending the program, as
// Xlib's own handler does. A peer that goes away in the middle of a
// conversation (a drag source that exits right after its drop) makes the
// server answer our next message to it with an error; that must cost the
// conversation, not the program. Call before SDL opens its connection, and
// again once it has.
void survive_x_errors();

// SDL reads dropped files from a property of the target window that it
// never deletes, so a drop whose source vanished before sending its data
// would deliver the previous drop's files again. Deletes it; call after
// each drop. Does nothing off X11.
void forget_drop_data(SDL_Window* window);

} // namespace kit_private
