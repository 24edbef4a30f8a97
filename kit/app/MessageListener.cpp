/*
 * Serves requests from other processes over a Unix domain socket. One thread accepts connections
 * and starts a thread per peer, which reads a request, passes it to the target messenger and
 * writes one reply before reading the next. The mutex guards the peer list, the stopping flag and
 * each peer's current waiter. Stopping wakes every blocked thread and joins them before the
 * descriptors are closed.
 */
#include "MessageListener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

#include "AppDefs.h"
#include "ErrnoStatus.h"
#include "Message.h"
#include "private/LooperPrivate.h"
#include "private/MessagePrivate.h"
#include "private/MessageSocket.h"

namespace kit_private
{

namespace
{

// How long a request waits for room in the target's queue.
constexpr bigtime_t kQueueWaitUs = 1000000;

// Builds the listener's own replies. Success uses it too: a posted request is answered with error
// B_OK.
std::string error_reply(status_t error, const std::string& why)
{
    BMessage reply(B_REPLY);
    reply.AddInt32("error", error);
    reply.AddString("message", why.c_str());
    std::string bytes;
    flatten_to(reply, &bytes);
    return bytes;
}

std::string seconds(bigtime_t us)
{
    char text[32];
    // Prints without trailing zeros: 1500000 becomes "1.5 s".
    snprintf(text, sizeof(text), "%g s", double(us) / 1e6);
    return text;
}

} // namespace

// The descriptor stays open until the thread is joined, so its number cannot be reused while the
// thread might still touch it.
struct ListenerPeer {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> finished{false};
    // The reply awaited now, which stopping answers at once.
    std::shared_ptr<ReplyWaiter> waiting;
};

struct ListenerState {
    std::string path;
    BMessenger target;
    std::vector<uint32> codes;
    // Codes that are queued without waiting for an answer. A code in both lists is treated as
    // posted.
    std::vector<uint32> postedCodes;
    BMessageListener::timeouts limits;
    status_t status = B_NO_INIT;
    int listenFd = -1;
    // A pipe whose only job is to get the accept thread out of poll.
    int wake[2] = {-1, -1};
    // Identity of the socket file as created, compared in Stop before the file is removed.
    struct stat socketFile = {};
    std::thread acceptThread;

    std::mutex mutex;
    bool stopping = false;
    std::list<std::unique_ptr<ListenerPeer>> peers;

    status_t Listen();
    void AcceptLoop();
    void Serve(ListenerPeer* peer);
    // The reply to one request; `keep` turns false when the connection must end.
    std::string Answer(ListenerPeer* peer, const std::string& request, bool* keep);
    void ReapFinished();
    void Stop();
};

// Binds the path and starts listening. On failure the descriptors opened so far stay in the state,
// and Stop closes them.
status_t ListenerState::Listen()
{
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The strict limit leaves room for the terminator: with the 108 bytes Linux gives sun_path,
    // the longest path has 107.
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return B_NAME_TOO_LONG;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);

    listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        return status_for_errno(errno);
    for (int attempt = 0;; attempt++) {
        if (bind(listenFd, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)) == 0)
            break;
        // One retry at most: the first clash may lead to removing a dead socket, and a second is
        // reported as an error.
        if (errno != EADDRINUSE || attempt > 0)
            return status_for_errno(errno);
        // Something is there: a socket whose listener died is replaced, a
        // live listener or anything else is left alone.
        struct stat existing;
        if (lstat(path.c_str(), &existing) != 0 || !S_ISSOCK(existing.st_mode))
            return B_FILE_EXISTS;
        int probe = -1;
        if (connect_socket(path, &probe) == B_OK) {
            close(probe);
            return B_NAME_IN_USE;
        }
        unlink(path.c_str());
    }
    // Connections are refused until listen succeeds, so the mode is narrowed to the owner before
    // any peer can get in.
    if (chmod(path.c_str(), 0600) != 0 || lstat(path.c_str(), &socketFile) != 0 ||
        listen(listenFd, 16) != 0 || pipe2(wake, O_CLOEXEC) != 0)
        return status_for_errno(errno);
    return B_OK;
}

void ListenerState::AcceptLoop()
{
    for (;;) {
        struct pollfd fds[2] = {{listenFd, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before accepting, so a pending connection does not delay stopping.
        if (fds[1].revents != 0)
            return;
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        struct ucred peer = {};
        socklen_t length = sizeof(peer);
        // Only processes running under the same effective user are served; others are closed
        // without a reply.
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != geteuid()) {
            close(fd);
            continue;
        }
        // Runs before the limit is checked, so connections that have ended do not count against
        // it. It takes the mutex itself and so must come before the lock below.
        ReapFinished();
        std::unique_lock<std::mutex> guard(mutex);
        // Stop sets the flag under this mutex. A peer added after that would miss the shutdown
        // Stop sends to those in the list.
        if (stopping) {
            close(fd);
            return;
        }
        if (peers.size() >= size_t(BMessageListener::kMaxPeers)) {
            guard.unlock();
            // A new connection's buffer is empty, so this does not wait.
            write_frame(fd,
                        error_reply(B_BUSY, "the program is serving " +
                                                std::to_string(BMessageListener::kMaxPeers) +
                                                " peers already; try again"),
                        system_time() + 100000);
            close(fd);
            continue;
        }
        auto owned = std::make_unique<ListenerPeer>();
        ListenerPeer* added = owned.get();
        added->fd = fd;
        peers.push_back(std::move(owned));
        // Started while the mutex is held, so neither ReapFinished nor Stop can see the peer
        // before its thread member is set.
        added->thread = std::thread([this, added] {
            Serve(added);
            // The peer learns at once; the descriptor goes when the thread is joined.
            shutdown(added->fd, SHUT_RDWR);
            // Set last, so joining a finished peer hardly waits.
            added->finished = true;
        });
    }
}

void ListenerState::Serve(ListenerPeer* peer)
{
    for (;;) {
        std::string request;
        uint32 announced = 0;
        // The idle limit becomes a point in time, while the request limit is passed on as a
        // duration.
        frame_result frame = read_frame(peer->fd, system_time() + limits.idleUs, limits.requestUs,
                                        kMaxSocketMessageBytes, &request, &announced);
        if (frame == FRAME_CLOSED || frame == FRAME_BROKEN)
            return;
        bool keep = true;
        std::string reply;
        if (frame == FRAME_TOO_LARGE) {
            // The oversized request is still answered with its size, then the connection ends.
            keep = false;
            reply = error_reply(B_BAD_DATA, "a request of " + std::to_string(announced) +
                                                " bytes is more than the " +
                                                std::to_string(kMaxSocketMessageBytes) +
                                                " the program takes");
        } else {
            reply = Answer(peer, request, &keep);
        }
        if (!write_frame(peer->fd, reply, system_time() + limits.writeUs) || !keep)
            return;
    }
}

// Checks the request, delivers it and turns each outcome into reply bytes. Unreadable input and
// stopping end the connection; a refused code, a busy target or a timeout leaves it open for the
// next request.
std::string ListenerState::Answer(ListenerPeer* peer, const std::string& request, bool* keep)
{
    auto message = std::make_unique<BMessage>();
    status_t status = message->Unflatten(request.data(), ssize_t(request.size()));
    if (status != B_OK) {
        *keep = false;
        return error_reply(status, std::string("the request is not a message the program reads (") +
                                       strerror_status(status) + ")");
    }
    const bool posted =
        std::find(postedCodes.begin(), postedCodes.end(), message->what) != postedCodes.end();
    if (!posted && std::find(codes.begin(), codes.end(), message->what) == codes.end())
        return error_reply(B_NOT_ALLOWED, "the program takes no such message from outside");
    if (posted) {
        // The shorter limit applies: with a reply limit of 300000 the queue wait is 300000, not a
        // full second. Success means queued, not handled.
        status = deliver(target, std::move(message), std::min(kQueueWaitUs, limits.replyUs));
        if (status == B_BAD_PORT_ID || status == B_BAD_HANDLER)
            return error_reply(status, "the program is quitting");
        if (status != B_OK)
            return error_reply(B_BUSY, "the program is too busy to take the request");
        return error_reply(B_OK, "taken");
    }

    auto waiter = std::make_shared<ReplyWaiter>();
    {
        // Testing the flag and registering the waiter under one lock leaves no gap: either Stop
        // finds the waiter and answers it, or this thread sees the flag.
        std::lock_guard<std::mutex> guard(mutex);
        if (stopping) {
            *keep = false;
            return error_reply(B_CANCELED, "the program stops listening");
        }
        peer->waiting = waiter;
    }
    MessageDelivery::Prepare(*message, BMessenger(), waiter, false);
    // The message now belongs to the delivery. If it is destroyed unanswered, its destructor
    // settles the waiter with B_NO_REPLY.
    status = deliver(target, std::move(message), std::min(kQueueWaitUs, limits.replyUs));
    std::unique_ptr<BMessage> answer;
    if (status == B_OK)
        answer = waiter->Wait(limits.replyUs);
    {
        std::lock_guard<std::mutex> guard(mutex);
        peer->waiting.reset();
    }
    if (status == B_BAD_PORT_ID || status == B_BAD_HANDLER)
        return error_reply(status, "the program is quitting");
    if (status != B_OK)
        return error_reply(B_BUSY, "the program is too busy to take the request");
    if (!answer)
        return error_reply(B_TIMED_OUT,
                           "the program did not answer within " + seconds(limits.replyUs));
    // Reached when the target discarded the message, and also when Stop answered the waiter.
    if (answer->what == B_NO_REPLY)
        return error_reply(B_BAD_REPLY, "the request was dropped unanswered");
    std::string bytes;
    // The answer is held to the same size limit as requests.
    if (!flatten_to(*answer, &bytes) || bytes.size() > kMaxSocketMessageBytes)
        return error_reply(B_BAD_TYPE, "the answer holds what cannot leave the program");
    return bytes;
}

// Takes finished peers out under the lock, but joins and closes them after releasing it, so other
// peers are not held up.
void ListenerState::ReapFinished()
{
    std::list<std::unique_ptr<ListenerPeer>> done;
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (auto it = peers.begin(); it != peers.end();) {
            if ((*it)->finished) {
                done.push_back(std::move(*it));
                it = peers.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& peer : done) {
        peer->thread.join();
        close(peer->fd);
    }
}

// The order matters: flag and shutdowns first, then the accept thread, then the peers. It also
// copes with a listener that failed to start, whose thread is not joinable and whose descriptors
// may be -1.
void ListenerState::Stop()
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        stopping = true;
        for (auto& peer : peers) {
            // Ends a blocked read or write but keeps the descriptor number taken; closing waits
            // for the join.
            shutdown(peer->fd, SHUT_RDWR);
            if (peer->waiting) {
                auto noReply = std::make_unique<BMessage>(B_NO_REPLY);
                peer->waiting->Deliver(std::move(noReply));
            }
        }
    }
    if (wake[1] >= 0) {
        char byte = 0;
        (void)!write(wake[1], &byte, 1);
    }
    if (acceptThread.joinable())
        acceptThread.join();
    // With the accept thread gone no peer can be added. The list is emptied under the lock but
    // joined without it, because Answer needs the mutex to clear its waiter.
    std::list<std::unique_ptr<ListenerPeer>> all;
    {
        std::lock_guard<std::mutex> guard(mutex);
        all.swap(peers);
    }
    for (auto& peer : all) {
        peer->thread.join();
        close(peer->fd);
    }
    if (listenFd >= 0) {
        // Only our own socket is removed, not one that replaced it meanwhile.
        struct stat now;
        // The recorded identity is complete only if Listen succeeded, hence the status test.
        if (status == B_OK && lstat(path.c_str(), &now) == 0 && now.st_ino == socketFile.st_ino &&
            now.st_dev == socketFile.st_dev)
            unlink(path.c_str());
        close(listenFd);
    }
    for (int fd : wake)
        if (fd >= 0)
            close(fd);
}

} // namespace kit_private

BMessageListener::BMessageListener(const char* path, const BMessenger& target,
                                   std::vector<uint32> acceptedCodes)
    : BMessageListener(path, target, std::move(acceptedCodes), timeouts())
{
}

BMessageListener::BMessageListener(const char* path, const BMessenger& target,
                                   std::vector<uint32> acceptedCodes, const timeouts& limits)
    : BMessageListener(path, target, std::move(acceptedCodes), {}, limits)
{
}

// The other constructors end up here. Everything is filled in before the accept thread starts,
// since that thread reads the target, codes and limits without locking.
BMessageListener::BMessageListener(const char* path, const BMessenger& target,
                                   std::vector<uint32> acceptedCodes,
                                   std::vector<uint32> postedCodes, const timeouts& limits)
    : fState(std::make_unique<kit_private::ListenerState>())
{
    kit_private::ListenerState& s = *fState;
    s.path = path != nullptr ? path : "";
    s.target = target;
    s.codes = std::move(acceptedCodes);
    s.postedCodes = std::move(postedCodes);
    s.limits = limits;
    s.status = s.Listen();
    // The thread uses the state object directly, which stays alive until the destructor has joined
    // it in Stop.
    if (s.status == B_OK)
        s.acceptThread = std::thread([state = fState.get()] { state->AcceptLoop(); });
}

BMessageListener::~BMessageListener()
{
    fState->Stop();
}

status_t BMessageListener::InitCheck() const
{
    // Settled in the constructor and not changed later, so it tells whether listening began, not
    // whether it still goes on.
    return fState->status;
}

const char* BMessageListener::Path() const
{
    return fState->path.c_str();
}
