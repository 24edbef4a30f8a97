#pragma once
// A "which" that names a source slot means slot 1 ("Source 2") when it is
// non-zero and slot 0 ("Source 1") when it is zero, in every message.

#include <SupportDefs.h>

inline int32 slot_of(int32 which)
{
    return which != 0 ? 1 : 0;
}
