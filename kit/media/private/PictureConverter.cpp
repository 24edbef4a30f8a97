#include "private/PictureConverter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "private/MediaMemory.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace kit_private
{

namespace
{

// Room past each of the converter's own rows, beyond the widest block
// libswscale writes in.
constexpr int kRowSlackBytes = 128;
// A strip stays within a core's second-level cache. Its rows are a multiple
// of 16, so every strip but the last starts on a row of every chroma plane.
constexpr int kStripBytes = 256 * 1024;
constexpr int kStripRowsMultiple = 16;

// Damaged files put any number in the frame's enum fields; reading them as
// the enum would be undefined, so they are read as the integers they are.
template <typename Enum> int RawValue(const Enum& field)
{
    static_assert(sizeof(Enum) == sizeof(int));
    int value;
    std::memcpy(&value, &field, sizeof value);
    return value;
}

int SwsColorspace(int space)
{
    switch (space) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    default:
        return SWS_CS_DEFAULT;
    }
}

} // namespace

PictureConverter::~PictureConverter()
{
    sws_freeContext(fScaler);
    FreeRows();
}

void PictureConverter::FreeRows()
{
    MediaMemory::Shared().Unmap(fRows, RowsBytes(fRowsStride, fRowsHeight));
    fRows = nullptr;
    fRowsWidth = fRowsHeight = fRowsStride = 0;
}

size_t PictureConverter::RowsBytes(int stride, int height)
{
    return (size_t)stride * height;
}

int64 PictureConverter::RowsBytesFor(int width, int height)
{
    return (int64)RowsBytes(RowsStride(width), height);
}

int PictureConverter::RowsStride(int width)
{
    // Rows start 64-byte aligned, as the converter's fast paths like them.
    return (width * 4 + kRowSlackBytes + 63) & ~63;
}

status_t PictureConverter::PrepareScaler(const AVFrame* source, int width, int height)
{
    fScaler = sws_getCachedContext(fScaler, width, height, (AVPixelFormat)source->format, width,
                                   height, AV_PIX_FMT_BGR0, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!fScaler)
        return B_MEDIA_BAD_FORMAT;
    // Colour matrix and range follow the frame, as the ffmpeg tool's scaler does.
    int colorspace = SwsColorspace(RawValue(source->colorspace));
    int range = RawValue(source->color_range);
    if (colorspace == fColorspace && range == fRange)
        return B_OK;
    int* inverse;
    int* table;
    int sourceFull, destinationFull, brightness, contrast, saturation;
    if (sws_getColorspaceDetails(fScaler, &inverse, &sourceFull, &table, &destinationFull,
                                 &brightness, &contrast, &saturation) >= 0) {
        const int* coefficients = sws_getCoefficients(colorspace);
        if (range != AVCOL_RANGE_UNSPECIFIED)
            sourceFull = range == AVCOL_RANGE_JPEG;
        sws_setColorspaceDetails(fScaler, coefficients, sourceFull, coefficients, destinationFull,
                                 brightness, contrast, saturation);
    }
    fColorspace = colorspace;
    fRange = range;
    return B_OK;
}

bool PictureConverter::PrepareRows(int width, int height)
{
    if (fRows && width == fRowsWidth && height == fRowsHeight)
        return true;
    FreeRows();
    int stride = RowsStride(width);
    fRows = static_cast<uint8_t*>(MediaMemory::Shared().Map(RowsBytes(stride, height)));
    fRowsWidth = fRows ? width : 0;
    fRowsHeight = fRows ? height : 0;
    fRowsStride = fRows ? stride : 0;
    fStripRows = std::max(kStripBytes / stride / kStripRowsMultiple, 1) * kStripRowsMultiple;
    return fRows != nullptr;
}

status_t PictureConverter::Convert(const AVFrame* source, int width, int height, void* buffer,
                                   uint32 bytesPerRow)
{
    // A picture whose size changed part way would not fit the caller's buffer.
    if (source->width != width || source->height != height || source->format < 0)
        return B_BAD_DATA;
    status_t status = PrepareScaler(source, width, height);
    if (status != B_OK)
        return status;
    if (!PrepareRows(width, height))
        return B_NO_MEMORY;
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get((AVPixelFormat)source->format);
    if (!descriptor)
        return B_MEDIA_BAD_FORMAT;
    const bool palette = descriptor->flags & AV_PIX_FMT_FLAG_PAL;
    const int strides[4] = {fRowsStride, 0, 0, 0};
    const size_t rowBytes = (size_t)width * 4;
    uint8_t* to = static_cast<uint8_t*>(buffer);
    int delivered = 0;
    for (int y = 0; y < height; y += fStripRows) {
        const uint8_t* strip[4] = {};
        for (int plane = 0; plane < 4 && source->data[plane]; plane++) {
            bool chroma = plane == 1 || plane == 2;
            int planeRow = chroma ? y >> descriptor->log2_chroma_h : y;
            strip[plane] = source->data[plane];
            if (!(palette && plane == 1))
                strip[plane] += (ptrdiff_t)planeRow * source->linesize[plane];
        }
        // libswscale puts an output row at its place in the picture it is
        // given; placing that picture so that the next row falls on the top
        // of the converter's rows keeps every row it writes inside them.
        uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(fRows) -
                                                         (uintptr_t)delivered * fRowsStride),
                              nullptr, nullptr, nullptr};
        int rows = sws_scale(fScaler, strip, source->linesize, y, std::min(fStripRows, height - y),
                             planes, strides);
        if (rows < 0 || rows > height - delivered)
            return B_BAD_DATA;
        const uint8_t* from = fRows;
        for (int row = 0; row < rows; row++, from += fRowsStride)
            std::memcpy(to + (size_t)(delivered + row) * bytesPerRow, from, rowBytes);
        delivered += rows;
    }
    return delivered == height ? B_OK : B_BAD_DATA;
}

} // namespace kit_private
