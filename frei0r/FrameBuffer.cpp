/*
 * Each object owns one block from frame_memory(), passes it on by move, and gives it back with the
 * byte count it was requested with.
 */
#include "FrameBuffer.h"

#include <utility>

#include "FrameMemory.h"

FrameBuffer::FrameBuffer(size_t words)
{
    if (words == 0)
        return;
    fWords = static_cast<uint32*>(frame_memory().allocate(words * 4));
    fCount = fWords != nullptr ? words : 0;
}

FrameBuffer::~FrameBuffer()
{
    if (fWords != nullptr)
        frame_memory().release(fWords, fCount * 4);
}

FrameBuffer::FrameBuffer(FrameBuffer&& other) noexcept
    : fWords(std::exchange(other.fWords, nullptr)), fCount(std::exchange(other.fCount, 0))
{
}

FrameBuffer& FrameBuffer::operator=(FrameBuffer&& other) noexcept
{
    if (this != &other) {
        // Takes over the block held so far and releases it when this scope ends.
        FrameBuffer old(std::move(*this));
        fWords = std::exchange(other.fWords, nullptr);
        fCount = std::exchange(other.fCount, 0);
    }
    return *this;
}
