#pragma once
// A video reader and its clip's bitmap, played as the movie looper plays
// them, for the media benches.

#include <chrono>
#include <string>

#include "Bitmap.h"
#include "OS.h"
#include "VideoReader.h"
#include "private/TrackStats.h"

inline double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Player {
    VideoReader reader;
    BBitmap* bitmap = nullptr;
    ~Player() { delete bitmap; }

    bool Open(const std::string& path)
    {
        size_t slash = path.rfind('/');
        entry_ref ref(path.substr(0, slash).c_str(), path.substr(slash + 1).c_str());
        if (reader.LoadFile(&ref) != B_OK)
            return false;
        return Load();
    }
    bool Load()
    {
        reader.fLock.Lock();
        status_t status = reader.LoadClipForPlaying(0, &bitmap, false);
        reader.fLock.Unlock();
        return status == B_OK;
    }
    void Direction(clip_direction direction)
    {
        reader.fLock.Lock();
        reader.SetClipDirection(direction);
        reader.fLock.Unlock();
    }
    void Points(int64 start, int64 end)
    {
        reader.fLock.Lock();
        reader.SetClipStart(start);
        reader.SetClipEnd(end);
        reader.fLock.Unlock();
    }
    // Seconds for one frame.
    double Step()
    {
        double begin = Now();
        reader.fLock.Lock();
        reader.GetNextFrame(bitmap);
        reader.fLock.Unlock();
        return Now() - begin;
    }
    // One frame at four times the clip's rate (its frames are 40 ms apart),
    // as a player paces it, less the sleep.
    double PacedStep()
    {
        snooze_until(reader.fNextFrameTime - 30000, B_SYSTEM_TIMEBASE);
        return Step();
    }
    // One frame when the clip's period since the last one has passed, as
    // the movie looper paces it; the step alone is timed.
    double StepAtRate()
    {
        snooze_until(reader.fNextFrameTime, B_SYSTEM_TIMEBASE);
        return Step();
    }
    kit_private::FrameStoreStats Stats() const { return kit_private::MediaTrackAccess::Stats(reader.fTrack); }
};

