#pragma once
// A movie file opened for reading or for writing, and its tracks.

#include <memory>
#include <vector>

#include "Entry.h"
#include "MediaTrack.h"

namespace kit_private {
class MovieWriter;
}

class BMediaFile {
public:
    explicit BMediaFile(const entry_ref* ref);
    // Deletes every track that was not given back.
    ~BMediaFile();

    // Writing: a new file at ref (replacing one that is there), or a live
    // stream to url ("rtmp://host[:port]/app/name" with the "flv" format;
    // "srt://host:port" or "udp://host:port" with "mpegts"). InitCheck
    // tells at once whether the file can be created (B_PERMISSION_DENIED,
    // B_ENTRY_NOT_FOUND for a missing folder, B_READ_ONLY_DEVICE, ...), or
    // B_BAD_VALUE for a URL the kit does not send to, B_MEDIA_BAD_FORMAT
    // for a format that cannot travel over it. Nothing waits for the network.
    BMediaFile(const entry_ref* ref, const media_file_format* format, int32 flags = 0);
    BMediaFile(const char* url, const media_file_format* format, int32 flags = 0);

    BMediaFile(const BMediaFile&) = delete;
    BMediaFile& operator=(const BMediaFile&) = delete;

    // B_OK, or why the file cannot be read: B_ENTRY_NOT_FOUND,
    // B_IS_A_DIRECTORY, B_PERMISSION_DENIED, B_FILE_ERROR, B_MEDIA_NO_HANDLER
    // (not a movie file), B_BAD_VALUE (null ref). The file stays open, so it
    // can be read to the end even after it was renamed or removed.
    status_t InitCheck() const;

    int32 CountTracks() const;
    // A new track object owned by the file until ReleaseTrack; null for a bad index.
    BMediaTrack* TrackAt(int32 index);
    status_t ReleaseTrack(BMediaTrack* track);

    // Writing, in this order: CreateTrack for each track, CommitHeader,
    // the tracks' WriteFrames, CloseFile (which the destructor calls).
    //
    // A track writing frames described by format (B_MEDIA_ENCODED_VIDEO:
    // u.encoded_video.output is the B_RGB32 picture handed to WriteFrames,
    // with its size, row stride and field_rate; avg_bit_rate is bits per
    // second, or 0 for constant quality) with codec. Null only when out of
    // memory; otherwise the track's InitCheck says whether it can be
    // written (B_MEDIA_BAD_FORMAT for a size the codec cannot take or the
    // file cannot hold, B_BAD_VALUE for an absurd rate), and *format
    // becomes what will be written. A failed track takes no part.
    BMediaTrack* CreateTrack(media_format* format, const media_codec_info* codec, uint32 flags = 0);
    // Opens the encoders and starts the writer's threads, which open the
    // file or connect and write the header. B_NO_INIT without a good track.
    status_t CommitHeader();
    // Writes what is queued, ends the tracks and the file, and stops the
    // threads; waits for the disk, but a stream's far end gets two seconds
    // at most. The status is the first error that stopped writing, or B_OK.
    status_t CloseFile();
    // The counters and state a window shows while writing, from any thread.
    status_t GetWriteStats(media_write_stats* stats) const;

private:
    status_t fStatus;
    std::shared_ptr<kit_private::MovieSource> fSource;
    std::vector<BMediaTrack*> fTracks;
    std::shared_ptr<kit_private::MovieWriter> fWriter;
};
