/*
 * Opens a camera, a screen grab or a network stream through FFmpeg and hands out its decoded
 * frames one by one. Open makes the demuxer first, because the decoder is set up from the stream
 * chosen there. NextFrame then asks the decoder for a frame and reads a packet only when the
 * decoder wants more. Waiting is bounded by Interrupted, which looks at the stop flag and the time
 * limit in the LiveWaits given to the constructor; opening and each packet read set the limit's
 * start anew.
 */
#include "private/LiveConnection.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "OS.h"
#include "private/MovieSource.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace kit_private
{

namespace
{

// Network protocols only: a URL never reaches a file, a pipe or a program.
constexpr const char* kStreamProtocols =
    "srt,rtmp,rtmps,rtmpt,udp,rtp,rtsp,http,https,tcp,tls,crypto";
// The schemes an address may start with. tls and crypto are in the whitelist only, so they serve
// as layers under these and not as addresses.
const char* const kStreamSchemes[] = {"srt", "rtmp", "rtmps", "rtmpt", "udp",
                                      "rtp", "rtsp", "http",  "https", "tcp"};

std::string Scheme(const char* url)
{
    const char* colon = std::strstr(url, "://");
    if (colon == nullptr)
        return std::string();
    std::string scheme(url, colon - url);
    for (char& c : scheme)
        c = (char)std::tolower((unsigned char)c);
    return scheme;
}

bool IsStreamScheme(const std::string& scheme)
{
    for (const char* known : kStreamSchemes)
        if (scheme == known)
            return true;
    return false;
}

// A URL that waits for the other side to call in: no open ever gives up.
bool Listens(const char* url)
{
    return std::strstr(url, "mode=listener") != nullptr || std::strstr(url, "listen=1") != nullptr;
}

void Describe(int error, BString* reason)
{
    switch (error) {
    case AVERROR(ECONNREFUSED):
        *reason = "connection refused";
        return;
    case AVERROR(ENOENT):
        *reason = "no such device";
        return;
    case AVERROR(EBUSY):
        *reason = "device busy";
        return;
    case AVERROR(EACCES):
    case AVERROR(EPERM):
        *reason = "permission denied";
        return;
    case AVERROR_INVALIDDATA:
        *reason = "not a video stream";
        return;
    case AVERROR_EXIT:
        *reason = "no answer";
        return;
    case AVERROR_EOF:
        *reason = "the stream ended";
        return;
    case AVERROR_PROTOCOL_NOT_FOUND:
        *reason = "not a network stream";
        return;
    default:
        break;
    }
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(error, text, sizeof(text));
    *reason = text;
}

// FFmpeg returns AVERROR_EXIT when Interrupted says 1, for a stop as well as for a time-out. The
// callers therefore look at fWaits->stop before they use the status given here.
status_t StatusOf(int error)
{
    switch (error) {
    case AVERROR(ENOENT):
        return B_ENTRY_NOT_FOUND;
    case AVERROR(EBUSY):
        return B_BUSY;
    case AVERROR(EACCES):
    case AVERROR(EPERM):
        return B_PERMISSION_DENIED;
    case AVERROR_EXIT:
        return B_TIMED_OUT;
    case AVERROR_EOF:
        return B_LAST_BUFFER_ERROR;
    case AVERROR_INVALIDDATA:
    case AVERROR_PROTOCOL_NOT_FOUND:
        return B_MEDIA_NO_HANDLER;
    default:
        return B_IO_ERROR;
    }
}

bool TooLarge(int width, int height)
{
    return width > kMaxPictureSide || height > kMaxPictureSide ||
           (int64)width * height > kMaxPicturePixels;
}

// A period in microseconds as the fraction FFmpeg reads as a rate, with nothing rounded: 40000
// gives "1000000/40000", 25 frames a second. The period must be above 0.
std::string Rate(bigtime_t period)
{
    return std::to_string(1000000) + "/" + std::to_string(period);
}

} // namespace

void RegisterCaptureDevices()
{
    static std::once_flag once;
    // Connections may be opened from several threads, and both calls change state of the whole
    // process.
    std::call_once(once, [] {
        avdevice_register_all();
        // Failures are told through status codes and reasons, not on standard error.
        av_log_set_level(AV_LOG_FATAL);
    });
}

LiveConnection::LiveConnection(const live_source& source, LiveWaits* waits)
    : fSource(source), fWaits(waits)
{
}

// Also cleans up after an Open that failed half-way: each of these calls accepts a null pointer.
LiveConnection::~LiveConnection()
{
    avcodec_free_context(&fCodec);
    av_packet_free(&fPacket);
    avformat_close_input(&fDemuxer);
}

// FFmpeg calls this while it blocks, and 1 makes the blocked call fail. NextFrame calls it too,
// for devices that do not block. A giveUpAfter of 0 means no time limit, so only stop ends the
// wait.
int LiveConnection::Interrupted(void* self)
{
    LiveWaits* waits = static_cast<LiveConnection*>(self)->fWaits;
    if (waits->stop)
        return 1;
    bigtime_t giveUp = waits->giveUpAfter;
    return giveUp > 0 && system_time() - waits->lastActivity > giveUp;
}

status_t LiveConnection::Open(BString* reason)
{
    status_t status = OpenDemuxer(reason);
    if (status == B_OK)
        status = OpenDecoder(reason);
    return status;
}

// The source's kind decides the input format and the options; opening, probing and choosing the
// stream are then the same for all. A return ahead of avformat_open_input must free the options if
// they have been set.
status_t LiveConnection::OpenDemuxer(BString* reason)
{
    RegisterCaptureDevices();
    const char* address = fSource.address.String();
    const AVInputFormat* format = nullptr;
    AVDictionary* options = nullptr;
    switch (fSource.kind) {
    case B_LIVE_DEVICE: {
        capture_device_info device;
        status_t status = get_video_device(address, &device);
        if (status != B_OK) {
            *reason = status == B_MEDIA_NO_HANDLER    ? "not a video device"
                      : status == B_PERMISSION_DENIED ? "permission denied"
                      : status == B_BUSY              ? "device busy"
                                                      : "no such device";
            return status;
        }
        format = av_find_input_format("video4linux2");
        if (fSource.mode.width > 0 && fSource.mode.height > 0)
            av_dict_set(
                &options, "video_size",
                (std::to_string(fSource.mode.width) + "x" + std::to_string(fSource.mode.height))
                    .c_str(),
                0);
        if (fSource.mode.framePeriod > 0)
            av_dict_set(&options, "framerate", Rate(fSource.mode.framePeriod).c_str(), 0);
        // A camera that stops sending must not hold the reading thread.
        fNonBlocking = true;
        break;
    }
    case B_LIVE_SCREEN: {
        format = av_find_input_format("x11grab");
        // Without a period this is 33333 microseconds, about 30 frames a second.
        bigtime_t period = fSource.mode.framePeriod > 0 ? fSource.mode.framePeriod : 1000000 / 30;
        av_dict_set(&options, "framerate", Rate(period).c_str(), 0);
        av_dict_set(&options, "draw_mouse", fSource.drawPointer ? "1" : "0", 0);
        if (fSource.area.IsValid()) {
            // The area's edges are both inside it: left 0 and right 1919 have an IntegerWidth of
            // 1919 and cover 1920 pixels.
            int width = fSource.area.IntegerWidth() + 1, height = fSource.area.IntegerHeight() + 1;
            av_dict_set(&options, "video_size",
                        (std::to_string(width) + "x" + std::to_string(height)).c_str(), 0);
            av_dict_set_int(&options, "grab_x", (int64_t)fSource.area.left, 0);
            av_dict_set_int(&options, "grab_y", (int64_t)fSource.area.top, 0);
        }
        break;
    }
    case B_LIVE_STREAM: {
        std::string scheme = Scheme(address);
        if (!IsStreamScheme(scheme)) {
            *reason = "not a network stream";
            return B_MEDIA_NO_HANDLER;
        }
        av_dict_set(&options, "protocol_whitelist", kStreamProtocols, 0);
        fBursty = (scheme == "http" || scheme == "https");
        break;
    }
    }
    // For a stream a null format lets FFmpeg detect it from the address and the data. For a device
    // or the screen it means that FFmpeg has no such input.
    if (fSource.kind != B_LIVE_STREAM && format == nullptr) {
        av_dict_free(&options);
        *reason = "capture is not available";
        return B_MEDIA_NO_HANDLER;
    }

    fDemuxer = avformat_alloc_context();
    if (fDemuxer == nullptr) {
        av_dict_free(&options);
        return B_NO_MEMORY;
    }
    // Set before the open, which can block as well. FFmpeg keeps the pointer to this object, so
    // the object must stay where it is while the demuxer lives.
    fDemuxer->interrupt_callback = {Interrupted, this};
    fDemuxer->flags |= AVFMT_FLAG_NOBUFFER;
    // av_read_frame then returns EAGAIN instead of waiting, and NextFrame does the waiting and the
    // timing.
    if (fNonBlocking)
        fDemuxer->flags |= AVFMT_FLAG_NONBLOCK;
    // Enough to find the picture's size and codec, not a long wait for it.
    fDemuxer->probesize = 1 << 20;
    // In microseconds, so one second of the stream at most.
    fDemuxer->max_analyze_duration = 1000000;

    bool listens = fSource.kind == B_LIVE_STREAM && Listens(address);
    // A listener may wait for its caller without end. Once the input is open the five seconds hold
    // for it too.
    fWaits->giveUpAfter = listens ? 0 : 5000000;
    fWaits->lastActivity = system_time();
    // On failure this frees the context and sets fDemuxer to null. Options it did not use are left
    // in the dictionary, which has to be freed either way.
    int error = avformat_open_input(&fDemuxer, address, format, &options);
    av_dict_free(&options);
    if (error < 0) {
        Describe(error, reason);
        return fWaits->stop ? B_CANCELED : StatusOf(error);
    }
    fWaits->giveUpAfter = 5000000;
    fWaits->lastActivity = system_time();
    // The probe decodes a frame or two: no picture beyond the kit's limits.
    std::vector<AVDictionary*> probeOptions(fDemuxer->nb_streams, nullptr);
    for (AVDictionary*& streamOptions : probeOptions)
        av_dict_set_int(&streamOptions, "max_pixels", kMaxPicturePixels, 0);
    error = avformat_find_stream_info(fDemuxer, probeOptions.data());
    for (AVDictionary*& streamOptions : probeOptions)
        av_dict_free(&streamOptions);
    if (error < 0) {
        Describe(error, reason);
        return fWaits->stop ? B_CANCELED : StatusOf(error);
    }
    fStream = av_find_best_stream(fDemuxer, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (fStream < 0) {
        *reason = "no picture in the stream";
        return B_MEDIA_NO_HANDLER;
    }
    for (unsigned i = 0; i < fDemuxer->nb_streams; i++)
        fDemuxer->streams[i]->discard = (int)i == fStream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    return B_OK;
}

status_t LiveConnection::OpenDecoder(BString* reason)
{
    const AVCodecParameters* parameters = fDemuxer->streams[fStream]->codecpar;
    // Checked before a decoder is made. The size can change later in the stream, so the decoder
    // gets the pixel limit and NextFrame checks each frame again.
    if (TooLarge(parameters->width, parameters->height)) {
        reason->SetToFormat("picture too large (%d × %d)", parameters->width, parameters->height);
        return B_MEDIA_BAD_FORMAT;
    }
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (codec == nullptr) {
        reason->SetToFormat("no decoder for %s", avcodec_get_name(parameters->codec_id));
        return B_MEDIA_NO_HANDLER;
    }
    fCodec = avcodec_alloc_context3(codec);
    fPacket = av_packet_alloc();
    if (fCodec == nullptr || fPacket == nullptr ||
        avcodec_parameters_to_context(fCodec, parameters) < 0)
        return B_NO_MEMORY;
    fCodec->pkt_timebase = fDemuxer->streams[fStream]->time_base;
    // Slice threads add no frames of delay; frame threads add one per thread.
    fCodec->thread_type = FF_THREAD_SLICE;
    // 0 lets FFmpeg choose the number of threads.
    fCodec->thread_count = 0;
    fCodec->flags |= AV_CODEC_FLAG_LOW_DELAY;
    fCodec->max_pixels = kMaxPicturePixels;
    if (avcodec_open2(fCodec, codec, nullptr) < 0) {
        reason->SetToFormat("cannot decode %s", avcodec_get_name(parameters->codec_id));
        return B_MEDIA_BAD_FORMAT;
    }
    return B_OK;
}

// The decoder is asked first because one packet may give no frame or several. On B_OK the frame
// holds a reference that the caller must release.
status_t LiveConnection::NextFrame(AVFrame* frame, BString* reason)
{
    for (;;) {
        int error = avcodec_receive_frame(fCodec, frame);
        if (error == 0) {
            if (TooLarge(frame->width, frame->height)) {
                reason->SetToFormat("picture too large (%d × %d)", frame->width, frame->height);
                av_frame_unref(frame);
                return B_MEDIA_BAD_FORMAT;
            }
            return B_OK;
        }
        // Comes once the null packet sent at the end of the input has drained the decoder.
        if (error == AVERROR_EOF) {
            *reason = "the stream ended";
            return B_LAST_BUFFER_ERROR;
        }
        if (error != AVERROR(EAGAIN)) {
            Describe(error, reason);
            return B_BAD_DATA;
        }

        error = av_read_frame(fDemuxer, fPacket);
        if (error == AVERROR(EAGAIN)) {
            // lastActivity is not renewed here, so the silence adds up over the rounds until the
            // limit is reached. The snooze of 2 ms keeps the loop from spinning.
            if (Interrupted(this)) {
                *reason = "no signal";
                return fWaits->stop ? B_CANCELED : B_TIMED_OUT;
            }
            snooze(2000);
            continue;
        }
        if (error < 0) {
            if (fWaits->stop)
                return B_CANCELED;
            if (error == AVERROR_EXIT) {
                *reason = "no signal";
                return B_TIMED_OUT;
            }
            if (error == AVERROR_EOF) {
                // Drain what the decoder holds, then report the end.
                avcodec_send_packet(fCodec, nullptr);
                continue;
            }
            Describe(error, reason);
            return StatusOf(error);
        }
        // Packets of other streams and skipped ones count as well: the limit measures the silence
        // of the source, not the lack of pictures.
        fWaits->lastActivity = system_time();
        // Streams that appear after the open were not set to be discarded, so their packets can
        // still arrive.
        if (fPacket->stream_index != fStream) {
            av_packet_unref(fPacket);
            continue;
        }
        // Packets between key frames build on earlier ones, so after a gap decoding can only
        // resume at a key frame. Frames the decoder already holds still come out first.
        if (fSkipToKey) {
            if (!(fPacket->flags & AV_PKT_FLAG_KEY)) {
                fSkipped++;
                av_packet_unref(fPacket);
                continue;
            }
            fSkipToKey = false;
        }
        error = avcodec_send_packet(fCodec, fPacket);
        // The decoder has its own reference by now, and fPacket is used again for the next read.
        av_packet_unref(fPacket);
        // A damaged packet costs its frame, not the session.
        if (error < 0 && error != AVERROR_INVALIDDATA && error != AVERROR(EAGAIN)) {
            Describe(error, reason);
            return B_BAD_DATA;
        }
    }
}

bigtime_t LiveConnection::DeclaredPeriod() const
{
    const AVStream* stream = fDemuxer->streams[fStream];
    AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        return 0;
    // A rate of 30000/1001 gives 33367. A rate of 90000/1 gives 11, which is below 1000 and so
    // counts as unknown, 0.
    bigtime_t period = av_rescale(1000000, rate.den, rate.num);
    // Rates beyond these are placeholders of the container, not the stream's.
    return period >= 1000 && period <= 10000000 ? period : 0;
}

int64 LiveConnection::PresentationTime(const AVFrame* frame) const
{
    // Counted in the stream's time base: 180000 at 1/90000 becomes 2000000 microseconds. A missing
    // time must not be rescaled; it becomes INT64_MIN, which LiveClock::Judge shows at once.
    int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE)
        return INT64_MIN;
    return av_rescale_q(ts, fDemuxer->streams[fStream]->time_base, AVRational{1, 1000000});
}

} // namespace kit_private
