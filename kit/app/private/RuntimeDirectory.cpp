/*
 * Finds and opens the user's private directory and builds the names of the files kept in it.
 * XDG_RUNTIME_DIR is tried first, then the fallback under TMPDIR or /tmp, and both must pass the
 * same check. That check looks at the opened descriptor, not the path, so the directory examined
 * is the very one the caller gets. The naming functions touch no files.
 */
#include "private/RuntimeDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit_private
{

namespace
{

// Keeps letters, digits, '-' and '.', and turns the rest, '/' included, into '_': "x11-:0" becomes
// "x11-_0". Different texts can therefore give the same part.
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
        // Mode 0750 has the group bits 050 set, so it is refused and reported as "0750".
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

int open_runtime_directory(bool create, std::string* path, std::string* why)
{
    // An unset or relative value is passed over. If the directory fails the check, the fallback
    // replaces both `path` and `why`.
    if (const char* runtime = getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        *path = runtime;
        int fd = open_private_directory(*path, why);
        if (fd >= 0)
            return fd;
    }
    const char* tmp = getenv("TMPDIR");
    *path = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/kit-" + std::to_string(geteuid());
    // A directory that already exists is no error here; the check below decides whether it can be
    // used.
    if (create && mkdir(path->c_str(), 0700) != 0 && errno != EEXIST) {
        *why = strerror(errno);
        return -1;
    }
    return open_private_directory(*path, why);
}

std::string instance_name(const std::string& signature, const std::string& displayName)
{
    // "app" on "x11-:0" gives "app-on-x11-_0", and with no display just "app".
    std::string name = file_part(signature);
    if (!displayName.empty())
        name += "-on-" + file_part(displayName);
    return name;
}

std::string instance_socket_name(const std::string& signature, const std::string& displayName)
{
    return "kit-app-" + instance_name(signature, displayName) + ".socket";
}

bool names_instance_socket(const std::string& fileName, const std::string& signature)
{
    const std::string start = "kit-app-" + instance_name(signature, std::string());
    const std::string end = ".socket";
    return fileName.size() >= start.size() + end.size() &&
           fileName.compare(0, start.size(), start) == 0 &&
           fileName.compare(fileName.size() - end.size(), end.size(), end) == 0;
}

} // namespace kit_private
