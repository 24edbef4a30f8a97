/*
 * Runs a frei0r effect without inputs as a video source for the host. The callbacks forward to a
 * Frei0rSource, whose Run loop prepares the instance, waits until a frame is due, runs the effect,
 * copies the result into a bitmap and tells the window to draw it. Rate and size may be changed
 * meanwhile; the loop reads both afresh on each pass and announces changes to the pipeline. Exit
 * ends the loop and must come before free.
 */
#include "Frei0rSource.h"

#include <algorithm>

#include "Bitmap.h"
#include "Frei0rInstance.h"
#include "Frei0rSettingsView.h"
#include "HostFrame.h"
#include "Message.h"
#include "Messenger.h"
#include "OS.h"
#include "TCMessages.h"
#include "TCPlugin.h"

namespace
{

// exit must not wait for a slow frame rate's whole period.
constexpr bigtime_t kWakeUs = 50000;

uint64 packed_size(int32 width, int32 height)
{
    // Width and height share one number so that a change of size is a single store. 640 by 480 has
    // 640 in the upper half and 480 in the lower, and Run splits them again. The casts to uint32
    // keep a sign from spreading into the other half.
    return uint64(uint32(width)) << 32 | uint32(height);
}

struct frei0r_source_private {
    Frei0rInstance* instance;
    Frei0rSource* source;
    Frei0rSettingsView* view;
};

frei0r_source_private* private_of(tc_source_plugin* self)
{
    return static_cast<frei0r_source_private*>(self->data);
}

Frei0rSource* source_of(tc_source_plugin* self)
{
    return private_of(self)->source;
}

void frei0r_source_start(tc_source_plugin* self)
{
    source_of(self)->Start();
}

void frei0r_source_stop(tc_source_plugin* self)
{
    source_of(self)->Stop();
}

void frei0r_source_run(tc_source_plugin* self)
{
    source_of(self)->Run();
}

void frei0r_source_exit(tc_source_plugin* self)
{
    source_of(self)->Exit();
}

void frei0r_source_free(tc_source_plugin* self)
{
    frei0r_source_private* data = private_of(self);
    // The view points to the source and to the instance's parameters, and the source to the
    // instance, so each goes before what it uses.
    delete data->view;
    delete data->source;
    delete data->instance;
    delete data;
    self->data = nullptr;
}

void frei0r_source_lock(tc_source_plugin* self)
{
    source_of(self)->Lock();
}

void frei0r_source_unlock(tc_source_plugin* self)
{
    source_of(self)->Unlock();
}

BView* frei0r_source_getUI(tc_source_plugin* self)
{
    return private_of(self)->view;
}

BBitmap* frei0r_source_getFrame(tc_source_plugin* self)
{
    return source_of(self)->Frame();
}

BRect frei0r_source_outputSize(tc_source_plugin* self)
{
    return source_of(self)->OutputSize();
}

bigtime_t frei0r_source_nextFrameTime(tc_source_plugin* self)
{
    return source_of(self)->NextFrameTime();
}

} // namespace

Frei0rSource::Frei0rSource(Frei0rInstance* instance, const tc_source_args* args)
    : fInstance(instance), fPipeline(args != nullptr ? args->pipeline : nullptr),
      fWindow(args != nullptr ? args->window : nullptr), fWhich(args != nullptr ? args->which : 0),
      fRate(kDefaultRate), fSize(packed_size(kDefaultWidth, kDefaultHeight)),
      fRunLock("frei0r source run"), fFrameLock("frei0r source frame")
{
}

Frei0rSource::~Frei0rSource()
{
    // The messengers from the host's arguments belong to the source once it is constructed.
    delete fPipeline;
    delete fWindow;
}

void Frei0rSource::SetFrameRate(int32 framesPerSecond)
{
    // The lower limit keeps Run from dividing by zero; the upper one keeps the period at 1000
    // microseconds or more.
    fRate = std::clamp<int32>(framesPerSecond, 1, 1000);
}

void Frei0rSource::SetFrameSize(int32 width, int32 height)
{
    fSize = packed_size(std::max<int32>(width, 1), std::max<int32>(height, 1));
}

BRect Frei0rSource::OutputSize() const
{
    // Run may swap fFrame at the same time. Before the first frame the answer is an empty
    // rectangle.
    fFrameLock.Lock();
    const BRect bounds = fFrame != nullptr ? fFrame->Bounds() : BRect(0, 0, -1, -1);
    fFrameLock.Unlock();
    return bounds;
}

BBitmap* Frei0rSource::FrameOfSize(int32 width, int32 height)
{
    // Bitmaps are kept for reuse, one for each size asked for, and a change of size frees none of
    // them, so a pointer already sent with TC_DRAW still refers to a bitmap. Bounds are inclusive:
    // a frame 640 wide has an IntegerWidth of 639.
    for (const std::unique_ptr<BBitmap>& frame : fFrames) {
        const BRect bounds = frame->Bounds();
        if (bounds.IntegerWidth() + 1 == width && bounds.IntegerHeight() + 1 == height)
            return frame.get();
    }
    auto frame = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32);
    if (!frame->IsValid())
        return nullptr;
    fFrames.push_back(std::move(frame));
    return fFrames.back().get();
}

void Frei0rSource::Send(BMessenger* target, uint32 what, bigtime_t periodUs)
{
    if (target == nullptr)
        return;
    BMessage message(what);
    if (what == TC_DRAW) {
        message.AddPointer("bitmap", fFrame);
    } else {
        if (what == TC_FRAMERATE_CHANGED)
            message.AddInt64("framerate", periodUs);
        message.AddInt32("which", fWhich);
    }
    // The typed null selects the overload that takes a reply handler, not the one that waits for a
    // reply message.
    target->SendMessage(&message, static_cast<BHandler*>(nullptr));
}

void Frei0rSource::SleepUntil(bigtime_t untilUs)
{
    // With 120 ms to go this sleeps 50 and 50, then leaves the last 20 to snooze_until. A set
    // fQuit ends the wait at the next step.
    while (!fQuit && untilUs - system_time() > kWakeUs)
        snooze(kWakeUs);
    if (!fQuit)
        snooze_until(untilUs, B_SYSTEM_TIMEBASE);
}

void Frei0rSource::Run()
{
    // Held until the loop has ended, which is what Exit waits for.
    fRunLock.Lock();
    bigtime_t dueUs = system_time();
    bigtime_t announcedPeriodUs = -1;
    BBitmap* announcedFrame = nullptr;
    bool readySent = false;
    double timeS = 0;
    while (!fQuit) {
        const bigtime_t periodUs = std::max<bigtime_t>(1, 1000000 / fRate);
        if (fStopped) {
            SleepUntil(system_time() + periodUs);
            // Time spent stopped must not count as delay, or the loop would start again with
            // overdue frames.
            dueUs = system_time();
            continue;
        }
        const uint64 size = fSize;
        const int32 width = int32(size >> 32), height = int32(size & 0xFFFFFFFF);
        BBitmap* frame = FrameOfSize(width, height);
        if (frame == nullptr) {
            SleepUntil(system_time() + periodUs);
            continue;
        }
        if (frame != fFrame) {
            fFrameLock.Lock();
            fFrame = frame;
            fFrameLock.Unlock();
        }
        fNextFrameUs = dueUs;
        // The starting values, -1 and null, match no real period or frame, so the first pass
        // always announces both.
        if (periodUs != announcedPeriodUs || frame != announcedFrame) {
            Send(fPipeline, TC_FRAMERATE_CHANGED, periodUs);
            Send(fPipeline, TC_FRAME_SIZE_CHANGED, periodUs);
            announcedPeriodUs = periodUs;
            announcedFrame = frame;
        }
        // Done before the wait, so that time spent preparing comes out of the idle part of the
        // period. If it fails, the bitmap is still sent below, with whatever it holds.
        const bool runs = fInstance->Prepare(width, height, 0);
        SleepUntil(dueUs);
        if (fQuit)
            break;
        if (runs) {
            // The effect computes without fFrameLock; the lock covers only the copy into the
            // bitmap.
            fInstance->Run(timeS, nullptr, 0);
            const HostFrame host(frame);
            fFrameLock.Lock();
            fInstance->Frames().GiveFrame(host.bits, host.bytesPerRow);
            fFrameLock.Unlock();
        }
        Send(fWindow, TC_DRAW, periodUs);
        if (!readySent) {
            Send(fPipeline, TC_SOURCE_READY, periodUs);
            readySent = true;
        }
        // Effect time advances by the nominal period and not by the clock: at 25 frames a second
        // it reads 0, 0.04, 0.08, even after a late frame.
        timeS += double(periodUs) / 1e6;
        // Counted from the previous due time and not from now, so small delays do not add up.
        dueUs += periodUs;
        // After a stall, carry on from now instead of making up the frames.
        if (dueUs < system_time() - periodUs)
            dueUs = system_time();
        fNextFrameUs = dueUs;
    }
    fRunLock.Unlock();
}

void Frei0rSource::Exit()
{
    // The flag must be set before the lock is requested, or Run would never let go of it. Getting
    // the lock means that Run has returned from its loop.
    fQuit = true;
    fRunLock.Lock();
    fRunLock.Unlock();
}

void* frei0r_source_instantiate(const Frei0rEffectInfo& info, void* argument)
{
    const tc_source_args* args = static_cast<const tc_source_args*>(argument);
    Frei0rInstance* instance =
        Frei0rInstance::Create(info, Frei0rSource::kDefaultWidth, Frei0rSource::kDefaultHeight);
    // Without an instance the messengers stay the host's.
    if (instance == nullptr)
        return nullptr;
    Frei0rSource* source = new Frei0rSource(instance, args);
    frei0r_source_private* data = new frei0r_source_private{instance, source, nullptr};
    // Passing the source gives the view its rate and size menus.
    data->view = new Frei0rSettingsView(instance->Info(), &instance->Parameters(), source);
    tc_source_plugin* self = new tc_source_plugin;
    self->start = frei0r_source_start;
    self->stop = frei0r_source_stop;
    self->run = frei0r_source_run;
    self->exit = frei0r_source_exit;
    self->free = frei0r_source_free;
    self->lock = frei0r_source_lock;
    self->unlock = frei0r_source_unlock;
    self->getUI = frei0r_source_getUI;
    self->getFrame = frei0r_source_getFrame;
    self->outputSize = frei0r_source_outputSize;
    self->nextFrameTime = frei0r_source_nextFrameTime;
    self->data = data;
    return self;
}
