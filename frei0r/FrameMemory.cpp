/*
 * Serves frame buffers from the aligned, non-throwing operator new, so that a failed allocation
 * comes back as null and FrameBuffer stays empty.
 */
#include "FrameMemory.h"

#include <new>

namespace
{

constexpr std::align_val_t kFrameAlignment{64};

void* allocate_aligned(size_t bytes)
{
    return ::operator new(bytes, kFrameAlignment, std::nothrow);
}

void release_aligned(void* memory, size_t)
{
    ::operator delete(memory, kFrameAlignment);
}

} // namespace

FrameMemory& frame_memory()
{
    static FrameMemory memory{allocate_aligned, release_aligned, true};
    return memory;
}
