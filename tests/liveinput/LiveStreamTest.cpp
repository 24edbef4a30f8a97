// The kit's capture listing and live stream on bad input: folders without
// cameras, files that are not cameras, addresses that are not network
// streams, data that is no video, a picture of absurd size. Each gets a
// clear state and a reason, never a crash or a stall.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <random>
#include <thread>

#include "CaptureDevices.h"
#include "ClipMaker.h"
#include "LiveStream.h"
#include "LocalPort.h"
#include "OS.h"
#include "StreamSender.h"

using namespace live_test;

namespace
{

// A temporary directory that goes, with all that was put in it, when the object does. Paths
// returned by File() are of use only while it lives.
class Folder
{
public:
    Folder() : path(clipmaker::MakeTempDir("tc-live-")) {}
    ~Folder() { clipmaker::RemoveTree(path); }
    std::string File(const char* name, const char* text = "not a camera\n") const
    {
        std::string file = path + "/" + name;
        // The unnamed stream closes at the end of this statement, so the text is in the file
        // before its path is returned.
        std::ofstream(file) << text;
        return file;
    }
    std::string path;
};

TEST(CaptureDevices, AnEmptyFolderHasNoCameras)
{
    Folder dev;
    // Starts with one stale entry, so the check for an empty list proves that the call clears what
    // the caller passed in.
    std::vector<capture_device_info> devices(1);
    EXPECT_EQ(get_video_devices(dev.path.c_str(), &devices), B_OK);
    EXPECT_TRUE(devices.empty());
}

TEST(CaptureDevices, EntriesThatAreNotCamerasAreLeftOut)
{
    Folder dev;
    // The four entries have camera names but are a plain file, a link to a character device of
    // another kind, a directory and a dangling link. None of them may turn the listing into an
    // error.
    dev.File("video0");
    ASSERT_EQ(symlink("/dev/null", (dev.path + "/video1").c_str()), 0);
    ASSERT_EQ(mkdir((dev.path + "/video2").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/nowhere", (dev.path + "/video3").c_str()), 0);
    std::vector<capture_device_info> devices;
    EXPECT_EQ(get_video_devices(dev.path.c_str(), &devices), B_OK);
    EXPECT_TRUE(devices.empty());
}

TEST(CaptureDevices, OneEntrySaysWhyItIsNoCamera)
{
    Folder dev;
    // Something that exists but is no camera gives B_MEDIA_NO_HANDLER; only the path with nothing
    // behind it gives B_ENTRY_NOT_FOUND.
    const struct {
        std::string path;
        status_t expected;
    } cases[] = {
        {dev.File("video0"), B_MEDIA_NO_HANDLER},
        {"/dev/null", B_MEDIA_NO_HANDLER},
        {dev.path, B_MEDIA_NO_HANDLER},
        {dev.path + "/video9", B_ENTRY_NOT_FOUND},
    };
    for (const auto& c : cases) {
        capture_device_info info;
        // A marker that shows whether a failed call wrote to the caller's record.
        info.name = "untouched";
        EXPECT_EQ(get_video_device(c.path.c_str(), &info), c.expected) << c.path;
        EXPECT_STREQ(info.name.String(), "untouched") << c.path;
    }
    std::vector<capture_device_info> devices;
    // A missing folder is an error, unlike an empty one, which gives B_OK and an empty list.
    EXPECT_EQ(get_video_devices((dev.path + "/missing").c_str(), &devices), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(get_x_screen("", nullptr), B_BAD_VALUE);
}

// Polls the stream's account, since a reason lasts only until the next try.
bool WaitForReason(const BLiveStream& stream, const char* reason, live_status* status,
                   bigtime_t timeout = 10000000)
{
    bigtime_t deadline = system_time() + timeout;
    while (system_time() < deadline) {
        // The caller's status keeps the snapshot that matched, so state and error can be checked
        // against the same moment as the reason. After a timeout it holds the last one polled,
        // which the tests print.
        stream.GetStatus(status);
        if (status->reason == reason)
            return true;
        snooze(2000);
    }
    return false;
}

live_source Source(live_source_kind kind, const std::string& address)
{
    live_source source;
    source.kind = kind;
    source.address = address.c_str();
    return source;
}

TEST(LiveStream, RefusesWhatIsNotACameraOrANetworkStream)
{
    Folder dev;
    // The two .ts files exist, so they are refused for the kind of address and not because nothing
    // is there. The missing video7 has a reason of its own.
    const struct {
        live_source_kind kind;
        std::string address;
        const char* reason;
    } cases[] = {
        {B_LIVE_DEVICE, dev.File("video0"), "not a video device"},
        {B_LIVE_DEVICE, "/dev/null", "not a video device"},
        {B_LIVE_DEVICE, dev.path + "/video7", "no such device"},
        {B_LIVE_STREAM, "file://" + dev.File("movie.ts"), "not a network stream"},
        {B_LIVE_STREAM, dev.File("other.ts"), "not a network stream"},
        {B_LIVE_STREAM, "pipe:0", "not a network stream"},
        {B_LIVE_STREAM, "concat:/etc/hostname|/etc/hostname", "not a network stream"},
    };
    for (const auto& c : cases) {
        BLiveStream stream(Source(c.kind, c.address));
        live_status status;
        EXPECT_TRUE(WaitForReason(stream, c.reason, &status))
            << c.address << ": " << status.reason.String();
        // A refusal is not final: the stream reports that it will try again, with the error kept
        // beside the reason.
        EXPECT_EQ(status.state, B_LIVE_RECONNECTING) << c.address;
        EXPECT_NE(status.error, B_OK) << c.address;
        live_frame_info info;
        // With no frame ever decoded, a wait of zero length times out at once and a read reports
        // B_NO_INIT, even with a valid bitmap to fill.
        EXPECT_EQ(stream.WaitForFrame(0, 0, &info), B_TIMED_OUT);
        BBitmap bitmap(BRect(0, 0, 15, 15), B_RGB32);
        EXPECT_EQ(stream.ReadFrame(&bitmap, &info), B_NO_INIT);
    }
}

// Serves every connection on 127.0.0.1 the same bytes, then closes it.
class ByteServer
{
public:
    explicit ByteServer(std::string bytes) : fBytes(std::move(bytes))
    {
        fSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The port in the address is still 0, so the system picks a free one and getsockname()
        // reads it back. This is done before the thread starts, so port is set once the
        // constructor returns.
        bind(fSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(fSocket, 4);
        getsockname(fSocket, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        fThread = std::thread([this] {
            while (!fStop) {
                pollfd waiting{fSocket, POLLIN, 0};
                // Waiting at most 50 ms at a time lets the loop notice fStop even when nobody
                // connects; a bare accept() would block and the destructor would hang in join().
                if (poll(&waiting, 1, 50) <= 0)
                    continue;
                int client = accept(fSocket, nullptr, nullptr);
                if (client < 0)
                    continue;
                // A client that hangs up early makes send() fail here; without MSG_NOSIGNAL the
                // signal would end the whole test program.
                send(client, fBytes.data(), fBytes.size(), MSG_NOSIGNAL);
                close(client);
            }
        });
    }
    ~ByteServer()
    {
        // The socket is closed only after the join, since the thread polls it until it sees the
        // flag.
        fStop = true;
        fThread.join();
        close(fSocket);
    }
    int port = -1;

private:
    std::string fBytes;
    int fSocket = -1;
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

TEST(LiveStream, DataThatIsNoVideoIsRefused)
{
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(5);
    std::string noise(200000, '\0');
    for (char& c : noise)
        c = (char)random();
    // Declared before the stream and so destroyed after it: the stream has a server to come back
    // to for as long as it lives.
    ByteServer server(noise);
    BLiveStream stream(Source(B_LIVE_STREAM, "tcp://127.0.0.1:" + std::to_string(server.port)));
    live_status status;
    EXPECT_TRUE(WaitForReason(stream, "not a video stream", &status)) << status.reason.String();
    EXPECT_EQ(status.state, B_LIVE_RECONNECTING);
    EXPECT_EQ(status.error, B_MEDIA_NO_HANDLER);
}

// The picture has only 20000 × 16 = 320000 pixels, far fewer than 1920 × 1080 = 2073600, so a
// check of the pixel count alone would hardly catch it; the width is what is absurd.
TEST(LiveStream, APictureOfAbsurdSizeIsRefused)
{
    Folder folder;
    std::string big = folder.path + "/big.nut";
    StreamSender maker;
    ASSERT_TRUE(maker.Start({"-f", "lavfi", "-i", "color=c=red:size=20000x16:rate=5", "-frames:v",
                             "3", "-c:v", "mjpeg", "-f", "nut", big},
                            false));
    // The tool must have finished before the file is read, or the server would hand out a
    // truncated one.
    ASSERT_EQ(maker.Wait(), 0);
    std::ifstream file(big, std::ios::binary);
    ByteServer server(std::string(std::istreambuf_iterator<char>(file), {}));

    BLiveStream stream(Source(B_LIVE_STREAM, "tcp://127.0.0.1:" + std::to_string(server.port)));
    live_status status;
    EXPECT_TRUE(WaitForReason(stream, "picture too large (20000 × 16)", &status))
        << status.reason.String();
    EXPECT_EQ(status.state, B_LIVE_RECONNECTING);
    EXPECT_EQ(status.error, B_MEDIA_BAD_FORMAT);
    // Zero shows that the size is refused before a frame counts as decoded.
    EXPECT_EQ(status.framesDecoded, 0);
}

TEST(LiveStream, EndsAtOnceWhileWaitingForACaller)
{
    const int port = testservers::FreeLocalPort(true);
    // Held by pointer so that the destructor can be run, and timed, at a chosen point.
    auto stream = std::make_unique<BLiveStream>(
        Source(B_LIVE_STREAM, "srt://127.0.0.1:" + std::to_string(port) + "?mode=listener"));
    live_status status;
    stream->GetStatus(&status);
    // Read once, without polling: a new stream has to say that it is connecting from the start.
    EXPECT_EQ(status.state, B_LIVE_CONNECTING);
    live_frame_info info;
    // No caller ever comes, so this spends the full 200 ms and gives the stream time to settle
    // into its wait before it is destroyed.
    EXPECT_EQ(stream->WaitForFrame(0, 200000, &info), B_TIMED_OUT);
    bigtime_t before = system_time();
    stream.reset();
    // The destructor has to break off the wait for a caller; one that sat it out would take longer
    // than this second.
    EXPECT_LT(system_time() - before, 1000000);
}

} // namespace
