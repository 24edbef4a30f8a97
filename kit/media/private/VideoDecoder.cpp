/*
 * Reads packets of one video stream from a demuxer, feeds them to an FFmpeg decoder and hands out
 * numbered frames. SeekToGroup opens both on first use and has to succeed before Next can give
 * frames; on a closed decoder Next answers B_NO_INIT. A seek records the first wanted frame, and
 * Next numbers each picture by its timestamp or by counting on, dropping those that come earlier.
 * fAtStart tells whether the demuxer still stands at the start of the file, and so whether a seek
 * may use it as it is.
 */
#include "private/VideoDecoder.h"

#include <algorithm>

#include "private/MediaMemory.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace kit_private {

// Sums the buffers behind the frame, so padding and alignment count too. A frame without buffers
// is estimated from its format and size, and the result is at least 1 even if FFmpeg reports an
// error there.
int64 FrameBytes(const AVFrame* frame)
{
    int64 bytes = 0;
    for (AVBufferRef* buffer : frame->buf)
        if (buffer)
            bytes += buffer->size;
    if (bytes == 0)
        bytes = std::max(av_image_get_buffer_size((AVPixelFormat)frame->format, frame->width, frame->height, 1), 1);
    return bytes;
}

VideoDecoder::VideoDecoder(const MovieSource& source, const StreamInfo& stream,
                           PicturePool& pictures, int threads)
    : fSource(source), fStream(stream), fPictures(pictures), fThreads(threads)
{
}

VideoDecoder::~VideoDecoder()
{
    Close();
}

// Also cleans up after an Open that failed halfway: FFmpeg's free calls accept null pointers and
// reset them, and fServed keeps Release from running without a matching Serve. The codec goes
// before the pool is released because it decodes into the pool's pictures.
void VideoDecoder::Close()
{
    avcodec_free_context(&fCodec);
    if (fServed) {
        fPictures.Release();
        fServed = false;
    }
    av_packet_free(&fPacket);
    MovieSource::CloseDemuxer(&fDemuxer);
    fPositioned = false;
}

status_t VideoDecoder::Open()
{
    status_t status = fSource.OpenDemuxer(&fDemuxer, false);
    if (status != B_OK)
        return status;
    // The cast turns a negative index into a huge one, so this one test refuses both ends of the
    // range.
    if ((unsigned)fStream.index >= fDemuxer->nb_streams) {
        Close();
        return B_MEDIA_BAD_FORMAT;
    }
    for (unsigned i = 0; i < fDemuxer->nb_streams; i++)
        fDemuxer->streams[i]->discard = (int)i == fStream.index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

    const AVCodec* codec = avcodec_find_decoder(fStream.params->codec_id);
    fCodec = codec ? avcodec_alloc_context3(codec) : nullptr;
    fPacket = av_packet_alloc();
    if (!fCodec || !fPacket || avcodec_parameters_to_context(fCodec, fStream.params) < 0) {
        Close();
        // codec is still null only if FFmpeg has no decoder for the stream, which tells that case
        // from a failed allocation or parameter copy.
        return codec ? B_NO_MEMORY : B_MEDIA_NO_HANDLER;
    }
    fCodec->pkt_timebase = fStream.timeBase;
    // The thread count has to be set before avcodec_open2, which starts the threads.
    fCodec->thread_count =
        fThreads > 0 ? fThreads : MediaMemory::Shared().DecoderThreads(fStream.PictureBytes());
    fPictures.Serve(fCodec);
    // Set before avcodec_open2, so that the Close after a failure there releases the pool.
    fServed = true;
    if (avcodec_open2(fCodec, codec, nullptr) < 0) {
        Close();
        return B_MEDIA_BAD_FORMAT;
    }
    fFlushing = false;
    fAtStart = true;
    // Program and transport streams find a time only roughly, landing on
    // frames that need others before them; at a group's own position
    // (KeyPosition) they start clean.
    fSeekByPosition = (fDemuxer->iformat->flags & AVFMT_TS_DISCONT) &&
                      !(fDemuxer->iformat->flags & AVFMT_NO_BYTE_SEEK);
    return B_OK;
}

// Seeks to a group by byte position where the container calls for it and the position is known,
// otherwise by timestamp, landing at or before the group. groupStart must be a valid index into
// pts; SeekToGroup checks the range first.
bool VideoDecoder::SeekDemuxer(int64 groupStart)
{
    int64_t position = fSeekByPosition ? fStream.KeyPosition(groupStart) : -1;
    if (position >= 0)
        return av_seek_frame(fDemuxer, -1, position, AVSEEK_FLAG_BYTE) >= 0;
    return av_seek_frame(fDemuxer, fStream.index, fStream.pts[groupStart], AVSEEK_FLAG_BACKWARD) >=
           0;
}

status_t VideoDecoder::Rewind()
{
    Close();
    return Open();
}

// An open decoder that has already read packets is moved and flushed; if that is impossible it is
// reopened and, for a group inside the file, the seek is tried once more. If the fresh demuxer
// cannot seek either, decoding starts at frame 0.
status_t VideoDecoder::SeekToGroup(int64 groupStart)
{
    if (!fCodec || !fAtStart) {
        // Reopening is the one way back to the start that every demuxer supports.
        bool seekable = groupStart > 0 && groupStart < fStream.CountFrames();
        if (fCodec && seekable && SeekDemuxer(groupStart)) {
            avcodec_flush_buffers(fCodec);
            fFlushing = false;
        } else {
            status_t status = Rewind();
            if (status != B_OK)
                return status;
        }
    }
    if (fAtStart && groupStart > 0 && groupStart < fStream.CountFrames()) {
        if (SeekDemuxer(groupStart))
            fAtStart = false;
        else
            groupStart = -1;
    }
    fPacketsWithoutFrame = 0;
    fFirstWanted = std::max<int64>(groupStart, 0);
    // Stands one before the first wanted frame, so counting on starts right: for groupStart 48
    // this is 47, and a first frame without a usable timestamp becomes 48.
    fLastFrame = fFirstWanted - 1;
    fPositioned = true;
    return B_OK;
}

status_t VideoDecoder::Next(AVFrame* out, int64* frame)
{
    av_frame_unref(out);
    if (!fCodec)
        return B_NO_INIT;
    // Asks the decoder for a frame before sending it more, since one packet may release several
    // frames or none.
    for (;;) {
        int error = avcodec_receive_frame(fCodec, out);
        if (error >= 0) {
            fDecodedCount++;
            fPacketsWithoutFrame = 0;
            int64_t ts = out->best_effort_timestamp;
            if (ts == AV_NOPTS_VALUE)
                ts = out->pts;
            int64 number = fStream.timestampsReliable ? fStream.FrameForTimestamp(ts) : -1;
            if (number < 0)
                number = fLastFrame + 1;
            fLastFrame = number;
            if (number < fFirstWanted) {
                av_frame_unref(out);
                continue;
            }
            *frame = number;
            return B_OK;
        }
        if (error == AVERROR_EOF)
            return B_LAST_BUFFER_ERROR;
        if (error != AVERROR(EAGAIN))
            return B_BAD_DATA;
        if (fFlushing) {
            // Draining can only end in AVERROR_EOF; anything else is a broken decoder state.
            return B_LAST_BUFFER_ERROR;
        }
        error = av_read_frame(fDemuxer, fPacket);
        fAtStart = false;
        if (error < 0) {
            // End of file, or a damaged or vanished tail: give out what is buffered.
            fFlushing = true;
            // A null packet starts draining: the decoder gives out the frames it held back and
            // then reports AVERROR_EOF.
            avcodec_send_packet(fCodec, nullptr);
            continue;
        }
        if (fPacket->stream_index == fStream.index && !(fPacket->flags & AV_PKT_FLAG_DISCARD)) {
            // Damaged packets are skipped; the decoder resynchronises at the next one.
            avcodec_send_packet(fCodec, fPacket);
            // The count starts again at a seek and at each decoded frame, even one that is dropped
            // for coming before fFirstWanted.
            if (++fPacketsWithoutFrame > fPacketLimit) {
                av_packet_unref(fPacket);
                return B_BAD_DATA;
            }
        }
        av_packet_unref(fPacket);
    }
}

} // namespace kit_private
