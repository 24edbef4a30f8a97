#pragma once
// A buffer for a library to write into that ends where an inaccessible page
// begins, so that a write past its end faults at once, even from code no
// sanitizer instruments. The bytes before its start (the rest of its first
// page) are filled with a pattern, so a write before it shows too.

#include <cstddef>
#include <cstdint>

namespace clipmaker
{

class GuardedBuffer
{
public:
    explicit GuardedBuffer(size_t size);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    bool Valid() const { return fData != nullptr; }
    uint8_t* Data() const { return fData; }
    size_t Size() const { return fSize; }

    // Fills the buffer with the pattern again.
    void Reset() const;
    bool SlackIntact() const;
    bool DataUntouched() const;

    static constexpr uint8_t kPattern = 0xa5;

private:
    size_t fSize;
    size_t fMappedSize = 0;
    uint8_t* fBase = nullptr;
    uint8_t* fData = nullptr;
};

} // namespace clipmaker
