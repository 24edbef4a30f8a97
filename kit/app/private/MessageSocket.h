#pragma once
// How flattened messages travel over a local stream socket, for both of its
// ends: each message is a uint32 little-endian length and that many bytes of
// the flattened form. Every wait has a deadline, so a peer that sends or
// reads slowly, or not at all, costs a bounded time.

#include <string>

#include "Message.h"
#include "OS.h"

namespace kit_private
{

// Larger messages are refused unread; a performer's scripting needs a tiny
// fraction of it.
inline constexpr size_t kMaxSocketMessageBytes = 1 << 20;

enum frame_result {
    FRAME_OK,
    // The peer closed the connection before the first byte of a frame.
    FRAME_CLOSED,
    // The deadline passed, or the connection broke part way.
    FRAME_BROKEN,
    // The length is over the limit; nothing after it was read.
    FRAME_TOO_LARGE,
};

// Reads one frame. `firstByteBy` (a system_time() value) bounds the wait for
// it to start, an idle peer; the rest must follow within `restUs` of the
// first byte, a slow one. `announced` gets the length the peer gave.
frame_result read_frame(int fd, bigtime_t firstByteBy, bigtime_t restUs, size_t maxBytes,
                        std::string* bytes, uint32* announced = nullptr);
bool write_frame(int fd, const std::string& bytes, bigtime_t deadline);

// The flattened message, or false when it does not flatten.
bool flatten_to(const BMessage& message, std::string* bytes);

// Connects to the listener at `path`: B_NAME_TOO_LONG for a path no socket
// address holds, B_ENTRY_NOT_FOUND when nobody listens there. The descriptor
// is the caller's.
status_t connect_socket(const std::string& path, int* fd);

} // namespace kit_private
