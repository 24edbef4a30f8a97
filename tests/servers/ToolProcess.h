#pragma once
// A helper program that a test runs beside itself (nginx, the ffmpeg tool):
// started with its arguments, its standard error kept in a file, waited for
// without polling (through a pidfd, Linux 5.3 and later), killed at the
// end if it is still there.

#include <string>
#include <vector>

namespace testservers
{

class ToolProcess
{
public:
    ToolProcess() = default;
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    // Runs program (looked up on PATH) with arguments (argv[0] excluded);
    // its standard input is empty, its output goes to stderrPath too. False
    // with the reason in *error when it cannot be started.
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& stderrPath, std::string* error);
    bool Running();
    // Waits up to timeoutMs for the program to end; true with its exit
    // status (-1 when a signal ended it) if it did.
    bool Wait(int timeoutMs, int* exitStatus = nullptr);
    // Ends it at once, as a crash would.
    void Kill();
    // Asks it to end (SIGTERM) and waits up to timeoutMs, then kills it.
    void Stop(int timeoutMs = 5000);
    int Pid() const { return fPid; }

private:
    void Reap(int status);

    int fPid = -1;
    int fPidFd = -1;
    int fExitStatus = 0;
};

} // namespace testservers
