/*
 * Opens a movie for one frame size and feeds it the pipeline's frames. The constructor opens the
 * writer only when the spec has a size, and its result decides whether TakeFrame does anything.
 * TakeFrame writes frames that fit and turns others into one message to the recorder, without
 * waiting. Close ends the movie once, after the pipeline has let go of the part.
 */
#include "RecordingPart.h"

#include <cmath>
#include <cstring>

#include <Bitmap.h>
#include <Message.h>
#include <MediaTrack.h>

namespace {

template <size_t N> void copy_name(char (&to)[N], const std::string& from)
{
    // strncpy writes no end mark when the name fills the space, so the last byte is set by hand; a
    // longer name is cut.
    std::strncpy(to, from.c_str(), N - 1);
    to[N - 1] = '\0';
}

// The path as the kit's writer takes it: the folder and the leaf.
entry_ref ref_for_path(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // Without a slash there is no folder to name, and the ref stays unset.
    if (slash == std::string::npos)
        return entry_ref();
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    return entry_ref(folder.c_str(), path.substr(slash + 1).c_str());
}

} // namespace

RecordingPart::RecordingPart(const PartSpec& spec, const BMessenger& recorder)
    : fSpec(spec), fRecorder(recorder)
{
    // A part without a size is B_OK too, or TakeFrame would return before asking.
    fStatus = Sized() ? Open() : B_OK;
}

RecordingPart::~RecordingPart()
{
    Close();
}

status_t RecordingPart::Open()
{
    media_file_format format = {};
    copy_name(format.short_name, fSpec.format);
    if (fSpec.stream) {
        fFile = std::make_unique<BMediaFile>(fSpec.where.c_str(), &format);
    } else {
        const entry_ref ref = ref_for_path(fSpec.where);
        fFile = std::make_unique<BMediaFile>(&ref, &format);
    }
    if (status_t status = fFile->InitCheck(); status != B_OK)
        return status;

    media_format video = {};
    video.type = B_MEDIA_ENCODED_VIDEO;
    media_raw_video_format& picture = video.u.encoded_video.output;
    // Microseconds per frame become frames per second: 40000 gives 25. A duration of 0 leaves the
    // rate at 0.
    picture.field_rate = fSpec.frameDurationUs > 0 ? float(1e6 / double(fSpec.frameDurationUs)) : 0;
    picture.display.format = B_RGB32;
    // Clearing the lowest bit rounds down to even: 1919 becomes 1918, 1080 stays. bytes_per_row
    // stays the frame's own, so the rows are still found in the whole bitmap.
    picture.display.line_width = uint32(fSpec.evenSize ? fSpec.width & ~1 : fSpec.width);
    picture.display.line_count = uint32(fSpec.evenSize ? fSpec.height & ~1 : fSpec.height);
    picture.display.bytes_per_row = uint32(fSpec.bytesPerRow);
    video.u.encoded_video.avg_bit_rate = fSpec.bitRate;
    media_codec_info codec = {};
    copy_name(codec.short_name, fSpec.codec);
    fTrack = fFile->CreateTrack(&video, &codec);
    if (fTrack == nullptr)
        return B_NO_MEMORY;
    if (status_t status = fTrack->InitCheck(); status != B_OK)
        return status;
    // A bit rate takes the place of the quality, and ffv1 is lossless, so it has none to set.
    if (fSpec.bitRate == 0 && fSpec.codec != "ffv1") {
        if (status_t status = fTrack->SetQuality(fSpec.quality); status != B_OK)
            return status;
    }
    if (fSpec.preset != nullptr) {
        if (status_t status = fTrack->SetEncoderPreset(fSpec.preset); status != B_OK)
            return status;
    }
    // Comes after the track's quality and preset are set, as the header fixes the movie's format.
    return fFile->CommitHeader();
}

bool RecordingPart::Fits(const BBitmap* frame) const
{
    // A BRect includes its last pixel: 0 to 1919 is 1920 wide, hence the + 1. The row length must
    // match as well, since the track was told one.
    const BRect bounds = frame->Bounds();
    return int32(bounds.IntegerWidth()) + 1 == fSpec.width &&
           int32(bounds.IntegerHeight()) + 1 == fSpec.height &&
           frame->BytesPerRow() == fSpec.bytesPerRow;
}

void RecordingPart::TakeFrame(const BBitmap* frame, bigtime_t time, bigtime_t frameDurationUs)
{
    if (fStatus != B_OK || frame == nullptr || frame->Bits() == nullptr)
        return;
    if (!Sized() || !Fits(frame)) {
        if (Sized())
            fOtherSize.fetch_add(1, std::memory_order_relaxed);
        AskForSize(frame, time, frameDurationUs);
        return;
    }
    // Only the pipeline thread stores these times, so a separate load and store is enough.
    if (fFirstTime.load(std::memory_order_relaxed) == B_INFINITE_TIMEOUT)
        fFirstTime.store(time, std::memory_order_relaxed);
    fLastTime.store(time, std::memory_order_relaxed);
    media_encode_info info = {0, time};
    // A full queue or a lost stream drops the frame, and the writer counts
    // it; a writer that failed is noticed by the recorder.
    fTrack->WriteFrames(frame->Bits(), 1, &info);
}

void RecordingPart::AskForSize(const BBitmap* frame, bigtime_t time, bigtime_t frameDurationUs)
{
    // Set only once an ask was delivered; from then on this part stays quiet, and the recorder
    // puts another in its place.
    if (fAsked)
        return;
    const BRect bounds = frame->Bounds();
    BMessage ask(kSizeNeeded);
    ask.AddPointer("part", this);
    ask.AddInt32("width", int32(bounds.IntegerWidth()) + 1);
    ask.AddInt32("height", int32(bounds.IntegerHeight()) + 1);
    ask.AddInt32("bytesPerRow", frame->BytesPerRow());
    ask.AddInt64("duration", frameDurationUs);
    ask.AddInt64("time", time);
    // Never waits: with the recorder's queue full, the next frame asks again.
    fAsked = fRecorder.SendMessage(&ask, static_cast<BHandler*>(nullptr), 0) == B_OK;
}

status_t RecordingPart::Close()
{
    if (fClosed || fFile == nullptr)
        return B_OK;
    // Set before closing, so that the destructor does not close again even when CloseFile fails.
    fClosed = true;
    return fFile->CloseFile();
}

void RecordingPart::GetStats(media_write_stats* stats) const
{
    // What a part without a file reports: zero counters, still connecting.
    std::memset(stats, 0, sizeof *stats);
    stats->state = B_MEDIA_WRITE_CONNECTING;
    if (fFile == nullptr)
        return;
    fFile->GetWriteStats(stats);
}
