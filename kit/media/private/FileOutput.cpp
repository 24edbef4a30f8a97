/*
 * Gives libavformat an AVIOContext whose callbacks write to a file descriptor. Open must succeed
 * before Context. WritePacket writes the context's buffer at fPosition, and Seek moves only that
 * number, as pwrite takes its offset with each call. fEnd, the farthest byte written, is the size
 * told to the muxer and the counter.
 */
#include "private/FileOutput.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ErrnoStatus.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace kit_private
{

namespace
{

constexpr int kBufferBytes = 1 << 20;

} // namespace

FileOutput::~FileOutput()
{
    Close();
}

status_t FileOutput::Open(const std::string& path)
{
    if (path.empty())
        return B_ENTRY_NOT_FOUND;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return status_for_errno(errno);
    struct stat info;
    // Only a regular file will do: pwrite fails on a pipe.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return B_FILE_ERROR;
    }
    fFd = fd;
    return B_OK;
}

status_t FileOutput::Context(std::atomic<int64>* size, AVIOContext** context)
{
    if (fFd < 0)
        return B_NO_INIT;
    if (!fContext) {
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
        if (!buffer)
            return B_NO_MEMORY;
        fContext = avio_alloc_context(buffer, kBufferBytes, 1, this, nullptr, WritePacket, Seek);
        if (!fContext) {
            // The context owns the buffer only once it was made.
            av_free(buffer);
            return B_NO_MEMORY;
        }
    }
    fSize = size;
    *context = fContext;
    return B_OK;
}

status_t FileOutput::Close()
{
    status_t status = B_OK;
    if (fContext) {
        // The flush calls WritePacket, so the descriptor and the size counter must still be there.
        avio_flush(fContext);
        // Values above -4096 are negated errno numbers, such as -28 for ENOSPC on Linux; FFmpeg's
        // own codes lie far below and become B_IO_ERROR.
        if (fContext->error < 0)
            status = fContext->error > -4096 ? status_for_errno(-fContext->error) : B_IO_ERROR;
        // Freed through the context, which may have replaced the buffer it was given;
        // avio_context_free leaves the buffer alone.
        av_freep(&fContext->buffer);
        avio_context_free(&fContext);
    }
    if (fFd >= 0) {
        if (close(fFd) != 0 && status == B_OK)
            status = status_for_errno(errno);
        fFd = -1;
    }
    return status;
}

int FileOutput::WritePacket(void* opaque, uint8_t* buffer, int size)
{
    auto* self = static_cast<FileOutput*>(opaque);
    int done = 0;
    while (done < size) {
        ssize_t written = pwrite(self->fFd, buffer + done, size - done, self->fPosition);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return AVERROR(errno);
        }
        // Without progress the loop would never end, so this counts as a full disk.
        if (written == 0)
            return AVERROR(ENOSPC);
        done += (int)written;
        self->fPosition += written;
    }
    // Rewriting a header at 0 in a file of 5000 bytes leaves the size at 5000.
    if (self->fPosition > self->fEnd) {
        self->fEnd = self->fPosition;
        if (self->fSize)
            self->fSize->store(self->fEnd, std::memory_order_relaxed);
    }
    return size;
}

int64_t FileOutput::Seek(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<FileOutput*>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return self->fEnd;
    case SEEK_SET:
        self->fPosition = offset;
        break;
    case SEEK_CUR:
        self->fPosition += offset;
        break;
    case SEEK_END:
        self->fPosition = self->fEnd + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (self->fPosition < 0)
        return AVERROR(EINVAL);
    return self->fPosition;
}

} // namespace kit_private
