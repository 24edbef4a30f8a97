/*
 * Loads a set-up's text under a size limit, replaces a file by way of a temporary one beside it,
 * and tells a set-up from other files by its name or its first bytes. The functions share no
 * state, so none depends on another having run first. Reading and writing report failure as a
 * status with a sentence in `why`, which stays untouched on success.
 */
#include "SetupFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "SetupWriter.h"

namespace
{

std::string reason(int error)
{
    return std::strerror(error);
}

// A single write may take only part of the text, so the loop goes on from `done`: if 60 of 100
// bytes are taken, the next call offers the last 40. An empty text succeeds without a call.
bool write_all(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += size_t(wrote);
    }
    return true;
}

} // namespace

status_t read_setup_text(const std::string& path, size_t limit, std::string* text, std::string* why)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        *why = "It cannot be read: " + reason(errno) + ".";
        return B_ENTRY_NOT_FOUND;
    }
    if (!S_ISREG(info.st_mode)) {
        *why = S_ISDIR(info.st_mode) ? "It is a folder, not a set-up."
                                     : "It is a device or a pipe, not a set-up.";
        return B_BAD_VALUE;
    }
    if (size_t(info.st_size) > limit) {
        *why = "It is larger than any set-up.";
        return B_BAD_VALUE;
    }
    // Not blocking: a pipe put in the file's place since stat is refused.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = "It cannot be read: " + reason(errno) + ".";
        return B_ERROR;
    }
    struct stat opened;
    // The path may lead to another file since stat, so the check is repeated on the descriptor,
    // which stays with the file it opened.
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        close(fd);
        *why = "It is not a regular file.";
        return B_BAD_VALUE;
    }
    text->clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *why = "It cannot be read: " + reason(errno) + ".";
            close(fd);
            return B_ERROR;
        }
        if (got == 0)
            break;
        // Counted again here because the file may grow after stat. A file of exactly `limit` bytes
        // passes; one byte more is refused.
        if (text->size() + size_t(got) > limit) {
            close(fd);
            *why = "It is larger than any set-up.";
            return B_BAD_VALUE;
        }
        text->append(buffer, size_t(got));
    }
    close(fd);
    return B_OK;
}

status_t write_file_atomically(const std::string& path, const std::string& text, std::string* why)
{
    struct stat info;
    const bool replacing = stat(path.c_str(), &info) == 0;
    if (replacing && !S_ISREG(info.st_mode)) {
        *why = "A folder or a device has that name.";
        return B_BAD_VALUE;
    }
    const std::filesystem::path target(path);
    std::string folder = target.parent_path().string();
    if (folder.empty())
        folder = ".";
    // It lies in the target's own folder because rename cannot cross file systems. mkostemp
    // overwrites the X's in place, so afterwards the string holds the real name.
    std::string temporary = folder + "/." + target.filename().string() + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        *why = "The folder cannot be written to: " + reason(errno) + ".";
        return B_ERROR;
    }
    // A temporary file is the owner's alone; the set-up gets the old one's
    // permissions, or the usual ones.
    fchmod(fd, replacing ? (info.st_mode & 07777) : 0644);
    // Flushed before the rename, or a crash could leave the new name on the disk without its
    // bytes.
    const bool written = write_all(fd, text) && fsync(fd) == 0;
    // Kept because the close below may overwrite errno.
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
        unlink(temporary.c_str());
        *why = "It could not be written: " + reason(written ? errno : writeError) + ".";
        return B_ERROR;
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        unlink(temporary.c_str());
        *why = "It could not be put in place: " + reason(renameError) + ".";
        return B_ERROR;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a folder that cannot be opened or flushed does not turn
    // success into failure.
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return B_OK;
}

const char* const kSetupExtension = ".tcsetup";

// The extension alone is enough, even if no such file exists. Otherwise one read of up to 4096
// bytes is searched, not parsed, for both marks.
bool looks_like_setup(const std::string& path)
{
    const std::string extension(kSetupExtension);
    if (path.size() > extension.size() &&
        path.compare(path.size() - extension.size(), extension.size(), extension) == 0)
        return true;
    std::string head;
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    if (got <= 0)
        return false;
    head.assign(buffer, size_t(got));
    return head.find(kSetupFormatName) != std::string::npos &&
           head.find("\"format\"") != std::string::npos;
}
