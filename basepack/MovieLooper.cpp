#include "MovieLooper.h"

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

void movie_looper_run(tc_source_plugin* self)
{
    movie_looper_private* data = Private(self);
    VideoReader* reader = data->reader;
    int32 announced = -1;
    BMessage draw(TC_DRAW);
    draw.AddPointer("bitmap", nullptr);
    // The frame pointer changes under frame_lock only, so it is read there.
    BBitmap* frame = nullptr;

    // exit may come before run has begun (a source unloaded as soon as it
    // was handed over), and exit keeps run_lock from then on.
    while (data->run_lock.LockWithTimeout(kIdlePeriod) != B_OK) {
        if (data->quit)
            return;
    }
    do {
        // Between frames: no 'draw' of this loop names a replaced frame any more.
        data->view->Retired().Collect();
        bigtime_t due = reader->fNextFrameTime;
        if (due == 0) {
            announced = -1;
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
        SleepUntil(due, data->quit);
        if (data->quit)
            break;
        if (data->frame_lock.Lock()) {
            if (reader->fLock.Lock()) {
                reader->GetNextFrame(data->frame);
                reader->fLock.Unlock();
            }
            frame = data->frame;
            data->frame_lock.Unlock();
        }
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
    VideoReader* reader = Private(self)->reader;
    float width = 0, height = 0;
    if (reader->fLock.Lock()) {
        reader->GetClipDimensions(&width, &height);
        reader->fLock.Unlock();
    }
    return BRect(0, 0, width - 1, height - 1);
}

bigtime_t movie_looper_nextFrameTime(tc_source_plugin* self)
{
    return Private(self)->reader->fNextFrameTime;
}
