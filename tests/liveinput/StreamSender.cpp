/*
 * Runs ffmpeg as a child process and carries numbers through its video. WriteNumber paints a
 * number's low 16 bits as blocks into the child's input, and ReadNumber gets them back from a
 * decoded frame. Start sets the process id and the pipe's write end, which Kill and Wait give up
 * again.
 */
#include "StreamSender.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace live_test
{

int ReadNumber(const BBitmap* frame)
{
    if (frame == nullptr || frame->Bounds().IntegerWidth() + 1 != kPatternWidth ||
        frame->Bounds().IntegerHeight() + 1 != kPatternHeight)
        return -1;
    // The middle row and, below, the middle of each block, away from the edges that lossy coding
    // blurs. Bit 3 is read at x = 56, byte 224 of the row.
    const uint8* row =
        static_cast<const uint8*>(frame->Bits()) + frame->BytesPerRow() * (kPatternHeight / 2);
    int number = 0;
    for (int bit = 0; bit < 16; bit++) {
        const uint8* pixel = row + (bit * 16 + 8) * 4;
        int luma = (pixel[0] + pixel[1] + pixel[2]) / 3;
        if (luma > 128)
            number |= 1 << bit;
    }
    return number;
}

bool StreamSender::Start(const std::vector<std::string>& arguments, bool pipe)
{
    std::vector<std::string> all = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin"};
    // Takes off "-nostdin", which must therefore stay last in the list: here the frames come
    // through standard input.
    if (pipe)
        all.pop_back();
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers reach into the strings of all, which must stay unchanged until the spawn.
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // A tool that dies must not take the test with it through the pipe.
    signal(SIGPIPE, SIG_IGN);
    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipe) {
        // Close-on-exec keeps the write end out of the child, which would otherwise never see its
        // input end. The copy made as descriptor 0 stays open.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    }
    pid_t pid = -1;
    int error = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the child holding the only read end, a write fails once it has died instead of blocking
    // on a full pipe.
    if (pipe)
        close(fds[0]);
    if (error != 0) {
        if (pipe)
            close(fds[1]);
        return false;
    }
    fPid = pid;
    fInput = pipe ? fds[1] : -1;
    return true;
}

bool StreamSender::WriteNumber(int number)
{
    if (fInput < 0)
        return false;
    static uint8 frame[kPatternWidth * kPatternHeight];
    for (int y = 0; y < kPatternHeight; y++)
        for (int x = 0; x < kPatternWidth; x++)
            frame[y * kPatternWidth + x] = (number >> (x / 16)) & 1 ? 255 : 0;
    size_t done = 0;
    // A pipe may take only part of the 8192 bytes at a time.
    while (done < sizeof(frame)) {
        ssize_t written = write(fInput, frame + done, sizeof(frame) - done);
        if (written <= 0)
            return false;
        done += (size_t)written;
    }
    return true;
}

void StreamSender::Kill()
{
    if (fInput >= 0)
        close(fInput);
    fInput = -1;
    if (fPid > 0) {
        kill(fPid, SIGKILL);
        // Reaps the child, so that no zombie is left.
        waitpid(fPid, nullptr, 0);
    }
    fPid = -1;
}

int StreamSender::Wait()
{
    // The end of input lets a tool fed by the pipe finish; waiting first could last forever.
    if (fInput >= 0)
        close(fInput);
    fInput = -1;
    int status = 0;
    if (fPid <= 0 || waitpid(fPid, &status, 0) != fPid)
        return -1;
    fPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> PatternArguments(int rate, const std::string& format,
                                          const std::string& url)
{
    // Raw video has no header, so size and pixel format must match what WriteNumber writes.
    std::string size = std::to_string(kPatternWidth) + "x" + std::to_string(kPatternHeight);
    return {"-f",
            "rawvideo",
            "-pix_fmt",
            "gray",
            "-s",
            size,
            "-r",
            std::to_string(rate),
            "-i",
            "pipe:0",
            "-c:v",
            "libx264",
            "-preset",
            "ultrafast",
            "-tune",
            "zerolatency",
            "-g",
            std::to_string(rate / 2),
            "-pix_fmt",
            "yuv420p",
            "-flush_packets",
            "1",
            "-f",
            format,
            url};
}

} // namespace live_test
