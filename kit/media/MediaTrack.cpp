/*
 * Reads a movie track as B_RGB32 pictures, and holds the parts of BMediaTrack shared with writing.
 * A track has either a MediaTrackState for reading or an encoder for writing, and many methods
 * choose their answer by which one is there. DecodedFormat settles the row stride, the seeks only
 * move the position, and ReadFrames fetches that frame from a FrameStore, converts it into the
 * caller's buffer and steps on.
 */
#include "MediaTrack.h"

#include <algorithm>
#include <cstring>

#include "private/FrameStore.h"
#include "private/MediaMemory.h"
#include "private/MovieSource.h"
#include "private/PictureConverter.h"
#include "private/PicturePool.h"
#include "private/TrackEncoder.h"
#include "private/TrackStats.h"

namespace kit_private {

struct MediaTrackState {
    ~MediaTrackState()
    {
        // The store was built on the source and stream below, so it goes first, while both still
        // exist.
        store.reset();
        av_frame_free(&frame);
    }

    bool IsVideo() const { return stream->params->codec_type == AVMEDIA_TYPE_VIDEO; }
    int Width() const { return stream->params->width; }
    int Height() const { return stream->params->height; }
    // Until DecodedFormat has agreed on a stride the rows are packed: 1920 pixels take 7680 bytes.
    uint32 BytesPerRow() const { return bytesPerRow ? bytesPerRow : (uint32)Width() * 4; }

    std::shared_ptr<MovieSource> source;
    // Points into source, which must be held for as long as this is used.
    const StreamInfo* stream = nullptr;
    std::unique_ptr<FrameStore> store;
    // The frame the next read delivers; equal to CountFrames() at the end of the track.
    int64 position = 0;
    // A hint for the store that the frames below are wanted; a seek sets it and a read clears it.
    bool backward = false;
    int64 loopStart = 0;
    int64 loopEnd = 0;
    media_loop_mode loopMode = B_MEDIA_NO_LOOP;
    uint32 bytesPerRow = 0;
    PictureConverter converter;
    AVFrame* frame = nullptr;
};

namespace {

float FrameRate(const StreamInfo& stream)
{
    // 250 frames in 10,000,000 microseconds give 25 a second; without a known duration the rate is
    // 0.
    return stream.durationUs > 0 ? (float)(stream.CountFrames() * 1e6 / (double)stream.durationUs) : 0.0f;
}

} // namespace

FrameStoreStats MediaTrackAccess::Stats(const BMediaTrack* track)
{
    // The store is made by the first read, so before that the counters are empty.
    if (!track || !track->fState || !track->fState->store)
        return FrameStoreStats();
    return track->fState->store->Stats();
}

} // namespace kit_private

using kit_private::MediaTrackState;

BMediaTrack::BMediaTrack(std::shared_ptr<kit_private::MovieSource> source, int32 stream)
    : fState(std::make_unique<MediaTrackState>())
{
    // The stream must be looked up before the next line moves source away.
    fState->stream = source->Streams()[stream].get();
    fState->source = std::move(source);
    fState->frame = av_frame_alloc();
    kit_private::MediaMemory::Shared().ReadBudget();
}

// Leaves fState null, which is how the reading methods recognise a writing track.
BMediaTrack::BMediaTrack(std::shared_ptr<kit_private::TrackEncoder> encoder)
    : fEncoder(std::move(encoder))
{
}

BMediaTrack::~BMediaTrack() = default;

status_t BMediaTrack::InitCheck() const
{
    if (fEncoder)
        return fEncoder->InitCheck();
    if (!fState->frame)
        return B_NO_MEMORY;
    if (fState->stream->status != B_OK)
        return fState->stream->status;
    // Worked out anew at each call, so the answer follows the current limit.
    if (fState->IsVideo() && MemoryNeeded() > MemoryAllowed())
        return B_NO_MEMORY;
    return B_OK;
}

status_t BMediaTrack::CheckPictures()
{
    status_t status = InitCheck();
    if (status != B_OK)
        return status;
    if (!fState->IsVideo())
        return B_MEDIA_BAD_FORMAT;
    // A damaged start can take a few pictures before one decodes; a file
    // whose pictures are all damaged is given up within that many packets.
    constexpr int64 kTrialPackets = 32;
    kit_private::PicturePool* pool = kit_private::PicturePool::Create();
    status = B_BAD_DATA;
    {
        // The decoder and pool are separate from the track's store, so the trial leaves the
        // reading position alone. The inner scope destroys the decoder before the pool it uses is
        // released.
        kit_private::VideoDecoder decoder(*fState->source, *fState->stream, *pool, 1);
        decoder.LimitPackets(kTrialPackets);
        AVFrame* picture = av_frame_alloc();
        int64 number;
        if (picture && decoder.SeekToGroup(-1) == B_OK && decoder.Next(picture, &number) == B_OK)
            status = B_OK;
        av_frame_free(&picture);
    }
    pool->Release();
    return status;
}

int64 BMediaTrack::MemoryNeeded() const
{
    if (!fState || !fState->IsVideo())
        return 0;
    return kit_private::MediaMemory::TrackNeed(
        fState->stream->PictureBytes(),
        kit_private::PictureConverter::RowsBytesFor(fState->Width(), fState->Height()));
}

int64 BMediaTrack::MemoryAllowed()
{
    return kit_private::MediaMemory::Shared().TrackLimit();
}

// Fills in the format even when the track fails InitCheck, whose result is returned, so a caller
// can still describe a track it cannot read.
status_t BMediaTrack::EncodedFormat(media_format* format) const
{
    if (!format)
        return B_BAD_VALUE;
    if (fEncoder) {
        fEncoder->EncodedFormat(format);
        return fEncoder->InitCheck();
    }
    std::memset(format, 0, sizeof(*format));
    const AVCodecParameters* params = fState->stream->params;
    switch (params->codec_type) {
    case AVMEDIA_TYPE_VIDEO: {
        format->type = B_MEDIA_ENCODED_VIDEO;
        media_encoded_video_format& video = format->u.encoded_video;
        video.output.field_rate = kit_private::FrameRate(*fState->stream);
        video.output.interlace = 1;
        // Lines count from 0, so a height of 1080 gives 1079.
        video.output.last_active = params->height > 0 ? params->height - 1 : 0;
        video.output.orientation = B_VIDEO_TOP_LEFT_RIGHT;
        AVRational aspect = params->sample_aspect_ratio;
        // The aspect fields have 16 bits; a ratio that is unset or would not fit is reported as
        // square pixels, 1 to 1.
        bool known = aspect.num > 0 && aspect.den > 0 && aspect.num <= 0xffff && aspect.den <= 0xffff;
        video.output.pixel_width_aspect = known ? aspect.num : 1;
        video.output.pixel_height_aspect = known ? aspect.den : 1;
        video.output.display.line_width = params->width > 0 ? params->width : 0;
        video.output.display.line_count = params->height > 0 ? params->height : 0;
        video.avg_bit_rate = (float)params->bit_rate;
        video.max_bit_rate = (float)params->bit_rate;
        video.encoding = params->codec_id;
        break;
    }
    case AVMEDIA_TYPE_AUDIO:
        format->type = B_MEDIA_ENCODED_AUDIO;
        format->u.encoded_audio.output.frame_rate = (float)params->sample_rate;
        format->u.encoded_audio.output.channel_count = params->ch_layout.nb_channels;
        format->u.encoded_audio.bit_rate = (float)params->bit_rate;
        format->u.encoded_audio.encoding = params->codec_id;
        break;
    default:
        format->type = B_MEDIA_UNKNOWN_TYPE;
        break;
    }
    return InitCheck();
}

// Negotiates the picture: takes the caller's wishes from format and overwrites it with what the
// track delivers. That happens on a mismatch too, so the caller can see what to ask for instead.
status_t BMediaTrack::DecodedFormat(media_format* format, uint32)
{
    if (!fState)
        return B_NOT_ALLOWED;
    if (!format)
        return B_BAD_VALUE;
    if (InitCheck() != B_OK)
        return InitCheck();
    if (!fState->IsVideo())
        return B_MEDIA_BAD_FORMAT;

    media_raw_video_format wanted;
    status_t status = B_OK;
    // An encoded format carries its wishes in output. A format of type 0 is read as raw video, so
    // an all-zero one asks for anything.
    if (format->type == B_MEDIA_ENCODED_VIDEO)
        wanted = format->u.encoded_video.output;
    else if (format->type == B_MEDIA_RAW_VIDEO || format->type == B_MEDIA_UNKNOWN_TYPE)
        wanted = format->u.raw_video;
    else {
        wanted = media_raw_video_format::wildcard;
        status = B_MEDIA_BAD_FORMAT;
    }
    uint32 width = fState->Width();
    uint32 height = fState->Height();
    if (wanted.display.format != B_NO_COLOR_SPACE && wanted.display.format != B_RGB32)
        status = B_MEDIA_BAD_FORMAT;
    if ((wanted.display.line_width && wanted.display.line_width != width) ||
        (wanted.display.line_count && wanted.display.line_count != height))
        status = B_MEDIA_BAD_FORMAT;
    uint32 bytesPerRow = wanted.display.bytes_per_row ? wanted.display.bytes_per_row : width * 4;
    // Rows must hold whole 4-byte pixels: for a width of 1920, a stride of 8192 is taken, while
    // 7000 or 7682 is refused and 7680 reported. An earlier format error keeps its own status.
    if (bytesPerRow < width * 4 || bytesPerRow % 4 != 0) {
        if (status == B_OK)
            status = B_BAD_VALUE;
        bytesPerRow = width * 4;
    }
    // Only an agreed stride is stored; a refused request leaves the one ReadFrames uses unchanged.
    if (status == B_OK)
        fState->bytesPerRow = bytesPerRow;

    media_format encoded;
    EncodedFormat(&encoded);
    format->type = B_MEDIA_RAW_VIDEO;
    // This wipes the caller's wishes, which is why they were copied into wanted first.
    std::memset(&format->u, 0, sizeof(format->u));
    media_raw_video_format& result = format->u.raw_video;
    result = encoded.u.encoded_video.output;
    result.display.format = B_RGB32;
    result.display.bytes_per_row = bytesPerRow;
    return status;
}

int64 BMediaTrack::CountFrames() const
{
    if (!fState)
        return 0;
    return fState->stream->CountFrames();
}

bigtime_t BMediaTrack::Duration() const
{
    if (!fState)
        return 0;
    return fState->stream->durationUs;
}

int64 BMediaTrack::CurrentFrame() const
{
    if (!fState)
        return 0;
    return fState->position;
}

bigtime_t BMediaTrack::CurrentTime() const
{
    if (!fState)
        return 0;
    // The time of the frame to be read next, not of the one last delivered.
    return fState->stream->FrameTimeUs(fState->position);
}

// Decodes nothing: it records the wanted frame, and the next ReadFrames does the work.
status_t BMediaTrack::SeekToFrame(int64* frame, int32)
{
    if (!fState)
        return B_NOT_ALLOWED;
    if (!frame)
        return B_BAD_VALUE;
    if (InitCheck() != B_OK)
        return InitCheck();
    if (!fState->IsVideo())
        return B_MEDIA_BAD_FORMAT;
    // The upper bound is one past the last frame: in a track of 100 frames a request for 500
    // becomes 100, where ReadFrames answers B_LAST_BUFFER_ERROR.
    int64 target = std::clamp<int64>(*frame, 0, CountFrames());
    // A read leaves the position one past its frame. After frame 10 it is 11, so showing frame 9
    // next is a step of two down. Seeking to the current position leaves the hint as it was.
    int64 position = fState->position;
    // A step of one or two frames down is what playing backwards looks like:
    // from here on the frames below are wanted.
    if (target != position)
        fState->backward = target < position && position - target <= 2;
    fState->position = target;
    *frame = target;
    return B_OK;
}

status_t BMediaTrack::SeekToTime(bigtime_t* time, int32 flags)
{
    if (!fState)
        return B_NOT_ALLOWED;
    if (!time)
        return B_BAD_VALUE;
    // A time at or past the duration means the end of the track, not its last frame.
    int64 frame = *time >= Duration() ? CountFrames() : fState->stream->FrameAtTimeUs(*time);
    status_t status = SeekToFrame(&frame, flags);
    // Hands back the start time of the frame chosen, which may differ from the time asked for.
    if (status == B_OK)
        *time = fState->stream->FrameTimeUs(frame);
    return status;
}

status_t BMediaTrack::SetLoop(int64 start, int64 end, media_loop_mode mode)
{
    if (!fState)
        return B_NOT_ALLOWED;
    if (InitCheck() != B_OK)
        return InitCheck();
    if (!fState->IsVideo())
        return B_MEDIA_BAD_FORMAT;
    if (mode < B_MEDIA_NO_LOOP || mode > B_MEDIA_LOOP_BACK_AND_FORTH || start > end)
        return B_BAD_VALUE;
    // Kept here as well because the store may not exist yet; ReadFrames passes the loop on when it
    // makes one.
    fState->loopStart = start;
    fState->loopEnd = end;
    fState->loopMode = mode;
    if (fState->store)
        fState->store->SetLoop(start, end, mode);
    return B_OK;
}

// Delivers one frame per call. The caller's buffer must hold the row stride times the height, as
// settled by DecodedFormat.
status_t BMediaTrack::ReadFrames(void* buffer, int64* frameCount, media_header* header)
{
    if (!fState)
        return B_NOT_ALLOWED;
    // Cleared before the other checks, so a reading track that fails reports no frames.
    if (frameCount)
        *frameCount = 0;
    if (!buffer)
        return B_BAD_VALUE;
    if (InitCheck() != B_OK)
        return InitCheck();
    if (!fState->IsVideo())
        return B_MEDIA_BAD_FORMAT;
    int64 frame = fState->position;
    if (frame >= CountFrames())
        return B_LAST_BUFFER_ERROR;
    if (!fState->store) {
        fState->store = std::make_unique<kit_private::FrameStore>(fState->source, *fState->stream);
        fState->store->SetLoop(fState->loopStart, fState->loopEnd, fState->loopMode);
    }
    status_t status = fState->store->Get(frame, fState->backward, fState->frame);
    if (status == B_OK)
        status = fState->converter.Convert(fState->frame, fState->Width(), fState->Height(), buffer,
                                           fState->BytesPerRow());
    // Drops the picture's buffers whether or not conversion worked, leaving the frame empty for
    // the next read.
    av_frame_unref(fState->frame);
    // Other errors leave position and hint untouched, so the next call tries the same frame again.
    if (status != B_OK && status != B_BAD_DATA)
        return status;
    // A frame that cannot be decoded is passed over, so playing goes on after it.
    fState->position = frame + 1;
    fState->backward = false;
    // Damaged data is still reported, with a frame count of 0, though the position has moved on.
    if (status != B_OK)
        return status;

    if (frameCount)
        *frameCount = 1;
    if (header) {
        std::memset(header, 0, sizeof(*header));
        header->type = B_MEDIA_RAW_VIDEO;
        // Padding at the row ends counts: a stride of 8192 and 1080 lines make 8,847,360 bytes.
        header->size_used = (int32)(fState->BytesPerRow() * fState->Height());
        header->start_time = fState->stream->FrameTimeUs(frame);
        header->u.raw_video.field_sequence = (uint32)frame;
        header->u.raw_video.line_count = (uint16)fState->Height();
    }
    return B_OK;
}
