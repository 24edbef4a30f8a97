#pragma once
// The monitor a window is on (there is one).

#include "GraphicsDefs.h"
#include "Rect.h"

class BWindow;

class BScreen
{
public:
    explicit BScreen(screen_id id = B_MAIN_SCREEN_ID);
    explicit BScreen(BWindow* window);

    // False when no display is running.
    bool IsValid() const;
    status_t InitCheck() const;
    // The whole screen in screen coordinates: (0, 0, width - 1, height - 1).
    BRect Frame() const;
    color_space ColorSpace() const;
    screen_id ID() const;

private:
    bool fValid;
};
