#pragma once
// How a bitmap named in a 'draw' outlives that 'draw' (the rule is written
// beside TC_DRAW in TCMessages.h). Header-only: the program and every add-on
// use the same few lines and share nothing but the kit.

#include <mutex>
#include <utility>
#include <vector>

#include "Bitmap.h"
#include "Message.h"
#include "Messenger.h"
#include "TCMessages.h"

// Returns once `window` has handled every message queued to it before the
// call, so no 'draw' sent to it earlier is still waiting; at once if the
// window is gone. A window needs no code for this: a message it does not
// know is answered, or dropped, which answers too. Never call it on the
// window's own thread, nor holding a lock that thread may wait for.
inline void wait_until_drawn(const BMessenger& window)
{
    if (!window.IsValid())
        return;
    BMessage fence(TC_DRAW_FENCE);
    BMessage answer;
    window.SendMessage(&fence, &answer, B_INFINITE_TIMEOUT, B_INFINITE_TIMEOUT);
}

// Frames that are no longer current but may still be named by 'draw's
// waiting in windows' queues: deleted once those windows have drawn them.
class RetiredFrames {
public:
    RetiredFrames() = default;
    // What is left goes at once: the host has waited for the windows before
    // it frees an instance (see TC_DRAW).
    ~RetiredFrames()
    {
        for (BBitmap* frame : fRetired)
            delete frame;
    }
    RetiredFrames(const RetiredFrames&) = delete;
    RetiredFrames& operator=(const RetiredFrames&) = delete;

    // On the thread that sends the 'draw's, for each one, before sending it.
    void Sent(const BMessenger& window)
    {
        std::lock_guard<std::mutex> guard(fLock);
        for (const BMessenger& known : fWindows)
            if (known == window)
                return;
        fWindows.push_back(window);
    }

    // Any thread: `frame` is no longer current, and no 'draw' will name it
    // once the sending thread next calls Collect.
    void Retire(BBitmap* frame)
    {
        if (frame == nullptr)
            return;
        std::lock_guard<std::mutex> guard(fLock);
        fRetired.push_back(frame);
    }

    // On the sending thread, between frames (never between reading the
    // current frame and sending its 'draw'): waits for every window sent to
    // since the last wait, then deletes the frames retired before this call.
    void Collect()
    {
        std::vector<BBitmap*> retired;
        std::vector<BMessenger> windows;
        {
            std::lock_guard<std::mutex> guard(fLock);
            if (fRetired.empty())
                return;
            retired.swap(fRetired);
            windows.swap(fWindows);
        }
        for (const BMessenger& window : windows)
            wait_until_drawn(window);
        for (BBitmap* frame : retired)
            delete frame;
    }

private:
    std::mutex fLock;
    std::vector<BBitmap*> fRetired;
    std::vector<BMessenger> fWindows;
};
