/*
 * Implements a source plug-in that computes its frames on a fixed schedule. The host gets a
 * descriptor from get_plugins and instantiates it, then pattern_run loops on the host's thread:
 * wait for the due time, render into the single bitmap, tell the window, work out the next due
 * time. Other threads steer it through start, stop and exit, which share flags under stateLock,
 * while frameLock guards the pixels. An instance runs once, as exitRequested is never cleared, and
 * it must be freed only after run has ended.
 */
#include "PatternSource.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <Bitmap.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <TCMessages.h>
#include <TCPlugin.h>

namespace {

struct pattern_variant {
    bigtime_t periodUs;
    int32 width;
    int32 height;
    bool announcesReady;
};

struct pattern_source_private {
    BMessenger* pipeline;
    BMessenger* window;
    int32 which;
    pattern_variant variant;
    BBitmap* frame;
    // Held by render while it writes and by the host, through the lock and unlock slots, while it
    // reads. It is separate from stateLock, so a reader holding a frame does not block start or
    // stop.
    std::mutex frameLock;
    std::atomic<bool> hasFrame{false};
    std::atomic<bigtime_t> nextFrameTime{0};

    std::mutex stateLock;
    // Signalled both to cut the frame wait short and to report that run has ended, hence
    // notify_all with a predicate or loop at each wait.
    std::condition_variable wake;
    bool exitRequested = false;
    bool stopped = false;
    bool running = false;
};

pattern_source_private* private_of(tc_source_plugin* self)
{
    return static_cast<pattern_source_private*>(self->data);
}

void send_with_which(pattern_source_private* p, BMessage* message)
{
    message->AddInt32("which", p->which);
    // The cast picks the overload that takes a reply handler; a bare nullptr would also match the
    // one that takes a reply message. The infinite timeout blocks while the target's queue is full
    // rather than dropping the message.
    p->pipeline->SendMessage(message, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

// Must give the same values as pattern_pixel, which the checks compare against. Slot 1, frame 3,
// pixel (255, 2): red 0x00FF0000, green 0x0200, blue (255 + 3) & 0xFF = 2, together 0x00FF0202.
void render(pattern_source_private* p, int64 frameNumber)
{
    auto* bits = static_cast<uint8*>(p->frame->Bits());
    int32 bytesPerRow = p->frame->BytesPerRow();
    int32 width = p->variant.width;
    uint32 red = p->which != 0 ? 0x00FF0000u : 0u;
    for (int32 y = 0; y < p->variant.height; y++) {
        // Steps by BytesPerRow, since a bitmap row may be longer than its pixels.
        auto* row = reinterpret_cast<uint32*>(bits + (size_t)y * bytesPerRow);
        uint32 base = red | ((uint32)(y & 0xFF) << 8);
        for (int32 x = 0; x < width; x++)
            row[x] = base | (uint32)((x + frameNumber) & 0xFF);
    }
}

// Sleeps until `when` on the system clock, or until exit is asked for.
// Returns the stopped flag, or -1 once exit was asked for.
int wait_for_frame(pattern_source_private* p, bigtime_t when)
{
    std::unique_lock<std::mutex> lock(p->stateLock);
    for (;;) {
        // Tested before the time, so exit wins even when a frame is already due.
        if (p->exitRequested)
            return -1;
        bigtime_t now = system_time();
        if (now >= when)
            return p->stopped ? 1 : 0;
        // May wake early, so the loop checks the flag and the clock again.
        p->wake.wait_for(lock, std::chrono::microseconds(when - now));
    }
}

void pattern_run(tc_source_plugin* self)
{
    pattern_source_private* p = private_of(self);
    {
        std::lock_guard<std::mutex> guard(p->stateLock);
        // Exit may come before run. Testing the flag and setting running under one lock means that
        // either run sees the request here or exit sees running and waits.
        if (p->exitRequested)
            return;
        p->running = true;
    }

    BMessage rate(TC_FRAMERATE_CHANGED);
    rate.AddInt64("framerate", p->variant.periodUs);
    send_with_which(p, &rate);
    BMessage size(TC_FRAME_SIZE_CHANGED);
    send_with_which(p, &size);

    bigtime_t next = system_time();
    p->nextFrameTime.store(next);
    int64 frameNumber = 0;
    bool announced = false;
    for (;;) {
        int state = wait_for_frame(p, next);
        if (state < 0)
            break;
        if (state == 0) {
            {
                std::lock_guard<std::mutex> guard(p->frameLock);
                render(p, frameNumber);
                p->hasFrame.store(true);
            }
            // Counts rendered frames, not periods: the pattern moves on by one pixel even after
            // skipped or stopped periods.
            frameNumber++;
            BMessage draw(TC_DRAW);
            draw.AddPointer("bitmap", p->frame);
            p->window->SendMessage(&draw, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
            // Tied to the first rendered frame, so a source stopped from the outset announces
            // itself only once it is started.
            if (!announced && p->variant.announcesReady) {
                BMessage ready(TC_SOURCE_READY);
                send_with_which(p, &ready);
                announced = true;
            }
        }
        // Keep the phase of the schedule; frames that were missed are skipped.
        next += p->variant.periodUs;
        bigtime_t now = system_time();
        // Moves to the first slot after now. With a period of 10000, next at 50000 and now at
        // 73000, it adds (23000 / 10000 + 1) * 10000 = 30000, giving 80000.
        if (next <= now)
            next += ((now - next) / p->variant.periodUs + 1) * p->variant.periodUs;
        p->nextFrameTime.store(next);
    }

    std::lock_guard<std::mutex> guard(p->stateLock);
    p->running = false;
    p->wake.notify_all();
}

void pattern_exit(tc_source_plugin* self)
{
    pattern_source_private* p = private_of(self);
    std::unique_lock<std::mutex> lock(p->stateLock);
    p->exitRequested = true;
    p->wake.notify_all();
    // Waits for run to leave its loop, so it must not be called from run's own thread.
    p->wake.wait(lock, [p] { return !p->running; });
}

void pattern_start(tc_source_plugin* self)
{
    pattern_source_private* p = private_of(self);
    std::lock_guard<std::mutex> guard(p->stateLock);
    // Wakes nobody: the loop reads the flag when the next frame falls due.
    p->stopped = false;
}

void pattern_stop(tc_source_plugin* self)
{
    pattern_source_private* p = private_of(self);
    std::lock_guard<std::mutex> guard(p->stateLock);
    p->stopped = true;
}

void pattern_free(tc_source_plugin* self)
{
    pattern_source_private* p = private_of(self);
    delete p->frame;
    // The messengers came in through the instantiate arguments; the instance owns them from then
    // on.
    delete p->pipeline;
    delete p->window;
    delete p;
}

void pattern_lock(tc_source_plugin* self) { private_of(self)->frameLock.lock(); }

void pattern_unlock(tc_source_plugin* self) { private_of(self)->frameLock.unlock(); }

BView* pattern_get_ui(tc_source_plugin*) { return nullptr; }

BBitmap* pattern_get_frame(tc_source_plugin* self)
{
    pattern_source_private* p = private_of(self);
    // Hands out the one bitmap that each render overwrites, so callers need the frame lock while
    // reading its pixels.
    return p->hasFrame.load() ? p->frame : nullptr;
}

BRect pattern_output_size(tc_source_plugin* self)
{
    pattern_source_private* p = private_of(self);
    // BRect edges are inclusive: a width of 640 ends at 639.
    return BRect(0, 0, p->variant.width - 1, p->variant.height - 1);
}

bigtime_t pattern_next_frame_time(tc_source_plugin* self)
{
    return private_of(self)->nextFrameTime.load();
}

pattern_variant with_environment(pattern_variant variant)
{
    if (const char* period = getenv("TC_PATTERN_PERIOD_US"); period != nullptr) {
        long long value = strtoll(period, nullptr, 10);
        // Zero, negative or non-numeric text keeps the default; the schedule divides by the
        // period, so it must stay above zero.
        if (value > 0)
            variant.periodUs = value;
    }
    if (const char* size = getenv("TC_PATTERN_SIZE"); size != nullptr) {
        int width = 0;
        int height = 0;
        // Both numbers must parse and be positive, or neither is used: "320x" leaves the size as
        // it was.
        if (sscanf(size, "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
            variant.width = width;
            variant.height = height;
        }
    }
    return variant;
}

void* instantiate_pattern(void* argument, pattern_variant variant)
{
    auto* args = static_cast<tc_source_args*>(argument);
    if (args == nullptr)
        return nullptr;
    variant = with_environment(variant);
    // Allocated before the private data, so a failed bitmap is all there is to undo.
    auto* bitmap = new BBitmap(BRect(0, 0, variant.width - 1, variant.height - 1), B_RGB32);
    if (bitmap->InitCheck() != B_OK) {
        delete bitmap;
        return nullptr;
    }
    auto* p = new pattern_source_private();
    p->pipeline = args->pipeline;
    p->window = args->window;
    p->which = args->which;
    p->variant = variant;
    p->frame = bitmap;
    return new tc_source_plugin{pattern_start,  pattern_stop,        pattern_run,
                                pattern_exit,   pattern_free,        pattern_lock,
                                pattern_unlock, pattern_get_ui,      pattern_get_frame,
                                pattern_output_size, pattern_next_frame_time, p};
}

// The fields are period, width, height and whether readiness is announced; 1000000 / 33366 gives
// about 29.97 frames a second.
void* instantiate_ntsc(void* argument) { return instantiate_pattern(argument, {33366, 640, 480, true}); }
void* instantiate_pal(void* argument) { return instantiate_pattern(argument, {40000, 640, 480, true}); }
void* instantiate_quick(void* argument) { return instantiate_pattern(argument, {10000, 160, 120, true}); }
void* instantiate_silent(void* argument) { return instantiate_pattern(argument, {10000, 160, 120, false}); }
void* instantiate_tiny(void* argument)
{
    return instantiate_pattern(argument, {40000, 80, 60, true});
}

tc_plugin gNtsc = {TC_SOURCE_PLUGIN, "Pattern 29.97", instantiate_ntsc};
tc_plugin gPal = {TC_SOURCE_PLUGIN, "Pattern 25", instantiate_pal};
tc_plugin gQuick = {TC_SOURCE_PLUGIN, "Pattern Quick", instantiate_quick};
tc_plugin gSilent = {TC_SOURCE_PLUGIN, "Pattern Silent", instantiate_silent};
tc_plugin gTiny = {TC_SOURCE_PLUGIN, "Pattern Tiny", instantiate_tiny};
// The order fixes the indices listed in the header, and the null entry ends the table.
tc_plugin* gPlugins[] = {&gNtsc, &gPal, &gQuick, &gSilent, &gTiny, nullptr};

} // namespace

TC_EXPORT tc_plugin** get_plugins()
{
    return gPlugins;
}
