#pragma once
// A small file system of the test's own: a child process gets a mount
// namespace (inside a user namespace when it is not root, so no privilege
// is needed), mounts a tmpfs of the given size on a fresh directory, and
// runs the body there. The body returns "" or what went wrong.

#include <functional>
#include <string>

namespace writertest
{

struct MountResult {
    bool ran = false;
    std::string skipReason; // why no file system could be had
    std::string failures;   // what the body returned
};

MountResult RunOnPrivateTmpfs(size_t bytes, bool readOnly,
                              const std::function<std::string(const std::string& directory)>& body);

} // namespace writertest
