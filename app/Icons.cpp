/*
 * Loads a palette icon by id as raw bytes copied into a new bitmap the caller owns, or transparent
 * pixels when no resource is found.
 */
#include "Icons.h"

#include <cstring>

#include <Bitmap.h>
#include <Resources.h>

BBitmap* load_icon(int32 id)
{
    BBitmap* icon = new BBitmap(BRect(0, 0, 31, 31), B_CMAP8);
    size_t size = 0;
    BResources resources;
    const void* data = resources.LoadResource(B_ICON_RESOURCE, id, &size);
    if (data != nullptr)
        icon->SetBits(data, static_cast<int32>(size), 0, B_CMAP8);
    else
        std::memset(icon->Bits(), B_TRANSPARENT_MAGIC_CMAP8, icon->BitsLength());
    return icon;
}
