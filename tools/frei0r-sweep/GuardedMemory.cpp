/*
 * Maps every buffer with inaccessible pages on both sides and places it against the chosen one.
 * use_guarded_frame_memory() installs the allocate and release pair; both read gSide, so it must
 * not change while a buffer is alive.
 */
#include "GuardedMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "FrameMemory.h"

namespace
{

GuardSide gSide = GuardSide::kAfter;

size_t page_size()
{
    static const size_t size = size_t(sysconf(_SC_PAGESIZE));
    return size;
}

size_t pages_for(size_t bytes)
{
    return (bytes + page_size() - 1) / page_size() * page_size();
}

// Layout: guard page, usable pages, guard page.
void* allocate_guarded(size_t bytes)
{
    const size_t usable = pages_for(bytes);
    const size_t total = usable + 2 * page_size();
    void* mapped = mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    uint8_t* base = static_cast<uint8_t*>(mapped);
    if (mprotect(base + page_size(), usable, PROT_READ | PROT_WRITE) != 0) {
        munmap(mapped, total);
        return nullptr;
    }
    if (gSide == GuardSide::kBefore)
        return base + page_size();
    // Frames are whole rows of multiples of 8 pixels, so the start stays 16-byte aligned.
    return base + page_size() + usable - bytes;
}

// `bytes` must be the size that was allocated, because the mapping's start is worked out from it.
void release_guarded(void* memory, size_t bytes)
{
    const size_t usable = pages_for(bytes);
    uint8_t* start = static_cast<uint8_t*>(memory);
    // With 4096-byte pages, 4800 bytes use 8192 and start 3392 into them; start + 4800 - 8192 -
    // 4096 is the mapping again.
    uint8_t* base =
        gSide == GuardSide::kBefore ? start - page_size() : start + bytes - usable - page_size();
    munmap(base, usable + 2 * page_size());
}

} // namespace

void use_guarded_frame_memory(GuardSide side)
{
    gSide = side;
    frame_memory() = FrameMemory{allocate_guarded, release_guarded, false};
}
