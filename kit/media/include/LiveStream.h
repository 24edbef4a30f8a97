#pragma once
// A live picture: a capture device, the X screen or a stream from another
// machine, read and decoded on a thread of its own from construction to
// destruction.
//
// Live means the newest frame. Only the latest decoded frame is kept; one
// that is replaced before it was read is dropped and counted, and a stream
// that falls behind its own clock skips ahead rather than playing late.
// A lost device or stream is opened again by itself, after pauses that
// grow from 0.1 s to 2 s; the last frame stays readable meanwhile.
//
// WaitForFrame and ReadFrame belong to one reading thread; GetStatus may
// be called from any thread.

#include <memory>

#include "CaptureDevices.h"
#include "Rect.h"
#include "String.h"
#include "SupportDefs.h"

class BBitmap;

namespace kit_private
{
struct LiveStreamState;
}

enum live_source_kind : int32 {
    B_LIVE_DEVICE = 1, // a Video4Linux2 device, by path
    B_LIVE_SCREEN,     // the X screen, by display name
    B_LIVE_STREAM,     // a URL: srt://, rtmp://, udp://, rtsp://, an HLS playlist
};

struct live_source {
    live_source_kind kind = B_LIVE_STREAM;
    BString address;
    // Device: the mode asked for (zeros: the device's own). Screen: the
    // period only (0: 30 frames a second).
    capture_mode mode = {0, 0, 0};
    // Screen: the part captured, in screen pixels; invalid for all of it.
    BRect area;
    bool drawPointer = true; // screen
};

enum live_state : int32 {
    B_LIVE_CONNECTING = 0, // opening for the first time
    B_LIVE_PLAYING,        // frames arrive
    B_LIVE_NO_SIGNAL,      // open, but no frame has come for a second
    B_LIVE_RECONNECTING,   // lost or refused; opening again after a pause
};

struct live_status {
    live_state state = B_LIVE_CONNECTING;
    status_t error = B_OK; // why the last attempt failed, while reconnecting
    BString reason;        // the same in words: "not a video device"
    int64 framesDecoded = 0;
    int64 framesDropped = 0; // replaced by a newer frame before being read
    uint32 width = 0;        // of the newest frame
    uint32 height = 0;
    bigtime_t framePeriod = 0; // the stream's own, microseconds; 0 until known
};

struct live_frame_info {
    uint32 width = 0;
    uint32 height = 0;
    int64 sequence = 0;        // counts decoded frames from 1
    bigtime_t arrivalTime = 0; // system time at which it was decoded
    bigtime_t framePeriod = 0; // the stream's own, microseconds
};

class BLiveStream
{
public:
    explicit BLiveStream(const live_source& source);
    // Returns promptly, even from inside a network wait.
    ~BLiveStream();

    BLiveStream(const BLiveStream&) = delete;
    BLiveStream& operator=(const BLiveStream&) = delete;

    // Waits up to timeout for a frame newer than sequence `after` and
    // describes the newest: B_OK, or B_TIMED_OUT.
    status_t WaitForFrame(int64 after, bigtime_t timeout, live_frame_info* info);

    // Converts the newest frame into bitmap, a B_RGB32 bitmap of the
    // frame's size (B_MISMATCHED_VALUES when the sizes differ, and info
    // then tells the new size; B_NO_INIT before the first frame).
    status_t ReadFrame(BBitmap* bitmap, live_frame_info* info);

    void GetStatus(live_status* status) const;

private:
    std::unique_ptr<kit_private::LiveStreamState> fState;
};
