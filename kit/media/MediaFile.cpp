/*
 * Opens a movie for reading and hands out its tracks. The constructor makes one empty slot per
 * stream, TrackAt fills a slot on first use, and ReleaseTrack empties it again, so indexes stay
 * stable.
 */
#include "MediaFile.h"

#include <algorithm>

#include "private/MovieSource.h"

BMediaFile::BMediaFile(const entry_ref* ref)
    : fStatus(B_NO_INIT)
{
    if (!ref) {
        fStatus = B_BAD_VALUE;
        return;
    }
    std::string path = ref->Path();
    if (path.empty()) {
        fStatus = B_ENTRY_NOT_FOUND;
        return;
    }
    auto source = std::make_shared<kit_private::MovieSource>();
    fStatus = source->Open(path);
    if (fStatus == B_OK) {
        // The source is kept only after a successful open; a failed file therefore has no tracks.
        fSource = std::move(source);
        fTracks.assign(fSource->Streams().size(), nullptr);
    }
}

BMediaFile::~BMediaFile()
{
    for (BMediaTrack* track : fTracks)
        delete track;
}

status_t BMediaFile::InitCheck() const
{
    return fStatus;
}

int32 BMediaFile::CountTracks() const
{
    return (int32)fTracks.size();
}

BMediaTrack* BMediaFile::TrackAt(int32 index)
{
    if (index < 0 || index >= CountTracks())
        return nullptr;
    if (!fTracks[index] && fSource)
        fTracks[index] = new (std::nothrow) BMediaTrack(fSource, index);
    return fTracks[index];
}

status_t BMediaFile::ReleaseTrack(BMediaTrack* track)
{
    // An empty slot holds null, so a null track could be found here; the next test refuses it.
    auto it = std::find(fTracks.begin(), fTracks.end(), track);
    if (!track || it == fTracks.end())
        return B_BAD_VALUE;
    delete track;
    *it = nullptr;
    return B_OK;
}
