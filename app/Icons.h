#pragma once
// The program's 32 x 32 palette icons, from its resources.

#include <SupportDefs.h>

class BBitmap;

enum {
    ICON_SOURCE = 1,
    ICON_MIXER = 2,
    ICON_FILTER = 3,
    ICON_OUTPUT = 4,
};

// A new B_CMAP8 bitmap (0, 0, 31, 31) holding the icon; fully transparent
// when the program was built without resources.
BBitmap* load_icon(int32 id);
