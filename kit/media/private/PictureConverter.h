#pragma once
// Turns decoded pictures into B_RGB32 rows in a caller's buffer.
//
// libswscale writes whole blocks of pixels and so runs up to a few dozen
// bytes past the end of a row whose width is no multiple of its block; into
// a buffer of exactly the picture's size that is a write past its end. So
// the converter writes into rows of its own, with room to spare, and copies
// only the picture's pixels into the caller's rows: nothing is written
// outside them, whatever the width and the caller's stride.
//
// The picture is converted a strip of rows at a time, each strip landing at
// the top of the converter's rows, so the copy reads from the cache what
// was just written there. The rows are as many as the picture's, so that
// however many rows libswscale gives out at once, they fit.

#include "SupportDefs.h"

extern "C" {
#include <libavutil/frame.h>
}

struct SwsContext;

namespace kit_private
{

class PictureConverter
{
public:
    PictureConverter() = default;
    ~PictureConverter();
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    // Converts source, which must be width × height pixels, into the
    // caller's rows of bytesPerRow bytes (at least width × 4).
    status_t Convert(const AVFrame* source, int width, int height, void* buffer,
                     uint32 bytesPerRow);

    // The memory of the converter's own rows for such a picture.
    static int64 RowsBytesFor(int width, int height);

private:
    status_t PrepareScaler(const AVFrame* source, int width, int height);
    bool PrepareRows(int width, int height);
    void FreeRows();
    static int RowsStride(int width);
    static size_t RowsBytes(int stride, int height);

    SwsContext* fScaler = nullptr;
    int fColorspace = -1;
    int fRange = -1;
    uint8_t* fRows = nullptr;
    int fRowsWidth = 0;
    int fRowsHeight = 0;
    int fRowsStride = 0;
    int fStripRows = 0;
};

} // namespace kit_private
