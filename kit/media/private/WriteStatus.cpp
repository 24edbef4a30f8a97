/*
 * Turns an FFmpeg error code into a kit status, with regard to the stage of writing that met it.
 * Codes with a clear meaning are matched first, then vague ones from the network stages, then
 * plain errno values; whatever remains gets a general status for its stage.
 */
#include "private/WriteStatus.h"

#include <cerrno>

#include "ErrnoStatus.h"

extern "C" {
#include <libavutil/error.h>
}

namespace kit_private
{

status_t StatusForAvError(int error, WriteStage stage)
{
    if (error >= 0)
        return B_OK;
    bool network = stage == WriteStage::kConnecting || stage == WriteStage::kStreaming;
    switch (error) {
    case AVERROR(ECONNREFUSED):
    case AVERROR(EHOSTUNREACH):
    case AVERROR(ENETUNREACH):
    case AVERROR(EADDRNOTAVAIL):
        return B_MEDIA_CONNECTION_FAILED;
    case AVERROR(ECONNRESET):
    case AVERROR(ECONNABORTED):
    case AVERROR(EPIPE):
    case AVERROR(ENOTCONN):
        // The same broken link means a failed connection while connecting, a lost one while
        // streaming, and a busted pipe when no network is involved.
        return network ? (stage == WriteStage::kConnecting ? B_MEDIA_CONNECTION_FAILED
                                                           : B_MEDIA_CONNECTION_LOST)
                       : B_BUSTED_PIPE;
    case AVERROR(ETIMEDOUT):
    case AVERROR_EXIT:
        return B_TIMED_OUT;
    case AVERROR_PROTOCOL_NOT_FOUND:
    case AVERROR_MUXER_NOT_FOUND:
        return B_UNSUPPORTED;
    case AVERROR_ENCODER_NOT_FOUND:
        return B_MEDIA_NO_HANDLER;
    case AVERROR(EDQUOT):
        return B_DEVICE_FULL;
    case AVERROR_INVALIDDATA:
        return B_BAD_DATA;
    case AVERROR(EINVAL):
        return stage == WriteStage::kEncoding ? B_MEDIA_BAD_FORMAT : B_BAD_VALUE;
    default:
        break;
    }
    // Network layers such as SRT's say no more than that something failed.
    if (network && (error == AVERROR(EIO) || error == AVERROR_UNKNOWN || error == AVERROR_EOF ||
                    error == AVERROR_EXTERNAL))
        return stage == WriteStage::kConnecting ? B_MEDIA_CONNECTION_FAILED
                                                : B_MEDIA_CONNECTION_LOST;
    // FFmpeg's negated errno values are small, its own tags far below -4096. On Linux ENOSPC
    // arrives as -28 and is looked up as 28. B_ERROR counts as no specific answer and falls
    // through.
    if (error > -4096) {
        status_t status = status_for_errno(-error);
        if (status != B_ERROR)
            return status;
    }
    return stage == WriteStage::kEncoding ? B_MEDIA_BAD_FORMAT : B_IO_ERROR;
}

} // namespace kit_private
