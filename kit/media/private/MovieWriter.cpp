/*
 * Muxes encoded tracks into a file or a network stream with FFmpeg. OpenFile opens its file at
 * once, while OpenUrl only checks and records the address; tracks are then created, and
 * CommitHeader opens their encoders and starts the writing thread. That thread connects, pops
 * packets from the shared queue and writes them until the tracks have ended, and it alone touches
 * the muxer. A lost stream sends it round its connect loop again, while an error on a file ends
 * the writing.
 */
#include "private/MovieWriter.h"

#include <algorithm>
#include <pthread.h>
#include <cctype>
#include <chrono>
#include <mutex>

#include "private/PacketQueue.h"
#include "private/TrackEncoder.h"
#include "private/WriteStatus.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace kit_private
{

namespace
{

constexpr bigtime_t kConnectTimeoutUs = 5000000;
// A send that makes no progress this long means the far end is gone.
constexpr bigtime_t kSendTimeoutUs = 5000000;
// How long CloseFile lets a stream's far end take the last packets.
constexpr bigtime_t kCloseGraceUs = 2000000;
constexpr bigtime_t kFirstRetryUs = 250000;
constexpr bigtime_t kLongestRetryUs = 5000000;

// Steady time, so that a change of the wall clock can neither fire a deadline early nor hold one
// back.
bigtime_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Only the protocols a stream's URL names are allowed, so that a URL cannot
// reach a file or a subprocess through FFmpeg's other protocols.
const char* ProtocolsFor(const std::string& scheme)
{
    // rtmp runs over tcp, so the lower protocol has to be listed too, or FFmpeg refuses the nested
    // open.
    if (scheme == "rtmp")
        return "rtmp,tcp";
    if (scheme == "rtmps")
        return "rtmps,tcp,tls";
    if (scheme == "srt")
        return "srt";
    if (scheme == "udp")
        return "udp";
    return nullptr;
}

} // namespace

MovieWriter::MovieWriter(const WritableFormat& format) : fFormat(format)
{
    // Failures are reported through status codes; the encoders' chatter
    // (x264 prints its statistics at every close) would flood standard error.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
}

MovieWriter::~MovieWriter()
{
    // Close returns early the second time, so an explicit Close beforehand does no harm. Without
    // any, destroying a joinable std::thread would end the program.
    Close();
}

status_t MovieWriter::OpenFile(const std::string& path)
{
    fOpenStatus = fFile.Open(path);
    return fOpenStatus;
}

status_t MovieWriter::OpenUrl(const std::string& url)
{
    // Stays in place on the early returns below unless a more exact error replaces it, and makes
    // CreateTrack refuse its tracks and CommitHeader fail.
    fOpenStatus = B_BAD_VALUE;
    size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0 || url.size() <= colon + 3)
        return fOpenStatus;
    for (char c : url) {
        // The cast keeps bytes from 0x80 up, negative in a signed char, from counting as control
        // characters.
        if ((unsigned char)c <= ' ' || c == 0x7f)
            return fOpenStatus;
    }
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (!ProtocolsFor(scheme))
        return fOpenStatus;
    if (!StreamsOver(fFormat, scheme))
        return fOpenStatus = B_MEDIA_BAD_FORMAT;
    fStreaming = true;
    fUrl = url;
    fScheme = scheme;
    return fOpenStatus = B_OK;
}

std::shared_ptr<TrackEncoder> MovieWriter::CreateTrack(const WritableCodec* codec,
                                                       media_format* format)
{
    static const WritableCodec kNone = {0, "", "", "", AV_CODEC_ID_NONE, AV_PIX_FMT_NONE, false};
    auto track = std::make_shared<TrackEncoder>(codec ? *codec : kNone, fProgress);
    if (fOpenStatus != B_OK)
        track->Refuse(B_NO_INIT);
    else if (fCommitted)
        track->Refuse(B_NOT_ALLOWED);
    else if (!codec)
        track->Refuse(B_MEDIA_NO_HANDLER);
    else
        track->Configure(format, fFormat);
    // Refused tracks are listed as well; CommitHeader leaves them out by their InitCheck.
    fTracks.push_back(track);
    return track;
}

status_t MovieWriter::CommitHeader()
{
    if (fOpenStatus != B_OK)
        return fOpenStatus;
    if (fCommitted)
        return B_NOT_ALLOWED;
    std::vector<TrackEncoder*> written;
    for (const auto& track : fTracks) {
        if (track->InitCheck() == B_OK)
            written.push_back(track.get());
    }
    if (written.empty())
        return B_NO_INIT;
    const AVOutputFormat* muxer = av_guess_format(fFormat.muxerName, nullptr, nullptr);
    if (!muxer)
        return B_MEDIA_NO_HANDLER;
    for (TrackEncoder* track : written) {
        // Containers with global headers want the codec's parameter data in the file header rather
        // than in the packets, and an encoder must know that before it opens.
        status_t status = track->Open(muxer->flags & AVFMT_GLOBALHEADER);
        if (status != B_OK)
            return status;
    }
    // Set only once all the tracks have opened, so a failure above leaves Close nothing to finish
    // or join. From here on a track's index in fWritten is also its stream index in the packets,
    // in fAwaitingKey and in the muxer.
    fWritten = written;
    fAwaitingKey.assign(written.size(), true);
    fPackets = std::make_unique<PacketQueue>((int)written.size(), [this](const AVPacket*) {
        fProgress.framesDropped.fetch_add(1, std::memory_order_relaxed);
    });
    // The queue must exist by now, as the encoders push into it; early packets wait there until
    // the first connection is up or has failed.
    for (size_t i = 0; i < written.size(); i++)
        written[i]->Start(fPackets.get(), (int)i);
    fCommitted = true;
    fProgress.SetState(B_MEDIA_WRITE_CONNECTING);
    // Started last, since Run uses fWritten and fPackets without a lock.
    fThread = std::thread(&MovieWriter::Run, this);
    return B_OK;
}

status_t MovieWriter::Close()
{
    if (fClosed)
        return fCloseStatus;
    fClosed = true;
    if (!fCommitted) {
        fCloseStatus = fOpenStatus == B_OK ? fFile.Close() : fOpenStatus;
        fProgress.SetState(B_MEDIA_WRITE_CLOSED);
        return fCloseStatus;
    }
    {
        // Set under the lock that BackOff waits with, so the wake-up cannot fall between its test
        // and its sleep.
        std::lock_guard<std::mutex> hold(fLock);
        fClosing = true;
    }
    // Cuts short even a send whose own deadline is later: with 5 s left on that, the callback
    // still gives up after 2 s.
    if (fStreaming)
        fGiveUpAt.store(NowUs() + kCloseGraceUs);
    fWake.notify_all();
    // Every track is told to finish before the first is joined, so they wind down side by side.
    // The writing thread is joined last, because it has to keep emptying the queue, or discarding,
    // while the encoders push their last packets.
    for (TrackEncoder* track : fWritten)
        track->Finish();
    for (TrackEncoder* track : fWritten)
        track->Join();
    fThread.join();
    // Run sets the closed state only after a trailer was written and no encoder had failed;
    // otherwise the last recorded status is the result.
    fCloseStatus = fProgress.State() == B_MEDIA_WRITE_CLOSED ? B_OK : fProgress.status.load();
    return fCloseStatus;
}

status_t MovieWriter::Stats(media_write_stats* stats) const
{
    if (!stats)
        return B_BAD_VALUE;
    fProgress.Read(stats);
    // Before the commit a failed open is shown as a failed write. The figures are filled in even
    // when B_NO_INIT is returned.
    if (!fCommitted && fOpenStatus != B_OK) {
        stats->state = B_MEDIA_WRITE_FAILED;
        stats->status = fOpenStatus;
    }
    return fCommitted.load() ? B_OK : B_NO_INIT;
}

void MovieWriter::Run()
{
    pthread_setname_np(pthread_self(), "media writer");
    // Counts the tries since the stream was last live, so each new loss starts again at the
    // shortest wait.
    int attempt = 0;
    for (;;) {
        status_t status = Connect();
        if (status == B_OK) {
            if (attempt > 0) {
                fProgress.reconnections.fetch_add(1, std::memory_order_relaxed);
                // The new connection has none of the earlier pictures to build on, so each encoder
                // is asked for a key frame, and WritePacket drops what comes before it.
                for (TrackEncoder* track : fWritten)
                    track->RequestKeyFrame();
            }
            fAwaitingKey.assign(fWritten.size(), true);
            fPackets->SetDiscarding(false);
            fProgress.status.store(B_OK);
            fProgress.SetState(B_MEDIA_WRITE_LIVE);
            attempt = 0;
            status = Pump();
            if (status == B_OK)
                status = WriteTrailer();
            if (status == B_OK) {
                if (fProgress.Failure() == B_OK)
                    fProgress.SetState(B_MEDIA_WRITE_CLOSED);
                // WriteTrailer has already freed the muxer, so the Disconnect after the loop does
                // nothing in this case.
                break;
            }
        }
        Disconnect();
        // Connecting a file again would put a second header into it, so only a stream is retried.
        if (!fStreaming) {
            fProgress.Fail(status);
            break;
        }
        Lose(status);
        // An encoder's failure is final, and BackOff returns false when closing, so neither leads
        // to a new connection.
        if (fProgress.Failure() != B_OK || !BackOff(attempt++))
            break;
        fProgress.SetState(B_MEDIA_WRITE_RECONNECTING);
    }
    Disconnect();
    if (!fStreaming) {
        status_t closed = fFile.Close();
        if (closed != B_OK && fProgress.Failure() == B_OK)
            fProgress.Fail(closed);
    }
    // From here on the encoders' last packets go nowhere, and none waits.
    fPackets->SetDiscarding(true);
}

status_t MovieWriter::Connect()
{
    if (fStreaming)
        fProgress.connectionAttempts.fetch_add(1, std::memory_order_relaxed);
    // One deadline covers both opening the connection and sending the header.
    Arm(kConnectTimeoutUs);
    if (avformat_alloc_output_context2(&fMuxer, nullptr, fFormat.muxerName, nullptr) < 0 || !fMuxer)
        return B_NO_MEMORY;
    fMuxer->interrupt_callback = {Interrupted, this};
    fMuxer->avoid_negative_ts = AVFMT_AVOID_NEG_TS_MAKE_ZERO;
    AVDictionary* options = nullptr;
    int result;
    if (fStreaming) {
        fMuxer->flags |= AVFMT_FLAG_FLUSH_PACKETS;
        AVDictionary* protocol = nullptr;
        av_dict_set(&protocol, "protocol_whitelist", ProtocolsFor(fScheme), 0);
        // SRT drops what it has not sent when closed, unless told to linger.
        if (fScheme == "srt")
            av_dict_set(&protocol, "linger", "2", 0);
        result = avio_open2(&fMuxer->pb, fUrl.c_str(), AVIO_FLAG_WRITE, &fMuxer->interrupt_callback,
                            &protocol);
        av_dict_free(&protocol);
        if (result < 0)
            return StatusForAvError(result, WriteStage::kConnecting);
        // FLV's duration and file size are filled in by seeking back at the end, which a live
        // connection cannot do.
        if (fScheme.compare(0, 4, "rtmp") == 0)
            av_dict_set(&options, "flvflags", "no_duration_filesize", 0);
    } else {
        // FileOutput is given the byte counter here, which is why the other updates of
        // bytesWritten are for streams only.
        status_t status = fFile.Context(&fProgress.bytesWritten, &fMuxer->pb);
        if (status != B_OK)
            return status;
    }
    for (TrackEncoder* track : fWritten) {
        AVStream* stream = avformat_new_stream(fMuxer, nullptr);
        if (!stream || avcodec_parameters_from_context(stream->codecpar, track->Context()) < 0) {
            av_dict_free(&options);
            return B_NO_MEMORY;
        }
        // Only a wish: avformat_write_header may pick another time base, so WritePacket rescales
        // to the one the stream has by then.
        stream->time_base = track->Context()->time_base;
        stream->avg_frame_rate = track->Context()->framerate;
    }
    result = avformat_write_header(fMuxer, &options);
    av_dict_free(&options);
    if (result < 0)
        return StatusForAvError(result, fStreaming ? WriteStage::kConnecting : WriteStage::kFile);
    // avio_tell starts from zero on each connection, so the earlier ones are added: 3000 bytes
    // sent before and 500 now show as 3500.
    if (fStreaming)
        fProgress.bytesWritten.store(fEarlierBytes + avio_tell(fMuxer->pb),
                                     std::memory_order_relaxed);
    return B_OK;
}

status_t MovieWriter::Pump()
{
    AVPacket* packet = nullptr;
    while (fPackets->Pop(&packet) == PacketQueue::kPacket) {
        status_t status = WritePacket(packet);
        // A packet dropped while awaiting a key frame is freed here with its data; one that was
        // written has already given its data to the muxer.
        av_packet_free(&packet);
        if (status != B_OK)
            return status;
    }
    return B_OK;
}

status_t MovieWriter::WritePacket(AVPacket* packet)
{
    int index = packet->stream_index;
    // Each track waits for its own key frame, so one may already flow while another is still
    // dropping.
    if (fAwaitingKey[index] && !(packet->flags & AV_PKT_FLAG_KEY)) {
        fProgress.framesDropped.fetch_add(1, std::memory_order_relaxed);
        return B_OK;
    }
    fAwaitingKey[index] = false;
    // With a packet base of 1/30 and a stream base of 1/1000, timestamp 3 becomes 100.
    av_packet_rescale_ts(packet, packet->time_base, fMuxer->streams[index]->time_base);
    Arm(kSendTimeoutUs);
    int result = av_interleaved_write_frame(fMuxer, packet);
    if (result < 0) {
        fProgress.framesDropped.fetch_add(1, std::memory_order_relaxed);
        return StatusForAvError(result, fStreaming ? WriteStage::kStreaming : WriteStage::kFile);
    }
    fProgress.framesWritten.fetch_add(1, std::memory_order_relaxed);
    if (fStreaming)
        fProgress.bytesWritten.store(fEarlierBytes + avio_tell(fMuxer->pb),
                                     std::memory_order_relaxed);
    return B_OK;
}

status_t MovieWriter::WriteTrailer()
{
    Arm(kSendTimeoutUs);
    int result = av_write_trailer(fMuxer);
    if (result < 0)
        return StatusForAvError(result, fStreaming ? WriteStage::kStreaming : WriteStage::kFile);
    if (fStreaming) {
        // Read before the close, which frees the I/O context and sets the pointer to null.
        int64 sent = avio_tell(fMuxer->pb);
        // Closing flushes what is still buffered, so a failure means the end of the stream may not
        // have gone out.
        if (avio_closep(&fMuxer->pb) < 0)
            return B_MEDIA_CONNECTION_LOST;
        fEarlierBytes += sent;
        fProgress.bytesWritten.store(fEarlierBytes, std::memory_order_relaxed);
    }
    avformat_free_context(fMuxer);
    fMuxer = nullptr;
    return B_OK;
}

void MovieWriter::Disconnect()
{
    // Run calls this after a failed try and again after its loop, so the second call must find
    // nothing to do.
    if (!fMuxer)
        return;
    if (fStreaming && fMuxer->pb) {
        fEarlierBytes += avio_tell(fMuxer->pb);
        Arm(kSendTimeoutUs);
        avio_closep(&fMuxer->pb);
    }
    // A file's output is the FileOutput's, closed once at the end.
    fMuxer->pb = nullptr;
    avformat_free_context(fMuxer);
    fMuxer = nullptr;
}

void MovieWriter::Lose(status_t why)
{
    // Done before the wait, to release encoders blocked on a full queue.
    fPackets->SetDiscarding(true);
    // An encoder that failed has the last word.
    if (fProgress.Failure() != B_OK)
        return;
    fProgress.status.store(why);
    fProgress.SetState(B_MEDIA_WRITE_LOST);
}

bool MovieWriter::BackOff(int attempt)
{
    // Attempts 0 to 4 wait 0.25, 0.5, 1, 2 and 4 s; from attempt 5 the shift would give 8 s, which
    // is cut to 5 s.
    bigtime_t delay = std::min(kLongestRetryUs, kFirstRetryUs << std::min(attempt, 5));
    std::unique_lock<std::mutex> hold(fLock);
    // The condition is tested before sleeping, so a Close that came first ends the wait at once.
    fWake.wait_for(hold, std::chrono::microseconds(delay), [this] { return fClosing; });
    return !fClosing;
}

void MovieWriter::Arm(bigtime_t timeoutUs)
{
    fDeadline.store(NowUs() + timeoutUs, std::memory_order_relaxed);
}

// FFmpeg polls this during blocking network calls and aborts the call when the result is not zero.
// A zero fGiveUpAt means that Close has set no limit yet.
int MovieWriter::Interrupted(void* opaque)
{
    auto* self = static_cast<MovieWriter*>(opaque);
    if (!self->fStreaming)
        return 0;
    bigtime_t now = NowUs();
    bigtime_t giveUpAt = self->fGiveUpAt.load(std::memory_order_relaxed);
    return now > self->fDeadline.load(std::memory_order_relaxed) || (giveUpAt && now > giveUpAt);
}

} // namespace kit_private
