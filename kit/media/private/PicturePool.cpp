/*
 * Gives libavcodec picture buffers cut from mapped blocks and keeps the blocks that come back for
 * later pictures. Serve installs GetBuffer in a codec; GetBuffer lays out the planes and gets a
 * block from Take, and when the last reference to that buffer goes, GiveBack hands the block to
 * Return. One lock guards the spare list, the byte counts and the references. It is not recursive,
 * so Free and Release, which lock it themselves, are called with it let go.
 */
#include "private/PicturePool.h"

#include <climits>

#include "private/MediaMemory.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace kit_private
{

namespace
{

// Planes start this aligned, and each has this much room after it, as
// libavcodec's own allocation gives them: the widest vector loads read a
// little past a plane.
constexpr size_t kPlaneAlignment = 64;
constexpr size_t kPlaneSlack = 16 + kPlaneAlignment;

size_t AlignUp(size_t value, size_t alignment)
{
    // Rounds up to the next multiple: 100 with an alignment of 64 gives 163 / 64 = 2, so 128.
    return (value + alignment - 1) / alignment * alignment;
}

// Formats whose planes are all rows of pixels.
bool PlainPicture(int format)
{
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get((AVPixelFormat)format);
    // Hardware formats hold handles instead of pixels, palette formats have a colour table as a
    // plane, and bitstream formats pack their pixels in bits. An unknown format has no descriptor
    // and is turned down too.
    return descriptor && !(descriptor->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL |
                                                AV_PIX_FMT_FLAG_BITSTREAM));
}

} // namespace

PicturePool* PicturePool::Create()
{
    return new PicturePool();
}

void PicturePool::Serve(AVCodecContext* codec)
{
    {
        std::lock_guard<std::mutex> guard(fLock);
        fReferences++;
    }
    // GetBuffer is a static callback and finds its pool again through opaque, so nothing else may
    // use that field.
    codec->opaque = this;
    codec->get_buffer2 = GetBuffer;
}

PicturePool::~PicturePool()
{
    Free(fSpare);
}

void PicturePool::Free(const std::vector<Block*>& blocks)
{
    int64 freed = 0;
    for (Block* block : blocks) {
        MediaMemory::Shared().Unmap(block->memory, block->size);
        freed += (int64)block->size;
        delete block;
    }
    if (freed) {
        std::lock_guard<std::mutex> guard(fLock);
        fMappedBytes -= freed;
    }
}

int64 PicturePool::MappedBytes() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fMappedBytes;
}

void PicturePool::Release()
{
    bool last;
    {
        std::lock_guard<std::mutex> guard(fLock);
        last = --fReferences == 0;
    }
    // Deletes only once the guard is gone: the destructor destroys the mutex, and takes it first
    // if there are spare blocks to free.
    if (last)
        delete this;
}

std::vector<PicturePool::Block*> PicturePool::TakeExcess()
{
    std::vector<Block*> excess;
    // The limit starts at zero, so until SetSpareLimit raises it every block given back is excess.
    // With a limit of 10 MB and three spare blocks of 4 MB, 12 is over it and one block goes; 8
    // may stay.
    while (!fSpare.empty() && fSpareBytes > fSpareLimit) {
        excess.push_back(fSpare.back());
        fSpareBytes -= (int64)fSpare.back()->size;
        fSpare.pop_back();
    }
    return excess;
}

void PicturePool::SetSpareLimit(int64 bytes)
{
    std::vector<Block*> excess;
    {
        std::lock_guard<std::mutex> guard(fLock);
        fSpareLimit = bytes;
        excess = TakeExcess();
    }
    Free(excess);
}

int64 PicturePool::SpareBytes() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fSpareBytes;
}

PicturePool::Block* PicturePool::Take(size_t size)
{
    std::vector<Block*> stale;
    Block* block = nullptr;
    {
        std::lock_guard<std::mutex> guard(fLock);
        // Starts from the block last given back. Blocks of another size met on the way are
        // unmapped below, so those of an earlier picture size do not pile up; blocks beneath the
        // match stay.
        while (!fSpare.empty() && !block) {
            Block* spare = fSpare.back();
            fSpare.pop_back();
            fSpareBytes -= (int64)spare->size;
            if (spare->size == size)
                block = spare;
            else
                stale.push_back(spare);
        }
        // Counts the picture before it is given out, so that the pool outlives it. If the mapping
        // below fails, Release takes this count back.
        fReferences++;
    }
    Free(stale);
    if (block)
        return block;
    void* memory = MediaMemory::Shared().Map(size);
    if (!memory) {
        Release();
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(fLock);
    fMappedBytes += (int64)size;
    return new Block{this, static_cast<uint8_t*>(memory), size};
}

void PicturePool::Return(Block* block)
{
    std::vector<Block*> excess;
    {
        std::lock_guard<std::mutex> guard(fLock);
        fSpare.push_back(block);
        fSpareBytes += (int64)block->size;
        excess = TakeExcess();
    }
    Free(excess);
    // May delete the pool, so it comes last: no member may be touched after it.
    Release();
}

void PicturePool::GiveBack(void* opaque, uint8_t*)
{
    Block* block = static_cast<Block*>(opaque);
    block->pool->Return(block);
}

int PicturePool::GetBuffer(AVCodecContext* codec, AVFrame* frame, int flags)
{
    if (!(codec->codec->capabilities & AV_CODEC_CAP_DR1) || !PlainPicture(frame->format))
        return avcodec_default_get_buffer2(codec, frame, flags);
    PicturePool* pool = static_cast<PicturePool*>(codec->opaque);
    AVPixelFormat format = (AVPixelFormat)frame->format;

    // Sizes and strides as libavcodec's own allocation makes them: the
    // codec's aligned picture, strides that are multiples of what it asks.
    int width = frame->width;
    int height = frame->height;
    int strideAlignment[AV_NUM_DATA_POINTERS];
    avcodec_align_dimensions2(codec, &width, &height, strideAlignment);
    int strides[4];
    for (;;) {
        if (av_image_fill_linesizes(strides, format, width) < 0)
            return AVERROR(EINVAL);
        bool aligned = true;
        for (int i = 0; i < 4; i++)
            aligned = aligned && (!strideAlignment[i] || strides[i] % strideAlignment[i] == 0);
        if (aligned)
            break;
        // Adds the width's lowest set bit, so that it becomes a multiple of ever higher powers of
        // two: 1930 goes to 1932, 1936, 1952 and on, until the strides fit.
        width += width & ~(width - 1);
    }
    ptrdiff_t planeStrides[4] = {strides[0], strides[1], strides[2], strides[3]};
    size_t planeSizes[4];
    if (av_image_fill_plane_sizes(planeSizes, format, height, planeStrides) < 0)
        return AVERROR(EINVAL);
    size_t offsets[4] = {};
    size_t total = 0;
    for (int i = 0; i < 4 && planeSizes[i]; i++) {
        offsets[i] = total;
        // The slack is added before rounding, so the next plane starts aligned and clear of it: a
        // first plane of 1000 bytes makes 1080, and the second starts at 1088.
        total = AlignUp(total + planeSizes[i] + kPlaneSlack, kPlaneAlignment);
    }
    if (total == 0 || total > INT_MAX)
        return AVERROR(EINVAL);

    Block* block = pool->Take(total);
    if (!block)
        return AVERROR(ENOMEM);
    frame->buf[0] = av_buffer_create(block->memory, (size_t)total, GiveBack, block, 0);
    if (!frame->buf[0]) {
        // A failed av_buffer_create has not taken the block over and will not call GiveBack, so
        // the block and its reference go back by hand.
        pool->Return(block);
        return AVERROR(ENOMEM);
    }
    for (int i = 0; i < 4; i++) {
        frame->data[i] = planeSizes[i] ? block->memory + offsets[i] : nullptr;
        frame->linesize[i] = planeSizes[i] ? strides[i] : 0;
    }
    frame->extended_data = frame->data;
    return 0;
}

} // namespace kit_private
