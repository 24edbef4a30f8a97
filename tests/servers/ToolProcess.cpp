/*
 * Spawns a program and keeps its pid until the process has been reaped. A positive fPid means
 * there is a child still to be waited for; Wait and Kill both end in Reap, which stores the exit
 * status and clears the pid. After that the object can start another program.
 */
#include "ToolProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testservers
{

ToolProcess::~ToolProcess()
{
    Kill();
}

bool ToolProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& stderrPath, std::string* error)
{
    if (fPid > 0) {
        *error = program + " is already running";
        return false;
    }
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, so the list must be complete before they are
    // taken and must live until the spawn.
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stderrPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // Comes after descriptor 1 is opened, so both outputs share one open file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid;
    int result = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        *error = "cannot run " + program + ": " + std::strerror(result);
        return false;
    }
    fPid = pid;
    // If no pidfd can be had this is -1, and Wait then checks once without waiting.
    fPidFd = (int)syscall(SYS_pidfd_open, pid, 0);
    return true;
}

bool ToolProcess::Running()
{
    // Wait(0) reaps a child that has ended, so asking also stores its exit status.
    return fPid > 0 && !Wait(0);
}

bool ToolProcess::Wait(int timeoutMs, int* exitStatus)
{
    // Already reaped: the stored status is given again.
    if (fPid <= 0) {
        if (exitStatus)
            *exitStatus = fExitStatus;
        return true;
    }
    if (fPidFd >= 0) {
        pollfd watch = {fPidFd, POLLIN, 0};
        int ready;
        while ((ready = poll(&watch, 1, timeoutMs)) < 0 && errno == EINTR) {
        }
        if (ready == 0)
            return false;
    }
    int status = 0;
    pid_t done;
    // A readable pidfd means the child has ended, so the blocking waitpid returns promptly.
    while ((done = waitpid(fPid, &status, fPidFd >= 0 ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    if (done != fPid)
        return false;
    Reap(status);
    if (exitStatus)
        *exitStatus = fExitStatus;
    return true;
}

void ToolProcess::Kill()
{
    if (fPid <= 0)
        return;
    kill(fPid, SIGKILL);
    int status = 0;
    while (waitpid(fPid, &status, 0) < 0 && errno == EINTR) {
    }
    Reap(status);
}

void ToolProcess::Stop(int timeoutMs)
{
    if (fPid <= 0)
        return;
    kill(fPid, SIGTERM);
    if (!Wait(timeoutMs))
        Kill();
}

void ToolProcess::Reap(int status)
{
    // An exit with 3 gives 3; an end by SIGKILL gives -1.
    fExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    fPid = -1;
    if (fPidFd >= 0)
        close(fPidFd);
    fPidFd = -1;
}

} // namespace testservers
