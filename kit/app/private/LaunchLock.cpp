/*
 * Holds an flock for as long as the object keeps its descriptor open. Acquire opens or creates the
 * file, locks it without waiting, and accepts the lock only if the name still leads to that file.
 * The destructor removes the file and then lets go.
 */
#include "private/LaunchLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Errors.h"
#include "private/RuntimeDirectory.h"

namespace kit_private
{

LaunchLock::~LaunchLock()
{
    // Only a successful Acquire sets fFd, so a refused start never removes the holder's file.
    if (fFd < 0)
        return;
    // Removed while still locked: after the close, another start could lock this very file and
    // then lose its name.
    unlink(fPath.c_str());
    close(fFd);
}

status_t LaunchLock::Acquire(const std::string& signature, const std::string& displayName,
                             std::string* error)
{
    std::string why;
    std::string directory;
    int dir = open_runtime_directory(true, &directory, &why);
    if (dir < 0) {
        *error = "TapiocaCircus: cannot keep the launch lock in " + directory + ": " + why +
                 "; set XDG_RUNTIME_DIR to a directory only you can enter";
        return B_PERMISSION_DENIED;
    }

    std::string name = "kit-launch-" + instance_name(signature, displayName) + ".lock";
    std::string path = directory + "/" + name;
    // The file is removed at exit; a lock taken on a file that was removed
    // meanwhile guards nothing, so it is taken again on the new file.
    for (;;) {
        // O_CLOEXEC keeps programs started from here from inheriting the descriptor, and with it
        // the lock.
        int fd = openat(dir, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            *error = "TapiocaCircus: cannot open the launch lock " + path + ": " + strerror(errno);
            close(dir);
            return B_PERMISSION_DENIED;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Saved first, because close may change errno.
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
        // When the holder quits between openat and flock, the name is gone or leads to another
        // inode, and the loop starts over.
        if (fstat(fd, &held) == 0 && fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            close(dir);
            fFd = fd;
            fPath = path;
            fDirectory = directory;
            return B_OK;
        }
        close(fd);
    }
}

} // namespace kit_private
