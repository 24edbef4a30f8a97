/*
 * Fills the host's source record with functions over one live_input_private and turns decoded
 * frames into the show's current bitmap. During run, a FrameLoop takes the view's choice, opens a
 * stream for it, waits for a frame, reads it into a spare bitmap, swaps that in, tells the
 * pipeline and the preview window, and reports status back. getFrame notes which frame the show
 * took and when; the loop reads those notes at the next swap to count misses and judge timing. To
 * take an instance down, exit waits for run to end, and free comes after it.
 */
#include "LiveInput.h"

#include <cstdlib>
#include <memory>

#include "AppDefs.h"
#include "LiveInputUI.h"
#include "Message.h"
#include "Messenger.h"
#include "OS.h"
#include "ShowPhase.h"
#include "TCMessages.h"

namespace
{

live_input_private* Private(tc_source_plugin* self)
{
    return static_cast<live_input_private*>(self->data);
}

// How long one wait of the loop lasts at most, so that exit is seen soon.
constexpr bigtime_t kPassPeriod = 100000;
// While the rate is not yet known.
constexpr bigtime_t kDefaultPeriod = 40000;
// A change of the stream's rate smaller than this is not announced.
constexpr bigtime_t kPeriodTolerancePercent = 2;

// A null target is skipped: instantiate leaves both messengers null when it gets no arguments.
void Send(BMessenger* target, BMessage* message)
{
    if (target != nullptr)
        target->SendMessage(message, static_cast<BHandler*>(nullptr));
}

// Lives for one call of live_input_run. Its own members are used on that thread only and have no
// lock; what the host or the view reads too is kept in fData.
class FrameLoop
{
public:
    explicit FrameLoop(live_input_private* data) : fData(data), fDraw(TC_DRAW)
    {
        // ReplacePointer in Draw changes only a field that exists, so it is added here once.
        fDraw.AddPointer("bitmap", nullptr);
    }

    void Run()
    {
        while (!fData->quit) {
            TakeChoice();
            if (!fStream) {
                fData->choice.WaitForChange(fGeneration, kPassPeriod);
                continue;
            }
            // While stopped, the stream stays open but no frame is read from it; new choices and
            // status still pass.
            if (fData->stopped) {
                fData->choice.WaitForChange(fGeneration, kPassPeriod);
                Report();
                continue;
            }
            live_frame_info info;
            if (fStream->WaitForFrame(fSeen, kPassPeriod, &info) == B_OK)
                ShowFrame(info);
            Report();
        }
        fStream.reset();
    }

private:
    void TakeChoice()
    {
        live_source source;
        bool chosen = false;
        if (!fData->choice.Take(&fGeneration, &source, &chosen))
            return;
        // The old stream ends before the new one opens: a device is opened once.
        fStream.reset();
        fSeen = 0;
        if (chosen)
            fStream = std::make_unique<BLiveStream>(source);
        Report();
    }

    void ShowFrame(const live_frame_info& newest)
    {
        BBitmap* next = fData->frames.Next(newest.width, newest.height);
        if (next == nullptr)
            return;
        live_frame_info info;
        if (fStream->ReadFrame(next, &info) != B_OK)
            return;
        fSeen = info.sequence;
        // Compared before the new size is stored below, or no change would ever be seen.
        bool resized = fData->width != info.width || fData->height != info.height;

        BBitmap* frame = nullptr;
        bigtime_t previousTaken = 0;
        if (fData->frame_lock.Lock()) {
            // A frame the show never took counts as missed and leaves previousTaken at 0, which
            // FrameSwapped reads as never. Otherwise the time of the take goes to the phase.
            if (fData->frame != nullptr && fData->taken_sequence != fData->frame_sequence)
                fData->frames_missed++;
            else if (fData->frame != nullptr)
                previousTaken = fData->taken_time;
            frame = fData->frames.Advance();
            fData->frame = frame;
            fData->frame_sequence = info.sequence;
            fData->frame_lock.Unlock();
        }
        if (frame == nullptr)
            return;
        bigtime_t now = system_time();
        bigtime_t period = info.framePeriod > 0 ? info.framePeriod : kDefaultPeriod;
        // Must come before Margin, which is capped at a quarter of the period set here. At 40000
        // with no jitter yet, the margin is 500 and the next frame is announced for now + 40500.
        fPhase.FrameSwapped(now, previousTaken, period);
        fData->next_frame_time = now + period + fPhase.Margin();
        fData->width = info.width;
        fData->height = info.height;

        // Announced again also when the show's ticks have drifted off the
        // frames: the pipeline aligns its ticks to the next frame on 'fmrt'.
        if (resized || PeriodChanged(period) || fPhase.ShouldRealign(now)) {
            BMessage rate(TC_FRAMERATE_CHANGED);
            rate.AddInt64("framerate", period);
            rate.AddInt32("which", fData->which);
            Send(fData->pipeline, &rate);
            rate.RemoveName("framerate");
            // The same message serves twice: without the rate and with another code it announces
            // the size, and "which" stays in it.
            rate.what = TC_FRAME_SIZE_CHANGED;
            Send(fData->pipeline, &rate);
            fAnnouncedPeriod = period;
        }
        Draw(frame);
        // Sent once in the instance's life, after the first swap, so that frame, size and next
        // frame time are already set when the pipeline hears of it.
        if (!fData->ready_sent) {
            BMessage ready(TC_SOURCE_READY);
            ready.AddInt32("which", fData->which);
            Send(fData->pipeline, &ready);
            fData->ready_sent = true;
        }
    }

    bool PeriodChanged(bigtime_t period) const
    {
        // Multiplied out to avoid a division. With 40000 announced, 40800 is still within 2
        // percent and 40801 is not. While nothing is announced (0), any positive period counts as
        // changed.
        return std::llabs(period - fAnnouncedPeriod) * 100 >
               fAnnouncedPeriod * kPeriodTolerancePercent;
    }

    // Bitmaps of an earlier size go once the preview window has drawn past
    // them; the current frame is never among them.
    void Draw(BBitmap* frame)
    {
        if (fData->window == nullptr)
            return;
        fDraw.ReplacePointer("bitmap", frame);
        fData->frames.Sent(*fData->window);
        Send(fData->window, &fDraw);
        fData->frames.Collect();
    }

    void Report()
    {
        live_input_status status;
        status.chosen = fStream != nullptr;
        if (fStream)
            fStream->GetStatus(&status.stream);
        if (fData->frame_lock.Lock()) {
            status.framesShown = fData->frames_shown;
            status.framesDropped = fData->frames_missed;
            fData->frame_lock.Unlock();
        }
        // Adds what the stream dropped itself to what was swapped out unseen: 2 and 3 are shown as
        // 5.
        status.framesDropped += status.stream.framesDropped;
        fData->choice.SetStatus(status);
    }

    live_input_private* fData;
    BMessage fDraw;
    std::unique_ptr<BLiveStream> fStream;
    uint64 fGeneration = 0;
    int64 fSeen = 0;
    bigtime_t fAnnouncedPeriod = 0;
    ShowPhase fPhase;
};

} // namespace

void* live_input_instantiate(void* argument)
{
    tc_source_args* args = static_cast<tc_source_args*>(argument);
    live_input_private* data = new live_input_private;
    if (args != nullptr) {
        // The messengers belong to the instance from here on: live_input_free deletes them.
        data->pipeline = args->pipeline;
        data->window = args->window;
        data->which = args->which;
    }
    data->view = new LiveInputUI(BRect(0, 0, 299, 150), "uiview", &data->choice);
    tc_source_plugin* record = new tc_source_plugin;
    record->start = live_input_start;
    record->stop = live_input_stop;
    record->run = live_input_run;
    record->exit = live_input_exit;
    record->free = live_input_free;
    record->lock = live_input_lock;
    record->unlock = live_input_unlock;
    record->getUI = live_input_getUI;
    record->getFrame = live_input_getFrame;
    record->outputSize = live_input_outputSize;
    record->nextFrameTime = live_input_nextFrameTime;
    record->data = data;
    return record;
}

void live_input_start(tc_source_plugin* self)
{
    Private(self)->stopped = false;
}

void live_input_stop(tc_source_plugin* self)
{
    Private(self)->stopped = true;
}

void live_input_run(tc_source_plugin* self)
{
    live_input_private* data = Private(self);
    // The loop is a temporary, destroyed at the end of this statement, so its stream is gone
    // before run_ended lets exit return.
    FrameLoop(data).Run();
    {
        std::lock_guard<std::mutex> guard(data->run_mutex);
        data->run_ended = true;
    }
    data->run_changed.notify_all();
}

void live_input_exit(tc_source_plugin* self)
{
    live_input_private* data = Private(self);
    // Set before waiting, as the loop leaves only when it sees this. The wait tests run_ended
    // first, so a run already over does not block.
    data->quit = true;
    std::unique_lock<std::mutex> guard(data->run_mutex);
    data->run_changed.wait(guard, [data] { return data->run_ended; });
}

void live_input_free(tc_source_plugin* self)
{
    live_input_private* data = Private(self);
    delete data->pipeline;
    delete data->window;
    // The view holds a pointer to data->choice, so it goes before data.
    delete data->view;
    delete data;
    self->data = nullptr;
}

void live_input_lock(tc_source_plugin* self)
{
    Private(self)->frame_lock.Lock();
}

void live_input_unlock(tc_source_plugin* self)
{
    Private(self)->frame_lock.Unlock();
}

BView* live_input_getUI(tc_source_plugin* self)
{
    return Private(self)->view;
}

BBitmap* live_input_getFrame(tc_source_plugin* self)
{
    live_input_private* data = Private(self);
    // Counts a frame once, at its first take. Further calls before the next swap return the same
    // bitmap and leave the count and the time alone.
    if (data->frame != nullptr && data->taken_sequence != data->frame_sequence) {
        data->taken_sequence = data->frame_sequence;
        data->taken_time = system_time();
        data->frames_shown++;
    }
    return data->frame;
}

BRect live_input_outputSize(tc_source_plugin* self)
{
    live_input_private* data = Private(self);
    // A BRect includes its right and bottom edges, so 1920 wide ends at 1919. Before the first
    // frame the size is 0 and the result is an invalid rectangle, ending at -1.
    return BRect(0, 0, data->width - 1.0f, data->height - 1.0f);
}

bigtime_t live_input_nextFrameTime(tc_source_plugin* self)
{
    return Private(self)->next_frame_time;
}
