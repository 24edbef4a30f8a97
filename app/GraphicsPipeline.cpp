/*
 * Turns timer ticks into finished pictures: each served tick locks the ready sources, mixes their
 * frames, runs the filters and the output plug-in, then hands the result to the taps and the
 * default output window. Messages install and remove the plug-ins and run on the same looper as
 * the ticks, so the slots do not change in the middle of a frame. Plug-in code runs on fLane, so
 * that a call that hangs can be given up. After each frame the sources' reported times go into
 * fSchedule, which places the next tick while a timeline is followed; otherwise frameDuration
 * spaces them.
 */
#include "GraphicsPipeline.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include <Bitmap.h>
#include <Message.h>
#include <MessageRunner.h>
#include <TCMessages.h>

#include "DefaultOutput.h"
#include "FrameTap.h"
#include "PluginCall.h"
#include "PluginSite.h"
#include "SourceSlot.h"
#include "StatisticsPrinter.h"

namespace
{

// A frame a source hands over is read by the mixer, which would be blamed
// for the source's garbage; so it is touched first, guarded, for the source.
__attribute__((noinline, no_sanitize("address", "undefined"))) void touch_frame(void* data)
{
    const BBitmap* frame = static_cast<const BBitmap*>(data);
    const BRect bounds = frame->Bounds();
    // The values read below are not used; volatile keeps the reads from being optimised away, so a
    // bad buffer faults here, at its first or last byte, and not in the mixer.
    const auto* bits = static_cast<const volatile uint8*>(frame->Bits());
    const int32 length = frame->BitsLength();
    if (!bounds.IsValid() || bits == nullptr || length <= 0)
        throw std::runtime_error("a frame that is not a picture");
    (void)bits[0];
    (void)bits[length - 1];
}

} // namespace

template <typename F> auto GraphicsPipeline::Call(const void* instance, PluginSlot slot, F call)
{
    PluginSite* site = PluginSite::Of(instance);
    // A board is set while a lane job runs, as it is for the calls Compose makes, and those go
    // straight through. In the other case the result stays empty if the job does not come back.
    if (PluginLane::CurrentBoard() != nullptr)
        return plugin_call(site, slot, call);
    // Off the lane (the looper's own calls), one job of its own: nothing of
    // a frame is in use, so a hung call costs only its instance.
    decltype(plugin_call(site, slot, call)) result{};
    fLane.Run([&] { result = plugin_call(site, slot, call); });
    return result;
}

GraphicsPipeline::GraphicsPipeline(clock_func clock)
    : BLooper("Graphics Pipeline", B_DISPLAY_PRIORITY, 100),
      frameTimer(nullptr),
      outputMessenger(nullptr),
      sources{nullptr, nullptr},
      mixer(nullptr),
      output(nullptr),
      filters(10),
      frameDuration(kIdleIntervalUs),
      deadline(0),
      sourceDuration{0, 0},
      resync(false),
      sourceReady{false, false},
      outputBitmap(nullptr),
      fClock(clock != nullptr ? clock : system_time),
      fFollowing(false),
      fAimedOnTimeline(false),
      fLatestUs(0),
      fCounters(std::make_shared<FrameCounters>()),
      fPrinter(StatisticsPrinter::IfAsked(fCounters)),
      fLane("Pipeline plug-in calls", B_DISPLAY_PRIORITY)
{
    // Handled once the looper runs, so the timer is made on its own thread. Until then frameTimer
    // is null, as it also is if making it fails, which is why its users check it.
    PostMessage(TC_INIT_TIMER);
}

GraphicsPipeline::~GraphicsPipeline()
{
    fPrinter.reset();
    delete frameTimer;
    RetireOutputBitmap();
    delete outputMessenger;
}

bigtime_t GraphicsPipeline::RoundToMs(bigtime_t us)
{
    // Exactly half a millisecond goes down: 33367 gives 33000, 16683 gives 17000 and 16500 gives
    // 16000.
    bigtime_t rounded = (us / 1000) * 1000;
    if (us % 1000 > 500)
        rounded += 1000;
    return rounded;
}

void GraphicsPipeline::MessageReceived(BMessage* message)
{
    int32 which;
    void* plugin;
    switch (message->what) {
    case TC_INIT_TIMER:
        InitFrameTimer();
        break;
    case TC_GENERATE_FRAME:
        GenerateFrame();
        break;
    case TC_FRAMERATE_CHANGED: {
        // Despite its name this is the time between two frames in microseconds, not frames per
        // second.
        int64 framerate;
        if (message->FindInt64("framerate", &framerate) != B_OK ||
            message->FindInt32("which", &which) != B_OK)
            return;
        HandleFramerateChange(which, framerate);
        SyncWithSource();
        break;
    }
    case TC_FRAME_SIZE_CHANGED: {
        if (message->FindInt32("which", &which) != B_OK)
            return;
        tc_source_plugin* source = sources[slot_of(which)];
        if (source == nullptr)
            return;
        const std::optional<BRect> size =
            Call(source, PluginSlot::kOutputSize, [source] { return source->outputSize(source); });
        if (!size)
            return;
        sourceRect[slot_of(which)] = *size;
        AdjustOutputSize();
        break;
    }
    case TC_SOURCE_READY:
        if (message->FindInt32("which", &which) != B_OK || sources[slot_of(which)] == nullptr)
            return;
        // From here on the source takes part in frames; being installed in a slot is not enough.
        sourceReady[slot_of(which)] = true;
        SyncWithSource();
        break;
    case TC_SOURCE_CHANGED: {
        if (message->FindPointer("plugin", &plugin) != B_OK ||
            message->FindInt32("which", &which) != B_OK)
            return;
        // The slots are written under this lock for the sake of InstanceAt, WhichOf and
        // ClaimForUnload. The looper's handlers change them one message at a time, so a frame
        // reads them without it.
        std::lock_guard<std::mutex> guard(fSlotLock);
        sources[slot_of(which)] = static_cast<tc_source_plugin*>(plugin);
        break;
    }
    case TC_MIXER_CHANGED:
        if (message->FindPointer("plugin", &plugin) == B_OK) {
            std::lock_guard<std::mutex> guard(fSlotLock);
            mixer = static_cast<tc_mixer_plugin*>(plugin);
        }
        // Unloading a mixer slows the timer to the idle interval but leaves frameDuration alone,
        // so the old pace can be restored from it.
        if ((sourceReady[0] || sourceReady[1]) && frameTimer != nullptr)
            SetTimerInterval(frameDuration);
        AdjustOutputSize();
        break;
    case TC_FILTER_ADDED: {
        if (message->FindPointer("plugin", &plugin) != B_OK ||
            message->FindInt32("which", &which) != B_OK)
            return;
        std::lock_guard<std::mutex> guard(fSlotLock);
        // A position outside the list means the end of the chain.
        if (which < 0 || which > filters.CountItems())
            filters.AddItem(plugin);
        else
            filters.AddItem(plugin, which);
        break;
    }
    case TC_FILTER_MOVED: {
        int32 from;
        int32 to;
        if (message->FindInt32("from", &from) != B_OK || message->FindInt32("to", &to) != B_OK)
            return;
        MoveFilter(from, to);
        break;
    }
    case TC_OUTPUT_CHANGED: {
        if (message->FindPointer("plugin", &plugin) != B_OK)
            return;
        std::lock_guard<std::mutex> guard(fSlotLock);
        output = static_cast<tc_output_plugin*>(plugin);
        break;
    }
    case TC_SET_DEFAULT_OUTPUT: {
        std::optional<BMessenger> window = default_output_of(message);
        if (!window)
            return;
        delete outputMessenger;
        // A messenger that is not valid leaves the pipeline without a window, as unsetting it
        // does.
        outputMessenger = window->IsValid() ? new BMessenger(*window) : nullptr;
        break;
    }
    case TC_UNSET_DEFAULT_OUTPUT:
        delete outputMessenger;
        outputMessenger = nullptr;
        break;
    case TC_UNLOAD_PLUGIN: {
        int32 type;
        if (message->FindPointer("plugin", &plugin) == B_OK &&
            message->FindInt32("type", &type) == B_OK)
            UnloadPlugin(plugin, type);
        // Sent even when the message lacks its fields, so the sender does not wait for nothing. It
        // comes after UnloadPlugin, so for a complete message it says that the slots no longer
        // hold the instance.
        BMessage reply(TC_REPLY);
        message->SendReply(&reply, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
        break;
    }
    case TC_ADD_TAP:
        AddTap(message);
        break;
    case TC_REMOVE_TAP:
        RemoveTap(message);
        break;
    default:
        BLooper::MessageReceived(message);
    }
}

void GraphicsPipeline::InitFrameTimer()
{
    BMessage tick(TC_GENERATE_FRAME);
    // A count of -1 repeats the tick without end.
    frameTimer = new BMessageRunner(BMessenger(this), &tick, frameDuration, -1);
    if (frameTimer->InitCheck() != B_OK) {
        delete frameTimer;
        frameTimer = nullptr;
    }
    SetFrameDuration(kIdleIntervalUs);
}

void GraphicsPipeline::SetTimerInterval(bigtime_t interval)
{
    // Callers may pass zero or less: SyncWithSource does when the time it aims at has already gone
    // by.
    if (frameTimer != nullptr)
        frameTimer->SetInterval(interval < kMinTimerIntervalUs ? kMinTimerIntervalUs : interval);
}

void GraphicsPipeline::SetFrameDuration(bigtime_t duration)
{
    frameDuration = duration;
    SetTimerInterval(frameDuration);
}

void GraphicsPipeline::GenerateFrame()
{
    fCounters->SetFrameDuration(frameDuration);
    // This is the one tick that SyncWithSource placed just after a source's frame. It makes no
    // picture, but starts the regular interval again from this moment, so that the next tick keeps
    // its distance from the source's frames.
    if (resync) {
        const bigtime_t now = fClock();
        SetTimerInterval(frameDuration);
        deadline = now + frameDuration;
        fAimedOnTimeline = false;
        resync = false;
        fCounters->Roll(now);
        return;
    }
    // A source out of use counts as not ready.
    const bool ready =
        (sourceReady[0] && Usable(sources[0])) || (sourceReady[1] && Usable(sources[1]));
    if (!ready || !Usable(mixer) || outputBitmap == nullptr) {
        fCounters->Roll(fClock());
        return;
    }

    bigtime_t start = fClock();
    fCounters->Roll(start);
    // A tick aimed at the sources' frames is late only once one of them has
    // its next frame due: until then it still shows the frames it was for.
    const bigtime_t latest = fAimedOnTimeline ? fLatestUs : deadline + kLateToleranceUs;
    if (start > latest) {
        fCounters->TickSkipped();
        // Moves the deadline on; if it stayed, the ticks after this one would be measured against
        // it too and skipped as well.
        AimNextTick(start);
        return;
    }

    // Kept outside Compose because a job that hangs never returns: AbandonFrame reads here which
    // sources were still locked at that point.
    tc_source_plugin* locked[2] = {nullptr, nullptr};
    bigtime_t next[2] = {0, 0};
    bool failed = false;
    BBitmap* frame = outputBitmap;
    if (!fLane.Run([&] { Compose(frame, locked, next, &failed); })) {
        AbandonFrame(locked);
        // Waiting for the hung job took time, so the next tick is aimed from now and not from
        // start.
        AimNextTick(fClock());
        return;
    }
    // The picture is unfinished or of unknown content, so the taps and the window do not get it
    // and it is not counted.
    if (failed) {
        AimNextTick(start);
        return;
    }
    // Has to come before CountFrame and AimNextTick, which both read the timelines stored here.
    ObserveSources(next);
    for (FrameTap* tap : fTaps)
        tap->TakeFrame(outputBitmap, start, frameDuration);
    SendOutputFrame();
    CountFrame();

    bigtime_t elapsed = fClock() - start;
    // Adds a millisecond of room before rounding: a frame that took 45300 with a duration of 40000
    // makes the duration 46000.
    if (elapsed > frameDuration)
        SetFrameDuration(RoundToMs(elapsed + 1000));
    RecoverFrameDuration(elapsed);
    // A tick whose frame is only just due is still served: up to half the
    // tolerance for lateness in the past, the timer posts it at once.
    AimNextTick(FollowsTimeline() ? fClock() - kLateToleranceUs / 2 : start);
}

void GraphicsPipeline::AimNextTick(bigtime_t fromUs)
{
    fAimedOnTimeline = FollowsTimeline();
    if (fAimedOnTimeline) {
        // Never the tick just made again: a leader that cannot keep up
        // leaves its next frame's time in the past, and its frames' ticks
        // there would come at once, one after another.
        const FrameSchedule::Aim aim = fSchedule.NextTick(std::max(fromUs, deadline + 1));
        deadline = aim.tickUs;
        fLatestUs = aim.lastUs;
    } else {
        // Callers mostly pass the frame's start, so the time spent composing is part of the
        // interval and is not added to it.
        deadline = fromUs + frameDuration;
    }
    if (frameTimer != nullptr)
        frameTimer->SetNextTime(deadline);
}

void GraphicsPipeline::ObserveSources(const bigtime_t (&next)[2])
{
    if (!fFollowing)
        return;
    // A source that was not asked (not ready, or out of use) has no time:
    // its slot is forgotten.
    for (int32 slot = 0; slot < 2; slot++)
        fSchedule.Observe(slot, next[slot], sourceDuration[slot]);
    // A leader that no longer knows its next frame (its clip went) hands the
    // ticks back to the frame duration until a source syncs again.
    if (fSchedule.Leader() < 0)
        fFollowing = false;
}

bool GraphicsPipeline::FollowsTimeline() const
{
    const int32 leader = fSchedule.Leader();
    // Once slow frames have made frameDuration longer than the leader's period, one tick for each
    // of its frames would be too many. A period of 33367 rounds to 33000, so a duration of 33000
    // follows the timeline and one of 46000 does not. The rounding matches the way frameDuration
    // itself is set.
    return fFollowing && leader >= 0 &&
           frameDuration <= RoundToMs(fSchedule.Timeline(leader).periodUs);
}

bigtime_t GraphicsPipeline::FastestReadyPeriod() const
{
    // 0 stands for "none found" and is also the answer when no ready source has given its period.
    bigtime_t fastest = 0;
    for (int32 slot = 0; slot < 2; slot++)
        if (sourceReady[slot] && sourceDuration[slot] > 0 &&
            (fastest == 0 || sourceDuration[slot] < fastest))
            fastest = sourceDuration[slot];
    return fastest;
}

// Lengthening after a slow frame (above) keeps the ticks from outrunning the
// work; once a frame fits in the fastest source's period again, that period
// is the frame duration again, so one slow moment does not slow the show for
// good.
void GraphicsPipeline::RecoverFrameDuration(bigtime_t elapsed)
{
    const bigtime_t period = FastestReadyPeriod();
    if (period <= 0)
        return;
    const bigtime_t duration = RoundToMs(period);
    // The work is measured against the exact period, the duration against the rounded one, since
    // that is the value it would be set to.
    if (frameDuration > duration && elapsed <= period)
        SetFrameDuration(duration);
}

void GraphicsPipeline::CountFrame()
{
    fCounters->FrameMade();
    for (int32 slot = 0; slot < 2; slot++) {
        // Without a followed timeline there is nothing to count a source's frames by, so its rate
        // reads 0 until one is known again.
        if (fFollowing && sourceReady[slot])
            fCounters->SourceSeen(slot, fSchedule.Timeline(slot));
        else
            fCounters->SourceGone(slot);
    }
}

bool GraphicsPipeline::Usable(const void* instance) const
{
    PluginSite* site = PluginSite::Of(instance);
    // An instance without a site has no record that could take it out of use, so it counts as
    // usable.
    return instance != nullptr && (site == nullptr || site->Usable());
}

// Runs as one lane job while the looper waits for it, which is why it may read the slots without
// fSlotLock. A failure skips the mixing, filtering and output still to come, but not the unlocking
// of the sources that were locked.
void GraphicsPipeline::Compose(BBitmap* frame, tc_source_plugin* (&locked)[2],
                               bigtime_t (&next)[2], bool* failed)
{
    BBitmap* inputs[2] = {nullptr, nullptr};
    tc_source_plugin* used[2] = {nullptr, nullptr};
    int32 slots[2] = {0, 0};
    int32 count = 0;
    for (int32 slot = 0; slot < 2; slot++)
        if (sourceReady[slot] && Usable(sources[slot])) {
            // The ready sources are packed to the front: if only slot 1 is ready, its frame
            // becomes the mixer's first input and the second is null. slots remembers the real
            // slot, which next is indexed by.
            slots[count] = slot;
            used[count++] = sources[slot];
        }
    // Both held still before either frame is taken, as they are mixed together.
    for (int32 i = 0; i < count; i++) {
        tc_source_plugin* source = used[i];
        if (Call(source, PluginSlot::kLock, [source] { source->lock(source); }))
            locked[i] = source;
        else
            *failed = true;
    }
    for (int32 i = 0; i < count; i++) {
        tc_source_plugin* source = locked[i];
        if (source == nullptr)
            continue;
        const std::optional<BBitmap*> input =
            Call(source, PluginSlot::kGetFrame, [source] { return source->getFrame(source); });
        // A null frame is no failure and goes to the mixer as null. Any other is touched first, in
        // a call charged to the source that gave it.
        if (!input || (*input != nullptr && !Call(source, PluginSlot::kGetFrame,
                                                  [frame = *input] { touch_frame(frame); }))) {
            *failed = true;
            continue;
        }
        inputs[i] = *input;
    }
    // Under the locks, with the frames: where the sources' timelines stand.
    for (int32 i = 0; i < count && fFollowing && !*failed; i++) {
        tc_source_plugin* source = locked[i];
        const std::optional<bigtime_t> time = Call(
            source, PluginSlot::kNextFrameTime, [source] { return source->nextFrameTime(source); });
        if (time)
            next[slots[i]] = *time;
        else
            *failed = true;
    }
    // The inputs belong to the sources, so the mixing has to be done while both are still locked.
    if (!*failed && !Call(mixer, PluginSlot::kMix,
                          [mixer = mixer, first = inputs[0], second = inputs[1], frame] {
                              mixer->mix(mixer, first, second, frame);
                          }))
        *failed = true;
    // Runs after a failure too, or a source would stay locked. An entry is cleared only once its
    // unlock has come back, so if a call hangs, the entries left are the sources still held.
    for (int32 i = 0; i < count; i++) {
        tc_source_plugin* source = locked[i];
        if (source != nullptr &&
            !Call(source, PluginSlot::kUnlock, [source] { source->unlock(source); }))
            *failed = true;
        locked[i] = nullptr;
    }
    // A frame a plug-in failed in goes no further: what it holds is unknown.
    for (int32 i = 0; i < filters.CountItems() && !*failed; i++) {
        auto* filter = static_cast<tc_filter_plugin*>(filters.ItemAt(i));
        if (Usable(filter) &&
            !Call(filter, PluginSlot::kFilter, [filter, frame] { filter->filter(filter, frame); }))
            *failed = true;
    }
    // The output plug-in sees only a frame that came through the mixer and the filters without a
    // failure.
    if (!*failed && Usable(output) && !Call(output, PluginSlot::kOutput, [output = output, frame] {
            output->output(output, frame);
        }))
        *failed = true;
}

// Called when the lane job did not come back. If the mixer hangs, both sources may still be locked
// and are stranded in its name; if a source hangs while giving its frame, only the other one is,
// as the hung site is left out.
void GraphicsPipeline::AbandonFrame(tc_source_plugin* (&locked)[2])
{
    PluginSite* hung = fLane.HungSite();
    const std::string holder = hung != nullptr ? hung->name : std::string("a plug-in");
    for (tc_source_plugin* source : locked) {
        PluginSite* site = PluginSite::Of(source);
        if (source != nullptr && site != nullptr && site != hung)
            site->Strand(holder + ", which hangs, holds its frame");
    }
    // The hung call may still write into the frame; a window may still show it.
    outputBitmap = nullptr;
    // With the old rectangle kept, AdjustOutputSize would find the size unchanged and return
    // without making a new bitmap.
    outputRect = BRect();
    AdjustOutputSize();
}

void GraphicsPipeline::SendOutputFrame()
{
    if (outputMessenger == nullptr)
        return;
    // The message carries just the bitmap's address, so the window depends on the bitmap outliving
    // its use; fRetired is told of the window for that reason, before the address goes out.
    fRetired.Sent(*outputMessenger);
    BMessage draw(TC_DRAW);
    draw.AddPointer("bitmap", outputBitmap);
    outputMessenger->SendMessage(&draw, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

void GraphicsPipeline::AddTap(BMessage* message)
{
    void* tap;
    // Null and a tap already in the list are ignored, so a tap gets each frame once and one
    // removal is enough.
    if (message->FindPointer("tap", &tap) == B_OK && tap != nullptr &&
        std::find(fTaps.begin(), fTaps.end(), tap) == fTaps.end())
        fTaps.push_back(static_cast<FrameTap*>(tap));
}

// Answered in every case, as 'ulpi' is: the sender may then delete the tap.
void GraphicsPipeline::RemoveTap(BMessage* message)
{
    void* tap;
    if (message->FindPointer("tap", &tap) == B_OK)
        std::erase(fTaps, static_cast<FrameTap*>(tap));
    BMessage reply(TC_REPLY);
    message->SendReply(&reply, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

void GraphicsPipeline::HandleFramerateChange(int32 which, bigtime_t framerate)
{
    sourceDuration[slot_of(which)] = framerate;
    // Only shortens the duration: at 17000, a source with a period of 40000 changes nothing, while
    // at 40000 one with 16683 brings it to 17000.
    if (frameDuration > framerate) {
        frameDuration = RoundToMs(framerate);
        SetTimerInterval(frameDuration);
    }
}

// Moves the next tick to just after the next frame of the faster usable source, slot 1 winning a
// tie. It changes the timer only for that one tick; GenerateFrame sees resync and puts the regular
// interval back.
void GraphicsPipeline::SyncWithSource()
{
    tc_source_plugin* chosen;
    const bool first = Usable(sources[0]);
    const bool second = Usable(sources[1]);
    if (first && second)
        chosen = sourceDuration[0] < sourceDuration[1] ? sources[0] : sources[1];
    else if (first)
        chosen = sources[0];
    else if (second)
        chosen = sources[1];
    else
        return;

    const std::optional<bigtime_t> next = Call(chosen, PluginSlot::kNextFrameTime,
                                               [chosen] { return chosen->nextFrameTime(chosen); });
    if (!next)
        return;
    bigtime_t aim = *next + kSyncOffsetUs;
    SetTimerInterval(aim - fClock());
    resync = true;
    // A time of 0 means the source does not know its next frame, and the ticks then go by
    // frameDuration.
    fFollowing = *next > 0;
}

void GraphicsPipeline::AdjustOutputSize()
{
    if (!Usable(mixer))
        return;
    // One valid source rectangle is enough; the mixer is given both and has to cope with an
    // invalid one.
    if (!sourceRect[0].IsValid() && !sourceRect[1].IsValid())
        return;
    const std::optional<BRect> size =
        Call(mixer, PluginSlot::kGetOutputSize,
             [mixer = mixer, first = sourceRect[0], second = sourceRect[1]] {
                 return mixer->getOutputSize(mixer, first, second);
             });
    if (!size)
        return;
    const BRect wanted = *size;
    // The same size keeps the present bitmap, so a change that does not affect the output costs no
    // new one.
    if (wanted == outputRect)
        return;

    outputRect = wanted;
    RetireOutputBitmap();
    // A rectangle no bitmap can be made for leaves the pipeline without an
    // output bitmap, so it composes nothing until the mixer asks for another.
    auto* bitmap = new BBitmap(wanted, B_RGB32, false, false);
    if (bitmap->InitCheck() != B_OK) {
        delete bitmap;
        bitmap = nullptr;
    }
    outputBitmap = bitmap;
}

void GraphicsPipeline::RetireOutputBitmap()
{
    // Handed over and not deleted here, because a window may still be drawing from it; Collect is
    // called afterwards, when the pipeline no longer points to it.
    fRetired.Retire(outputBitmap);
    outputBitmap = nullptr;
    fRetired.Collect();
}

// "from" and "to" are rows of the patch bay's list, which no longer shows
// filters claimed for unloading.
void GraphicsPipeline::MoveFilter(int32 from, int32 to)
{
    std::lock_guard<std::mutex> guard(fSlotLock);
    // Both rows are translated before anything moves, since a move would change what the second
    // one refers to.
    const int32 fromIndex = FilterIndexOfRow(from);
    const int32 toIndex = FilterIndexOfRow(to);
    if (fromIndex < 0 || toIndex < 0)
        return;
    filters.MoveItem(fromIndex, toIndex);
}

void GraphicsPipeline::UnloadPlugin(void* plugin, int32 type)
{
    if (plugin == nullptr)
        return;
    bool sourceLeft = false;
    {
        // Covers only the slot changes. AdjustOutputSize calls into the mixer, which may take
        // long, so it comes after the lock is released.
        std::lock_guard<std::mutex> guard(fSlotLock);
        // The claim ends under the same lock that empties the slot, so no other thread can find
        // the instance unclaimed and still installed.
        std::erase(fClaimed, plugin);
        switch (type) {
        case TC_SOURCE_PLUGIN: {
            int32 slot = plugin == sources[0] ? 0 : plugin == sources[1] ? 1 : -1;
            if (slot >= 0) {
                sources[slot] = nullptr;
                sourceReady[slot] = false;
                // An invalid rectangle, which AdjustOutputSize takes to mean that this slot has no
                // picture.
                sourceRect[slot] = BRect(0, 0, -1, -1);
                sourceLeft = true;
                fSchedule.Forget(slot);
                fCounters->SourceGone(slot);
            }
            if (!sourceReady[0] && !sourceReady[1])
                SetTimerInterval(kIdleIntervalUs);
            break;
        }
        case TC_MIXER_PLUGIN:
            // Only the installed mixer is dropped; a stale request leaves a newer one alone.
            if (plugin == mixer) {
                mixer = nullptr;
                SetTimerInterval(kIdleIntervalUs);
            }
            break;
        case TC_FILTER_PLUGIN:
            // Does nothing if the filter is not in the list, so a repeated request does no harm to
            // the others.
            filters.RemoveItem(plugin);
            break;
        case TC_OUTPUT_PLUGIN:
            if (plugin == output)
                output = nullptr;
            break;
        }
    }
    // The source that is left decides the output size now, as when a size
    // changes; with none left the bitmap stays as it is.
    if (sourceLeft)
        AdjustOutputSize();
}

bool GraphicsPipeline::Claimed(void* plugin) const
{
    return std::find(fClaimed.begin(), fClaimed.end(), plugin) != fClaimed.end();
}

// Counts only unclaimed filters. With three filters and the middle one claimed, row 0 is index 0
// and row 1 is index 2. A row past the end gives -1.
int32 GraphicsPipeline::FilterIndexOfRow(int32 row) const
{
    if (row < 0)
        return -1;
    for (int32 i = 0; i < filters.CountItems(); i++) {
        if (Claimed(filters.ItemAt(i)))
            continue;
        if (row-- == 0)
            return i;
    }
    return -1;
}

// The caller must hold fSlotLock. A claimed instance is treated as gone, and an unknown type gives
// null.
void* GraphicsPipeline::Resolve(int32 type, int32 which) const
{
    void* instance = nullptr;
    switch (type) {
    case TC_SOURCE_PLUGIN:
        instance = sources[slot_of(which)];
        break;
    case TC_MIXER_PLUGIN:
        instance = mixer;
        break;
    case TC_FILTER_PLUGIN: {
        const int32 index = FilterIndexOfRow(which);
        return index >= 0 ? filters.ItemAt(index) : nullptr;
    }
    case TC_OUTPUT_PLUGIN:
        instance = output;
        break;
    }
    return instance != nullptr && !Claimed(instance) ? instance : nullptr;
}

// Gives the slot for a source, the visible row for a filter and -1 for the installed mixer or
// output, which have no number. -2 means not installed, or already claimed.
int32 GraphicsPipeline::WhichOf(const void* plugin, int32 type) const
{
    std::lock_guard<std::mutex> guard(fSlotLock);
    if (plugin == nullptr || Claimed(const_cast<void*>(plugin)))
        return -2;
    switch (type) {
    case TC_SOURCE_PLUGIN:
        return plugin == sources[0] ? 0 : plugin == sources[1] ? 1 : -2;
    case TC_MIXER_PLUGIN:
        return plugin == mixer ? -1 : -2;
    case TC_OUTPUT_PLUGIN:
        return plugin == output ? -1 : -2;
    case TC_FILTER_PLUGIN: {
        int32 row = 0;
        for (int32 i = 0; i < filters.CountItems(); i++) {
            if (Claimed(filters.ItemAt(i)))
                continue;
            // Claimed filters are passed over without raising row, so the result is the row that
            // FilterIndexOfRow turns back into this index.
            if (filters.ItemAt(i) == plugin)
                return row;
            row++;
        }
        return -2;
    }
    }
    return -2;
}

void* GraphicsPipeline::InstanceAt(int32 type, int32 which) const
{
    std::lock_guard<std::mutex> guard(fSlotLock);
    // This is a look-up and claims nothing: once the lock is released the instance may be
    // unloaded.
    return Resolve(type, which);
}

void* GraphicsPipeline::ClaimForUnload(int32 type, int32 which)
{
    std::lock_guard<std::mutex> guard(fSlotLock);
    void* instance = Resolve(type, which);
    // Looking up and claiming under one lock means that two callers cannot both get the same
    // instance. It stays in its slot and can still be used for frames until TC_UNLOAD_PLUGIN is
    // handled, which also ends the claim.
    if (instance != nullptr)
        fClaimed.push_back(instance);
    return instance;
}
