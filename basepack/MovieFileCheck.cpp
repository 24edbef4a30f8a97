/*
 * Opens a movie file, finds its first video track that opens, and tests whether it gives B_RGB32
 * pictures that decode. A refusal is gathered while the tracks are searched and becomes the note
 * only if none plays, while a track that plays leaves its index, frame count and frame duration in
 * the result. The helpers word the messages.
 */
#include "MovieFileCheck.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "MediaFile.h"

namespace
{

constexpr int64 kMegabyte = 1024 * 1024;

std::string Say(const entry_ref* ref, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

std::string Say(const entry_ref* ref, const char* format, ...)
{
    // Text past 511 characters is cut; the file name is joined afterwards and stays whole.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return ref->name + ": " + text;
}

// Why a video track that does not open cannot play.
std::string Refusal(const entry_ref* ref, BMediaTrack* track, status_t status,
                    const media_format& format)
{
    uint32 width = format.u.encoded_video.output.display.line_width;
    uint32 height = format.u.encoded_video.output.display.line_count;
    switch (status) {
    case B_MEDIA_NO_HANDLER:
        return Say(ref, "there is no decoder for its kind of video.");
    case B_NO_MEMORY:
        return Say(ref,
                   "its %u x %u pictures need %lld MB to play, more than the %lld MB one movie "
                   "may take (half of TC_MEDIA_CACHE_MB).",
                   width, height, (long long)(track->MemoryNeeded() / kMegabyte),
                   (long long)(BMediaTrack::MemoryAllowed() / kMegabyte));
    default:
        if (width == 0 || height == 0)
            return Say(ref, "its video cannot be played.");
        return Say(ref, "its video (%u x %u pictures) cannot be played.", width, height);
    }
}

std::string Duration(int64 microseconds)
{
    char text[64];
    // 9999 is told in microseconds, 15000000 as "15.00 seconds" and 120000000 as "2 minutes".
    if (microseconds < 10000)
        std::snprintf(text, sizeof text, "%lld microseconds", (long long)microseconds);
    else if (microseconds < 60000000)
        std::snprintf(text, sizeof text, "%.2f seconds", microseconds / 1e6);
    else
        std::snprintf(text, sizeof text, "%.0f minutes", microseconds / 6e7);
    return text;
}

} // namespace

MovieFileCheck MovieFileCheck::Of(const entry_ref* ref)
{
    MovieFileCheck check;
    BMediaFile file(ref);
    check.status = file.InitCheck();
    if (check.status != B_OK)
        return check;
    // From here a file with no video track ends as B_ERROR with an empty note.
    check.status = B_ERROR;
    std::string refusal;
    for (int32 i = 0; i < file.CountTracks(); i++) {
        BMediaTrack* track = file.TrackAt(i);
        if (!track)
            continue;
        media_format format;
        status_t init = track->InitCheck();
        // A video track that does not open passes when EncodedFormat returns that same error, so
        // its refusal can name the size.
        if (track->EncodedFormat(&format) != init || format.type != B_MEDIA_ENCODED_VIDEO) {
            file.ReleaseTrack(track);
            continue;
        }
        // The first video track that opens is the clip's, as the Part has it;
        // the first one's refusal is what is told when none plays.
        if (init != B_OK) {
            if (refusal.empty())
                refusal = Refusal(ref, track, init, format);
            file.ReleaseTrack(track);
            continue;
        }
        media_format decoded = format;
        decoded.u.encoded_video.output = media_raw_video_format::wildcard;
        decoded.u.encoded_video.output.display.format = B_RGB32;
        // The decoder writes back what it will really give, so the colour space is read again
        // below; format keeps the encoded size for the refusal.
        track->DecodedFormat(&decoded);
        int64 count = track->CountFrames();
        if (decoded.u.raw_video.display.format != B_RGB32) {
            // Replaces an earlier track's refusal: the track that opened is the one told about.
            refusal = Refusal(ref, track, B_ERROR, format);
        } else if (count <= 0) {
            refusal = Say(ref, "it holds no pictures.");
        } else if (track->CheckPictures() != B_OK) {
            refusal = Say(ref, "none of its first pictures can be decoded: the file is damaged.");
        } else {
            check.status = B_OK;
            check.track = i;
            check.frameCount = count;
            // count is above 0 here. 10 seconds over 250 frames give 40000, kept without a note;
            // 11 is raised to 4166 (1000000 / 240) and 15000000 cut to 10000000, each with a note
            // while status stays B_OK.
            int64 duration = track->Duration() / count;
            check.frameDuration = std::clamp(duration, kShortestFrameUs, kLongestFrameUs);
            if (check.frameDuration > duration) {
                check.note = Say(ref, "its frames are %s apart; it plays at 240 frames a second.",
                                 Duration(duration).c_str());
            } else if (check.frameDuration < duration) {
                check.note = Say(ref, "its frames are %s apart; it plays a frame every 10 seconds.",
                                 Duration(duration).c_str());
            }
        }
        file.ReleaseTrack(track);
        // The first track that opens decides, even when refused; later ones are not tried.
        break;
    }
    if (check.status != B_OK)
        check.note = refusal;
    return check;
}
