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

// Whether `path` is a directory of this user's that nobody else may enter,
// not a link; `why` says what is wrong otherwise.
bool private_directory(const std::string& path, std::string* why)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        *why = strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        *why = "it is a link or not a directory";
    } else if (info.st_uid != geteuid()) {
        *why = "it belongs to another user";
    } else if ((info.st_mode & 077) != 0) {
        char mode[8];
        snprintf(mode, sizeof(mode), "%04o", unsigned(info.st_mode & 07777));
        *why = std::string("other users may enter it (mode ") + mode + ")";
    } else {
        return true;
    }
    return false;
}

} // namespace

std::string runtime_directory(bool create, std::string* why)
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && private_directory(runtime, why))
        return runtime;
    const char* tmp = getenv("TMPDIR");
    const std::string fallback = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") +
                                 "/kit-" + std::to_string(geteuid());
    if (create && mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
        *why = fallback + ": " + strerror(errno);
        return std::string();
    }
    if (!private_directory(fallback, why)) {
        *why = fallback + ": " + *why;
        return std::string();
    }
    return fallback;
}

std::string instance_file_stem(const std::string& signature)
{
    std::string stem = "kit-app-";
    for (char c : signature)
        stem += isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' ? c : '_';
    return stem;
}

} // namespace kit_private
