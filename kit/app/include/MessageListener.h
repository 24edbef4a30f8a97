#pragma once
// The way into a running program from another process: a local socket on
// which a peer sends flattened messages (MessageSocket.h tells the framing)
// and gets one flattened reply for each.
//
// A thread of the listener's own accepts peers; each peer is served on a
// thread of its own, at most kMaxPeers at once (more are told the program is
// busy and let go). A request is posted to the target and its reply awaited,
// both with time limits, so a slow, silent, malformed or huge peer costs a
// bounded time and never stalls the target or the next peer. Only peers of
// the same user are served, only the message codes given are let in, and a
// request that breaks the framing ends its connection after a reply saying
// why. Transport failures are answered as scripting refusals are (Handler.h):
// B_REPLY with "error" and "message".

#include <memory>
#include <string>
#include <vector>

#include "Messenger.h"
#include "SupportDefs.h"

namespace kit_private
{
struct ListenerState;
}

class BMessageListener
{
public:
    static constexpr int32 kMaxPeers = 8;

    // How long a peer may take. The defaults suit people and scripts; tests
    // shorten them.
    struct timeouts {
        // From connecting, or from the last reply, to a request's first byte.
        bigtime_t idleUs = 10000000;
        // From a request's first byte to its last.
        bigtime_t requestUs = 5000000;
        // For the target to answer.
        bigtime_t replyUs = 10000000;
        // For the peer to take the reply.
        bigtime_t writeUs = 5000000;
    };

    // Listens at `path`, which must name nothing but a socket nobody listens
    // on any more (that one is replaced). The socket is the user's alone.
    BMessageListener(const char* path, const BMessenger& target, std::vector<uint32> acceptedCodes,
                     const timeouts& limits);
    // As above; requests coded one of `postedCodes` (which are let in too)
    // expect no answer from the target: each is answered B_OK as soon as it
    // is in the target's queue.
    BMessageListener(const char* path, const BMessenger& target, std::vector<uint32> acceptedCodes,
                     std::vector<uint32> postedCodes, const timeouts& limits);
    BMessageListener(const char* path, const BMessenger& target, std::vector<uint32> acceptedCodes);
    // Lets every peer go, answering requests in flight with B_NO_REPLY, and
    // removes the socket.
    ~BMessageListener();

    BMessageListener(const BMessageListener&) = delete;
    BMessageListener& operator=(const BMessageListener&) = delete;

    // B_OK when listening; why not otherwise (B_NAME_IN_USE: another listener
    // is there; B_FILE_EXISTS: something that is not a socket is).
    status_t InitCheck() const;
    const char* Path() const;

private:
    std::unique_ptr<kit_private::ListenerState> fState;
};
