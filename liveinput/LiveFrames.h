#pragma once
// The live input's frame bitmaps. Three of the stream's size take turns:
// the one the show reads, the one the preview window was given last, and
// the one written next. Bitmaps of an earlier size are kept until the
// preview window has drawn past them, since a queued 'draw' may name one.

#include <memory>
#include <vector>

#include "Bitmap.h"

class LiveFrames
{
public:
    // The bitmap to write the next frame into, of this size: a new set when
    // the size changed (the old set is retired). Null when there is no memory.
    BBitmap* Next(uint32 width, uint32 height);
    // The bitmap Next returned becomes the current one, and is returned.
    // The caller holds the frame lock.
    BBitmap* Advance();

    bool HasRetired() const { return !fRetired.empty(); }
    void DropRetired() { fRetired.clear(); }

private:
    std::vector<std::unique_ptr<BBitmap>> fRing;
    size_t fCurrent = 0;
    std::vector<std::unique_ptr<BBitmap>> fRetired;
};
