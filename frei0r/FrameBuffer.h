#pragma once
// One frame of 32-bit pixels in memory from frame_memory(); empty when the
// memory could not be had.

#include <cstddef>

#include "SupportDefs.h"

class FrameBuffer
{
public:
    FrameBuffer() = default;
    explicit FrameBuffer(size_t words);
    ~FrameBuffer();
    FrameBuffer(FrameBuffer&& other) noexcept;
    FrameBuffer& operator=(FrameBuffer&& other) noexcept;
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    uint32* Words() const { return fWords; }
    size_t Count() const { return fCount; }

private:
    uint32* fWords = nullptr;
    size_t fCount = 0;
};
