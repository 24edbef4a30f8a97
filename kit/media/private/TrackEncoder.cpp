/*
 * Encodes one video track on a thread of its own. Configure must succeed before Open, and Open
 * before Start; from then on Write copies the caller's pixels into queue slots, and Run takes them
 * out, has Encode scale and send them, and Drain pushes the packets on. Finish closes the queue,
 * upon which Run flushes the codec and ends the track. The codec, scaler, frame and packet belong
 * to the encoding thread while it runs, and errors there reach the caller through the shared
 * progress object.
 */
#include "private/TrackEncoder.h"

#include <algorithm>
#include <pthread.h>
#include <cmath>
#include <cstring>

#include "private/MovieSource.h"
#include "private/PacketQueue.h"
#include "private/StreamingCopy.h"
#include "private/WriteProgress.h"
#include "private/WriteStatus.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace kit_private
{

namespace
{

constexpr uint32 kMinPictureSide = 16;
constexpr float kMaxFrameRate = 1000;
constexpr float kMinBitRate = 16e3f;
constexpr float kMaxBitRate = 1e9f;
// Frame times closer than this collide in containers that count milliseconds.
constexpr bigtime_t kMinFrameGapUs = 1000;
constexpr AVRational kMicroseconds = {1, 1000000};
// Key frames every two seconds: a stream's late joiner waits no longer, and
// a recording can be stepped backwards without decoding far.
constexpr float kKeyFrameSeconds = 2;

const char* const kX264Presets[] = {"ultrafast", "superfast", "veryfast", "faster",  "fast",
                                    "medium",    "slow",      "slower",   "veryslow"};

} // namespace

TrackEncoder::TrackEncoder(const WritableCodec& codec, WriteProgress& progress)
    : fCodec(codec), fProgress(progress)
{
}

TrackEncoder::~TrackEncoder()
{
    // The thread uses the codec and the frame freed below, so it has to end first; destroying a
    // joinable std::thread would also terminate the program.
    if (fThread.joinable()) {
        Finish();
        Join();
    }
    sws_freeContext(fScaler);
    av_frame_free(&fFrame);
    av_packet_free(&fPacket);
    avcodec_free_context(&fContext);
}

status_t TrackEncoder::Configure(media_format* format, const WritableFormat& file)
{
    // Set ahead of the checks, so that each early return leaves the reason in fStatus, where
    // InitCheck and the later calls find it.
    fStatus = B_MEDIA_BAD_FORMAT;
    if (!format || format->type != B_MEDIA_ENCODED_VIDEO || !(file.codecs & fCodec.bit))
        return fStatus;
    media_encoded_video_format& video = format->u.encoded_video;
    media_video_display_info& display = video.output.display;
    if (display.format != B_NO_COLOR_SPACE && display.format != B_RGB32)
        return fStatus;
    uint32 width = display.line_width;
    uint32 height = display.line_count;
    // The product is taken in 64 bits, as two 32-bit sides could wrap around and pass the limit.
    if (width < kMinPictureSide || height < kMinPictureSide || width > (uint32)kMaxPictureSide ||
        height > (uint32)kMaxPictureSide || (int64)width * height > kMaxPicturePixels)
        return fStatus;
    if (fCodec.needsEvenSize && (width % 2 || height % 2))
        return fStatus;

    fStatus = B_BAD_VALUE;
    // Zero means rows without padding: a width of 1920 gives 7680 bytes.
    uint32 bytesPerRow = display.bytes_per_row ? display.bytes_per_row : width * 4;
    if (bytesPerRow < width * 4 || bytesPerRow % 4)
        return fStatus;
    float rate = video.output.field_rate;
    if (!std::isfinite(rate) || rate <= 0 || rate > kMaxFrameRate)
        return fStatus;
    // Only H.264 is given a bit rate; for other codecs the caller's value is ignored and reported
    // back as zero. Zero for H.264 means that Open encodes by quality instead.
    float bitRate = fCodec.id == AV_CODEC_ID_H264 ? video.avg_bit_rate : 0;
    if (!std::isfinite(bitRate) ||
        (bitRate != 0 && (bitRate < kMinBitRate || bitRate > kMaxBitRate)))
        return fStatus;

    // The slots hold rows without padding, whatever the caller's bytesPerRow, as Write packs them.
    fStatus =
        fFrames.Init((size_t)width * height * 4, FrameQueue::SlotsFor((size_t)width * height * 4));
    if (fStatus != B_OK)
        return fStatus;
    fWidth = width;
    fHeight = height;
    fBytesPerRow = bytesPerRow;
    fFrameRate = rate;
    fBitRate = bitRate;
    // Clears the caller's format before filling it in, so all that is needed from it must be in
    // the members by now.
    EncodedFormat(format);
    return fStatus;
}

void TrackEncoder::EncodedFormat(media_format* format) const
{
    std::memset(format, 0, sizeof *format);
    format->type = B_MEDIA_ENCODED_VIDEO;
    media_encoded_video_format& video = format->u.encoded_video;
    video.output.field_rate = fFrameRate;
    video.output.interlace = 1;
    video.output.last_active = fHeight ? fHeight - 1 : 0;
    video.output.orientation = B_VIDEO_TOP_LEFT_RIGHT;
    video.output.pixel_width_aspect = 1;
    video.output.pixel_height_aspect = 1;
    video.output.display.format = B_RGB32;
    video.output.display.line_width = fWidth;
    video.output.display.line_count = fHeight;
    video.output.display.bytes_per_row = fBytesPerRow;
    video.avg_bit_rate = fBitRate;
    video.max_bit_rate = fBitRate;
    video.encoding = fCodec.id;
}

status_t TrackEncoder::SetQuality(float quality)
{
    if (fStatus != B_OK)
        return fStatus;
    // Open reads the quality once, when it sets the codec's options, so a later change would have
    // no effect. The context stays set even after an Open that failed.
    if (fContext)
        return B_NOT_ALLOWED;
    if (!std::isfinite(quality) || quality < 0 || quality > 1)
        return B_BAD_VALUE;
    fQuality = quality;
    return B_OK;
}

status_t TrackEncoder::SetPreset(const char* preset)
{
    if (fStatus != B_OK)
        return fStatus;
    if (fContext)
        return B_NOT_ALLOWED;
    if (fCodec.id != AV_CODEC_ID_H264)
        return B_UNSUPPORTED;
    if (!preset)
        return B_BAD_VALUE;
    for (const char* known : kX264Presets) {
        if (std::strcmp(known, preset) == 0) {
            // Copies at most 15 characters and pads with zeros, so the last byte of fPreset stays
            // zero and nothing is left of a longer name set before.
            std::strncpy(fPreset, known, sizeof fPreset - 1);
            return B_OK;
        }
    }
    return B_BAD_VALUE;
}

status_t TrackEncoder::Open(bool globalHeader)
{
    if (fStatus != B_OK)
        return fStatus;
    const AVCodec* codec = avcodec_find_encoder_by_name(fCodec.encoderName);
    if (!codec)
        return B_MEDIA_NO_HANDLER;
    fContext = avcodec_alloc_context3(codec);
    fFrame = av_frame_alloc();
    fPacket = av_packet_alloc();
    if (!fContext || !fFrame || !fPacket)
        return B_NO_MEMORY;

    AVCodecContext* context = fContext;
    context->width = (int)fWidth;
    context->height = (int)fHeight;
    context->pix_fmt = fCodec.pixelFormat;
    // Times in microseconds let Encode use a frame's time as its pts unchanged.
    context->time_base = kMicroseconds;
    context->framerate = av_d2q(fFrameRate, 1001000);
    context->sample_aspect_ratio = {1, 1};
    // Zero lets libavcodec choose the number of threads.
    context->thread_count = 0;
    if (fCodec.pixelFormat != AV_PIX_FMT_BGR0) {
        // What the scaler below converts with, so that players convert back alike.
        context->colorspace = AVCOL_SPC_SMPTE170M;
        context->color_range = AVCOL_RANGE_MPEG;
        context->color_primaries = AVCOL_PRI_BT709;
        context->color_trc = AVCOL_TRC_IEC61966_2_1;
    }
    if (globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* options = nullptr;
    switch (fCodec.id) {
    case AV_CODEC_ID_H264:
        // A rate of 29.97 gives 59.94, so a key frame at least every 60 frames. Very low rates
        // would round to zero, hence the minimum of one.
        context->gop_size = std::max(1, (int)std::lround(fFrameRate * kKeyFrameSeconds));
        av_dict_set(&options, "preset", fPreset, 0);
        av_dict_set(&options, "forced-idr", "1", 0);
        if (fBitRate > 0) {
            context->bit_rate = (int64_t)fBitRate;
            context->rc_max_rate = (int64_t)fBitRate;
            // Two seconds' worth of bits, so 4 Mbit/s gets a buffer of 8 Mbit. With the peak rate
            // equal to the average, this buffer is all the room there is for bursts.
            context->rc_buffer_size = (int)std::min<double>(2.0 * fBitRate, INT32_MAX);
        } else {
            // A lower crf means a better picture: quality 0 gives 35, the default 0.6 about 20,
            // and 1 gives 10.
            av_dict_set(&options, "crf", std::to_string(35.0 - 25.0 * fQuality).c_str(), 0);
        }
        break;
    case AV_CODEC_ID_FFV1:
        // Each frame is a key frame, so any of them can be decoded alone.
        context->gop_size = 1;
        context->level = 3;
        av_dict_set(&options, "slicecrc", "1", 0);
        break;
    case AV_CODEC_ID_PRORES:
        // Quality picks one of four profiles, 0 to 3: 0.6 gives 2.4 and so 2, while 1 would give 4
        // and is held to 3.
        av_dict_set(&options, "profile", std::to_string(std::min(3, (int)(fQuality * 4))).c_str(),
                    0);
        break;
    default:
        break;
    }
    int result = avcodec_open2(context, codec, &options);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed whether
    // opening worked or not.
    av_dict_free(&options);
    if (result < 0)
        return StatusForAvError(result, WriteStage::kEncoding);

    fScaler = sws_getContext(context->width, context->height, AV_PIX_FMT_BGR0, context->width,
                             context->height, context->pix_fmt, SWS_BICUBIC | SWS_ACCURATE_RND,
                             nullptr, nullptr, nullptr);
    if (!fScaler)
        return B_MEDIA_BAD_FORMAT;
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    // Full-range RGB goes in and limited-range video comes out, matching the colour tags set on
    // the context above; 0 and 1 << 16 leave brightness, contrast and saturation as they are.
    sws_setColorspaceDetails(fScaler, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
    fFrame->width = context->width;
    fFrame->height = context->height;
    fFrame->format = context->pix_fmt;
    if (av_frame_get_buffer(fFrame, 0) < 0)
        return B_NO_MEMORY;
    return B_OK;
}

void TrackEncoder::Start(PacketQueue* packets, int stream)
{
    fPackets = packets;
    fStream = stream;
    fStarted = true;
    // Comes last, since Run uses fPackets and fStream from its own thread.
    fThread = std::thread(&TrackEncoder::Run, this);
}

status_t TrackEncoder::Write(const void* data, const media_encode_info* info)
{
    if (!fStarted)
        return fStatus == B_OK ? B_NO_INIT : fStatus;
    if (status_t failure = fProgress.Failure())
        return failure;
    if (fFrames.Closed())
        return B_NOT_ALLOWED;
    bigtime_t time;
    if (info)
        time = info->start_time;
    else
        time = fTimed ? fLastTime + (bigtime_t)std::llround(1e6 / fFrameRate) : 0;
    // The first test keeps the sum in the second from overflowing when the last time is close to
    // the largest bigtime_t.
    if (fTimed && (fLastTime > INT64_MAX - kMinFrameGapUs || time < fLastTime + kMinFrameGapUs))
        return B_BAD_VALUE;
    fProgress.NoteTime(time);

    media_write_state state = fProgress.State();
    // While the output is lost or reconnecting no slot is asked for, so the frame is dropped as if
    // the queue had no room.
    int slot =
        state == B_MEDIA_WRITE_LOST || state == B_MEDIA_WRITE_RECONNECTING ? -1 : fFrames.Acquire();
    if (slot < 0) {
        fProgress.framesDropped.fetch_add(1, std::memory_order_relaxed);
        return B_WOULD_BLOCK;
    }
    // Only a frame taken holds later ones back: a dropped one may be tried again.
    fTimed = true;
    fLastTime = time;
    const uint8* from = static_cast<const uint8*>(data);
    uint8* to = fFrames.Bits(slot);
    size_t row = (size_t)fWidth * 4;
    // Drops the caller's row padding: Encode reads the slot with a stride of exactly fWidth * 4.
    copy_streaming(to, row, from, fBytesPerRow, row, fHeight);
    if (!fFrames.Publish({slot, time, info ? info->flags : 0}))
        return B_NOT_ALLOWED;
    return B_OK;
}

status_t TrackEncoder::Flush()
{
    if (!fStarted)
        return fStatus == B_OK ? B_NO_INIT : fStatus;
    if (fFrames.Closed())
        return B_NOT_ALLOWED;
    // This does not flush the codec: frames it holds back for later come out only with more input
    // or at the end of Run.
    fFrames.WaitIdle();
    return fProgress.Failure();
}

void TrackEncoder::Finish()
{
    fFrames.Close();
}

void TrackEncoder::Join()
{
    if (fThread.joinable())
        fThread.join();
}

void TrackEncoder::Run()
{
    pthread_setname_np(pthread_self(), "media encoder");
    status_t status = B_OK;
    FrameQueue::Item item;
    while (fFrames.Next(&item)) {
        if (status == B_OK)
            status = Encode(item);
        else
            fFrames.Recycle(item.slot);
        if (status != B_OK) {
            fProgress.framesDropped.fetch_add(1, std::memory_order_relaxed);
            // Keeps the first failure recorded, whoever reported it.
            if (fProgress.Failure() == B_OK)
                fProgress.Fail(status);
        }
    }
    // A null frame tells the codec that the input has ended, and Drain then collects the frames it
    // still held. After an error this is skipped, but the track is ended all the same.
    if (status == B_OK && avcodec_send_frame(fContext, nullptr) >= 0)
        Drain();
    fPackets->EndTrack();
}

status_t TrackEncoder::Encode(const FrameQueue::Item& item)
{
    // The codec may still hold a reference to the picture sent last; this gives fFrame a buffer of
    // its own then, so that scaling does not overwrite a picture being encoded.
    if (av_frame_make_writable(fFrame) < 0) {
        fFrames.Recycle(item.slot);
        return B_NO_MEMORY;
    }
    const uint8_t* planes[4] = {fFrames.Bits(item.slot), nullptr, nullptr, nullptr};
    const int strides[4] = {(int)fWidth * 4, 0, 0, 0};
    sws_scale(fScaler, planes, strides, 0, (int)fHeight, fFrame->data, fFrame->linesize);
    // The pixels are in fFrame now, so the slot is free for the caller before the slower encoding
    // starts.
    fFrames.Recycle(item.slot);

    // The exchange comes first, so that a request is used up even when the caller's flag asks for
    // a key frame too; otherwise the next frame would become one as well.
    bool key =
        fKeyWanted.exchange(false, std::memory_order_relaxed) || (item.flags & B_MEDIA_KEY_FRAME);
    fFrame->pts = item.time;
    // fFrame is used again for each picture, so the type must be set back to none after a key
    // frame.
    fFrame->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    int result = avcodec_send_frame(fContext, fFrame);
    if (result < 0)
        return StatusForAvError(result, WriteStage::kEncoding);
    // Emptying the codec after each frame leaves it ready for the next, so avcodec_send_frame does
    // not answer EAGAIN, which Encode would take for a failure.
    return Drain();
}

status_t TrackEncoder::Drain()
{
    for (;;) {
        int result = avcodec_receive_packet(fContext, fPacket);
        // EAGAIN means that the codec wants more input first, and the end of file that it has been
        // flushed; both are the normal way out.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return B_OK;
        if (result < 0)
            return StatusForAvError(result, WriteStage::kEncoding);
        AVPacket* packet = av_packet_alloc();
        if (!packet) {
            av_packet_unref(fPacket);
            return B_NO_MEMORY;
        }
        // Moves the data without copying it and leaves fPacket blank for the next round. The new
        // packet is handed to the queue and not touched here after Push.
        av_packet_move_ref(packet, fPacket);
        packet->stream_index = fStream;
        // Goes with the packet, so that its times can be converted to the container's units
        // without the codec at hand.
        packet->time_base = fContext->time_base;
        fPackets->Push(packet);
    }
}

} // namespace kit_private
