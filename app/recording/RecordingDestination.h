#pragma once
// Where a recording goes, a file or a server, and the parts it is written
// in. A recording starts with a part that only learns the show's frame
// size; the first frame it sees asks for the real part, and so does each
// later frame of another size (a source replaced): a file goes on in a new
// file beside the first ("show-2.mkv"), a stream in a new connection to the
// same address, so that every frame written is the output's, exactly.
// The frames between the ask and the new part are counted as dropped. A
// file that is there is never replaced unless the user said so: the
// recording takes the next free name beside it; and the first file is
// made at the start, so that a folder that cannot be written is told at once.
//
// Everything runs on the recorder's thread, except Status, which any
// thread may call.

#include <memory>
#include <mutex>
#include <string>

#include <Messenger.h>

#include "RecordingPart.h"
#include "RecordingStatus.h"

class RecordingDestination {
public:
    RecordingDestination(const BMessenger& pipeline, const BMessenger& recorder);
    ~RecordingDestination();
    RecordingDestination(const RecordingDestination&) = delete;
    RecordingDestination& operator=(const RecordingDestination&) = delete;

    // spec without a size; replaceable: the one file that may be replaced.
    void Start(const PartSpec& spec, const std::string& replaceable);
    // A part asked for a part of the size of the frame it met.
    void SizeNeeded(RecordingPart* asking, int32 width, int32 height, int32 bytesPerRow,
                    bigtime_t frameDurationUs);
    // Notices a writer that stopped by itself (a full disk) and ends there.
    void Check();
    void Stop();

    RecordingStatus Status() const;
    bool Active() const;

private:
    // Under fLock.
    void Fold(const RecordingPart& part);
    void Fail(const std::string& problem);
    void Attach(RecordingPart* part);
    void Detach(RecordingPart* part);
    // Takes the current part out of the pipeline and closes it.
    status_t EndPart();
    std::string NextFileName();
    std::string Reserve();
    std::string OpenProblem(const PartSpec& spec, status_t why) const;
    std::string FailureProblem(status_t why) const;

    BMessenger fPipeline;
    BMessenger fRecorder;
    PartSpec fSpec;
    std::string fReplaceable;
    int32 fLastNumber = 0; // of the last file name taken
    // The first file's name, made at the start, until its part opens it.
    std::string fReserved;
    bool fReservedIsNew = false;

    mutable std::mutex fLock;
    std::unique_ptr<RecordingPart> fPart;
    // A part out of the pipeline, being closed: its counters still count.
    RecordingPart* fClosing = nullptr;
    RecordingStatus fStatus;
    // What the closed parts wrote.
    int64 fDoneWritten = 0;
    int64 fDoneDropped = 0;
    int64 fDoneBytes = 0;
    int32 fDoneAttempts = 0;
    bigtime_t fFirstTime = B_INFINITE_TIMEOUT;
    bigtime_t fDoneLastTime = B_INFINITE_TIMEOUT;
};
