#pragma once
// A movie file being written: a descriptor opened at once (so that a path
// that cannot be written is told before anything starts), wrapped for the
// muxer, with the bytes written counted and the reason of a failed write kept.

#include <atomic>
#include <string>

#include "SupportDefs.h"

struct AVIOContext;

namespace kit_private
{

class FileOutput
{
public:
    FileOutput() = default;
    ~FileOutput();
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    // Creates the file, or empties the one that is there.
    status_t Open(const std::string& path);
    // The muxer's output; size counts the bytes of the file.
    status_t Context(std::atomic<int64>* size, AVIOContext** context);
    // Flushes and closes; the first error met on the way.
    status_t Close();

private:
    static int WritePacket(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

    int fFd = -1;
    AVIOContext* fContext = nullptr;
    std::atomic<int64>* fSize = nullptr;
    int64 fPosition = 0;
    int64 fEnd = 0;
};

} // namespace kit_private
