#pragma once
// A movie being written, to a file or to a stream's far end: its tracks'
// encoders, and a writing thread that muxes their packets. For a stream,
// the thread connects, and when the far end goes away it waits (a quarter
// second, doubling to five seconds) and connects again, while the tracks
// drop the frames handed in meanwhile; after it reconnects, each track
// starts again at a key frame. Nothing here waits on the caller's thread.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MediaDefs.h"
#include "MediaFormats.h"
#include "private/FileOutput.h"
#include "private/WritableFormats.h"
#include "private/WriteProgress.h"

struct AVFormatContext;
struct AVPacket;

namespace kit_private
{

class PacketQueue;
class TrackEncoder;

class MovieWriter
{
public:
    explicit MovieWriter(const WritableFormat& format);
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    status_t OpenFile(const std::string& path);
    status_t OpenUrl(const std::string& url);

    // A track, also when it cannot be written: its InitCheck says why.
    std::shared_ptr<TrackEncoder> CreateTrack(const WritableCodec* codec, media_format* format);
    status_t CommitHeader();
    status_t Close();
    status_t Stats(media_write_stats* stats) const;

private:
    void Run();
    status_t Connect();
    status_t Pump();
    status_t WritePacket(AVPacket* packet);
    status_t WriteTrailer();
    void Disconnect();
    void Lose(status_t why);
    bool BackOff(int attempt);
    void Arm(bigtime_t timeoutUs);
    static int Interrupted(void* opaque);

    const WritableFormat& fFormat;
    bool fStreaming = false;
    std::string fUrl;
    std::string fScheme;
    FileOutput fFile;
    status_t fOpenStatus = B_NO_INIT;

    std::vector<std::shared_ptr<TrackEncoder>> fTracks;
    std::vector<TrackEncoder*> fWritten; // the good ones, in stream order
    std::unique_ptr<PacketQueue> fPackets;
    WriteProgress fProgress;

    AVFormatContext* fMuxer = nullptr;
    std::vector<bool> fAwaitingKey;
    int64 fEarlierBytes = 0; // what earlier connections sent

    std::thread fThread;
    std::mutex fLock;
    std::condition_variable fWake;
    bool fClosing = false;
    std::atomic<bool> fCommitted{false};
    bool fClosed = false;
    status_t fCloseStatus = B_OK;
    // The interrupt callback gives up a blocking network call after these.
    std::atomic<bigtime_t> fDeadline{0};
    std::atomic<bigtime_t> fGiveUpAt{0};
};

} // namespace kit_private
