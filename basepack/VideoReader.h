#pragma once
// The movie looper's clip list and player: decodes one frame per call of
// the loaded clip into a B_RGB32 bitmap, forwards, backwards or back and
// forth between the clip's start and end points.
//
// Two threads share it: the source thread plays (GetNextFrame) and the
// settings view's window thread changes the list, the loaded clip, its
// points and direction. Operations that change playing state need fLock.

#include <atomic>
#include <string>

#include "Entry.h"
#include "List.h"
#include "Locker.h"
#include "OS.h"
#include "SupportDefs.h"

class BBitmap;
class BMediaFile;
class BMediaTrack;
class BMessenger;
class BView;

enum {
    // To the settings view after every frame: "where" int64, the frame counter.
    VIDEO_READER_POSITION = 'sidp',
};

enum clip_direction {
    FORWARDS = 0,
    BACKWARDS = 1,
    BACK_AND_FORTH = 2,
};

struct clip_info {
    entry_ref ref;
    int32 track;          // index of the file's first encoded video track
    int64 start;          // first frame of the playing range
    int64 end;            // the frame after the last one of the range
    int64 position;       // read position when the clip was last unloaded
    int64 frame_duration; // microseconds
    clip_direction direction;
};

class VideoReader {
public:
    VideoReader();
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    // B_OK if the file's first video track decodes to B_RGB32, and one of
    // its first pictures does (MovieFileCheck). No lock needed.
    status_t SniffFile(const entry_ref* ref);
    // Appends a clip for the file. Window thread only; no lock needed.
    status_t LoadFile(const entry_ref* ref);
    // As SniffFile and LoadFile together, checking the file once; note gets
    // what to tell the performer: why it was refused, or how it plays
    // otherwise than the file says. Empty when there is nothing to tell.
    status_t AddFile(const entry_ref* ref, std::string* note);

    // Whether clip number index can still be played: its file may have gone
    // or changed since it was added. Window thread only; no lock needed.
    status_t SniffClip(int32 index) const;

    // Locked. Replaces *bitmap by a new frame bitmap of the clip's size.
    status_t LoadClipForPlaying(int32 index, BBitmap** bitmap, bool resume);
    // Locked. Decodes the next frame into bitmap, which must be like the one
    // LoadClipForPlaying made (FitsClip); any other bitmap is left alone.
    // showing is the bitmap on show, if another: when the next frame is the
    // one decoded last, into bitmap or into showing, nothing is decoded.
    // True when bitmap got the next frame.
    bool GetNextFrame(BBitmap* bitmap, const BBitmap* showing = nullptr);
    // Locked. Whether bitmap is like the one LoadClipForPlaying made, and a
    // new one that is; null when no clip is loaded.
    bool FitsClip(const BBitmap* bitmap) const;
    BBitmap* NewClipBitmap() const;
    void SetClipStart(int64 frame);               // locked
    void SetClipEnd(int64 frame);                 // locked
    void SetClipDirection(clip_direction direction); // locked
    // Locked. 1, 2, 4, 8 or 16: the range lasts that many beats of the
    // program's tempo (BeatClock), direction kept; anything else plays the
    // clip at its own rate, as it does while no tempo is set.
    void SetFollowBeats(int32 beats);
    int32 FollowBeats() const { return fBeats; }
    void UnloadClip();                            // locked
    status_t UnloadFile(int32 index);             // locked
    // Moves clip from to place to; the playing clip keeps playing. Locked.
    status_t MoveClip(int32 from, int32 to);

    void SetUIMessenger(BView* view);

    int64 ClipStart() const;
    int64 ClipEnd() const;
    clip_direction ClipDirection() const;
    int64 CurrentFrameNumber() const;
    int32 CurrentClip() const;
    void GetClipDimensions(float* width, float* height) const;

    // The members below are read directly: fNextFrameTime, fFrameDuration
    // and the clip number by the source thread, fFrameCount and fDuration by
    // the settings view, the size by the pipeline, without the lock. They
    // change only under fLock, and those read across threads are atomic.
    BList fClips;
    mutable BLocker fLock;
    std::atomic<int32> fCurrentClip;
    std::atomic<int64> fFrameDuration;
    std::atomic<int64> fNextFrameTime;
    std::atomic<int64> fDuration;
    std::atomic<int64> fFrameCount;
    std::atomic<int64> fCurrentFrame;
    int64 fFrameStep;
    std::atomic<float> fWidth;
    std::atomic<float> fHeight;
    clip_direction fDirection;
    clip_info* fClip;
    BMessenger* fUIMessenger;
    BMediaFile* fMediaFile;
    BMediaTrack* fTrack;
    // Where a loop on the beat takes the time from; tests set their own.
    bigtime_t (*fClock)() = system_time;

private:
    bool IsLoaded() const { return fMediaFile && fTrack && fClip; }
    void CheckLock(const char* message) const;
    void Unload();
    void CleanUp();
    // Lets the track have the frames after the next jump or turn ready.
    void TellTrackTheLoop();
    // Moves the counter to frame, and the track with it when playing upward.
    void GoOnAt(int64 frame);
    // The frame a loop on the beat shows now, or -1 when it follows none.
    int64 BeatFrame() const;
    int32 fBytesPerRow;
    // The frame the clip's bitmap holds, which is not decoded into it again.
    const BBitmap* fShownBitmap;
    int64 fShownFrame;
    int32 fBeats = 0;
};
