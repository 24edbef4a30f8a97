#include "GraphicsPipeline.h"

#include <algorithm>

#include <Bitmap.h>
#include <Message.h>
#include <MessageRunner.h>
#include <TCMessages.h>

#include "DefaultOutput.h"
#include "SourceSlot.h"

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
      fClock(clock != nullptr ? clock : system_time)
{
    PostMessage(TC_INIT_TIMER);
}

GraphicsPipeline::~GraphicsPipeline()
{
    delete frameTimer;
    RetireOutputBitmap();
    delete outputMessenger;
}

bigtime_t GraphicsPipeline::RoundToMs(bigtime_t us)
{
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
        sourceRect[slot_of(which)] = source->outputSize(source);
        AdjustOutputSize();
        break;
    }
    case TC_SOURCE_READY:
        if (message->FindInt32("which", &which) != B_OK || sources[slot_of(which)] == nullptr)
            return;
        sourceReady[slot_of(which)] = true;
        SyncWithSource();
        break;
    case TC_SOURCE_CHANGED: {
        if (message->FindPointer("plugin", &plugin) != B_OK ||
            message->FindInt32("which", &which) != B_OK)
            return;
        std::lock_guard<std::mutex> guard(fSlotLock);
        sources[slot_of(which)] = static_cast<tc_source_plugin*>(plugin);
        break;
    }
    case TC_MIXER_CHANGED:
        if (message->FindPointer("plugin", &plugin) == B_OK) {
            std::lock_guard<std::mutex> guard(fSlotLock);
            mixer = static_cast<tc_mixer_plugin*>(plugin);
        }
        if ((sourceReady[0] || sourceReady[1]) && frameTimer != nullptr)
            SetTimerInterval(frameDuration);
        AdjustOutputSize();
        break;
    case TC_FILTER_ADDED: {
        if (message->FindPointer("plugin", &plugin) != B_OK ||
            message->FindInt32("which", &which) != B_OK)
            return;
        std::lock_guard<std::mutex> guard(fSlotLock);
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
        BMessage reply(TC_REPLY);
        message->SendReply(&reply, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
        break;
    }
    default:
        BLooper::MessageReceived(message);
    }
}

void GraphicsPipeline::InitFrameTimer()
{
    BMessage tick(TC_GENERATE_FRAME);
    frameTimer = new BMessageRunner(BMessenger(this), &tick, frameDuration, -1);
    if (frameTimer->InitCheck() != B_OK) {
        delete frameTimer;
        frameTimer = nullptr;
    }
    SetFrameDuration(kIdleIntervalUs);
}

void GraphicsPipeline::SetTimerInterval(bigtime_t interval)
{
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
    if (resync) {
        SetTimerInterval(frameDuration);
        deadline = fClock() + frameDuration;
        resync = false;
        return;
    }
    if ((!sourceReady[0] && !sourceReady[1]) || mixer == nullptr || outputBitmap == nullptr)
        return;

    bigtime_t start = fClock();
    if (start > deadline + kLateToleranceUs) {
        deadline = start + frameDuration;
        return;
    }

    if (sourceReady[0] && sourceReady[1]) {
        tc_source_plugin* first = sources[0];
        tc_source_plugin* second = sources[1];
        first->lock(first);
        second->lock(second);
        BBitmap* firstFrame = first->getFrame(first);
        BBitmap* secondFrame = second->getFrame(second);
        mixer->mix(mixer, firstFrame, secondFrame, outputBitmap);
        first->unlock(first);
        second->unlock(second);
    } else {
        tc_source_plugin* only = sourceReady[0] ? sources[0] : sources[1];
        only->lock(only);
        mixer->mix(mixer, only->getFrame(only), nullptr, outputBitmap);
        only->unlock(only);
    }

    for (int32 i = 0; i < filters.CountItems(); i++) {
        auto* filter = static_cast<tc_filter_plugin*>(filters.ItemAt(i));
        filter->filter(filter, outputBitmap);
    }
    if (output != nullptr)
        output->output(output, outputBitmap);
    SendOutputFrame();

    bigtime_t elapsed = fClock() - start;
    if (elapsed > frameDuration)
        SetFrameDuration(RoundToMs(elapsed + 1000));
    deadline = start + frameDuration;
}

void GraphicsPipeline::SendOutputFrame()
{
    if (outputMessenger == nullptr)
        return;
    fRetired.Sent(*outputMessenger);
    BMessage draw(TC_DRAW);
    draw.AddPointer("bitmap", outputBitmap);
    outputMessenger->SendMessage(&draw, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

void GraphicsPipeline::HandleFramerateChange(int32 which, bigtime_t framerate)
{
    sourceDuration[slot_of(which)] = framerate;
    if (frameDuration > framerate) {
        frameDuration = RoundToMs(framerate);
        SetTimerInterval(frameDuration);
    }
}

void GraphicsPipeline::SyncWithSource()
{
    tc_source_plugin* chosen;
    if (sources[0] != nullptr && sources[1] != nullptr)
        chosen = sourceDuration[0] < sourceDuration[1] ? sources[0] : sources[1];
    else if (sources[0] != nullptr)
        chosen = sources[0];
    else if (sources[1] != nullptr)
        chosen = sources[1];
    else
        return;

    bigtime_t aim = chosen->nextFrameTime(chosen) + kSyncOffsetUs;
    SetTimerInterval(aim - fClock());
    resync = true;
}

void GraphicsPipeline::AdjustOutputSize()
{
    if (mixer == nullptr)
        return;
    if (!sourceRect[0].IsValid() && !sourceRect[1].IsValid())
        return;
    BRect wanted = mixer->getOutputSize(mixer, sourceRect[0], sourceRect[1]);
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
    fRetired.Retire(outputBitmap);
    outputBitmap = nullptr;
    fRetired.Collect();
}

// "from" and "to" are rows of the patch bay's list, which no longer shows
// filters claimed for unloading.
void GraphicsPipeline::MoveFilter(int32 from, int32 to)
{
    std::lock_guard<std::mutex> guard(fSlotLock);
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
        std::lock_guard<std::mutex> guard(fSlotLock);
        std::erase(fClaimed, plugin);
        switch (type) {
        case TC_SOURCE_PLUGIN: {
            int32 slot = plugin == sources[0] ? 0 : plugin == sources[1] ? 1 : -1;
            if (slot >= 0) {
                sources[slot] = nullptr;
                sourceReady[slot] = false;
                sourceRect[slot] = BRect(0, 0, -1, -1);
                sourceLeft = true;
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

void* GraphicsPipeline::InstanceAt(int32 type, int32 which) const
{
    std::lock_guard<std::mutex> guard(fSlotLock);
    return Resolve(type, which);
}

void* GraphicsPipeline::ClaimForUnload(int32 type, int32 which)
{
    std::lock_guard<std::mutex> guard(fSlotLock);
    void* instance = Resolve(type, which);
    if (instance != nullptr)
        fClaimed.push_back(instance);
    return instance;
}
