/*
 * Does path arithmetic on strings and asks the file system only where links matter. absolute_path
 * cleans the text first; normalize_entry then resolves the directory part, and traverse_links
 * repeats both steps for each link it follows. The string helpers expect the absolute, cleaned
 * form that absolute_path produces.
 */
#include "private/PathUtil.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "ErrnoStatus.h"
#include "StorageDefs.h"

namespace kit_private
{

namespace
{

const int kMaxLinkSteps = 32;

std::string current_directory()
{
    std::vector<char> buffer(PATH_MAX);
    if (getcwd(buffer.data(), buffer.size()) == nullptr)
        return "/";
    return buffer.data();
}

} // namespace

std::string absolute_path(const std::string& path)
{
    // Splits at slashes and rebuilds the path from the parts worth keeping: "/a//./b/" becomes
    // "/a/b", and "/" leaves no parts, so the result is put back to "/".
    std::string full = !path.empty() && path[0] == '/' ? path : current_directory() + "/" + path;
    std::string result;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos)
            end = full.size();
        std::string part = full.substr(start, end - start);
        if (!part.empty() && part != ".") {
            result += '/';
            result += part;
        }
        start = end + 1;
    }
    return result.empty() ? "/" : result;
}

bool has_dot_dot(const std::string& absolute)
{
    size_t at = absolute.find("/..");
    while (at != std::string::npos) {
        // Only a whole component counts: "/a/.." and "/../a" match, while "/..a" does not.
        if (at + 3 == absolute.size() || absolute[at + 3] == '/')
            return true;
        at = absolute.find("/..", at + 1);
    }
    return false;
}

std::string parent_of(const std::string& absolute)
{
    size_t slash = absolute.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return absolute.substr(0, slash);
}

std::string leaf_of(const std::string& absolute)
{
    if (absolute == "/")
        return "";
    size_t slash = absolute.rfind('/');
    return slash == std::string::npos ? absolute : absolute.substr(slash + 1);
}

std::string join_path(const std::string& directory, const std::string& leaf)
{
    if (leaf.empty())
        return directory;
    if (directory.empty() || directory.back() == '/')
        return directory + leaf;
    return directory + "/" + leaf;
}

status_t normalize_entry(const std::string& absolute, std::string* normalized)
{
    if (absolute.size() >= B_PATH_NAME_LENGTH)
        return B_NAME_TOO_LONG;
    std::string leaf = leaf_of(absolute);
    if (leaf.size() >= B_FILE_NAME_LENGTH)
        return B_NAME_TOO_LONG;
    // These have no leaf that could be split off and kept by name, so the whole path must exist
    // and is resolved.
    bool wholePath = absolute == "/" || leaf == "." || leaf == "..";
    const std::string& resolve = wholePath ? absolute : parent_of(absolute);
    char* real = realpath(resolve.c_str(), nullptr);
    // errno is read at once, before another call can change it.
    if (real == nullptr)
        return status_for_errno(errno);
    std::string directory(real);
    std::free(real);
    *normalized = wholePath ? directory : join_path(directory, leaf);
    return B_OK;
}

// The path is replaced at each step, so after an error it may name a link part of the way along.
status_t traverse_links(std::string* path)
{
    // Each step checks one path, so a chain of 31 links still resolves, while 32 links, or a loop,
    // end in B_LINK_LIMIT.
    for (int step = 0; step < kMaxLinkSteps; step++) {
        struct stat info;
        if (lstat(path->c_str(), &info) != 0)
            return errno == ENOENT ? B_OK : status_for_errno(errno);
        if (!S_ISLNK(info.st_mode))
            return B_OK;
        std::vector<char> target(size_t(info.st_size) + PATH_MAX);
        ssize_t length = readlink(path->c_str(), target.data(), target.size() - 1);
        if (length < 0)
            return status_for_errno(errno);
        // readlink writes no terminating NUL, so the length it returns bounds the string.
        std::string next(target.data(), size_t(length));
        // A relative target is taken from the directory of the link, not from the working
        // directory.
        if (next.empty() || next[0] != '/')
            next = join_path(parent_of(*path), next);
        status_t status = normalize_entry(absolute_path(next), path);
        if (status != B_OK)
            return status;
    }
    return B_LINK_LIMIT;
}

} // namespace kit_private
