#pragma once
// Frame memory against a guard page: every buffer the bridge gives an
// effect ends where an inaccessible page begins (or, in the other mode,
// starts where one ends), so a read or write past the frame faults at once
// even in an effect built without the sanitizers.

#include <cstddef>

enum class GuardSide { kAfter, kBefore };

// Makes frame_memory() hand out guarded buffers on the given side, and
// keeps the effects from writing into host bitmaps, which are not guarded.
void use_guarded_frame_memory(GuardSide side);
