// The socket other processes reach a program through: requests and replies,
// and peers that are slow, silent, malformed, huge or too many.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <MessageListener.h>
#include <RemoteMessenger.h>

#include "ScriptReplyChecks.h"

namespace
{

// Answers a get with "pong", holds a set for ever and answers a count with
// an address.
class Target : public BLooper
{
public:
    Target() : BLooper("target") {}

    // Answers every request itself, whatever its specifiers name.
    BHandler* ResolveSpecifier(BMessage*, int32, BMessage*, int32, const char*) override
    {
        return this;
    }

    // Runs in the looper's thread. The message is counted before it is answered, so WaitSeen()
    // also returns for a request that is then held.
    void MessageReceived(BMessage* message) override
    {
        {
            // The inner block lets go of the lock before notify_all(), so a woken test thread need
            // not wait for it again.
            std::lock_guard<std::mutex> guard(fLock);
            fSeen++;
        }
        fChanged.notify_all();
        BMessage reply(B_REPLY);
        switch (message->what) {
        case B_GET_PROPERTY: {
            int32 index = -1;
            // Sent back as "current", this lets a test see which specifier was current when the
            // request arrived here.
            message->GetCurrentSpecifier(&index);
            reply.AddString("result", "pong");
            reply.AddInt32("current", index);
            reply.AddInt32("error", B_OK);
            message->SendReply(&reply);
            break;
        }
        case B_SET_PROPERTY:
            // Detaching takes the message over from the looper, which would otherwise delete it
            // after this call. Kept in fHeld, it stays unanswered for as long as the target holds
            // it.
            fHeld.emplace_back(DetachCurrentMessage());
            break;
        case B_COUNT_PROPERTIES:
            // An address cannot be flattened, so this reply cannot cross the socket as it is. The
            // asking side is expected to get B_BAD_TYPE in its place.
            reply.AddPointer("result", this);
            message->SendReply(&reply);
            break;
        default:
            BLooper::MessageReceived(message);
        }
    }

    // The condition is tested before waiting, so a message that came before the call counts too.
    // Gives false when five seconds pass with fewer than count messages.
    bool WaitSeen(int32 count)
    {
        std::unique_lock<std::mutex> lock(fLock);
        return fChanged.wait_for(lock, std::chrono::seconds(5), [&] { return fSeen >= count; });
    }

private:
    // Guards fSeen, which the looper's thread writes and the test's thread reads. fHeld is used in
    // MessageReceived() alone and needs no lock.
    std::mutex fLock;
    std::condition_variable fChanged;
    int32 fSeen = 0;
    std::vector<std::unique_ptr<BMessage>> fHeld;
};

// A peer of our own making, for what a well-behaved client never sends.
class RawPeer
{
public:
    // The outcome goes into connected for the test to assert, because the ASSERT macros return
    // from their function and cannot be used in a constructor.
    explicit RawPeer(const std::string& path)
    {
        fFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // Copying at most one byte less than the array leaves the last zero from the
        // initialization in place, so the path stays terminated.
        strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        connected = connect(fFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawPeer()
    {
        if (fFd >= 0)
            close(fFd);
    }
    void Close()
    {
        close(fFd);
        fFd = -1;
    }

    void Send(const std::string& bytes)
    {
        // One send() has to take all the bytes; a partial one fails the test. ASSERT_EQ is also
        // why this method returns nothing.
        ASSERT_EQ(send(fFd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    }
    // A frame is the body's length in four bytes, lowest first, and then the body.
    void SendFrame(const std::string& body) { Send(Length(uint32(body.size())) + body); }
    // Separate from SendFrame() so that a test can announce one length and send another, or send
    // no body at all.
    static std::string Length(uint32 length)
    {
        std::string bytes;
        for (int i = 0; i < 4; i++)
            bytes += char(length >> (8 * i));
        return bytes;
    }

    // The next reply, or false when the connection ends first.
    bool Receive(BMessage* reply)
    {
        std::string header = Read(4);
        if (header.size() < 4)
            return false;
        uint32 length = 0;
        // The step through uint8 matters where char is signed: a byte of 0x80 would otherwise
        // widen to 0xFFFFFF80 and set the upper bits of the length.
        for (int i = 0; i < 4; i++)
            length |= uint32(uint8(header[i])) << (8 * i);
        std::string body = Read(length);
        return body.size() == length && reply->Unflatten(body.data(), body.size()) == B_OK;
    }
    // Whether the listener ended the connection (within the test's patience).
    bool Ended()
    {
        struct pollfd p = {fFd, POLLIN, 0};
        // Ten seconds are far beyond the 0.3 s limits of the fixture, so running out of them means
        // that the connection was left open.
        if (poll(&p, 1, 10000) <= 0)
            return false;
        char byte;
        // recv() gives 0 only at the end of the stream. A reply not yet read would give 1 and
        // count as not ended, so read the replies with Receive() first.
        return recv(fFd, &byte, 1, 0) == 0;
    }

    bool connected = false;

private:
    // A stream may deliver its bytes in pieces, hence the loop. When the connection ends early,
    // the result is cut to what arrived, and the callers tell that by its size.
    std::string Read(size_t length)
    {
        std::string bytes(length, '\0');
        size_t got = 0;
        while (got < length) {
            ssize_t n = recv(fFd, bytes.data() + got, length - got, 0);
            if (n <= 0)
                break;
            got += size_t(n);
        }
        bytes.resize(got);
        return bytes;
    }

    int fFd = -1;
};

// Meant for messages that can be flattened. For others FlattenedSize() gives a negative error
// code, which is no length for a string.
std::string flattened(const BMessage& message)
{
    std::string bytes(message.FlattenedSize(), '\0');
    message.Flatten(bytes.data(), bytes.size());
    return bytes;
}

// A get with two specifiers: "Value" has index 0, and "View", added last, has index 1 and is the
// current one.
BMessage ping()
{
    BMessage get(B_GET_PROPERTY);
    get.AddSpecifier("Value");
    get.AddSpecifier("View", "alpha");
    return get;
}

class MessageListenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tc-listener-XXXXXX";
        // mkdtemp() writes the chosen name over the X's, so the pattern has to be an array that
        // can be written to. Each test gets a directory of its own.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        path = directory + "/app.socket";
        target = new Target;
        target->Run();
        // The limits are in microseconds, so 300000 is 0.3 s. They are set here and handed over in
        // Listen(), so a test that wants others changes them between the two.
        limits.idleUs = 300000;
        limits.requestUs = 300000;
        limits.replyUs = 300000;
        limits.writeUs = 300000;
    }
    void TearDown() override
    {
        // The listener goes first because it delivers to the target. The looper has to be locked
        // before Quit(), which also disposes of it, so there is no delete.
        listener.reset();
        target->Lock();
        target->Quit();
        std::filesystem::remove_all(directory);
    }

    void Listen()
    {
        // Requests with any code but these three are refused by the listener and do not reach the
        // target.
        listener = std::make_unique<BMessageListener>(
            path.c_str(), BMessenger(target),
            std::vector<uint32>{B_GET_PROPERTY, B_SET_PROPERTY, B_COUNT_PROPERTIES}, limits);
        ASSERT_EQ(listener->InitCheck(), B_OK);
    }

    // A request through the kit's own client.
    status_t Ask(const BMessage& request, BMessage* reply)
    {
        // The status returned tells about the transport alone. When the listener refuses a request
        // it still sends a reply, so this gives B_OK and the error has to be read from the reply.
        BRemoteMessenger messenger;
        EXPECT_EQ(messenger.SetToPath(path.c_str()), B_OK);
        return messenger.SendMessage(&request, reply, 5000000);
    }

    // Also used at the end of tests about broken peers, to show that the listener still serves a
    // proper one.
    void ExpectPong()
    {
        BMessage reply;
        ASSERT_EQ(Ask(ping(), &reply), B_OK);
        const char* result = nullptr;
        ASSERT_EQ(reply.FindString("result", &result), B_OK);
        EXPECT_STREQ(result, "pong");
    }

    std::string directory;
    std::string path;
    Target* target = nullptr;
    BMessageListener::timeouts limits;
    std::unique_ptr<BMessageListener> listener;
};

} // namespace

TEST_F(MessageListenerTest, ARequestReachesTheTargetWithItsSpecifiersAndTheReplyComesBack)
{
    Listen();
    BMessage reply;
    ASSERT_EQ(Ask(ping(), &reply), B_OK);
    const char* result = nullptr;
    ASSERT_EQ(reply.FindString("result", &result), B_OK);
    EXPECT_STREQ(result, "pong");
    int32 current = -1;
    ASSERT_EQ(reply.FindInt32("current", &current), B_OK);
    EXPECT_EQ(current, 1);

    struct stat info;
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // Reading and writing for the owner, nothing for the group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    listener.reset();
    EXPECT_NE(lstat(path.c_str(), &info), 0) << "the socket outlived its listener";
}

TEST_F(MessageListenerTest, OnlyTheGivenCodesAreLetInAndTheConnectionGoesOn)
{
    Listen();
    RawPeer peer(path);
    ASSERT_TRUE(peer.connected);
    BMessage load('ldpi');
    load.AddString("name", "BasePack");
    peer.SendFrame(flattened(load));
    BMessage reply;
    ASSERT_TRUE(peer.Receive(&reply));
    EXPECT_EQ(reply_error(reply), B_NOT_ALLOWED);
    EXPECT_TRUE(names(reply, {}));
    // The same connection is used again: a refused code, unlike a malformed request, does not end
    // it.
    peer.SendFrame(flattened(ping()));
    ASSERT_TRUE(peer.Receive(&reply));
    EXPECT_EQ(reply_error(reply), B_OK);
}

TEST_F(MessageListenerTest, MalformedAndHugeRequestsAreRefusedAndTheirConnectionEnded)
{
    Listen();
    struct Case {
        const char* what;
        std::string bytes;
        status_t error;
        std::vector<std::string> named;
    };
    std::string valid = flattened(ping());
    // The first two frames are complete, since their lengths match the bytes sent, and only the
    // message inside is wrong. The third sends a length of 4294967295 and no body, so the reply
    // has to come from the length alone.
    const Case cases[] = {
        {"not a message", RawPeer::Length(8) + "garbage!", B_NOT_A_MESSAGE, {}},
        {"cut short",
         RawPeer::Length(uint32(valid.size() - 3)) + valid.substr(0, valid.size() - 3),
         B_BAD_DATA,
         {}},
        {"four gigabytes announced",
         RawPeer::Length(0xFFFFFFFFu),
         B_BAD_DATA,
         {"4294967295", "1048576"}},
    };
    for (const Case& c : cases) {
        RawPeer peer(path);
        ASSERT_TRUE(peer.connected);
        peer.Send(c.bytes);
        BMessage reply;
        // The reply has to be read before Ended() is asked, which would otherwise meet the reply's
        // bytes instead of the end.
        ASSERT_TRUE(peer.Receive(&reply)) << c.what;
        EXPECT_EQ(reply_error(reply), c.error) << c.what;
        EXPECT_TRUE(names(reply, c.named)) << c.what;
        EXPECT_TRUE(peer.Ended()) << c.what;
    }
    ExpectPong();
}

TEST_F(MessageListenerTest, SilentAndSlowPeersDoNotBlockTheNextAndAreLetGo)
{
    Listen();
    RawPeer silent(path);
    RawPeer slow(path);
    ASSERT_TRUE(silent.connected && slow.connected);
    std::string valid = flattened(ping());
    // Announces the whole message but sends five bytes of it and then nothing. Both peers are
    // still open when the next one asks.
    slow.Send(RawPeer::Length(uint32(valid.size())) + valid.substr(0, 5));
    ExpectPong();
    EXPECT_TRUE(silent.Ended());
    EXPECT_TRUE(slow.Ended());
}

TEST_F(MessageListenerTest, ATargetThatDoesNotAnswerCostsTheReplyTimeOnly)
{
    Listen();
    BMessage hold(B_SET_PROPERTY);
    hold.AddSpecifier("Value");
    BMessage reply;
    // Asking succeeds although the target holds the request: the listener gives up after 0.3 s and
    // replies with B_TIMED_OUT, well within the client's five seconds.
    ASSERT_EQ(Ask(hold, &reply), B_OK);
    EXPECT_EQ(reply_error(reply), B_TIMED_OUT);
    EXPECT_TRUE(names(reply, {"0.3 s"}));

    BMessage count(B_COUNT_PROPERTIES);
    ASSERT_EQ(Ask(count, &reply), B_OK);
    EXPECT_EQ(reply_error(reply), B_BAD_TYPE);
    EXPECT_TRUE(names(reply, {}));
    ExpectPong();
}

TEST_F(MessageListenerTest, PeersBeyondTheLimitAreToldTheProgramIsBusy)
{
    // 30 s instead of 0.3 s, so that the first quiet peers are not let go while the later ones
    // still connect. It has to be set before Listen(), which passes the limits on.
    limits.idleUs = 30000000;
    Listen();
    std::vector<std::unique_ptr<RawPeer>> quiet;
    for (int32 i = 0; i < BMessageListener::kMaxPeers; i++) {
        quiet.push_back(std::make_unique<RawPeer>(path));
        ASSERT_TRUE(quiet.back()->connected);
        // Served, so it counts.
        quiet.back()->SendFrame(flattened(ping()));
        BMessage reply;
        // connect() may succeed while the connection is still waiting to be accepted. A reply
        // proves that the listener has taken this peer on.
        ASSERT_TRUE(quiet.back()->Receive(&reply));
    }
    BMessage reply;
    // The places are taken, and this is one peer too many. It is told so in an ordinary reply, so
    // the status is B_OK and B_BUSY is inside.
    ASSERT_EQ(Ask(ping(), &reply), B_OK);
    EXPECT_EQ(reply_error(reply), B_BUSY);
    EXPECT_TRUE(names(reply, {"8"}));

    quiet.clear();
    // Their threads notice the hang-ups on their own; the next peers are
    // served once they have.
    status_t error = B_BUSY;
    // Asks again without a pause, as each round is a full exchange of its own. The loop ends at
    // the first reply that is not B_BUSY, and after 200 rounds at the latest.
    for (int32 attempt = 0; attempt < 200 && error == B_BUSY; attempt++) {
        ASSERT_EQ(Ask(ping(), &reply), B_OK);
        error = reply_error(reply);
    }
    EXPECT_EQ(error, B_OK);
}

TEST_F(MessageListenerTest, StoppingWithARequestInFlightDoesNotWaitForItsReply)
{
    // Ten minutes, so that a listener which waited for the reply before stopping could not go
    // unnoticed.
    limits.replyUs = 600000000;
    Listen();
    BMessage hold(B_SET_PROPERTY);
    hold.AddSpecifier("Value");
    status_t status = B_OK;
    std::thread asking([&] {
        BMessage reply;
        status = Ask(hold, &reply);
    });
    // Waits until the target has the request. Stopping earlier might hit the connection before
    // anything was in flight.
    ASSERT_TRUE(target->WaitSeen(1));
    listener.reset();
    // The other thread writes status, so it may be read only after the join.
    asking.join();
    EXPECT_EQ(status, B_BUSTED_PIPE);
}

TEST_F(MessageListenerTest, TheSocketReplacesOnlyADeadListener)
{
    // A socket left by a listener that died.
    {
        // bind() makes the entry in the file system, and closing the descriptor does not remove
        // it. What remains is a socket on which nobody listens.
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        struct sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        close(fd);
    }
    Listen();
    ExpectPong();

    // The first listener still answers on this path, so the second must fail. Asking once more
    // afterwards shows that the attempt did not take the path away from the first.
    BMessageListener second(path.c_str(), BMessenger(target), {B_GET_PROPERTY}, limits);
    EXPECT_EQ(second.InitCheck(), B_NAME_IN_USE);
    ExpectPong();

    std::string file = directory + "/file";
    // The stream is a temporary and closes at the end of this statement, so the text is in the
    // file before the listener looks at the path.
    std::ofstream(file) << "keep me";
    BMessageListener onFile(file.c_str(), BMessenger(target), {B_GET_PROPERTY}, limits);
    EXPECT_EQ(onFile.InitCheck(), B_FILE_EXISTS);
    std::ifstream in(file);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep me");

    // The 200 letters alone are more than sun_path can hold, which is 108 bytes on Linux.
    std::string tooLong = directory + "/" + std::string(200, 'x');
    BMessageListener longPath(tooLong.c_str(), BMessenger(target), {B_GET_PROPERTY}, limits);
    EXPECT_EQ(longPath.InitCheck(), B_NAME_TOO_LONG);
}

TEST_F(MessageListenerTest, MangledRequestsNeverStopTheListener)
{
    Listen();
    std::string valid = flattened(ping());
    // The fixed seed gives the same bytes in each run, so the round number printed on a failure is
    // enough to find the request again.
    std::mt19937 random(1234);
    for (int32 i = 0; i < 60; i++) {
        std::string bytes = valid;
        // Overwrites one to four bytes. A byte may be hit twice or get the value it had, so the
        // request can still be valid, and the test asks only that the reply has an "error" field,
        // which a pong has too.
        for (int32 flips = 1 + int32(random() % 4); flips > 0; flips--)
            bytes[random() % bytes.size()] = char(random());
        RawPeer peer(path);
        ASSERT_TRUE(peer.connected);
        peer.SendFrame(bytes);
        BMessage reply;
        ASSERT_TRUE(peer.Receive(&reply)) << i;
        EXPECT_TRUE(reply.HasField("error", B_INT32_TYPE)) << i;
    }
    ExpectPong();
}

TEST(RemoteMessengerTest, NobodyListeningIsSaidPlainly)
{
    BRemoteMessenger messenger;
    EXPECT_EQ(messenger.SetToPath(nullptr), B_BAD_VALUE);
    // Setting a path at which nothing exists succeeds; the absence is reported only when a message
    // is sent.
    ASSERT_EQ(messenger.SetToPath("/tmp/tc-no-such-listener.socket"), B_OK);
    BMessage reply;
    BMessage request(B_GET_PROPERTY);
    EXPECT_EQ(messenger.SendMessage(&request, &reply, 1000000), B_ENTRY_NOT_FOUND);
    BMessage withAddress(B_GET_PROPERTY);
    // There is still no listener, yet the error is now about the type, so the request is checked
    // before the missing socket is reported.
    withAddress.AddPointer("where", &reply);
    EXPECT_EQ(messenger.SendMessage(&withAddress, &reply, 1000000), B_BAD_TYPE);
}
