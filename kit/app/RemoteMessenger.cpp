#include "RemoteMessenger.h"

#include <unistd.h>

#include "private/MessageSocket.h"

using namespace kit_private;

BRemoteMessenger::BRemoteMessenger() = default;

status_t BRemoteMessenger::SetToPath(const char* path)
{
    if (path == nullptr || *path == '\0')
        return B_BAD_VALUE;
    fPath = path;
    return B_OK;
}

const char* BRemoteMessenger::Path() const
{
    return fPath.c_str();
}

status_t BRemoteMessenger::SendMessage(const BMessage* message, BMessage* reply,
                                       bigtime_t timeout) const
{
    if (message == nullptr || reply == nullptr)
        return B_BAD_VALUE;
    std::string request;
    if (!flatten_to(*message, &request))
        return B_BAD_TYPE;
    if (request.size() > kMaxSocketMessageBytes)
        return B_BAD_DATA;
    int fd = -1;
    status_t status = connect_socket(fPath, &fd);
    if (status != B_OK)
        return status;
    const bigtime_t deadline = system_time() + timeout;
    std::string answer;
    frame_result frame = FRAME_BROKEN;
    if (write_frame(fd, request, deadline))
        frame = read_frame(fd, deadline, deadline - system_time(), kMaxSocketMessageBytes, &answer);
    close(fd);
    switch (frame) {
    case FRAME_OK:
        return reply->Unflatten(answer.data(), ssize_t(answer.size())) == B_OK ? B_OK : B_BAD_DATA;
    case FRAME_TOO_LARGE:
        return B_BAD_DATA;
    case FRAME_CLOSED:
        return B_BUSTED_PIPE;
    default:
        return system_time() >= deadline ? B_TIMED_OUT : B_BUSTED_PIPE;
    }
}
