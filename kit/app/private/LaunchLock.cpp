#include "private/LaunchLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Errors.h"

namespace kit_private
{

namespace
{

std::string file_part(const std::string& text)
{
    std::string part;
    for (char c : text)
        part += isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' ? c : '_';
    return part;
}

// Opens `path` if it is a directory of this user's that nobody else may
// enter, without following a link; -1 with `why` otherwise.
int open_private_directory(const std::string& path, std::string* why)
{
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *why = errno == ELOOP || errno == ENOTDIR ? "it is a link or not a directory"
                                                  : strerror(errno);
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        *why = strerror(errno);
    } else if (info.st_uid != geteuid()) {
        *why = "it belongs to another user";
    } else if ((info.st_mode & 077) != 0) {
        char mode[8];
        snprintf(mode, sizeof(mode), "%04o", (unsigned)(info.st_mode & 07777));
        *why = std::string("other users may enter it (mode ") + mode + ")";
    } else {
        return fd;
    }
    close(fd);
    return -1;
}

} // namespace

LaunchLock::~LaunchLock()
{
    if (fFd < 0)
        return;
    unlink(fPath.c_str());
    close(fFd);
}

status_t LaunchLock::Acquire(const std::string& signature, const std::string& displayName,
                             std::string* error)
{
    std::string why;
    std::string directory;
    int dir = -1;
    if (const char* runtime = getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        directory = runtime;
        dir = open_private_directory(directory, &why);
    }
    if (dir < 0) {
        const char* tmp = getenv("TMPDIR");
        directory =
            std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/kit-" + std::to_string(geteuid());
        if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
            why = strerror(errno);
        else
            dir = open_private_directory(directory, &why);
        if (dir < 0) {
            *error = "TapiocaCircus: cannot keep the launch lock in " + directory + ": " + why +
                     "; set XDG_RUNTIME_DIR to a directory only you can enter";
            return B_PERMISSION_DENIED;
        }
    }

    std::string name = "kit-launch-" + file_part(signature);
    if (!displayName.empty())
        name += "-on-" + file_part(displayName);
    name += ".lock";
    std::string path = directory + "/" + name;
    // The file is removed at exit; a lock taken on a file that was removed
    // meanwhile guards nothing, so it is taken again on the new file.
    for (;;) {
        int fd = openat(dir, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            *error = "TapiocaCircus: cannot open the launch lock " + path + ": " + strerror(errno);
            close(dir);
            return B_PERMISSION_DENIED;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int reason = errno;
            close(fd);
            close(dir);
            if (reason == EWOULDBLOCK)
                return B_ALREADY_RUNNING;
            *error = "TapiocaCircus: cannot lock " + path + ": " + strerror(reason);
            return B_ERROR;
        }
        struct stat held;
        struct stat named;
        if (fstat(fd, &held) == 0 && fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            close(dir);
            fFd = fd;
            fPath = path;
            return B_OK;
        }
        close(fd);
    }
}

} // namespace kit_private
