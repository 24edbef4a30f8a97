/*
 * Drives the media kit over one movie file and records each answer that breaks its contract,
 * without stopping at the first. Raw bytes are first written to a temporary file, since the kit
 * opens files by entry_ref; a Prober then opens it, walks the tracks and plays those that decode
 * to video. Seek and Read compare the track's position before and after each call, so the checks
 * hold for whatever frame count the file claims. Findings and a few figures gather in one
 * ProbeResult.
 */
#include "MovieProbe.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Entry.h"
#include "Errors.h"
#include "GuardedBuffer.h"
#include "MediaFile.h"

namespace fuzz
{

namespace
{

constexpr int kFramesFromStart = 3;

using clipmaker::GuardedBuffer;

bool IsOneOf(status_t status, std::initializer_list<status_t> allowed)
{
    return std::find(allowed.begin(), allowed.end(), status) != allowed.end();
}

// Holds a pointer to the caller's result and does not own it, so the result must outlive the
// Prober. Broken appends to it and lets the probe go on, which means one input can report several
// faults.
class Prober
{
public:
    explicit Prober(ProbeResult* result) : fResult(result) {}

    void Probe(const std::string& path)
    {
        entry_ref ref;
        status_t status = get_ref_for_path(path.c_str(), &ref);
        if (status != B_OK) {
            Broken("get_ref_for_path failed on a file that exists: " + std::to_string(status));
            return;
        }
        BMediaFile file(&ref);
        fResult->openStatus = file.InitCheck();
        if (!IsOneOf(file.InitCheck(), {B_OK, B_MEDIA_NO_HANDLER, B_FILE_ERROR, B_NO_MEMORY}))
            Broken("BMediaFile::InitCheck: " + std::to_string(file.InitCheck()));
        int32 count = file.CountTracks();
        fResult->tracks = count;
        // Openers may fail, but then the count has to be zero, or callers would walk tracks of a
        // file that never opened.
        if (file.InitCheck() != B_OK && count != 0)
            Broken("a file that failed to open has tracks");
        if (count < 0)
            Broken("negative track count");
        // Valid indexes run from 0 to count - 1, so these are the nearest wrong ones on either
        // side. With no tracks, the second call asks for index 0.
        if (file.TrackAt(-1) || file.TrackAt(count))
            Broken("TrackAt out of range gave a track");
        for (int32 i = 0; i < std::min<int32>(count, kMaxProbeTracks); i++) {
            BMediaTrack* track = file.TrackAt(i);
            if (!track) {
                Broken("TrackAt(" + std::to_string(i) + ") gave no track");
                continue;
            }
            ProbeTrack(track);
            // Each track is handed back before the next one is fetched, so no two are held at
            // once.
            if (file.ReleaseTrack(track) != B_OK)
                Broken("ReleaseTrack refused its own track");
        }
    }

private:
    void Broken(const std::string& what) { fResult->broken.push_back(what); }

    void ProbeTrack(BMediaTrack* track)
    {
        status_t initStatus = track->InitCheck();
        if (!IsOneOf(initStatus, {B_OK, B_MEDIA_NO_HANDLER, B_MEDIA_BAD_FORMAT, B_NO_MEMORY}))
            Broken("BMediaTrack::InitCheck: " + std::to_string(initStatus));
        media_format encoded;
        // A track that failed to initialise must give the same status here as from InitCheck.
        if (track->EncodedFormat(&encoded) != initStatus)
            Broken("EncodedFormat disagrees with InitCheck");
        track->CountFrames();
        // Zero doubles as "not set yet", so if the first video track reports a duration of 0, a
        // later one may fill the field.
        if (encoded.type == B_MEDIA_ENCODED_VIDEO && fResult->durationUs == 0)
            fResult->durationUs = track->Duration();

        media_format format;
        std::memset(&format, 0, sizeof(format));
        format.type = B_MEDIA_RAW_VIDEO;
        format.u.raw_video.display.format = B_RGB32;
        // Read before the type is checked, but width and height are relied on only where the type
        // is B_MEDIA_ENCODED_VIDEO.
        uint32 width = encoded.u.encoded_video.output.display.line_width;
        uint32 height = encoded.u.encoded_video.output.display.line_count;
        // Four bytes for each B_RGB32 pixel and no padding: a picture 320 wide asks for rows of
        // 1280 bytes.
        if (encoded.type == B_MEDIA_ENCODED_VIDEO)
            format.u.raw_video.display.bytes_per_row = width * 4;
        status_t status = track->DecodedFormat(&format);
        // The negotiation is tried even on a track that cannot give video, because the refusal
        // itself is under test.
        if (initStatus != B_OK || encoded.type != B_MEDIA_ENCODED_VIDEO) {
            if (status == B_OK)
                Broken("DecodedFormat accepted a track that cannot be decoded to video");
            ExpectNoFrames(track);
            return;
        }
        if (status != B_OK) {
            if (!IsOneOf(status, {B_MEDIA_BAD_FORMAT, B_BAD_VALUE}))
                Broken("DecodedFormat: " + std::to_string(status));
            return;
        }
        const media_video_display_info& display = format.u.raw_video.display;
        // A changed size or row length would make the buffer below the wrong size for what the
        // decoder writes, so playing stops here.
        if (display.format != B_RGB32 || display.line_width != width ||
            display.line_count != height || display.bytes_per_row != width * 4) {
            Broken("DecodedFormat delivers another format than the one agreed");
            return;
        }
        // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and slip under
        // the limit. Within the limit a frame takes at most 64 MiB, so the byte counts below fit
        // in 32 bits.
        if (width == 0 || height == 0 || (int64_t)width * height > kMaxProbePixels)
            return;
        GuardedBuffer buffer((size_t)display.bytes_per_row * height);
        if (!buffer.Valid())
            return;
        Play(track, buffer, display.bytes_per_row * height);
        // A write past the end faults on the spot, but one before the start lands in mapped memory
        // and has to be looked for afterwards.
        if (!buffer.SlackIntact())
            Broken("ReadFrames wrote before the buffer");
    }

    void ExpectNoFrames(BMediaTrack* track)
    {
        // A small scratch area is enough, as no frame may be delivered. Starting frames at -1
        // proves that the call itself sets it to 0.
        uint8_t scratch[64];
        int64 frames = -1;
        if (track->ReadFrames(scratch, &frames, nullptr) == B_OK || frames != 0)
            Broken("a track without video delivered a frame");
        int64 frame = 0;
        // The status is ignored on purpose: the call just has to return.
        track->SeekToFrame(&frame);
    }

    void Play(BMediaTrack* track, const GuardedBuffer& buffer, uint32 frameBytes)
    {
        int64 count = track->CountFrames();
        for (int i = 0; i < kFramesFromStart; i++)
            Read(track, buffer, frameBytes, count);
        // With 10 frames this reads frame 5, then 4, then 0. With 0 or 1 frames, middle - 1 is -1,
        // which Seek expects to land on 0.
        int64 middle = count / 2;
        Seek(track, middle, count);
        Read(track, buffer, frameBytes, count);
        // One step down is how playing backwards starts: the decoder ahead runs.
        Seek(track, middle - 1, count);
        Read(track, buffer, frameBytes, count);
        Seek(track, 0, count);
        Read(track, buffer, frameBytes, count);

        bigtime_t time = track->Duration() / 2;
        status_t status = track->SeekToTime(&time);
        if (status != B_OK)
            Broken("SeekToTime inside the track: " + std::to_string(status));
        Read(track, buffer, frameBytes, count);

        // Seeking past the end is allowed and stops at count, one beyond the last frame, where the
        // next read must report the end.
        Seek(track, count + 5, count);
        int64 frames = -1;
        if (track->ReadFrames(buffer.Data(), &frames, nullptr) != B_LAST_BUFFER_ERROR ||
            frames != 0)
            Broken("a read past the end did not say B_LAST_BUFFER_ERROR");
    }

    void Seek(BMediaTrack* track, int64 to, int64 count)
    {
        int64 frame = to;
        status_t status = track->SeekToFrame(&frame, B_MEDIA_SEEK_CLOSEST_BACKWARD);
        // The expected landing place is the request held within 0 and count: for 10 frames, -1
        // gives 0 and 15 gives 10. The returned frame and CurrentFrame must agree on it.
        if (status != B_OK)
            Broken("SeekToFrame: " + std::to_string(status));
        else if (frame != std::clamp<int64>(to, 0, count) || track->CurrentFrame() != frame)
            Broken("SeekToFrame reached another frame than asked for");
    }

    void Read(BMediaTrack* track, const GuardedBuffer& buffer, uint32 frameBytes, int64 count)
    {
        // The position is noted before the read, as the header and the position afterwards are
        // both judged against it.
        int64 position = track->CurrentFrame();
        // Resetting first makes the DataUntouched check below speak for this read alone.
        buffer.Reset();
        media_header header;
        int64 frames = -1;
        status_t status = track->ReadFrames(buffer.Data(), &frames, &header);
        if (!IsOneOf(status,
                     {B_OK, B_BAD_DATA, B_LAST_BUFFER_ERROR, B_MEDIA_BAD_FORMAT, B_NO_MEMORY})) {
            Broken("ReadFrames: " + std::to_string(status));
            return;
        }
        if (status == B_OK) {
            fResult->framesRead++;
            if (frames != 1)
                Broken("ReadFrames gave B_OK with a frame count of " + std::to_string(frames));
            if (header.type != B_MEDIA_RAW_VIDEO || header.size_used < 0 ||
                (uint32)header.size_used > frameBytes)
                Broken("the header says more bytes were written than the buffer holds");
            if ((int64)header.u.raw_video.field_sequence != position)
                Broken("the header names another frame than the one read");
        } else {
            // A failure has to leave both outputs harmless: zero frames and not a byte of the
            // buffer changed, so a caller can go on showing the last good picture.
            if (frames != 0)
                Broken("a failed ReadFrames counted a frame");
            if (!buffer.DataUntouched())
                Broken("a failed ReadFrames changed the buffer: " + std::to_string(status));
        }
        if (status == B_LAST_BUFFER_ERROR && position < count)
            Broken("B_LAST_BUFFER_ERROR before the last frame");
        // A damaged frame is stepped over like a good one, so a player does not stick on it:
        // B_BAD_DATA at frame 4 leaves the position at 5. The other statuses leave it at 4.
        bool moved = status == B_OK || status == B_BAD_DATA;
        if (track->CurrentFrame() != (moved ? position + 1 : position))
            Broken("ReadFrames moved the read position wrongly");
    }

    ProbeResult* fResult;
};

} // namespace

ProbeResult ProbeMovieFile(const std::string& path)
{
    ProbeResult result;
    Prober(&result).Probe(path);
    return result;
}

ProbeResult ProbeMovieBytes(const std::string& directory, const uint8_t* data, size_t size)
{
    // Each input gets a modification time of its own: the media kit remembers
    // the scans of recent files by identity, size and time, and a rewritten
    // file of the same size within one clock tick would look unchanged.
    static std::atomic<int64_t> sInputs{0};
    int64_t serial = ++sInputs;
    // The process id keeps fuzzing processes that share a directory apart. Within one process the
    // name is reused for each input.
    std::string path = directory + "/movie-" + std::to_string(getpid());
    ProbeResult result;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        result.broken.push_back("cannot write " + path);
        return result;
    }
    size_t written = 0;
    // write may take fewer bytes than asked, so it is repeated from where it stopped; an error or
    // a zero count ends the loop and is reported below.
    while (written < size) {
        ssize_t n = write(fd, data + written, size - written);
        if (n <= 0)
            break;
        written += (size_t)n;
    }
    // Set after the last write, which would otherwise stamp the file with the present time again.
    // The serial counts as whole seconds: input 1 gets second 1, input 2 second 2.
    struct timespec times[2] = {{serial, 0}, {serial, 0}};
    futimens(fd, times);
    close(fd);
    if (written != size)
        result.broken.push_back("cannot write " + path);
    else
        result = ProbeMovieFile(path);
    unlink(path.c_str());
    return result;
}

} // namespace fuzz
