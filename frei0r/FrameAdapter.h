#pragma once
// Meets frei0r's frame rules for host frames of any size. The effect sees
// frames whose sides are multiples of 8 from 8 to 2048, 16-byte aligned,
// rows width × 4 bytes apart, in its own colour model (RGBA8888 with red and
// blue swapped, BGRA8888 and PACKED32 as our words are), with a fourth byte
// of 255 in the two models that have alpha: our frames are opaque.
//
// A host frame is padded to the effect's size by repeating its last column
// and row, and the output cropped back. A host side beyond 2048 is shrunk by
// nearest neighbour to fit, and the output stretched back over the host
// frame the same way, so the effect still shows, at a lower resolution.

#include <vector>

#include "FrameBuffer.h"
#include "SupportDefs.h"

class FrameAdapter
{
public:
    static constexpr int32 kMaxSide = 2048;

    // The effect's frame size for a host frame of width × height.
    static void EffectSize(int32 width, int32 height, int32* effectWidth, int32* effectHeight);

    explicit FrameAdapter(int32 colourModel);

    // Host frames of width × height with `inputs` input frames (0 for a
    // source). False when the memory for the frames could not be had.
    bool SetSize(int32 width, int32 height, int32 inputs);
    int32 Width() const { return fWidth; }
    int32 Height() const { return fHeight; }
    int32 EffectWidth() const { return fEffectWidth; }
    int32 EffectHeight() const { return fEffectHeight; }

    const uint32* Input(int32 which) const { return fInputs[which].Words(); }
    uint32* Output() const { return fOutput.Words(); }

    // Host row y of input `which`, Width() words laid out across the host
    // frame; rows come in order from 0, and the last one fills the padding.
    void TakeRow(const uint32* row, int32 y, int32 which);
    // A whole host frame as input `which`.
    void TakeFrame(const uint32* bits, int32 bytesPerRow, int32 which);

    // True when the effect's output can go straight into this host frame:
    // the same size, rows width × 4 bytes apart, 16-byte aligned.
    bool CanOutputInto(const uint32* bits, int32 bytesPerRow) const;
    // After the effect wrote into the host frame itself: turns its words
    // back into ours.
    void FinishOutputIn(uint32* bits) const;
    // The effect's output, converted, cropped or stretched into the host frame.
    void GiveFrame(uint32* bits, int32 bytesPerRow) const;

private:
    int32 fColourModel;
    int32 fWidth = 0;
    int32 fHeight = 0;
    int32 fEffectWidth = 0;
    int32 fEffectHeight = 0;
    bool fScaled = false;
    // First effect row taken from host row y, for y from 0 to Height().
    std::vector<int32> fFirstRow;
    // Host column of each effect column, and effect column of each host
    // column; used only when the frame is scaled.
    std::vector<int32> fInColumns;
    std::vector<int32> fOutColumns;
    std::vector<FrameBuffer> fInputs;
    FrameBuffer fOutput;
};
