#pragma once
// Add-on images: shared libraries loaded at run time.

#include "SupportDefs.h"

typedef int32 image_id;

enum {
    B_SYMBOL_TYPE_DATA = 0x1,
    B_SYMBOL_TYPE_TEXT = 0x2,
    B_SYMBOL_TYPE_ANY = 0x5,
};

// A negative id for any file that is not a loadable library (a text file, a
// directory, a missing file). Every load gets a new id; each must be unloaded.
image_id load_add_on(const char* path);
// Why the calling thread's last load_add_on failed, in the loader's own
// words (the dynamic linker's message, or what was wrong with the file);
// empty after a load that worked.
const char* load_add_on_error();
status_t unload_add_on(image_id image);
// Finds a symbol defined by the image itself (not by a library it depends
// on), by its plain name; B_MISSING_SYMBOL if there is none of that type.
status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location);
