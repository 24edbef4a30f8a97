#pragma once
// What the remote control asks of the patch bay, as a performer's drop or
// drag-out would. The patch bay answers each with "error" (int32): B_OK,
// B_BUSY for an occupied or loading slot, B_ENTRY_NOT_FOUND for an empty one.

enum : uint32 {
    // "type", "which" int32 (for a filter: ignored, it joins the end of the
    // chain); "name", "desc" string, "index" int32 as the catalogue has them.
    TC_REMOTE_LOAD = 'rmld',
    // "type", "which" int32 (for a filter its place in the chain).
    TC_REMOTE_UNLOAD = 'rmul',
    // To the application: show the "Remote Control" window.
    TC_SHOW_REMOTE_CONTROL = 'rmcw',
};
