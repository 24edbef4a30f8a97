/*
 * Sets up a file or a live stream for writing and passes each later step to the shared
 * MovieWriter. The constructors pick the writable format and open the target; CreateTrack then
 * wraps an encoder from the writer in a track.
 */
#include "MediaFile.h"

#include "private/MovieWriter.h"
#include "private/TrackEncoder.h"
#include "private/WritableFormats.h"

using kit_private::MovieWriter;

BMediaFile::BMediaFile(const entry_ref* ref, const media_file_format* format, int32)
    : fStatus(B_BAD_VALUE)
{
    const kit_private::WritableFormat* writable = kit_private::FindWritableFormat(format);
    if (!ref)
        return;
    if (!writable) {
        fStatus = B_MEDIA_BAD_FORMAT;
        return;
    }
    // The writer exists only from here on, and the calls below test for it: after an earlier
    // return, or on a file opened for reading, they answer B_NOT_ALLOWED or null.
    fWriter = std::make_shared<MovieWriter>(*writable);
    fStatus = fWriter->OpenFile(ref->Path());
}

BMediaFile::BMediaFile(const char* url, const media_file_format* format, int32)
    : fStatus(B_BAD_VALUE)
{
    const kit_private::WritableFormat* writable = kit_private::FindWritableFormat(format);
    if (!url)
        return;
    if (!writable) {
        fStatus = B_MEDIA_BAD_FORMAT;
        return;
    }
    fWriter = std::make_shared<MovieWriter>(*writable);
    fStatus = fWriter->OpenUrl(url);
}

BMediaTrack* BMediaFile::CreateTrack(media_format* format, const media_codec_info* codec, uint32)
{
    if (!fWriter)
        return nullptr;
    const kit_private::WritableCodec* writable = kit_private::FindWritableCodec(codec);
    auto* track = new (std::nothrow) BMediaTrack(fWriter->CreateTrack(writable, format));
    // Listing the track makes the file its owner, so the destructor deletes it.
    if (track)
        fTracks.push_back(track);
    return track;
}

status_t BMediaFile::CommitHeader()
{
    return fWriter ? fWriter->CommitHeader() : B_NOT_ALLOWED;
}

status_t BMediaFile::CloseFile()
{
    return fWriter ? fWriter->Close() : B_NOT_ALLOWED;
}

status_t BMediaFile::GetWriteStats(media_write_stats* stats) const
{
    return fWriter ? fWriter->Stats(stats) : B_NOT_ALLOWED;
}
