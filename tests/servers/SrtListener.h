#pragma once
// The ffmpeg tool as an SRT listener on 127.0.0.1 for tests: it waits on a
// UDP port picked free for one caller, and hands what it receives to the
// output arguments it was started with (the tool's output options and
// target, say {"-f", "rawvideo", "-pix_fmt", "bgr0", path}). It ends by
// itself when the caller hangs up. Its log and the test's outputs can go
// in Directory(), a temporary directory removed with the object.
//
//   testservers::SrtListener listener;
//   if (!listener.Start({"-f", "rawvideo", "-pix_fmt", "bgr0", listener.Directory() + "/in.raw"},
//                       &error)) ...
//   send to listener.Url() (caller mode) ... listener.Finish(5000, &status);

#include <string>
#include <vector>

#include "ToolProcess.h"

namespace testservers
{

class SrtListener
{
public:
    SrtListener();
    ~SrtListener();
    SrtListener(const SrtListener&) = delete;
    SrtListener& operator=(const SrtListener&) = delete;

    // Why the ffmpeg tool cannot listen for SRT here, or "".
    static std::string Missing();

    // Starts listening (again, on the same port, after Kill) and returns
    // once the port is bound.
    bool Start(const std::vector<std::string>& outputArguments, std::string* error);
    // Waits up to timeoutMs for the tool to end; its exit status in *status.
    bool Finish(int timeoutMs, int* status);
    void Kill();

    int Port() const { return fPort; }
    // srt://127.0.0.1:<port>, for a caller.
    std::string Url() const;
    const std::string& Directory() const { return fDirectory; }
    std::string Log() const;

private:
    bool Bound() const;

    std::string fDirectory;
    int fPort = 0;
    ToolProcess fProcess;
};

} // namespace testservers
