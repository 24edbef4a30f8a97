/*
 * Hands out frame bitmaps in two steps, Next for the slot after the current one and Advance to
 * make that slot current, so a frame that could not be written leaves the current one in place.
 */
#include "LiveFrames.h"

namespace
{

constexpr size_t kRingSize = 3;

} // namespace

BBitmap* LiveFrames::Next(uint32 width, uint32 height)
{
    BRect bounds(0, 0, width - 1.0f, height - 1.0f);
    if (fRing.empty() || fRing[0]->Bounds() != bounds) {
        for (auto& bitmap : fRing)
            fRetired.Retire(bitmap.release());
        fRing.clear();
        for (size_t i = 0; i < kRingSize; i++) {
            auto bitmap = std::make_unique<BBitmap>(bounds, B_RGB32);
            if (bitmap->InitCheck() != B_OK) {
                fRing.clear();
                return nullptr;
            }
            fRing.push_back(std::move(bitmap));
        }
        // Next then returns slot 0: (2 + 1) % 3.
        fCurrent = kRingSize - 1;
    }
    return fRing[(fCurrent + 1) % kRingSize].get();
}

BBitmap* LiveFrames::Advance()
{
    fCurrent = (fCurrent + 1) % kRingSize;
    return fRing[fCurrent].get();
}
