#pragma once
// Add-on images: shared libraries loaded at run time.

#include "SupportDefs.h"

typedef int32 image_id;

enum {
    B_SYMBOL_TYPE_DATA = 0x1,
    B_SYMBOL_TYPE_TEXT = 0x2,
    B_SYMBOL_TYPE_ANY = 0x5,
};

// A negative id for any file that is not a loadable library.
image_id load_add_on(const char* path);
status_t unload_add_on(image_id image);
status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location);
