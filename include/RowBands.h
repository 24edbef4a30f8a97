#pragma once
// How a kernel spreads the rows of a large frame over threads: the frame is
// cut into bands of rows that the kit's worker pool (BWorkerPool) runs at
// once, the calling thread among them; a frame smaller than minFrameBytes
// is done by the caller alone, where waking threads would cost more than it
// saves. Every row is still computed exactly as on one thread.
// Header-only, so each add-on carries its own copy; the pool is the kit's.

#include <algorithm>

#include "SupportDefs.h"
#include "WorkerPool.h"

struct RowBands {
    // 4K and up. Below it the kernel bench (bench/plugins/kernel-ratios.sh)
    // found bands slower than one thread on a busy machine; at 4K they
    // break even there, and spare cores can share a tick's longest kernels.
    static constexpr int64 kFrameBytes = int64(16) << 20;
    static constexpr int32 kRows = 64;

    // Null: the process's pool, made when a frame first needs it.
    BWorkerPool* pool = nullptr;
    int64 minFrameBytes = kFrameBytes;
    int32 rowsPerBand = kRows;

    // How many threads may run bands of a frame of this size at once: the
    // `thread` numbers Run gives are below it.
    int32 Threads(int64 frameBytes) const
    {
        return Banded(frameBytes) ? Pool()->CountThreads() : 1;
    }

    // Calls band(firstRow, endRow, thread) for bands covering rows 0 to
    // rows - 1 and returns when all are done.
    template <class Band> void Run(int32 rows, int64 frameBytes, Band&& band) const
    {
        if (rows <= 0)
            return;
        if (!Banded(frameBytes)) {
            band(0, rows, 0);
            return;
        }
        struct Cut {
            Band& band;
            int32 rows;
            int32 parts;
        } cut{band, rows, std::max((rows + rowsPerBand - 1) / std::max(rowsPerBand, 1), 1)};
        Pool()->Run(
            cut.parts,
            [](void* data, int32 part, int32 thread) {
                const Cut& c = *static_cast<const Cut*>(data);
                c.band(int32(int64(c.rows) * part / c.parts),
                       int32(int64(c.rows) * (part + 1) / c.parts), thread);
            },
            &cut);
    }

private:
    bool Banded(int64 frameBytes) const { return frameBytes >= minFrameBytes; }
    BWorkerPool* Pool() const { return pool != nullptr ? pool : BWorkerPool::Default(); }
};
