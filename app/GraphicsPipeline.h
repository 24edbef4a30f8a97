#pragma once
// The looper that paces and composes the output frames: two source slots, a
// mixer, an ordered filter chain and an output, fed by a repeating frame timer.
//
// Only the looper thread changes the members below; they are public so the
// application and tests can look, but other threads must use InstanceAt and
// ClaimForUnload.
//
// Every 'draw' sent to a window carries a plain pointer to outputBitmap. A
// bitmap that is replaced (on a size change or in the destructor) is retired
// as TC_DRAW says: deleted only once every window that was sent it has
// handled everything queued before, so no window ever reads a deleted one.
//
// Every plug-in call is made guarded, on a lane thread the looper waits for
// (PluginLane). An instance that faults, throws or hangs is skipped from
// then on, as if its slot were empty, until the patch bay takes it out: a
// filter or output is left out of the chain, a mixer composes nothing, a
// source gives no frame. The frame during which a plug-in failed goes no
// further down the chain and is not sent, since the plug-in may have
// written into it. A call that hangs keeps
// its thread and whatever the frame held: the output bitmap is abandoned
// (never freed, as the plug-in may still write into it) and the sources
// locked for the frame are stranded.

#include <mutex>
#include <vector>

#include <List.h>
#include <Looper.h>
#include <Messenger.h>
#include <OS.h>
#include <Rect.h>
#include <RetiredFrames.h>
#include <TCPlugin.h>

#include "PluginLane.h"
#include "PluginSlot.h"

class BBitmap;
class BMessageRunner;

class GraphicsPipeline : public BLooper {
public:
    typedef bigtime_t (*clock_func)();

    // A timer never gets a shorter interval: a source whose next frame is
    // already due (or unknown, 0) would otherwise ask for zero or less.
    static constexpr bigtime_t kMinTimerIntervalUs = 1000;
    static constexpr bigtime_t kIdleIntervalUs = 1000000;
    static constexpr bigtime_t kLateToleranceUs = 5000;
    static constexpr bigtime_t kSyncOffsetUs = 1000;

    // clock is the time base of every timing decision; tests pass their own.
    explicit GraphicsPipeline(clock_func clock = system_time);
    ~GraphicsPipeline() override;

    void MessageReceived(BMessage* message) override;

    void InitFrameTimer();
    void GenerateFrame();
    void HandleFramerateChange(int32 which, bigtime_t framerate);
    void SyncWithSource();
    void SetFrameDuration(bigtime_t duration);
    void AdjustOutputSize();
    void MoveFilter(int32 from, int32 to);
    void UnloadPlugin(void* plugin, int32 type);

    // Safe from any thread: the installed instance of a type (1 to 4) in slot
    // `which` (a source slot, non-zero meaning 1, or a filter position); null
    // for an empty slot, a position past the chain or an unknown type.
    // Instances claimed for unloading are left out, as the patch bay has
    // already taken them away: filter positions count the others only.
    void* InstanceAt(int32 type, int32 which) const;
    // The same, and the instance found is claimed: it is never found again,
    // so two requests can never resolve to one instance. The claim ends when
    // the instance is dropped ('ulpi').
    void* ClaimForUnload(int32 type, int32 which);
    // Safe from any thread: where the patch bay shows an installed instance
    // (the source slot, the filter row, -1 for the others), or -2 when it is
    // not installed or already claimed.
    int32 WhichOf(const void* plugin, int32 type) const;

    // Whole milliseconds: a remainder above 500 rounds up, 500 and below down.
    static bigtime_t RoundToMs(bigtime_t us);

    BMessageRunner* frameTimer;
    BMessenger* outputMessenger;
    tc_source_plugin* sources[2];
    tc_mixer_plugin* mixer;
    tc_output_plugin* output;
    BList filters;
    bigtime_t frameDuration;
    bigtime_t deadline;
    bigtime_t sourceDuration[2];
    bool resync;
    bool sourceReady[2];
    BRect sourceRect[2];
    BRect outputRect;
    BBitmap* outputBitmap;

private:
    // The plug-in calls of one frame, on the lane; `locked` gets the sources
    // whose lock is held while a call is under way.
    void Compose(BBitmap* frame, tc_source_plugin* (&locked)[2], bool* failed);
    void AbandonFrame(tc_source_plugin* (&locked)[2]);
    // A plug-in call made guarded on the lane, as plugin_call makes it: false
    // or nothing when it failed, hung or was not made because its instance
    // is out of use.
    template <typename F> auto Call(const void* instance, PluginSlot slot, F call);
    bool Usable(const void* instance) const;
    void SetTimerInterval(bigtime_t interval);
    void SendOutputFrame();
    void RetireOutputBitmap();
    // Under fSlotLock: the instance the patch bay means by (type, which).
    void* Resolve(int32 type, int32 which) const;
    bool Claimed(void* plugin) const;
    // Under fSlotLock: the index in `filters` of the filter the patch bay
    // shows at `row`, or -1.
    int32 FilterIndexOfRow(int32 row) const;

    clock_func fClock;
    // Guards the slot members and fClaimed against other threads; the looper
    // thread reads the slots without it because it is their only writer.
    mutable std::mutex fSlotLock;
    std::vector<void*> fClaimed;
    RetiredFrames fRetired;
    PluginLane fLane;
};
