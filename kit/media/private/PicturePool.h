#pragma once
// The pictures the decoders of one frame store decode into, taken from the
// media memory.
//
// Pictures outlive their decoder while the store keeps them, so the pool is
// shared by its owner, the decoders it serves and every picture it gave
// out, and goes when the last of them does. A picture given back is kept
// for the next one while the pool's spare pictures stay within the limit
// its owner sets (the room its store has for frames), and its memory goes
// back at once beyond that: frames a store lets go of at a group's end are
// decoded into again, not mapped anew, yet never kept past the store's share.
//
// Codecs that decode into pictures of their own, and hardware or palette
// formats, keep libavcodec's own allocation.

#include <mutex>
#include <vector>

#include "SupportDefs.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace kit_private
{

class PicturePool
{
public:
    // A new pool, held by the caller until it calls Release.
    static PicturePool* Create();
    // Has codec take its pictures from the pool, before it is opened; the
    // codec holds the pool until Release is called for it, after it is freed.
    void Serve(AVCodecContext* codec);
    void Release();

    void SetSpareLimit(int64 bytes);
    int64 SpareBytes() const;
    // All the pool has mapped: spare pictures and those given out.
    int64 MappedBytes() const;

    PicturePool(const PicturePool&) = delete;
    PicturePool& operator=(const PicturePool&) = delete;

private:
    struct Block {
        PicturePool* pool;
        uint8_t* memory;
        size_t size;
    };

    PicturePool() = default;
    ~PicturePool();

    static int GetBuffer(AVCodecContext* codec, AVFrame* frame, int flags);
    static void GiveBack(void* opaque, uint8_t* data);
    Block* Take(size_t size);
    void Return(Block* block);
    // With fLock held: the spare blocks beyond the limit, to be unmapped.
    std::vector<Block*> TakeExcess();
    void Free(const std::vector<Block*>& blocks);

    mutable std::mutex fLock;
    std::vector<Block*> fSpare;
    int64 fSpareBytes = 0;
    int64 fMappedBytes = 0;
    int64 fSpareLimit = 0;
    // The owner's, one per codec served and one per picture given out.
    int fReferences = 1;
};

} // namespace kit_private
