/*
 * Forks a child that enters its own mount namespace, mounts a tmpfs and runs the caller's function
 * there, while the parent collects the outcome through a pipe. The child sends one message: "R"
 * and the function's result, or "S" and the step that failed. The parent reads the pipe to its
 * end, reaps the child, removes the directory, and then turns message and exit status into a
 * result.
 */
#include "PrivateMount.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ClipMaker.h"

namespace writertest
{

namespace
{

bool WriteFile(const char* path, const std::string& text)
{
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The kernel wants an id map in a single write, so a short write counts as failure.
    bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
    close(fd);
    return ok;
}

std::string Reason(const char* step)
{
    return std::string(step) + ": " + std::strerror(errno);
}

// In the child: the namespace and the mount; "" or why not.
std::string Enter(const std::string& directory, size_t bytes, bool readOnly)
{
    // Read before unshare: in a new user namespace the ids are unmapped and read as the overflow
    // id.
    uid_t uid = geteuid();
    gid_t gid = getegid();
    if (uid == 0) {
        if (unshare(CLONE_NEWNS) != 0)
            return Reason("unshare(CLONE_NEWNS)");
    } else {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return Reason("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
        // An unprivileged process must deny setgroups before it may write gid_map. For uid 1000
        // the map is "0 1000 1": root inside is 1000 outside, for one id.
        if (!WriteFile("/proc/self/setgroups", "deny") ||
            !WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return Reason("mapping the user namespace");
    }
    // Where / is a shared mount, the tmpfs would otherwise show up in the parent's namespace too.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return Reason("making mounts private");
    std::string options = "size=" + std::to_string(bytes);
    if (mount("tmpfs", directory.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) != 0)
        return Reason("mounting a tmpfs");
    return "";
}

} // namespace

MountResult RunOnPrivateTmpfs(size_t bytes, bool readOnly,
                              const std::function<std::string(const std::string& directory)>& body)
{
    MountResult result;
    std::string directory = clipmaker::MakeTempDir("tc-tmpfs-");
    if (directory.empty()) {
        result.failures = "no temporary directory";
        return result;
    }
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        result.failures = Reason("pipe");
        clipmaker::RemoveTree(directory);
        return result;
    }
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        std::string why = Enter(directory, bytes, readOnly);
        // An empty result still sends "R", so an empty message means the child never got this far.
        std::string message = why.empty() ? "R" + body(directory) : "S" + why;
        ssize_t ignored = write(pipeFds[1], message.data(), message.size());
        (void)ignored;
        _exit(0);
    }
    // As long as the parent held a write end, read would never report the end.
    close(pipeFds[1]);
    std::string message;
    char buffer[4096];
    ssize_t n;
    // Drained before waitpid, since a message larger than the pipe's buffer blocks the child until
    // it is read.
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0)
            message.append(buffer, n);
    }
    close(pipeFds[0]);
    int status = 0;
    if (pid > 0)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    clipmaker::RemoveTree(directory);
    if (pid < 0) {
        result.failures = Reason("fork");
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || message.empty()) {
        result.failures = "the child process died (status " + std::to_string(status) + ")";
    } else if (message[0] == 'S') {
        result.skipReason = message.substr(1);
    } else {
        result.ran = true;
        result.failures = message.substr(1);
    }
    return result;
}

} // namespace writertest
