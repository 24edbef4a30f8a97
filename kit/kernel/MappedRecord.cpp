/*
 * Keeps a file of fixed size mapped into memory while the object lives, so that what was written
 * there outlasts a crash of the process. An exclusive flock marks the file as in use, and the
 * kernel drops it once the descriptor is gone. A normal end removes the file; ReadLeftBehind reads
 * one that stayed, and refuses while the lock is held.
 */
#include "MappedRecord.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "ErrnoStatus.h"

BMappedRecord::BMappedRecord(const char* path, size_t size)
    : fPath(path != nullptr ? path : ""), fFile(-1), fData(nullptr), fSize(size), fStatus(B_NO_INIT)
{
    if (fPath.empty() || size == 0) {
        fStatus = B_BAD_VALUE;
        return;
    }
    // O_CLOEXEC matters for the lock too, which would otherwise live on in a program started by
    // exec.
    fFile = open(fPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fFile < 0) {
        fStatus = kit_private::status_for_errno(errno);
        return;
    }
    // The lock comes first: a file someone else still holds is not ours to empty.
    if (flock(fFile, LOCK_EX | LOCK_NB) != 0 || ftruncate(fFile, 0) != 0 ||
        ftruncate(fFile, off_t(size)) != 0) {
        fStatus = errno == EWOULDBLOCK ? B_BUSY : kit_private::status_for_errno(errno);
        close(fFile);
        fFile = -1;
        return;
    }
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fFile, 0);
    if (data == MAP_FAILED) {
        fStatus = kit_private::status_for_errno(errno);
        close(fFile);
        fFile = -1;
        unlink(fPath.c_str());
        return;
    }
    fData = data;
    fStatus = B_OK;
}

BMappedRecord::~BMappedRecord()
{
    if (fStatus != B_OK)
        return;
    munmap(fData, fSize);
    // Removed while still locked: after close another process could lock the same file and would
    // then lose its name.
    unlink(fPath.c_str());
    close(fFile);
}

status_t BMappedRecord::InitCheck() const
{
    return fStatus;
}

status_t BMappedRecord::ReadLeftBehind(const char* path, std::string* bytes)
{
    int file = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0)
        return kit_private::status_for_errno(errno);
    if (flock(file, LOCK_SH | LOCK_NB) != 0) {
        // Worked out before close, which may change errno.
        const status_t status =
            errno == EWOULDBLOCK ? B_BUSY : kit_private::status_for_errno(errno);
        close(file);
        return status;
    }
    // From here on the old contents are gone, and a failed read leaves the bytes got so far.
    bytes->clear();
    char buffer[8192];
    for (;;) {
        ssize_t got = read(file, buffer, sizeof(buffer));
        if (got > 0) {
            bytes->append(buffer, size_t(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        const status_t status = got == 0 ? B_OK : kit_private::status_for_errno(errno);
        close(file);
        return status;
    }
}
