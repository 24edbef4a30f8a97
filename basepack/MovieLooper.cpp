#include "MovieLooper.h"

#include <algorithm>
#include <utility>

#include "FrameTimeline.h"
#include "Message.h"
#include "Messenger.h"
#include "MovieLooperUI.h"
#include "OS.h"
#include "TCMessages.h"
#include "VideoReader.h"

namespace {

movie_looper_private* Private(tc_source_plugin* self)
{
    return static_cast<movie_looper_private*>(self->data);
}

constexpr bigtime_t kIdlePeriod = 100000;

// Sleeps until `until`, but wakes every idle period to look at `quit`: a
// clip whose frames last seconds must not keep exit waiting that long.
void SleepUntil(bigtime_t until, const std::atomic<bool>& quit)
{
    while (!quit && until - system_time() > kIdlePeriod)
        snooze(kIdlePeriod);
    if (!quit)
        snooze_until(until, B_SYSTEM_TIMEBASE);
}

// How long before its time a frame is decoded: the slowest recent decode
// and a millisecond, within half a period. The frame is then in place when
// it is due, and the pipeline's tick, which comes after that, finds it.
class DecodeLead
{
public:
    void Took(bigtime_t us) { fSlowestUs = std::max(us, fSlowestUs - fSlowestUs / 16); }
    bigtime_t Before(bigtime_t periodUs) const { return std::min(fSlowestUs + 1000, periodUs / 2); }

private:
    bigtime_t fSlowestUs = 0;
};

} // namespace

void* movie_looper_instantiate(void* argument)
{
    tc_source_args* args = static_cast<tc_source_args*>(argument);
    movie_looper_private* data = new movie_looper_private{nullptr, nullptr, nullptr, nullptr, nullptr,
                                                          BLocker("movie looper frame"),
                                                          BLocker("movie looper run"),
                                                          {false}, false, {false}, 0};
    tc_source_plugin* record = new tc_source_plugin;
    if (args) {
        data->pipeline = args->pipeline;
        data->window = args->window;
        data->which = args->which;
    }
    data->reader = new VideoReader();
    data->view = new MovieLooperUI(BRect(0.0f, 0.0f, 199.0f, 99.0f), "uiview", data->reader, &data->frame,
                                   &data->frame_lock);
    record->start = movie_looper_start;
    record->stop = movie_looper_stop;
    record->run = movie_looper_run;
    record->exit = movie_looper_exit;
    record->free = movie_looper_free;
    record->lock = movie_looper_lock;
    record->unlock = movie_looper_unlock;
    record->getUI = movie_looper_getUI;
    record->getFrame = movie_looper_getFrame;
    record->outputSize = movie_looper_outputSize;
    record->nextFrameTime = movie_looper_nextFrameTime;
    record->data = data;
    return record;
}

void movie_looper_start(tc_source_plugin* self)
{
    Private(self)->stopped = false;
}

void movie_looper_stop(tc_source_plugin* self)
{
    Private(self)->stopped = true;
}

// The loop keeps the frames on a timeline of its own (FrameTimeline.h) and
// tells the reader, so nextFrameTime is the timeline's next frame; each
// frame is decoded a little before its time and shown at it. The reader
// sets the time of a chosen clip's first frame itself: a time other than the
// one the loop gave it means a clip was chosen, and a new timeline starts.
// The time changes with the frame, under frame_lock, so the pipeline, which
// asks while it holds that lock, always gets the time of the frame after the
// one it mixes.
void movie_looper_run(tc_source_plugin* self)
{
    movie_looper_private* data = Private(self);
    VideoReader* reader = data->reader;
    int32 announced = -1;
    BMessage draw(TC_DRAW);
    draw.AddPointer("bitmap", nullptr);
    // The frame pointer changes under frame_lock only, so it is read there.
    BBitmap* frame = nullptr;
    // The next frame is decoded into the spare, which is this thread's own,
    // and then takes the shown one's place: the frame lock is held for that
    // moment only, never across a decode, so a slow clip stalls no reader
    // of the frame. The shown frame is replaced under the reader's lock
    // too, so under that lock it is known which one is shown.
    BBitmap* spare = nullptr;
    FrameTimeline timeline;
    DecodeLead lead;
    bigtime_t told = 0;

    // exit may come before run has begun (a source unloaded as soon as it
    // was handed over), and exit keeps run_lock from then on.
    while (data->run_lock.LockWithTimeout(kIdlePeriod) != B_OK) {
        if (data->quit)
            return;
    }
    do {
        // Between frames: no 'draw' of this loop names a replaced frame any more.
        data->view->Retired().Collect();
        const bigtime_t next = reader->fNextFrameTime;
        if (next == 0) {
            announced = -1;
            timeline.Clear();
            snooze_until(system_time() + kIdlePeriod, B_SYSTEM_TIMEBASE);
            continue;
        }
        if (data->stopped) {
            SleepUntil(system_time() + reader->fFrameDuration, data->quit);
            continue;
        }
        int32 clip = reader->CurrentClip();
        if (announced == -1 || announced != clip) {
            BMessage rate(TC_FRAMERATE_CHANGED);
            rate.AddInt64("framerate", reader->fFrameDuration);
            rate.AddInt32("which", data->which);
            if (data->pipeline)
                data->pipeline->SendMessage(&rate, static_cast<BHandler*>(nullptr));
            rate.RemoveName("framerate");
            rate.what = TC_FRAME_SIZE_CHANGED;
            if (data->pipeline)
                data->pipeline->SendMessage(&rate, static_cast<BHandler*>(nullptr));
            announced = clip;
        }
        if (!timeline.Running() || next != told || timeline.Period() != reader->fFrameDuration)
            timeline.Start(next, reader->fFrameDuration);
        const bigtime_t due = timeline.Due(system_time());
        SleepUntil(due - lead.Before(reader->fFrameDuration), data->quit);
        if (data->quit)
            break;
        // A clip chosen (or put away) during the sleeps or the decode has a
        // first frame of its own, which the next pass waits for.
        bool chosenMeanwhile = false;
        bool decoded = false;
        BBitmap* shown = nullptr;
        if (reader->fLock.Lock()) {
            chosenMeanwhile = reader->fNextFrameTime != next;
            if (!chosenMeanwhile) {
                shown = data->frame;
                if (!reader->FitsClip(spare)) {
                    // Perhaps still named by a 'draw' from when it was shown.
                    data->view->Retired().Retire(spare);
                    spare = reader->NewClipBitmap();
                }
                const bigtime_t start = system_time();
                data->decoding_next = next;
                data->decoding++;
                decoded = reader->GetNextFrame(spare, shown);
                // Until it is shown, the frame decoded is the next one, due
                // when it was; a clip chosen meanwhile sets another time.
                reader->fNextFrameTime = next;
                data->decoding++;
                lead.Took(system_time() - start);
            }
            reader->fLock.Unlock();
        }
        if (!chosenMeanwhile)
            SleepUntil(due, data->quit);
        if (data->quit)
            break;
        // The frame and the time of the one after it change together, under
        // the frame lock the pipeline holds while it mixes and asks.
        if (!chosenMeanwhile && reader->fLock.Lock()) {
            if (data->frame_lock.Lock()) {
                chosenMeanwhile = reader->fNextFrameTime != next;
                if (!chosenMeanwhile) {
                    if (decoded && data->frame == shown)
                        std::swap(data->frame, spare);
                    told = timeline.Advance();
                    reader->fNextFrameTime = told;
                }
                frame = data->frame;
                data->frame_lock.Unlock();
            }
            reader->fLock.Unlock();
        }
        if (chosenMeanwhile)
            continue;
        draw.ReplacePointer("bitmap", frame);
        if (data->window) {
            data->view->Retired().Sent(*data->window);
            data->window->SendMessage(&draw, static_cast<BHandler*>(nullptr));
        }
        if (!data->ready_sent) {
            BMessage ready(TC_SOURCE_READY);
            ready.AddInt32("which", data->which);
            if (data->pipeline)
                data->pipeline->SendMessage(&ready, static_cast<BHandler*>(nullptr));
            data->ready_sent = true;
        }
    } while (!data->quit);
    data->view->Retired().Retire(spare);
    data->run_lock.Unlock();
}

void movie_looper_exit(tc_source_plugin* self)
{
    movie_looper_private* data = Private(self);
    data->quit = true;
    data->run_lock.Lock();
}

void movie_looper_free(tc_source_plugin* self)
{
    movie_looper_private* data = Private(self);
    delete data->pipeline;
    delete data->window;
    delete data->frame;
    delete data->reader;
    delete data->view;
    delete data;
    self->data = nullptr;
}

void movie_looper_lock(tc_source_plugin* self)
{
    Private(self)->frame_lock.Lock();
}

void movie_looper_unlock(tc_source_plugin* self)
{
    Private(self)->frame_lock.Unlock();
}

BView* movie_looper_getUI(tc_source_plugin* self)
{
    return Private(self)->view;
}

BBitmap* movie_looper_getFrame(tc_source_plugin* self)
{
    return Private(self)->frame;
}

BRect movie_looper_outputSize(tc_source_plugin* self)
{
    // Without the reader's lock, which a decode may hold.
    float width = 0, height = 0;
    Private(self)->reader->GetClipDimensions(&width, &height);
    return BRect(0, 0, width - 1, height - 1);
}

bigtime_t movie_looper_nextFrameTime(tc_source_plugin* self)
{
    movie_looper_private* data = Private(self);
    const int64 before = data->decoding;
    const bigtime_t next = data->reader->fNextFrameTime;
    if ((before & 1) != 0 || data->decoding != before)
        return data->decoding_next;
    return next;
}
