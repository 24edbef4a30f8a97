#include "GuardedBuffer.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace clipmaker
{

namespace
{

bool AllPattern(const uint8_t* bytes, size_t count)
{
    return std::all_of(bytes, bytes + count,
                       [](uint8_t b) { return b == GuardedBuffer::kPattern; });
}

} // namespace

GuardedBuffer::GuardedBuffer(size_t size) : fSize(size)
{
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    size_t rounded = std::max<size_t>((size + page - 1) / page * page, page);
    fMappedSize = rounded + page;
    void* base =
        mmap(nullptr, fMappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return;
    fBase = static_cast<uint8_t*>(base);
    if (mprotect(fBase + rounded, page, PROT_NONE) != 0) {
        munmap(fBase, fMappedSize);
        fBase = nullptr;
        return;
    }
    fData = fBase + (rounded - size);
    std::memset(fBase, kPattern, rounded);
}

GuardedBuffer::~GuardedBuffer()
{
    if (fBase)
        munmap(fBase, fMappedSize);
}

void GuardedBuffer::Reset() const
{
    std::memset(fData, kPattern, fSize);
}

bool GuardedBuffer::SlackIntact() const
{
    return AllPattern(fBase, (size_t)(fData - fBase));
}

bool GuardedBuffer::DataUntouched() const
{
    return AllPattern(fData, fSize);
}

} // namespace clipmaker
