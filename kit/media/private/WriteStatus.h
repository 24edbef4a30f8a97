#pragma once
// The kit's status for an FFmpeg error met while writing a movie.

#include "SupportDefs.h"

namespace kit_private
{

enum class WriteStage {
    kEncoding,   // opening or feeding an encoder
    kFile,       // writing a file
    kConnecting, // reaching a stream's far end
    kStreaming,  // sending to it
};

status_t StatusForAvError(int error, WriteStage stage);

} // namespace kit_private
