#pragma once
// nginx with its RTMP module (Debian's nginx and libnginx-mod-rtmp) as a
// media server for tests: one process, listening on 127.0.0.1 only, on a
// port picked free; its configuration, prefix, pid file and logs live in a
// temporary directory of its own, removed with the object.
//
//   testservers::RtmpServer server;
//   std::string error;
//   if (!server.Start(&error)) GTEST_SKIP() << error;   // nginx missing
//   publish to server.Url("show"), pull from the same URL (application "live");
//   server.WaitForLog("play: name='show'", 5000) tells that a player joined
//   server.Kill();  server.Start(&error);   // a crash, and back on the same port
//
// Start returns once nginx listens (it writes its pid file after binding).
// A player may join before the publisher; it is told when publishing
// starts and stops, so the ffmpeg tool pulling ends with the stream.

#include <string>

#include "ToolProcess.h"

namespace testservers
{

class RtmpServer
{
public:
    RtmpServer();
    ~RtmpServer();
    RtmpServer(const RtmpServer&) = delete;
    RtmpServer& operator=(const RtmpServer&) = delete;

    // Why nginx or its RTMP module cannot be had here, or "".
    static std::string Missing();

    // Starts nginx (again, on the same port, after Kill or Stop).
    bool Start(std::string* error);
    // Ends it at once, as a crash would: the connections drop.
    void Kill();
    void Stop();
    bool Running() { return fProcess.Running(); }

    int Port() const { return fPort; }
    // rtmp://127.0.0.1:<port>/live/<stream>
    std::string Url(const std::string& stream) const;
    std::string Log() const;
    // Waits up to timeoutMs for nginx to log text (at level info it logs
    // "play: name='<stream>'" when a player joins, "publish: name=..." when
    // a publisher does).
    bool WaitForLog(const std::string& text, int timeoutMs) const;

private:
    std::string fDirectory;
    int fPort = 0;
    ToolProcess fProcess;
};

} // namespace testservers
