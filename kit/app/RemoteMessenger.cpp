/*
 * Talks to another program over a local socket. SetTo finds the program's socket in the runtime
 * directory and keeps its path, while SetToPath takes a path as given; one of them comes before
 * SendMessage, which connects to that path. No connection is kept between calls: each send opens
 * one, writes the flattened request, reads one reply frame and closes it.
 */
#include "RemoteMessenger.h"

#include <dirent.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "private/MessageSocket.h"
#include "private/RuntimeDirectory.h"

using namespace kit_private;

namespace
{

// Whether a listener answers at `path`, run by process `team` when that is
// given.
bool listens(const std::string& path, team_id team)
{
    int fd = -1;
    if (connect_socket(path, &fd) != B_OK)
        return false;
    struct ucred peer = {};
    socklen_t length = sizeof(peer);
    // A negative team accepts whoever answers. Otherwise the kernel, not the peer, names the
    // process at the other end, and a failed query counts as no match.
    bool found = team < 0 ||
                 (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid == team);
    close(fd);
    return found;
}

} // namespace

BRemoteMessenger::BRemoteMessenger() = default;

status_t BRemoteMessenger::SetTo(const char* signature, team_id team)
{
    if (signature == nullptr)
        return B_BAD_VALUE;
    std::string directory;
    std::string why;
    int dir = open_runtime_directory(false, &directory, &why);
    if (dir < 0)
        return B_ENTRY_NOT_FOUND;
    // One socket per display: this one's by its name, a process's among all.
    std::vector<std::string> names;
    if (team < 0) {
        names.push_back(instance_socket_name(signature, process_display_name()));
        close(dir);
    } else if (DIR* listing = fdopendir(dir)) {
        // fdopendir has taken over the descriptor, so closedir closes it; the other branches call
        // close themselves.
        while (struct dirent* entry = readdir(listing))
            if (names_instance_socket(entry->d_name, signature))
                names.push_back(entry->d_name);
        closedir(listing);
    } else {
        close(dir);
    }
    for (const std::string& name : names) {
        const std::string path = directory + "/" + name;
        // A socket name with nobody listening is passed over. fPath changes only on a match, so a
        // failed SetTo keeps the previous path.
        if (listens(path, team)) {
            fPath = path;
            return B_OK;
        }
    }
    return B_ENTRY_NOT_FOUND;
}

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
    // One deadline covers both writing and reading, so a slow write leaves less time for the
    // answer.
    const bigtime_t deadline = system_time() + timeout;
    std::string answer;
    // A program that refuses at once (too many peers) answers and hangs up
    // before the request is written: its answer is read all the same.
    write_frame(fd, request, deadline);
    frame_result frame =
        read_frame(fd, deadline, deadline - system_time(), kMaxSocketMessageBytes, &answer);
    close(fd);
    switch (frame) {
    case FRAME_OK:
        return reply->Unflatten(answer.data(), ssize_t(answer.size())) == B_OK ? B_OK : B_BAD_DATA;
    case FRAME_TOO_LARGE:
        return B_BAD_DATA;
    case FRAME_CLOSED:
        return B_BUSTED_PIPE;
    default:
        // Whatever else ended the read counts as a timeout once the deadline has passed, and as a
        // broken connection before it.
        return system_time() >= deadline ? B_TIMED_OUT : B_BUSTED_PIPE;
    }
}
