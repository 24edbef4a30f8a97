#pragma once
// The live input's frame bitmaps. Three of the stream's size take turns:
// the one the show reads, the one the preview window was given last, and
// the one written next. Bitmaps of an earlier size are retired: a queued
// 'draw' may still name one.

#include <memory>
#include <vector>

#include "Bitmap.h"
#include "Messenger.h"
#include "RetiredFrames.h"

class LiveFrames
{
public:
    // The bitmap to write the next frame into, of this size: a new set when
    // the size changed (the old set is retired). Null when there is no memory.
    BBitmap* Next(uint32 width, uint32 height);
    // The bitmap Next returned becomes the current one, and is returned.
    // The caller holds the frame lock.
    BBitmap* Advance();

    // On the thread that sends the 'draw's: before each, and between frames.
    void Sent(const BMessenger& window) { fRetired.Sent(window); }
    void Collect() { fRetired.Collect(); }

private:
    std::vector<std::unique_ptr<BBitmap>> fRing;
    size_t fCurrent = 0;
    RetiredFrames fRetired;
};
