/*
 * Carries byte frames with a length header over a stream socket, and flattens messages into the
 * bytes of such frames. Both directions work the same way: wait in poll until the descriptor is
 * ready, transfer what fits without blocking, and repeat until the count is met. Deadlines are
 * absolute system_time() values, so retries and partial transfers do not extend them. A frame that
 * fails part way leaves the stream out of step, so the connection cannot carry another one after
 * it.
 */
#include "private/MessageSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ErrnoStatus.h"

namespace kit_private
{

namespace
{

// Waits until `fd` is ready for `events` or the deadline passes.
bool wait_ready(int fd, short events, bigtime_t deadline)
{
    for (;;) {
        // Worked out again on each pass, so a wait cut short by a signal goes on with only the
        // time that is left.
        bigtime_t left = deadline - system_time();
        if (left <= 0)
            return false;
        struct pollfd p = {fd, events, 0};
        // Rounded up to whole milliseconds: 1 us left waits 1 ms, where plain division would give
        // 0 and spin until the deadline. The cap keeps the value within an int; a longer wait
        // simply goes round again.
        int timeoutMs = int(std::min<bigtime_t>((left + 999) / 1000, 1 << 30));
        int ready = poll(&p, 1, timeoutMs);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// Reads exactly `length` bytes by the deadline.
bool read_all(int fd, char* data, size_t length, bigtime_t deadline)
{
    size_t got = 0;
    while (got < length) {
        if (!wait_ready(fd, POLLIN, deadline))
            return false;
        ssize_t n = recv(fd, data + got, length - got, MSG_DONTWAIT);
        // Zero means the peer ended the stream, here in the middle of a frame.
        if (n == 0)
            return false;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        got += size_t(n);
    }
    return true;
}

} // namespace

frame_result read_frame(int fd, bigtime_t firstByteBy, bigtime_t restUs, size_t maxBytes,
                        std::string* bytes, uint32* announced)
{
    uint8 header[4];
    ssize_t first = -1;
    do {
        if (!wait_ready(fd, POLLIN, firstByteBy))
            return FRAME_BROKEN;
        // The first byte is read alone, so that a close between frames can be told from one inside
        // a frame.
        first = recv(fd, header, 1, MSG_DONTWAIT);
    } while (first < 0 && (errno == EINTR || errno == EAGAIN));
    if (first == 0)
        return FRAME_CLOSED;
    if (first < 0)
        return FRAME_BROKEN;
    // One deadline covers the other three header bytes and the whole body.
    const bigtime_t completeBy = system_time() + restUs;
    if (!read_all(fd, reinterpret_cast<char*>(header) + 1, 3, completeBy))
        return FRAME_BROKEN;
    // Low byte first: the bytes 2c 01 00 00 give 300.
    const uint32 length = uint32(header[0]) | uint32(header[1]) << 8 | uint32(header[2]) << 16 |
                          uint32(header[3]) << 24;
    if (announced != nullptr)
        *announced = length;
    // Checked before the resize, so an announced length never makes the buffer larger than
    // `maxBytes`.
    if (length > maxBytes)
        return FRAME_TOO_LARGE;
    bytes->resize(length);
    if (!read_all(fd, bytes->data(), length, completeBy))
        return FRAME_BROKEN;
    return FRAME_OK;
}

bool write_frame(int fd, const std::string& bytes, bigtime_t deadline)
{
    std::string frame(4, '\0');
    for (int i = 0; i < 4; i++)
        frame[i] = char(uint32(bytes.size()) >> (8 * i));
    frame += bytes;
    size_t sent = 0;
    while (sent < frame.size()) {
        if (!wait_ready(fd, POLLOUT, deadline))
            return false;
        // With MSG_NOSIGNAL a peer that has gone gives an error here instead of a SIGPIPE, which
        // by default ends the process.
        ssize_t n = send(fd, frame.data() + sent, frame.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        sent += size_t(n);
    }
    return true;
}

bool flatten_to(const BMessage& message, std::string* bytes)
{
    ssize_t size = message.FlattenedSize();
    if (size < 0)
        return false;
    bytes->assign(size_t(size), '\0');
    return message.Flatten(bytes->data(), size) == B_OK;
}

status_t connect_socket(const std::string& path, int* fd)
{
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // A path that fills sun_path exactly is refused too, as its NUL would not fit.
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return B_NAME_TOO_LONG;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return status_for_errno(errno);
    if (connect(s, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)) != 0) {
        // Saved first, because close may change errno.
        int error = errno;
        close(s);
        return error == ECONNREFUSED || error == ENOENT ? B_ENTRY_NOT_FOUND
                                                        : status_for_errno(error);
    }
    *fd = s;
    return B_OK;
}

} // namespace kit_private
