/*
 * Turns messages into starts and stops of two destinations, one for a file and one for a stream,
 * on the looper's own thread. A start checks a copy of the settings, then starts the destinations
 * they ask for; size requests from the parts and a repeating check go to both. The settings and
 * the start problem are shared with other threads under fLock.
 */
#include "Recorder.h"

#include <Message.h>
#include <TCMessages.h>

Recorder::Recorder(const BMessenger& pipeline)
    : BLooper("Recorder"),
      fSettings(RecordingSettings::Defaults()),
      fFile(pipeline, BMessenger(this)),
      fStream(pipeline, BMessenger(this))
{
    BMessage check(kCheck);
    fChecker = std::make_unique<BMessageRunner>(BMessenger(this), &check, kCheckIntervalUs, -1);
}

Recorder::~Recorder()
{
    // Goes first, so that no further checks are sent while the destinations stop.
    fChecker.reset();
    Stop();
}

void Recorder::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kStart:
        Start();
        break;
    case kStop:
        Stop();
        break;
    case TC_TOGGLE_RECORDING:
        if (Recording())
            Stop();
        else
            Start();
        break;
    case RecordingPart::kSizeNeeded: {
        void* part;
        int32 width;
        int32 height;
        int32 bytesPerRow;
        int64 duration;
        if (message->FindPointer("part", &part) != B_OK ||
            message->FindInt32("width", &width) != B_OK ||
            message->FindInt32("height", &height) != B_OK ||
            message->FindInt32("bytesPerRow", &bytesPerRow) != B_OK ||
            message->FindInt64("duration", &duration) != B_OK)
            return;
        // Only the destination whose part asked takes it up.
        auto* asking = static_cast<RecordingPart*>(part);
        // The pointer is only compared with the current part, never followed, as its part may have
        // been deleted while the ask waited in the queue.
        fFile.SizeNeeded(asking, width, height, bytesPerRow, duration);
        fStream.SizeNeeded(asking, width, height, bytesPerRow, duration);
        break;
    }
    case kCheck:
        fFile.Check();
        fStream.Check();
        break;
    default:
        BLooper::MessageReceived(message);
    }
}

RecordingSettings Recorder::Settings() const
{
    std::lock_guard<std::mutex> hold(fLock);
    return fSettings;
}

void Recorder::SetSettings(const RecordingSettings& settings)
{
    std::lock_guard<std::mutex> hold(fLock);
    fSettings = settings;
}

std::string Recorder::StartProblem() const
{
    std::lock_guard<std::mutex> hold(fLock);
    return fStartProblem;
}

void Recorder::Start()
{
    if (Recording())
        return;
    // One copy serves the check and both starts, so a SetSettings in between cannot mix two
    // choices. Settings takes fLock itself, so it is called before the lock below.
    const RecordingSettings settings = Settings();
    const std::string problem = settings.Check();
    {
        std::lock_guard<std::mutex> hold(fLock);
        fStartProblem = problem;
        // The file the user agreed to replace is replaced once: the next
        // start keeps what this one records.
        if (problem.empty())
            fSettings.replaceable.clear();
    }
    if (!problem.empty())
        return;
    // The copy still holds the replaceable path that was just cleared in fSettings.
    if (settings.toFile)
        fFile.Start(settings.FileSpec(), settings.replaceable);
    if (settings.toStream)
        fStream.Start(settings.StreamSpec(), "");
}

void Recorder::Stop()
{
    fFile.Stop();
    fStream.Stop();
}
