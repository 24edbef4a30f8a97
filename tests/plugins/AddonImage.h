/*
 * Wraps the loading of an add-on, the lookup of its plug-in table and the final unloading, and
 * gives row and column access to 32-bit pixels. The constructor gets the table by calling the
 * add-on's get_plugins, and the destructor unloads the image, so table rows must not be used once
 * the object is gone.
 */
#pragma once
// An add-on loaded for the length of a test, and B_RGB32 bitmaps to feed it.

#include <gtest/gtest.h>

#include <string>

#include "Bitmap.h"
#include "TCPlugin.h"
#include "image.h"

struct AddonImage {
    image_id image = -1;
    tc_plugin** table = nullptr;

    explicit AddonImage(const std::string& path)
    {
        image = load_add_on(path.c_str());
        void* entry = nullptr;
        // A failed load or a missing symbol leaves table null, so callers check it before walking
        // the rows.
        if (image >= 0 &&
            get_image_symbol(image, "get_plugins", B_SYMBOL_TYPE_TEXT, &entry) == B_OK)
            table = reinterpret_cast<get_plugins_func>(entry)();
    }
    ~AddonImage()
    {
        if (image >= 0)
            unload_add_on(image);
    }
    // A copy would unload the same image twice.
    AddonImage(const AddonImage&) = delete;
    AddonImage& operator=(const AddonImage&) = delete;

    tc_plugin* Find(const char* name) const
    {
        for (tc_plugin** p = table; p != nullptr && *p != nullptr; p++)
            if (std::string((*p)->name) == name)
                return *p;
        return nullptr;
    }
};

inline std::string addon_path(const char* file)
{
    return std::string(TC_TEST_ADDONS_DIR) + "/" + file;
}

inline uint32* pixel(BBitmap* bitmap, int32 row, int32 column)
{
    // The row offset counts bytes, as rows may be padded, so it is added before the cast to words.
    return reinterpret_cast<uint32*>(static_cast<uint8*>(bitmap->Bits()) +
                                     row * bitmap->BytesPerRow()) +
           column;
}

inline void fill(BBitmap* bitmap, uint32 value)
{
    const int32 columns = bitmap->Bounds().IntegerWidth() + 1;
    const int32 rows = bitmap->Bounds().IntegerHeight() + 1;
    for (int32 i = 0; i < rows; i++)
        for (int32 j = 0; j < columns; j++)
            *pixel(bitmap, i, j) = value;
}
