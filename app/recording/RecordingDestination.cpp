/*
 * Writes one recording as a chain of parts, each for one frame size. Start puts in a part without
 * a size, which only asks; SizeNeeded answers by opening a sized part, attaching it to the
 * pipeline and closing the one before. Check and Stop end the chain through EndPart. The part
 * pointers, fStatus and the totals of closed parts change under fLock, so Status can add them up
 * from another thread; the lock is let go while a part is detached and closed, which can take
 * long.
 */
#include "RecordingDestination.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <Errors.h>
#include <Message.h>
#include <TCMessages.h>

#include "MovieChoices.h"

namespace {

// "show.mkv" → "show-<n>.mkv"; the first keeps its name.
std::string numbered(const std::string& path, int32 number)
{
    if (number <= 1)
        return path;
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // The dot must lie past the first character of the leaf: "/a.b/show" and "/a/.show" have no
    // extension and become "/a.b/show-2" and "/a/.show-2". Without a slash, npos + 1 wraps to 0,
    // so "show.mkv" still has its dot at 4 > 0.
    const bool hasExtension = dot != std::string::npos && dot > slash + 1;
    const std::string stem = hasExtension ? path.substr(0, dot) : path;
    const std::string extension = hasExtension ? path.substr(dot) : "";
    return stem + "-" + std::to_string(number) + extension;
}

bool exists(const std::string& path)
{
    std::error_code error;
    // The link itself is looked at, so a link to nothing still takes its name. In a missing folder
    // the name counts as free, and opening it then tells the problem.
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
}

std::string leaf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

RecordingDestination::RecordingDestination(const BMessenger& pipeline, const BMessenger& recorder)
    : fPipeline(pipeline), fRecorder(recorder)
{
}

RecordingDestination::~RecordingDestination()
{
    Stop();
}

void RecordingDestination::Start(const PartSpec& spec, const std::string& replaceable)
{
    Stop();
    // A width of 0 makes the part open no movie and only ask for its size.
    PartSpec sizeless = spec;
    sizeless.width = sizeless.height = sizeless.bytesPerRow = 0;
    auto part = std::make_unique<RecordingPart>(sizeless, fRecorder);
    {
        std::lock_guard<std::mutex> hold(fLock);
        fSpec = sizeless;
        fReplaceable = replaceable;
        fLastNumber = 0;
        fReserved.clear();
        fStatus = RecordingStatus();
        fStatus.phase = RecordingStatus::kWaiting;
        fStatus.where = spec.where;
        fDoneWritten = fDoneDropped = fDoneBytes = 0;
        fDoneAttempts = 0;
        fFirstTime = fDoneLastTime = B_INFINITE_TIMEOUT;
        fPart = std::move(part);
    }
    if (!spec.stream) {
        const std::string problem = Reserve();
        if (!problem.empty()) {
            EndPart();
            Fail(problem);
            return;
        }
    }
    // Comes last, as the part may meet a frame, and ask, as soon as the pipeline has it.
    Attach(fPart.get());
}

// The first file is made at once, so that a folder that cannot be written
// is told before the show makes a frame, and the name is ours meanwhile.
std::string RecordingDestination::Reserve()
{
    const std::string path = NextFileName();
    const bool replacing = exists(path);
    // "r+" tests that the old file can be written without emptying it; "wx" makes a new one and
    // fails if another program took the name since the look above.
    std::FILE* file = std::fopen(path.c_str(), replacing ? "r+" : "wx");
    if (file == nullptr) {
        // Kept at once, before building the text can change errno.
        const int error = errno;
        if (error == ENOENT)
            return "Cannot write " + leaf(path) + ": the folder " + folder(path) + " does not exist.";
        if (error == ENOSPC)
            return "The disk is full: cannot write " + leaf(path) + ".";
        return "Cannot write " + path + ": " + std::strerror(error) + ".";
    }
    std::fclose(file);
    std::lock_guard<std::mutex> hold(fLock);
    fReserved = path;
    // Stop removes the reserved file only if it was made here, not one the user already had.
    fReservedIsNew = !replacing;
    fStatus.where = path;
    return "";
}

void RecordingDestination::SizeNeeded(RecordingPart* asking, int32 width, int32 height,
                                      int32 bytesPerRow, bigtime_t frameDurationUs)
{
    // An ask from a part already replaced is dropped. The null test matters because fPart is null
    // when nothing records.
    if (asking == nullptr || asking != fPart.get())
        return;
    PartSpec spec = fSpec;
    spec.width = width;
    spec.height = height;
    spec.bytesPerRow = bytesPerRow;
    spec.frameDurationUs = frameDurationUs;
    spec.evenSize = movie_codec_needs_even_size(spec.format, spec.codec);
    bool madeFile = false;
    if (!spec.stream) {
        // The first sized part takes the name made by Reserve; clearing it keeps Stop from
        // deleting a file that now holds a movie. Later parts look for the next free name.
        if (!fReserved.empty()) {
            spec.where = fReserved;
            madeFile = fReservedIsNew;
            fReserved.clear();
        } else {
            spec.where = NextFileName();
            madeFile = !exists(spec.where);
        }
    }
    auto next = std::make_unique<RecordingPart>(spec, fRecorder);
    if (status_t why = next->InitCheck(); why != B_OK) {
        // The part lets go of its file before the file is removed.
        next.reset();
        std::error_code ignored;
        if (madeFile)
            std::filesystem::remove(spec.where, ignored);
        const std::string problem = OpenProblem(spec, why);
        EndPart();
        Fail(problem);
        return;
    }
    // The new part goes in before the old one comes out, so that no frame falls between them.
    Attach(next.get());
    std::unique_ptr<RecordingPart> old;
    {
        std::lock_guard<std::mutex> hold(fLock);
        old = std::move(fPart);
        fPart = std::move(next);
        // Until Fold has run, Status finds the old part's counters through this pointer.
        fClosing = old.get();
        fStatus.phase = RecordingStatus::kRecording;
        fStatus.where = spec.where;
        fStatus.parts++;
    }
    Detach(old.get());
    old->Close();
    // Fold and the clearing of fClosing share one lock, or Status could count the part twice or
    // not at all. The old part was declared before the lock, so it is deleted after the lock is
    // released, when fClosing no longer points to it.
    std::lock_guard<std::mutex> hold(fLock);
    Fold(*old);
    fClosing = nullptr;
}

void RecordingDestination::Check()
{
    RecordingPart* part = fPart.get();
    if (part == nullptr || !part->Sized())
        return;
    media_write_stats stats;
    part->GetStats(&stats);
    // Other states, such as a stream still connecting, let the recording go on.
    if (stats.state != B_MEDIA_WRITE_FAILED)
        return;
    EndPart();
    // Built after EndPart, so the elapsed time in the text includes what the closed part took.
    Fail(FailureProblem(stats.status));
}

void RecordingDestination::Stop()
{
    // A destination that is not active keeps its phase and its problem for the window to show.
    if (!Active())
        return;
    EndPart();
    // Stopped before the show made a frame: the file made for it goes again.
    if (!fReserved.empty() && fReservedIsNew) {
        std::error_code ignored;
        std::filesystem::remove(fReserved, ignored);
    }
    fReserved.clear();
    std::lock_guard<std::mutex> hold(fLock);
    fStatus.phase = RecordingStatus::kStopped;
}

bool RecordingDestination::Active() const
{
    std::lock_guard<std::mutex> hold(fLock);
    return fStatus.Active();
}

RecordingStatus RecordingDestination::Status() const
{
    std::lock_guard<std::mutex> hold(fLock);
    RecordingStatus status = fStatus;
    status.framesWritten = fDoneWritten;
    status.framesDropped = fDoneDropped;
    status.bytesWritten = fDoneBytes;
    status.connectionAttempts = fDoneAttempts;
    bigtime_t first = fFirstTime;
    bigtime_t last = fDoneLastTime;
    // The closing part comes before the current one, so the state and last time of the newer part
    // win while the counters add up.
    for (const RecordingPart* part : {fClosing, fPart.get()}) {
        if (part == nullptr || !part->Sized())
            continue;
        media_write_stats stats;
        part->GetStats(&stats);
        status.framesWritten += stats.frames_written;
        status.framesDropped += stats.frames_dropped + part->OtherSizeFrames();
        status.bytesWritten += stats.bytes_written;
        status.connectionAttempts += stats.connection_attempts;
        status.state = stats.state;
        status.status = stats.status;
        if (first == B_INFINITE_TIMEOUT)
            first = part->FirstTime();
        if (part->LastTime() != B_INFINITE_TIMEOUT)
            last = part->LastTime();
    }
    // Runs from the first frame's time to the last one's, across all parts: 2000000 and 5000000
    // give 3000000, three seconds. It is 0 before any frame, and never negative.
    status.elapsedUs =
        first == B_INFINITE_TIMEOUT || last == B_INFINITE_TIMEOUT ? 0 : std::max<bigtime_t>(0, last - first);
    return status;
}

// Runs after Close, so that frames written while closing are in the totals. A part that took no
// frame leaves the last time as it was.
void RecordingDestination::Fold(const RecordingPart& part)
{
    if (!part.Sized())
        return;
    media_write_stats stats;
    part.GetStats(&stats);
    fDoneWritten += stats.frames_written;
    fDoneDropped += stats.frames_dropped + part.OtherSizeFrames();
    fDoneBytes += stats.bytes_written;
    fDoneAttempts += stats.connection_attempts;
    fStatus.state = stats.state;
    fStatus.status = stats.status;
    if (fFirstTime == B_INFINITE_TIMEOUT)
        fFirstTime = part.FirstTime();
    if (part.LastTime() != B_INFINITE_TIMEOUT)
        fDoneLastTime = part.LastTime();
}

// Takes fLock itself, so callers must not hold it. The counters stay as they are.
void RecordingDestination::Fail(const std::string& problem)
{
    std::lock_guard<std::mutex> hold(fLock);
    fStatus.phase = RecordingStatus::kFailed;
    fStatus.problem = problem;
}

void RecordingDestination::Attach(RecordingPart* part)
{
    BMessage add(TC_ADD_TAP);
    // Cast to the base first: a message carries a bare address, and the receiver must read it back
    // as the same type. Detach does the same.
    add.AddPointer("tap", static_cast<FrameTap*>(part));
    fPipeline.SendMessage(&add);
}

// Once answered, the pipeline calls the part no more. A pipeline that is
// gone calls nothing either.
void RecordingDestination::Detach(RecordingPart* part)
{
    BMessage remove(TC_REMOVE_TAP);
    remove.AddPointer("tap", static_cast<FrameTap*>(part));
    BMessage reply;
    fPipeline.SendMessage(&remove, &reply);
}

status_t RecordingDestination::EndPart()
{
    std::unique_ptr<RecordingPart> old;
    {
        std::lock_guard<std::mutex> hold(fLock);
        old = std::move(fPart);
        fClosing = old.get();
    }
    // Nothing to end, as when the recording had already failed.
    if (old == nullptr)
        return B_OK;
    Detach(old.get());
    const status_t closed = old->Close();
    std::lock_guard<std::mutex> hold(fLock);
    Fold(*old);
    fClosing = nullptr;
    return closed;
}

std::string RecordingDestination::NextFileName()
{
    // With "show.mkv" and "show-2.mkv" there and neither replaceable, a new recording takes
    // "show-3.mkv", and its next part starts looking at 4. Only number 1 may be the file to
    // replace.
    for (int32 number = fLastNumber + 1;; number++) {
        const std::string candidate = numbered(fSpec.where, number);
        if ((number == 1 && candidate == fReplaceable) || !exists(candidate)) {
            fLastNumber = number;
            return candidate;
        }
    }
}

std::string RecordingDestination::OpenProblem(const PartSpec& spec, status_t why) const
{
    const std::string size = std::to_string(spec.width) + " × " + std::to_string(spec.height);
    // parts counts only parts that opened, so above 0 the frame size has changed during the
    // recording, and the text says so first.
    const std::string before = fStatus.parts > 0 ? "The show's frames are now " + size + ". " : "";
    if (spec.stream) {
        if (why == B_BAD_VALUE)
            return before + "Cannot stream to " + spec.where + ": the program does not send to such an address.";
        if (why == B_MEDIA_BAD_FORMAT)
            return before + "Cannot stream frames of " + size + " to " + spec.where + ".";
        return before + "Cannot stream to " + spec.where + ": " + strerror_status(why) + ".";
    }
    if (why == B_DEVICE_FULL)
        return before + "The disk is full: cannot write " + spec.where + ".";
    if (why == B_ENTRY_NOT_FOUND)
        return before + "Cannot write " + leaf(spec.where) + ": the folder " + folder(spec.where) +
               " does not exist.";
    if (why == B_MEDIA_BAD_FORMAT)
        return before + "Cannot write frames of " + size + " with " + spec.codec + " into " +
               leaf(spec.where) + ".";
    return before + "Cannot write " + spec.where + ": " + strerror_status(why) + ".";
}

std::string RecordingDestination::FailureProblem(status_t why) const
{
    // Status takes fLock, so this must be called without it.
    const RecordingStatus now = Status();
    if (fSpec.stream)
        return std::string("The stream stopped: ") + strerror_status(why) + ".";
    if (why == B_DEVICE_FULL)
        return "The disk is full: " + leaf(now.where) + " stopped at " + elapsed_text(now.elapsedUs) + ".";
    return "Writing " + leaf(now.where) + " failed: " + strerror_status(why) + ".";
}
