#include "SrtListener.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "LocalPort.h"

namespace testservers
{

namespace
{

constexpr int kStartTimeoutMs = 10000;
constexpr int kBindCheckMs = 10;

} // namespace

SrtListener::SrtListener()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tc-srt-XXXXXX";
    if (mkdtemp(pattern.data()))
        fDirectory = pattern;
}

SrtListener::~SrtListener()
{
    Kill();
    std::error_code ignored;
    if (!fDirectory.empty())
        std::filesystem::remove_all(fDirectory, ignored);
}

std::string SrtListener::Missing()
{
    FILE* tool = popen("ffmpeg -hide_banner -protocols 2>/dev/null", "r");
    if (!tool)
        return "the ffmpeg tool cannot be run";
    std::string text;
    char line[256];
    while (fgets(line, sizeof line, tool))
        text += line;
    pclose(tool);
    if (text.empty())
        return "the ffmpeg tool is not installed";
    return text.find("  srt\n") == std::string::npos ? "the ffmpeg tool has no SRT" : "";
}

bool SrtListener::Start(const std::vector<std::string>& outputArguments, std::string* error)
{
    if (fDirectory.empty()) {
        *error = "no temporary directory";
        return false;
    }
    if (fPort == 0)
        fPort = FreeLocalPort(true);
    if (fPort == 0) {
        *error = "no free UDP port on 127.0.0.1";
        return false;
    }
    // Late packets are taken, not dropped: a sender slowed by a sanitizer
    // sends in bursts, and a picture with a packet dropped on the way is
    // the network's loss, which the tests that compare pictures cannot tell
    // from ours.
    std::vector<std::string> arguments = {"-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                          "-i", Url() + "?mode=listener&tlpktdrop=0"};
    arguments.insert(arguments.end(), outputArguments.begin(), outputArguments.end());
    if (!fProcess.Start("ffmpeg", arguments, fDirectory + "/listener.log", error))
        return false;
    // No event tells that a UDP port was bound: the kernel's table is read
    // until it shows the port, or the tool ends.
    for (int waitedMs = 0; waitedMs < kStartTimeoutMs; waitedMs += kBindCheckMs) {
        if (Bound())
            return true;
        if (fProcess.Wait(kBindCheckMs))
            break;
    }
    *error = "the ffmpeg tool did not listen: " + Log();
    fProcess.Kill();
    return false;
}

bool SrtListener::Finish(int timeoutMs, int* status)
{
    return fProcess.Wait(timeoutMs, status);
}

void SrtListener::Kill()
{
    fProcess.Kill();
}

std::string SrtListener::Url() const
{
    return "srt://127.0.0.1:" + std::to_string(fPort);
}

std::string SrtListener::Log() const
{
    std::ifstream in(fDirectory + "/listener.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool SrtListener::Bound() const
{
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", fPort);
    std::ifstream table("/proc/net/udp");
    std::string line;
    while (std::getline(table, line)) {
        if (line.find(wanted) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace testservers
