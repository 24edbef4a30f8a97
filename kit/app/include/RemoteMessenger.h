#pragma once
// Sends messages to a program in another process, through the socket its
// BMessageListener serves, and waits for each reply.

#include <string>

#include "Message.h"
#include "OS.h"

class BRemoteMessenger
{
public:
    BRemoteMessenger();

    // The user's running single-launch application with `signature`
    // (Application.h) on this process's display, the one a second start
    // here would meet; with `team`, the one running in that process, on
    // whichever display. B_ENTRY_NOT_FOUND when there is none.
    status_t SetTo(const char* signature, team_id team = -1);
    // The listener at `path`.
    status_t SetToPath(const char* path);
    const char* Path() const;

    // One request and its reply, each connection its own; every wait ends
    // by `timeout`. Fails with B_ENTRY_NOT_FOUND when nobody listens,
    // B_TIMED_OUT when the program is too slow, B_BUSTED_PIPE when it hangs
    // up, B_BAD_DATA when its answer is not a message and B_BAD_TYPE when
    // `message` cannot leave this process (Message.h).
    status_t SendMessage(const BMessage* message, BMessage* reply,
                         bigtime_t timeout = 15000000) const;

private:
    std::string fPath;
};
