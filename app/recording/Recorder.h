#pragma once
// The program's recorder: records the show into a movie file and streams
// it to a server, one or both at once, with the last settings the user
// chose. Each gets the pipeline's frames through a part of its own (see
// RecordingDestination). A looper of its own, so that opening and closing
// movies (a slow disk, a server that does not answer, an encoder starting
// up) holds up neither a window nor the pipeline.

#include <memory>
#include <mutex>
#include <string>

#include <Looper.h>
#include <MessageRunner.h>
#include <Messenger.h>

#include "RecordingDestination.h"
#include "RecordingSettings.h"
#include "RecordingStatus.h"

class Recorder : public BLooper {
public:
    // Start with the settings as they are now (when nothing records), stop
    // everything; TC_TOGGLE_RECORDING does the one that fits.
    static constexpr uint32 kStart = 'rcst';
    static constexpr uint32 kStop = 'rcsp';
    // How often a writer that stopped by itself is looked for.
    static constexpr bigtime_t kCheckIntervalUs = 250000;

    explicit Recorder(const BMessenger& pipeline);
    // Stops recording, so that every file ends whole; the pipeline must
    // still be running.
    ~Recorder() override;

    void MessageReceived(BMessage* message) override;

    // From any thread.
    RecordingSettings Settings() const;
    void SetSettings(const RecordingSettings& settings);
    RecordingStatus FileStatus() const { return fFile.Status(); }
    RecordingStatus StreamStatus() const { return fStream.Status(); }
    // Why the last start did not start, or "".
    std::string StartProblem() const;
    bool Recording() const { return fFile.Active() || fStream.Active(); }

private:
    static constexpr uint32 kCheck = 'rcck';

    void Start();
    void Stop();

    mutable std::mutex fLock; // guards the settings and the start problem
    RecordingSettings fSettings;
    std::string fStartProblem;
    RecordingDestination fFile;
    RecordingDestination fStream;
    std::unique_ptr<BMessageRunner> fChecker;
};
