/*
 * Serves OSC datagrams, commands posted by the program and reports of changes on one thread.
 * Listen, Post and Settle record a request under fLock, raise fRequested and write to a pipe. Each
 * turn of Loop takes those requests, rebinds, performs the posted commands and then the received
 * ones, walks the windows and polls the controls when due, and sleeps until the pipe, the socket
 * or the next deadline wakes it. Internals belongs to that thread from its start until it is
 * joined. Settle waits until fDone reaches its own request number.
 */
#include "RemoteControl.h"

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <BeatClock.h>
#include <OS.h>

#include "AppResStrings.h"
#include "ControlDirectory.h"
#include "OscPacket.h"
#include "RemoteActions.h"
#include "ScriptLink.h"
#include "UdpEndpoint.h"

namespace
{

// How often the controls are read for changes to tell, while someone listens.
constexpr bigtime_t kPollPeriodUs = 50000;
// How often the windows are walked for controls come and gone.
constexpr bigtime_t kWalkPeriodUs = 1000000;
// Datagrams read in one turn before posted work gets its turn.
constexpr int kDatagramsPerTurn = 256;

constexpr const char kErrorAddress[] = "/tc/error";

bool same_endpoint(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

} // namespace

// directory and actions are built from link, so link must stay declared before them.
struct RemoteControl::Internals {
    Internals(BMessenger application, BMessenger patchBay)
        : link(application, kRemoteTimeoutUs), directory(link, {"Remote Control"}),
          actions(link, directory, patchBay)
    {
    }

    ScriptLink link;
    ControlDirectory directory;
    RemoteActions actions;
    UdpEndpoint endpoint;
    std::optional<sockaddr_in> lastClient;
    std::vector<char> datagram;
    double toldBpm = 0;
    bigtime_t nextPoll = 0;
    bigtime_t nextWalk = 0;
};

RemoteControl::RemoteControl(BMessenger application, BMessenger patchBay)
    : fIn(new Internals(application, patchBay))
{
    // Made before the thread starts, as Loop polls the read end. It is non-blocking because Wake
    // must not stall on a full pipe and Loop reads until nothing is left. If the pipe fails, poll
    // ignores the -1 and requests wait for the next deadline.
    if (pipe2(fWake, O_CLOEXEC | O_NONBLOCK) != 0)
        fWake[0] = fWake[1] = -1;
    fThread = std::thread([this] { Loop(); });
}

RemoteControl::~RemoteControl()
{
    {
        std::lock_guard<std::mutex> hold(fLock);
        fStop = true;
    }
    Wake();
    // The thread uses the pipe and fIn until it ends, so it is joined before either goes away.
    fThread.join();
    for (int fd : fWake) {
        if (fd >= 0)
            close(fd);
    }
    delete fIn;
}

void RemoteControl::Wake()
{
    const char byte = 1;
    // A full pipe refuses the byte, but it is then readable already and the thread wakes all the
    // same.
    if (fWake[1] >= 0)
        (void)!write(fWake[1], &byte, 1);
}

void RemoteControl::Listen(const std::string& host, uint16 port)
{
    sockaddr_in endpoint{};
    std::lock_guard<std::mutex> hold(fLock);
    if (!parse_ipv4(host, port, &endpoint)) {
        fStatus.problem = "\"" + host + "\" is not an IPv4 address";
        return;
    }
    // Of several calls before the thread's next turn, only the last endpoint is bound.
    fWantedEndpoint = endpoint;
    fRequested++;
    Wake();
}

bool RemoteControl::SetFeedback(const std::string& hostAndPort)
{
    sockaddr_in endpoint{};
    if (!hostAndPort.empty() && !parse_udp_endpoint(hostAndPort, &endpoint))
        return false;
    std::lock_guard<std::mutex> hold(fLock);
    if (hostAndPort.empty())
        fFeedback.reset();
    else
        fFeedback = endpoint;
    fStatus.feedback = hostAndPort;
    return true;
}

void RemoteControl::Post(RemoteCommand command)
{
    std::lock_guard<std::mutex> hold(fLock);
    fPosted.push_back(std::move(command));
    fRequested++;
    Wake();
}

RemoteControl::Status RemoteControl::CurrentStatus() const
{
    std::lock_guard<std::mutex> hold(fLock);
    Status status = fStatus;
    status.messages = fMessages;
    status.errors = fErrors;
    status.dropped = fDropped;
    return status;
}

void RemoteControl::Settle()
{
    std::unique_lock<std::mutex> hold(fLock);
    // The walk is asked for under the same lock as the number, so the turn that takes this number
    // also walks. The wait ends on fStop too, or it could outlast the thread.
    const uint64 wanted = ++fRequested;
    fWalkWanted = true;
    Wake();
    fSettled.wait(hold, [&] { return fDone >= wanted || fStop; });
}

void RemoteControl::Loop()
{
    for (;;) {
        uint64 requested;
        std::deque<RemoteCommand> posted;
        bool rebind = false;
        bool walk = false;
        {
            std::lock_guard<std::mutex> hold(fLock);
            if (fStop)
                break;
            // Number and work are taken together: what was asked before this point belongs to this
            // turn, and anything later has a higher number that this turn does not report as done.
            requested = fRequested;
            posted.swap(fPosted);
            rebind = fWantedEndpoint.has_value();
            walk = fWalkWanted;
            fWalkWanted = false;
        }
        if (rebind)
            Rebind();
        for (const RemoteCommand& command : posted) {
            std::string why;
            fIn->actions.Perform(command, &why);
        }
        const bool drained = ReceiveAll();

        const bigtime_t now = system_time();
        bool listened;
        {
            std::lock_guard<std::mutex> hold(fLock);
            listened = fFeedback.has_value() || fIn->lastClient.has_value();
        }
        if (now >= fIn->nextWalk || walk) {
            fIn->actions.RefreshDirectory(0);
            Publish();
            // Counted from after the walk, not from now, so that a slow walk is still followed by
            // a full period of rest.
            fIn->nextWalk = system_time() + kWalkPeriodUs;
        }
        if (listened && now >= fIn->nextPoll) {
            PollChanges();
            fIn->nextPoll = system_time() + kPollPeriodUs;
        }
        // More datagrams may be waiting, so it goes round without sleeping, and fDone stays put
        // until a turn empties the socket.
        if (!drained)
            continue;
        {
            std::lock_guard<std::mutex> hold(fLock);
            fDone = requested;
        }
        fSettled.notify_all();

        pollfd fds[2] = {{fWake[0], POLLIN, 0}, {fIn->endpoint.Descriptor(), POLLIN, 0}};
        const bigtime_t until = listened ? std::min(fIn->nextPoll, fIn->nextWalk) : fIn->nextWalk;
        const bigtime_t waitUs = std::max<bigtime_t>(0, until - system_time());
        // Rounded up to whole milliseconds: 400 us left gives 1, where rounding down would give 0
        // and spin until the deadline.
        poll(fds, fIn->endpoint.IsBound() ? 2 : 1, int((waitUs + 999) / 1000));
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (read(fWake[0], drain, sizeof(drain)) > 0) {
            }
        }
    }
    fSettled.notify_all();
}

void RemoteControl::Rebind()
{
    sockaddr_in wanted;
    {
        std::lock_guard<std::mutex> hold(fLock);
        // Only this thread empties fWantedEndpoint, so what Loop saw is still there or a newer one
        // has replaced it. Bind runs unlocked; a Listen made meanwhile waits for the next turn.
        wanted = *fWantedEndpoint;
        fWantedEndpoint.reset();
    }
    std::string why;
    const status_t status = fIn->endpoint.Bind(wanted, &why);
    std::lock_guard<std::mutex> hold(fLock);
    if (status == B_OK) {
        sockaddr_in bound = wanted;
        // For port 0 the system chose one, so the real port is read back from the endpoint.
        bound.sin_port = htons(fIn->endpoint.Port());
        fStatus.listening = endpoint_text(bound);
        fStatus.problem.clear();
    } else {
        fStatus.listening.clear();
        fStatus.problem = why;
    }
}

bool RemoteControl::ReceiveAll()
{
    sockaddr_in from{};
    uint32_t dropped = 0;
    std::vector<Received> received;
    bool drained = false;
    for (int i = 0; i < kDatagramsPerTurn && !drained; i++) {
        drained = !fIn->endpoint.Receive(&fIn->datagram, &from, &dropped);
        if (drained)
            break;
        if (dropped > fDropped)
            fDropped = dropped;
        Read(fIn->datagram, from, &received);
    }
    // A fader moved fast sends many values in a row: only the last of those
    // that arrived together is set.
    std::map<std::string, size_t> lastSet;
    for (size_t i = 0; i < received.size(); i++) {
        if (fIn->actions.IsControlSet(received[i].command))
            lastSet[received[i].command.path] = i;
    }
    for (size_t i = 0; i < received.size(); i++) {
        const Received& one = received[i];
        // With sets of one address at 0, 2 and 5, lastSet holds 5: 0 and 2 are passed over
        // unanswered, though Read has counted them as messages. Everything else is performed in
        // order of arrival.
        if (fIn->actions.IsControlSet(one.command) && lastSet[one.command.path] != i)
            continue;
        std::string why;
        if (fIn->actions.Perform(one.command, &why) != B_OK) {
            fErrors++;
            Answer(one.from, one.command.path, why);
        }
    }
    return drained;
}

void RemoteControl::Read(const std::vector<char>& datagram, const sockaddr_in& from,
                         std::vector<Received>* received)
{
    {
        std::lock_guard<std::mutex> hold(fLock);
        fIn->lastClient = from;
    }
    OscPacket packet = read_osc_packet(datagram.data(), datagram.size());
    // An unreadable packet counts as one message and one error, and its sender is answered with an
    // empty address.
    if (!packet.error.empty()) {
        fMessages++;
        fErrors++;
        Answer(from, "", packet.error);
        return;
    }
    // One time for the whole packet, taken on arrival so that a tap is not dated by the work done
    // before it.
    const bigtime_t arrivedUs = system_time();
    for (RemoteCommand& command : packet.commands) {
        command.whenUs = arrivedUs;
        fMessages++;
        received->push_back(Received{std::move(command), from});
    }
}

void RemoteControl::Answer(const sockaddr_in& to, const std::string& path, const std::string& why)
{
    RemoteCommand error{kErrorAddress, {path, why}};
    fIn->endpoint.Send(to, write_osc_message(error));
}

void RemoteControl::Publish()
{
    std::vector<std::string> addresses;
    for (const RemoteControlEntry& entry : fIn->directory.Entries())
        addresses.push_back(entry.address);
    std::lock_guard<std::mutex> hold(fLock);
    fStatus.addresses = std::move(addresses);
}

void RemoteControl::PollChanges()
{
    double bpm = 0;
    bigtime_t anchorUs = 0;
    if (BBeatClock::Get(&bpm, &anchorUs) && bpm != fIn->toldBpm) {
        Tell(RemoteCommand{"/tc/tempo", {float(bpm)}});
        fIn->toldBpm = bpm;
    }
    for (RemoteControlEntry& entry : fIn->directory.Entries()) {
        int32 value = 0;
        std::string why;
        if (fIn->link.GetValue(entry.path, &value, &why) != B_OK)
            continue;
        // A control's first reading is only stored, since there is nothing to compare it with.
        // entry is a reference, so the value stays in the directory for the next poll; a failed
        // read leaves the old one there.
        if (entry.valueKnown && entry.value != value)
            Tell(RemoteCommand{entry.address, {int32_t(value)}});
        entry.value = value;
        entry.valueKnown = true;
    }
}

void RemoteControl::Tell(const RemoteCommand& change)
{
    std::optional<sockaddr_in> client;
    std::optional<sockaddr_in> feedback;
    {
        std::lock_guard<std::mutex> hold(fLock);
        client = fIn->lastClient;
        feedback = fFeedback;
    }
    const std::vector<char> datagram = write_osc_message(change);
    if (client)
        fIn->endpoint.Send(*client, datagram);
    if (feedback && !(client && same_endpoint(*client, *feedback)))
        fIn->endpoint.Send(*feedback, datagram);
}

std::shared_ptr<RemoteControl> start_remote_control(BMessenger application, BMessenger patchBay)
{
    auto remote = std::make_shared<RemoteControl>(application, patchBay);
    uint16 port = kDefaultRemotePort;
    if (const char* setting = std::getenv("TC_OSC_PORT"); setting != nullptr && setting[0]) {
        char* end = nullptr;
        const long number = std::strtol(setting, &end, 10);
        // The whole text must be a number in range: "9001" is taken, while "9001x" and "70000"
        // leave the default port.
        if (*end == '\0' && number >= 0 && number <= 65535)
            port = uint16(number);
    }
    remote->Listen(kDefaultRemoteHost, port);
    return remote;
}
