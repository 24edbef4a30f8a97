#pragma once
// What the set-up keeper asks of the patch bay, which answers each at once.

#include <SupportDefs.h>

enum : uint32 {
    // Take every plug-in out, as dragging each out would. Answered when the
    // unload requests have gone out.
    SETUP_EMPTY_PATCH_BAY = 'SUem',
    // What the patch bay holds: PatchBayContents::AddTo in the reply.
    SETUP_GET_CONTENTS = 'SUct',
    // The set-up now open or just saved: "path" string, the file that
    // "Save Set-up" writes again.
    SETUP_CURRENT_FILE = 'SUcf',
};
