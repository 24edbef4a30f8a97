#pragma once
// One movie file, or one connection to a server, at one picture size. On
// the pipeline thread it copies each frame of its size into its writer's
// queue and returns; a frame of another size is not written: the part
// counts it and asks the recorder, once, for a part of that size. A part
// made without a size (the recording's first, before any frame was seen)
// writes nothing and only asks.
//
// Made, closed and deleted on the recorder's thread; it must have left the
// pipeline (TC_REMOVE_TAP answered) before Close.

#include <atomic>
#include <memory>
#include <string>

#include <MediaFile.h>
#include <Messenger.h>

#include "FrameTap.h"

class BMediaTrack;

// The movie a part writes: to a file or to a stream's URL.
struct PartSpec {
    bool stream = false;
    std::string where; // the file's path or the stream's URL
    std::string format;
    std::string codec;
    float quality = 0.6f;     // 0 to 1, where the bit rate is 0
    float bitRate = 0;        // bits per second; 0: by quality
    const char* preset = nullptr; // libx264's, or null for the kit's
    // The frames it takes; 0: a part that only asks for its size.
    int32 width = 0;
    int32 height = 0;
    int32 bytesPerRow = 0;
    // The movie leaves out an odd last column and row (for codecs that
    // need an even size).
    bool evenSize = false;
    bigtime_t frameDurationUs = 0;
};

class RecordingPart : public FrameTap {
public:
    // Sent to the recorder by a part that met a frame of another size:
    // "part" (pointer), "width", "height", "bytesPerRow" (int32), "duration"
    // and "time" (int64).
    static constexpr uint32 kSizeNeeded = 'rcpn';

    RecordingPart(const PartSpec& spec, const BMessenger& recorder);
    ~RecordingPart() override;
    RecordingPart(const RecordingPart&) = delete;
    RecordingPart& operator=(const RecordingPart&) = delete;

    // B_OK, or why the movie cannot be written (the kit's status).
    status_t InitCheck() const { return fStatus; }
    bool Sized() const { return fSpec.width > 0; }
    const PartSpec& Spec() const { return fSpec; }

    void TakeFrame(const BBitmap* frame, bigtime_t time, bigtime_t frameDurationUs) override;

    // Writes what is queued and ends the movie; the first error that stopped it.
    status_t Close();

    // From any thread: the writer's counters, and what this part adds to
    // them: frames of another size (never written), the times of the first
    // and last frame it took (B_INFINITE_TIMEOUT before the first).
    void GetStats(media_write_stats* stats) const;
    int64 OtherSizeFrames() const { return fOtherSize.load(std::memory_order_relaxed); }
    bigtime_t FirstTime() const { return fFirstTime.load(std::memory_order_relaxed); }
    bigtime_t LastTime() const { return fLastTime.load(std::memory_order_relaxed); }

private:
    status_t Open();
    bool Fits(const BBitmap* frame) const;
    void AskForSize(const BBitmap* frame, bigtime_t time, bigtime_t frameDurationUs);

    const PartSpec fSpec;
    BMessenger fRecorder;
    std::unique_ptr<BMediaFile> fFile;
    BMediaTrack* fTrack = nullptr;
    status_t fStatus = B_NO_INIT;
    bool fClosed = false;

    // The pipeline thread's; the atomics are read by others.
    bool fAsked = false;
    std::atomic<int64> fOtherSize{0};
    std::atomic<bigtime_t> fFirstTime{B_INFINITE_TIMEOUT};
    std::atomic<bigtime_t> fLastTime{B_INFINITE_TIMEOUT};
};
