#pragma once
// A frei0r source as a source plug-in. It runs its own frame loop on the
// slot's source thread, as the stock source does: 'fmrt' and 'fmsz' when
// its frame rate or size is new, 'draw' after each frame, 'scrd' after the
// first. Rate and size are chosen in its settings view; the effect's time
// is the sum of the periods of the frames it made, so it runs evenly and
// pauses while the source is stopped.

#include <atomic>
#include <memory>
#include <vector>

#include "Frei0rEffectInfo.h"
#include "Locker.h"
#include "Rect.h"

class BBitmap;
class BMessenger;
class Frei0rInstance;
struct tc_source_args;

class Frei0rSource
{
public:
    static constexpr int32 kDefaultRate = 30;
    static constexpr int32 kDefaultWidth = 640;
    static constexpr int32 kDefaultHeight = 480;

    // Takes over the messengers of args.
    Frei0rSource(Frei0rInstance* instance, const tc_source_args* args);
    ~Frei0rSource();

    // Settings view thread; the loop takes the new format at its next frame.
    void SetFrameRate(int32 framesPerSecond);
    void SetFrameSize(int32 width, int32 height);
    int32 FrameRate() const { return fRate; }
    int32 FrameWidth() const { return int32(fSize >> 32); }
    int32 FrameHeight() const { return int32(fSize & 0xFFFFFFFF); }

    // The source record's slots.
    void Start() { fStopped = false; }
    void Stop() { fStopped = true; }
    void Run();
    void Exit();
    void Lock() { fFrameLock.Lock(); }
    void Unlock() { fFrameLock.Unlock(); }
    BBitmap* Frame() const { return fFrame; }
    BRect OutputSize() const;
    bigtime_t NextFrameTime() const { return fNextFrameUs; }

private:
    // The frame bitmap for a size, made the first time the size is used and
    // kept until the source is freed: a preview window may still hold a
    // 'draw' for an earlier size.
    BBitmap* FrameOfSize(int32 width, int32 height);
    void Send(BMessenger* target, uint32 what, bigtime_t periodUs);
    void SleepUntil(bigtime_t untilUs);

    Frei0rInstance* fInstance;
    BMessenger* fPipeline;
    BMessenger* fWindow;
    int32 fWhich;
    std::atomic<int32> fRate;
    // Width in the high half, height in the low, so the two change together.
    std::atomic<uint64> fSize;
    std::atomic<bool> fStopped{false};
    std::atomic<bool> fQuit{false};
    std::atomic<bigtime_t> fNextFrameUs{0};
    // Held by Run for as long as it loops; Exit takes it to wait for the end.
    BLocker fRunLock;
    mutable BLocker fFrameLock;
    // Changed under fFrameLock only.
    BBitmap* fFrame = nullptr;
    std::vector<std::unique_ptr<BBitmap>> fFrames;
};

// A new tc_source_plugin, or null when the effect cannot be built.
void* frei0r_source_instantiate(const Frei0rEffectInfo& info, void* argument);
