/*
 * Writes a configuration into a private temporary directory, runs nginx on it through ToolProcess,
 * and follows its progress by the files it writes there. Start waits for the pid file and
 * WaitForLog for text in the error log; both use inotify only to wake early and decide by looking
 * at the file itself. The directory and the port outlast Kill and Stop, so the same object can be
 * started again at the same URL.
 */
#include "RtmpServer.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/inotify.h>
#include <unistd.h>

#include "LocalPort.h"

namespace testservers
{

namespace
{

constexpr const char* kModule = "/usr/lib/nginx/modules/ngx_rtmp_module.so";
constexpr int kStartTimeoutMs = 10000;

std::string NginxPath()
{
    for (const char* candidate : {"/usr/sbin/nginx", "/usr/bin/nginx"}) {
        if (access(candidate, X_OK) == 0)
            return candidate;
    }
    return "";
}

std::string ReadAll(const std::string& path)
{
    // A file that is missing or cannot be read gives an empty string.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

RtmpServer::RtmpServer()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tc-rtmp-XXXXXX";
    // mkdtemp replaces the X's in the string itself. If it fails, fDirectory stays empty and Start
    // reports that.
    if (mkdtemp(pattern.data()))
        fDirectory = pattern;
}

RtmpServer::~RtmpServer()
{
    // nginx must have ended before its directory is removed, as it still writes its logs there.
    Stop();
    std::error_code ignored;
    if (!fDirectory.empty())
        std::filesystem::remove_all(fDirectory, ignored);
}

std::string RtmpServer::Missing()
{
    if (NginxPath().empty())
        return "nginx is not installed (Debian's nginx package)";
    if (access(kModule, R_OK) != 0)
        return "nginx's RTMP module is not installed (Debian's libnginx-mod-rtmp package)";
    return "";
}

bool RtmpServer::Start(std::string* error)
{
    std::string missing = Missing();
    if (!missing.empty() || fDirectory.empty()) {
        *error = missing.empty() ? "no temporary directory" : missing;
        return false;
    }
    // Chosen once and then kept, so a restart serves the URLs already handed out.
    if (fPort == 0)
        fPort = FreeLocalPort();
    if (fPort == 0) {
        *error = "no free port on 127.0.0.1";
        return false;
    }
    std::string pidPath = fDirectory + "/nginx.pid";
    // A pid file left by a killed run would make the wait below end before the new nginx listens.
    unlink(pidPath.c_str());
    std::ofstream(fDirectory + "/nginx.conf")
        << "load_module " << kModule << ";\n"
        << "daemon off;\n"
        << "master_process off;\n"
        << "worker_processes 1;\n"
        << "pid " << pidPath << ";\n"
        << "error_log " << fDirectory << "/error.log info;\n"
        << "events { worker_connections 64; }\n"
        << "rtmp {\n"
        << "    server {\n"
        << "        listen 127.0.0.1:" << fPort << ";\n"
        << "        application live { live on; record off; play_restart on; }\n"
        << "    }\n"
        << "}\n";

    // nginx writes its pid file once it listens: wait for that file.
    int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // The watch is set before nginx starts, so a pid file written at once still wakes the poll.
    if (watch < 0 ||
        inotify_add_watch(watch, fDirectory.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        *error = "inotify failed";
        if (watch >= 0)
            close(watch);
        return false;
    }
    if (!fProcess.Start(
            NginxPath(),
            {"-p", fDirectory, "-c", fDirectory + "/nginx.conf", "-e", fDirectory + "/error.log"},
            fDirectory + "/output.log", error)) {
        close(watch);
        return false;
    }
    bool listening = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // Looks for the file before sleeping, since it may already be there.
        if (access(pidPath.c_str(), F_OK) == 0) {
            listening = true;
            break;
        }
        if (!fProcess.Running())
            break;
        pollfd ready = {watch, POLLIN, 0};
        // Sleeps at most 100 ms, so an nginx that ended without a pid file is noticed by the
        // Running check soon after.
        if (poll(&ready, 1, 100) > 0) {
            char events[4096];
            // Empties the queue, or the next poll would return at once. The descriptor is
            // non-blocking, so the read fails when nothing is left.
            while (read(watch, events, sizeof events) > 0) {
            }
        }
    }
    close(watch);
    if (!listening) {
        *error = "nginx did not start: " + Log();
        // Also ends an nginx that is still running but ran out of time.
        fProcess.Kill();
    }
    return listening;
}

void RtmpServer::Kill()
{
    fProcess.Kill();
}

void RtmpServer::Stop()
{
    fProcess.Stop();
}

std::string RtmpServer::Url(const std::string& stream) const
{
    return "rtmp://127.0.0.1:" + std::to_string(fPort) + "/live/" + stream;
}

bool RtmpServer::WaitForLog(const std::string& text, int timeoutMs) const
{
    std::string path = fDirectory + "/error.log";
    int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0)
        return false;
    inotify_add_watch(watch, path.c_str(), IN_MODIFY);
    bool found = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // The whole log is read each time, so text logged before the call counts too.
        if (ReadAll(path).find(text) != std::string::npos) {
            found = true;
            break;
        }
        pollfd ready = {watch, POLLIN, 0};
        if (poll(&ready, 1, 100) > 0) {
            char events[4096];
            while (read(watch, events, sizeof events) > 0) {
            }
        }
    }
    close(watch);
    // One last look catches text that came as the time ran out, and gives a timeout of 0 a real
    // check.
    return found || ReadAll(path).find(text) != std::string::npos;
}

std::string RtmpServer::Log() const
{
    return ReadAll(fDirectory + "/error.log") + ReadAll(fDirectory + "/output.log");
}

} // namespace testservers
