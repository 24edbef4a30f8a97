#pragma once
// The remote control: an OSC server on a thread of its own. It reads
// datagrams, performs what they ask through RemoteActions, answers errors
// to their senders, and tells the client that last spoke (and a feedback
// address, if one is set) of every change to a control, however it was made.
//
// Every public call is made from any thread and returns at once; the work
// is done on the remote thread.

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <Messenger.h>

#include "RemoteCommand.h"

constexpr uint16 kDefaultRemotePort = 9000;
constexpr const char kDefaultRemoteHost[] = "127.0.0.1";

class RemoteControl
{
public:
    // application: the program's application object; patchBay: its patch bay window.
    RemoteControl(BMessenger application, BMessenger patchBay);
    ~RemoteControl();
    RemoteControl(const RemoteControl&) = delete;
    RemoteControl& operator=(const RemoteControl&) = delete;

    // Listens there instead, from the next turn of the thread; host is a
    // numeric IPv4 address, port 0 lets the system choose. A host that is
    // not one is told in the status, and the old place is kept.
    void Listen(const std::string& host, uint16 port);
    // "host:port", or empty for none. False (and nothing changed) when the
    // text is neither.
    bool SetFeedback(const std::string& hostAndPort);
    // Performs a command as if it had arrived, without an answer to anyone.
    void Post(RemoteCommand command);

    struct Status {
        std::string listening; // "127.0.0.1:9000", or empty
        std::string problem;   // why it does not listen, or empty
        std::string feedback;
        uint64 messages = 0;
        uint64 errors = 0;
        // What the system threw away for want of room, as the last datagram
        // it delivered told.
        uint64 dropped = 0;
        std::vector<std::string> addresses;
    };
    Status CurrentStatus() const;
    // Waits until the thread has handled everything posted, listened to or
    // received before the call, and walked the windows once since.
    void Settle();

private:
    void Loop();
    void Rebind();
    struct Received {
        RemoteCommand command;
        sockaddr_in from;
    };
    // False while datagrams are still waiting.
    bool ReceiveAll();
    void Read(const std::vector<char>& datagram, const sockaddr_in& from,
              std::vector<Received>* received);
    void Answer(const sockaddr_in& to, const std::string& path, const std::string& why);
    void PollChanges();
    void Tell(const RemoteCommand& change);
    void Publish();
    void Wake();

    struct Internals;
    Internals* fIn;

    mutable std::mutex fLock;
    std::condition_variable fSettled;
    std::deque<RemoteCommand> fPosted;
    std::optional<sockaddr_in> fWantedEndpoint;
    std::optional<sockaddr_in> fFeedback;
    uint64 fRequested = 0;
    uint64 fDone = 0;
    Status fStatus;
    bool fWalkWanted = false;
    bool fStop = false;

    std::atomic<uint64> fMessages{0};
    std::atomic<uint64> fErrors{0};
    std::atomic<uint64> fDropped{0};

    int fWake[2] = {-1, -1};
    std::thread fThread;
};

// The program's remote control, listening on 127.0.0.1 at the port
// TC_OSC_PORT names (0: one the system chooses), or else at 9000.
std::shared_ptr<RemoteControl> start_remote_control(BMessenger application, BMessenger patchBay);
