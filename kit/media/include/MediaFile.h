#pragma once
// A movie file opened for reading, and its tracks.

#include <memory>
#include <vector>

#include "Entry.h"
#include "MediaTrack.h"

class BMediaFile {
public:
    explicit BMediaFile(const entry_ref* ref);
    // Deletes every track that was not given back.
    ~BMediaFile();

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

private:
    status_t fStatus;
    std::shared_ptr<kit_private::MovieSource> fSource;
    std::vector<BMediaTrack*> fTracks;
};
