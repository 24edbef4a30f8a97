#pragma once
// Where a file recording or a stream is, as the "Record & Stream" window
// shows it: a copy the recorder hands out on request.

#include <string>

#include <MediaDefs.h>

struct RecordingStatus {
    enum Phase {
        kIdle,      // never started
        kWaiting,   // started; the show has made no frame since
        kRecording,
        kFailed,    // stopped by itself: problem says why
        kStopped,   // stopped by the user; the counters are the final ones
    };

    Phase phase = kIdle;
    std::string where; // the file written now (or last), or the stream's URL
    int32 parts = 0;   // files begun: a new one each time the show's size changes
    // The writer's own state and its reason, for a stream's connection.
    media_write_state state = B_MEDIA_WRITE_CONNECTING;
    status_t status = B_OK;
    int32 connectionAttempts = 0;
    bigtime_t elapsedUs = 0;
    int64 framesWritten = 0;
    int64 framesDropped = 0;
    int64 bytesWritten = 0;
    std::string problem;

    bool Active() const { return phase == kWaiting || phase == kRecording; }
};

// "0:00:07", "1:02:03": hours, minutes and seconds.
std::string elapsed_text(bigtime_t us);
// "812 KB", "12.3 MB", "1.21 GB".
std::string size_text(int64 bytes);
