/*
 * Starts a command with posix_spawnp, drains its output through a pipe until it ends, then reaps
 * it for the exit status and CPU time.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool run_child(const std::vector<std::string>& arguments, std::string* output, double* cpuSeconds)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    std::vector<std::string> all = arguments;
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    // posix_spawnp finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before the read loop: while it stayed open, read would
    // never report the end of the output.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return false;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        output->append(buffer, size_t(n));
    close(out[0]);
    int status;
    rusage usage;
    // wait4 also fills in the child's resource usage; a wait interrupted by a signal is repeated.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    *cpuSeconds = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6 +
                  double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
