/*
 * Keeps a list of movie clips and plays one at a time, decoding its frames into bitmaps the caller
 * supplies. AddFile checks a file and lists it, LoadClipForPlaying opens it and sets the playing
 * state, GetNextFrame then delivers frames, and Unload stores position and direction back in the
 * clip. The counter fCurrentFrame and the track's own position are separate and have to be moved
 * together when playing upwards. Methods that change the playing state expect the caller to hold
 * fLock, except SetUIMessenger, which takes it itself.
 */
#include "VideoReader.h"

#include <algorithm>
#include <cstring>

#include "BeatClock.h"
#include "BeatLoop.h"
#include "Bitmap.h"
#include "Debug.h"
#include "MediaFile.h"
#include "Message.h"
#include "Messenger.h"
#include "MovieFileCheck.h"
#include "OS.h"
#include "View.h"

VideoReader::VideoReader()
    : fClips(10), fLock("VideoReader", true), fCurrentClip(-1), fFrameDuration(0),
      fNextFrameTime(0), fDuration(0), fFrameCount(0), fCurrentFrame(0), fFrameStep(0), fWidth(0),
      fHeight(0), fDirection(FORWARDS), fClip(nullptr), fUIMessenger(nullptr), fMediaFile(nullptr),
      fTrack(nullptr), fBytesPerRow(0), fShownBitmap(nullptr), fShownFrame(-1)
{
}

VideoReader::~VideoReader()
{
    // The list holds plain pointers and does not free the clips. fTrack needs no delete of its
    // own, as it belongs to fMediaFile.
    for (int32 i = 0; i < fClips.CountItems(); i++)
        delete static_cast<clip_info*>(fClips.ItemAt(i));
    delete fMediaFile;
    delete fUIMessenger;
}

// Checks that the calling thread holds fLock and stops in the debugger with the message if not. It
// does not take the lock.
void VideoReader::CheckLock(const char* message) const
{
    if (!fLock.IsLocked())
        debugger(message);
}

status_t VideoReader::SniffFile(const entry_ref* ref)
{
    return MovieFileCheck::Of(ref).status;
}

status_t VideoReader::LoadFile(const entry_ref* ref)
{
    std::string note;
    return AddFile(ref, &note);
}

// Puts a file at the end of the list without opening it for playing. The note is filled in before
// the status is looked at, so a caller gets it for refused files too.
status_t VideoReader::AddFile(const entry_ref* ref, std::string* note)
{
    if (!ref)
        return B_BAD_VALUE;
    MovieFileCheck check = MovieFileCheck::Of(ref);
    if (note)
        *note = check.note;
    if (check.status != B_OK)
        return check.status;
    // The values go by position, so a change in the order of clip_info's fields has to be matched
    // here. A new clip plays FORWARDS.
    clip_info* clip =
        new clip_info{*ref, check.track, 0, check.frameCount, 0, check.frameDuration, FORWARDS};
    if (!fClips.AddItem(clip)) {
        delete clip;
        return B_NO_MEMORY;
    }
    return B_OK;
}

// Opens the clip's file afresh to see whether its track can still be played. It uses a media file
// of its own, so the clip now playing is not disturbed.
status_t VideoReader::SniffClip(int32 index) const
{
    const clip_info* clip = static_cast<const clip_info*>(fClips.ItemAt(index));
    if (!clip)
        return B_ERROR;
    BMediaFile file(&clip->ref);
    if (file.InitCheck() != B_OK)
        return file.InitCheck();
    BMediaTrack* track = file.TrackAt(clip->track);
    media_format format;
    if (!track || track->InitCheck() != B_OK || track->EncodedFormat(&format) != B_OK ||
        format.type != B_MEDIA_ENCODED_VIDEO || track->CountFrames() <= 0)
        return B_ERROR;
    return B_OK;
}

void VideoReader::CleanUp()
{
    delete fMediaFile;
    fMediaFile = nullptr;
    fTrack = nullptr;
    fClip = nullptr;
}

status_t VideoReader::LoadClipForPlaying(int32 index, BBitmap** bitmap, bool resume)
{
    CheckLock("VideoReader must be locked before loading clip\n");
    // Comes before anything is read from the clip: when the same clip is loaded again, this stores
    // the position that resume uses below. It also means that a failure leaves nothing loaded.
    Unload();
    clip_info* clip = static_cast<clip_info*>(fClips.ItemAt(index));
    if (!clip || !bitmap)
        return B_ERROR;

    fMediaFile = new BMediaFile(&clip->ref);
    status_t status = fMediaFile->InitCheck();
    if (status != B_OK) {
        CleanUp();
        return status;
    }
    fTrack = fMediaFile->TrackAt(clip->track);
    if (!fTrack || fTrack->InitCheck() != B_OK) {
        CleanUp();
        return B_ERROR;
    }
    media_format encoded;
    status = fTrack->EncodedFormat(&encoded);
    if (status != B_OK) {
        CleanUp();
        return status;
    }
    // The file may have changed since it was added.
    if (encoded.type != B_MEDIA_ENCODED_VIDEO || fTrack->CountFrames() <= 0) {
        CleanUp();
        return B_ERROR;
    }
    uint32 width = encoded.u.encoded_video.output.display.line_width;
    uint32 height = encoded.u.encoded_video.output.display.line_count;

    // Up to here a failure leaves the caller's bitmap alone; from here on it is replaced, and a
    // failure leaves *bitmap null. The caller owns the new one. BRect edges are inclusive, so 640
    // by 480 pixels need a right edge of 639 and a bottom of 479.
    delete *bitmap;
    *bitmap = new BBitmap(BRect(0, 0, width - 1.0f, height - 1.0f), B_RGB32, false, false);
    if ((*bitmap)->InitCheck() != B_OK) {
        status = (*bitmap)->InitCheck();
        delete *bitmap;
        *bitmap = nullptr;
        CleanUp();
        return status;
    }

    media_format format;
    std::memset(&format, 0, sizeof(format));
    media_raw_video_format& video = format.u.raw_video;
    // Lines count from 0, so a height of 480 gives 479.
    video.last_active = height - 1;
    video.orientation = B_VIDEO_TOP_LEFT_RIGHT;
    video.pixel_width_aspect = 1;
    video.pixel_height_aspect = 1;
    video.display.format = (*bitmap)->ColorSpace();
    video.display.line_width = width;
    video.display.line_count = height;
    // Asks the decoder for rows as long as the bitmap's, since ReadFrames writes straight into its
    // bits.
    video.display.bytes_per_row = (*bitmap)->BytesPerRow();
    status = fTrack->DecodedFormat(&format);
    if (status != B_OK) {
        delete *bitmap;
        *bitmap = nullptr;
        CleanUp();
        return status;
    }
    fBytesPerRow = (*bitmap)->BytesPerRow();

    int64 frame;
    int32 flags = B_MEDIA_SEEK_CLOSEST_FORWARD;
    // Resuming goes on from the stored position; otherwise BACKWARDS starts at the end and the
    // other directions at the start.
    if (resume) {
        frame = clip->position;
        if (clip->direction == BACKWARDS)
            flags = B_MEDIA_SEEK_CLOSEST_BACKWARD;
    } else if (clip->direction == BACKWARDS) {
        frame = clip->end;
        flags = B_MEDIA_SEEK_CLOSEST_BACKWARD;
    } else
        frame = clip->start;
    fTrack->SeekToFrame(&frame, flags);
    // The seek writes back the frame it reached, which may differ from the one asked for, so the
    // counter takes that one.
    fCurrentFrame = frame;

    fCurrentClip = index;
    fFrameDuration = clip->frame_duration;
    fFrameCount = fTrack->CountFrames();
    fDuration = fTrack->Duration();
    fWidth = width;
    fHeight = height;
    fDirection = clip->direction;
    fFrameStep = clip->direction == BACKWARDS ? -1 : 1;
    fNextFrameTime = system_time() + fFrameDuration;
    fClip = clip;
    // Needs fClip, fDirection and fTrack, so it comes after they are set.
    TellTrackTheLoop();
    return B_OK;
}

// Hands the clip's range and direction to the track. Has to be called again whenever start, end or
// direction changes.
void VideoReader::TellTrackTheLoop()
{
    media_loop_mode mode = B_MEDIA_LOOP_FORWARD;
    int64 end = fClip->end;
    if (fDirection == BACKWARDS)
        mode = B_MEDIA_LOOP_BACKWARD;
    else if (fDirection == BACK_AND_FORTH) {
        mode = B_MEDIA_LOOP_BACK_AND_FORTH;
        // Going up, the frame at the end is read before the turn.
        end = std::min<int64>(end + 1, fTrack->CountFrames());
    }
    fTrack->SetLoop(fClip->start, end, mode);
}

// True only for a bitmap with the size, format and row length the decoder was set up for at
// loading. False for null or when no clip is loaded.
bool VideoReader::FitsClip(const BBitmap* bitmap) const
{
    return IsLoaded() && bitmap && bitmap->Bits() && bitmap->ColorSpace() == B_RGB32 &&
           bitmap->BytesPerRow() == fBytesPerRow &&
           bitmap->Bounds().IntegerWidth() + 1 == (int32)fWidth &&
           bitmap->Bounds().IntegerHeight() + 1 == (int32)fHeight;
}

// The caller owns the result. It is null when no clip is loaded or when the new bitmap would not
// pass the test GetNextFrame makes.
BBitmap* VideoReader::NewClipBitmap() const
{
    if (!IsLoaded())
        return nullptr;
    BBitmap* bitmap = new BBitmap(BRect(0, 0, fWidth - 1.0f, fHeight - 1.0f), B_RGB32, false, false);
    if (!FitsClip(bitmap)) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

// Moves playback on by one frame and returns true only if a new frame was decoded into bitmap.
// False can also mean that the frame on show is still the right one. The showing argument is the
// bitmap now on display, which lets a repeated frame be recognised even when another bitmap is
// offered.
bool VideoReader::GetNextFrame(BBitmap* bitmap, const BBitmap* showing)
{
    CheckLock("VideoReader must be locked before grabbing a frame\n");
    if (!IsLoaded())
        return false;
    fNextFrameTime = system_time() + fFrameDuration;
    const int64 onBeat = BeatFrame();
    int64 current = onBeat >= 0 ? onBeat : fCurrentFrame + fFrameStep;
    fCurrentFrame = current;
    // Upward reads simply follow the track, so a seek is needed only when stepping down or when
    // the beat asks for a frame other than the track's next.
    if (fFrameStep < 0 || (onBeat >= 0 && fTrack->CurrentFrame() != onBeat)) {
        int64 frame = current;
        fTrack->SeekToFrame(&frame, B_MEDIA_SEEK_CLOSEST_BACKWARD);
    }
    // Decoding into any other bitmap than one like the clip's own would
    // overrun it. The frame on show already is not decoded again: a still,
    // or a range of one frame, costs nothing to go on showing.
    int64 next = fTrack->CurrentFrame();
    bool shown = next == fShownFrame && fShownBitmap &&
                 (bitmap == fShownBitmap || showing == fShownBitmap);
    bool decoded = false;
    if (!shown && FitsClip(bitmap)) {
        int64 count = 1;
        media_header header;
        if (fTrack->ReadFrames(bitmap->Bits(), &count, &header) == B_OK) {
            fShownBitmap = bitmap;
            fShownFrame = next;
            decoded = true;
        }
    } else if (shown) {
        // The track moves on as the read would have moved it.
        int64 after = next + 1;
        fTrack->SeekToFrame(&after, B_MEDIA_SEEK_CLOSEST_FORWARD);
    }

    int64 start = fClip->start;
    int64 end = fClip->end;
    // A loop on the beat takes its every frame from the time.
    if (onBeat < 0) {
        switch (fDirection) {
        case FORWARDS:
            // Right after loading, the counter runs one ahead of the frame read: with start 10 and
            // end 50, the call that counts to 50 has read frame 49, and the next one reads 10
            // again.
            if (current >= end) {
                fCurrentFrame = start;
                int64 frame = start;
                fTrack->SeekToFrame(&frame, B_MEDIA_SEEK_CLOSEST_FORWARD);
            }
            break;
        case BACKWARDS:
            // The counter is set to the end and stepped down before the next read, so with end 50
            // the next frame is 49.
            if (current <= start) {
                fCurrentFrame = end;
                int64 frame = end;
                fTrack->SeekToFrame(&frame, B_MEDIA_SEEK_CLOSEST_BACKWARD);
            }
            break;
        case BACK_AND_FORTH:
            // The sign of the step decides which bound turns it, so a clip that has just turned at
            // one bound is not turned back there.
            if ((fFrameStep < 0 && current <= start) || (fFrameStep > 0 && current >= end))
                fFrameStep = -fFrameStep;
            break;
        }
    }

    if (fUIMessenger) {
        BMessage report(VIDEO_READER_POSITION);
        report.AddInt64("where", fCurrentFrame);
        // Never wait for room in the view's queue while holding the lock:
        // the view's thread may itself be waiting for the lock. A report
        // that finds the queue full is dropped; the next frame sends another.
        fUIMessenger->SendMessage(&report, static_cast<BHandler*>(nullptr), 0);
    }
    return decoded;
}

void VideoReader::SetFollowBeats(int32 beats)
{
    CheckLock("VideoReader must be locked before following the beat\n");
    // An unsupported number of beats becomes 0, which switches following off.
    fBeats = is_loop_beats(beats) ? beats : 0;
}

// Works out the frame from the time and the beat clock instead of counting. Returns -1 when beats
// are not followed or the clock has no beat, and GetNextFrame then goes by its counter.
int64 VideoReader::BeatFrame() const
{
    double bpm = 0;
    bigtime_t anchorUs = 0;
    if (fBeats == 0 || !BBeatClock::Get(&bpm, &anchorUs))
        return -1;
    return beat_loop_frame(fClip->start, fClip->end, fDirection, fBeats, bpm, anchorUs, fClock());
}

void VideoReader::SetClipStart(int64 frame)
{
    CheckLock("VideoReader must be locked before setting a start point\n");
    if (!IsLoaded())
        return;
    // The range keeps at least one frame: with the end at 50, asking for 60 gives 49.
    fClip->start = frame < fClip->end ? frame : fClip->end - 1;
    if (fCurrentFrame < fClip->start)
        fCurrentFrame = fClip->start + 1;
    TellTrackTheLoop();
}

void VideoReader::SetClipEnd(int64 frame)
{
    CheckLock("VideoReader must be locked before setting an end point\n");
    if (!IsLoaded())
        return;
    // The mirror case: with the start at 10, asking for 5 gives 11.
    fClip->end = frame > fClip->start ? frame : fClip->start + 1;
    if (fCurrentFrame > fClip->end)
        fCurrentFrame = fClip->end - 1;
    TellTrackTheLoop();
}

void VideoReader::SetClipDirection(clip_direction direction)
{
    CheckLock("VideoReader must be locked before a clip's direction\n");
    if (!IsLoaded())
        return;
    fClip->direction = direction;
    fDirection = direction;
    if (direction == BACKWARDS) {
        // The step is set before GoOnAt is called, as GoOnAt decides by its sign whether to seek.
        // BACK_AND_FORTH sets out upwards.
        fFrameStep = -1;
        if (fCurrentFrame <= fClip->start)
            fCurrentFrame = fClip->end;
    } else {
        fFrameStep = 1;
        if (fCurrentFrame >= fClip->end)
            GoOnAt(fClip->start);
    }
    TellTrackTheLoop();
}

void VideoReader::GoOnAt(int64 frame)
{
    fCurrentFrame = frame;
    // Going up, reads follow the track without seeking: it is moved with
    // the counter, or the frames shown would go on from where it was. Going
    // down, every read seeks anyway.
    if (fFrameStep > 0) {
        int64 position = frame;
        fTrack->SeekToFrame(&position, B_MEDIA_SEEK_CLOSEST_FORWARD);
    }
}

void VideoReader::Unload()
{
    if (IsLoaded()) {
        // Has to come before CleanUp, which drops fClip and the track, and before fDirection is
        // reset below.
        fClip->direction = fDirection;
        fClip->position = fTrack->CurrentFrame();
        fMediaFile->ReleaseTrack(fTrack);
    }
    CleanUp();
    fWidth = fHeight = 0;
    fCurrentClip = -1;
    fFrameDuration = 0;
    fNextFrameTime = 0;
    fCurrentFrame = 0;
    fFrameCount = 0;
    fDuration = 0;
    fFrameStep = 0;
    fDirection = FORWARDS;
    fBytesPerRow = 0;
    // Forgotten because a later bitmap may get the same address and would then pass for one
    // already holding the frame.
    fShownBitmap = nullptr;
    fShownFrame = -1;
}

void VideoReader::UnloadClip()
{
    CheckLock("VideoReader must be locked before unloading clip\n");
    Unload();
}

status_t VideoReader::UnloadFile(int32 index)
{
    CheckLock("VideoReader must be locked before unloading a file\n");
    // The loaded clip is refused, since fClip still points to its entry.
    if (index == fCurrentClip)
        return B_ERROR;
    clip_info* clip = static_cast<clip_info*>(fClips.RemoveItem(index));
    if (!clip)
        return B_ERROR;
    // Entries behind the removed one move down: with clip 3 loaded, removing 1 makes it clip 2.
    if (fCurrentClip > index)
        fCurrentClip--;
    delete clip;
    return B_OK;
}

status_t VideoReader::MoveClip(int32 from, int32 to)
{
    CheckLock("VideoReader must be locked before moving a clip\n");
    const int32 count = fClips.CountItems();
    if (from < 0 || to < 0 || from >= count || to >= count || !fClips.MoveItem(from, to))
        return B_BAD_INDEX;
    // Keeps the index on the loaded clip. With clip 2 loaded, moving 1 to 3 makes it 1, and moving
    // 3 to 1 makes it 3. With nothing loaded, -1 matches no case and stays. fClip needs no change,
    // as only pointers move in the list.
    const int32 current = fCurrentClip;
    if (current == from)
        fCurrentClip = to;
    else if (from < current && current <= to)
        fCurrentClip = current - 1;
    else if (to <= current && current < from)
        fCurrentClip = current + 1;
    return B_OK;
}

void VideoReader::SetUIMessenger(BView* view)
{
    // Built before the lock is taken, so the lock is held only for the exchange.
    BMessenger* messenger = new BMessenger(view);
    // The source thread sends through the old messenger under the lock.
    fLock.Lock();
    delete fUIMessenger;
    fUIMessenger = messenger;
    fLock.Unlock();
}

int64 VideoReader::ClipStart() const
{
    return fClip ? fClip->start : 0;
}

int64 VideoReader::ClipEnd() const
{
    return fClip ? fClip->end : 0;
}

clip_direction VideoReader::ClipDirection() const
{
    return fClip ? fClip->direction : FORWARDS;
}

int64 VideoReader::CurrentFrameNumber() const
{
    return fCurrentFrame;
}

int32 VideoReader::CurrentClip() const
{
    return fCurrentClip;
}

// Either pointer may be null if that value is not wanted. Both sizes are 0 once a clip is
// unloaded.
void VideoReader::GetClipDimensions(float* width, float* height) const
{
    if (width)
        *width = fWidth;
    if (height)
        *height = fHeight;
}
