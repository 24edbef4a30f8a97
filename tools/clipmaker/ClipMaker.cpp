#include "ClipMaker.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace clipmaker {

namespace {

constexpr int kBlock = 16;

int NumberBits(int width)
{
    return std::min(width / kBlock, 16);
}

// Writes stdinData and reads both outputs at once, so that neither side
// stalls on a full pipe.
void Pump(int inFd, const std::vector<uint8_t>& stdinData, int outFd, std::vector<uint8_t>* out, int errFd,
          std::string* err)
{
    size_t written = 0;
    if (stdinData.empty() && inFd >= 0) {
        close(inFd);
        inFd = -1;
    }
    uint8_t buffer[65536];
    while (inFd >= 0 || outFd >= 0 || errFd >= 0) {
        pollfd fds[3];
        int count = 0;
        if (inFd >= 0)
            fds[count++] = {inFd, POLLOUT, 0};
        if (outFd >= 0)
            fds[count++] = {outFd, POLLIN, 0};
        if (errFd >= 0)
            fds[count++] = {errFd, POLLIN, 0};
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < count; i++) {
            if (!fds[i].revents)
                continue;
            int fd = fds[i].fd;
            if (fd == inFd) {
                ssize_t n = write(fd, stdinData.data() + written, std::min<size_t>(stdinData.size() - written, 1 << 16));
                if (n > 0)
                    written += n;
                if ((n < 0 && errno != EINTR && errno != EAGAIN) || written == stdinData.size()) {
                    close(inFd);
                    inFd = -1;
                }
            } else {
                ssize_t n = read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    if (fd == outFd && out)
                        out->insert(out->end(), buffer, buffer + n);
                    else if (fd == errFd && err)
                        err->append(reinterpret_cast<char*>(buffer), n);
                } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                    close(fd);
                    (fd == outFd ? outFd : errFd) = -1;
                }
            }
        }
    }
}

} // namespace

std::string MakeTempDir(const char* prefix)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

void RemoveTree(const std::string& path)
{
    std::error_code ignored;
    if (!path.empty())
        std::filesystem::remove_all(path, ignored);
}

void DrawFrame(int index, int width, int height, std::vector<uint8_t>* rgb)
{
    rgb->assign((size_t)width * height * 3, 0);
    int bits = NumberBits(width);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint8_t* p = rgb->data() + ((size_t)y * width + x) * 3;
            int bit = x / kBlock;
            if (y < kBlock && bit < bits) {
                uint8_t value = (index >> bit) & 1 ? 255 : 0;
                p[0] = p[1] = p[2] = value;
            } else {
                p[0] = (uint8_t)(x * 2 + index * 4);
                p[1] = (uint8_t)(y * 2 + index * 3);
                p[2] = (uint8_t)(128 + 64 * (((x + index) / 8 + y / 8) & 1));
            }
        }
    }
}

int ReadFrameNumber(const void* bits, int width, int height, int bytesPerRow)
{
    if (height < kBlock || width < kBlock)
        return -1;
    int count = NumberBits(width);
    int number = 0;
    const uint8_t* row = static_cast<const uint8_t*>(bits) + (size_t)(kBlock / 2) * bytesPerRow;
    for (int bit = 0; bit < count; bit++) {
        const uint8_t* pixel = row + (size_t)(bit * kBlock + kBlock / 2) * 4;
        int level = (pixel[0] + pixel[1] + pixel[2]) / 3;
        if (level > 64 && level < 192)
            return -1;
        if (level >= 192)
            number |= 1 << bit;
    }
    return number;
}

int RunTool(const std::vector<std::string>& arguments, const std::vector<uint8_t>& stdinData,
            std::vector<uint8_t>* stdoutData, std::string* stderrText)
{
    // A tool that dies early must not take the test down with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return -1;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return -1;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        return -1;
    }
    std::vector<std::string> all = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    if (!stdinData.empty())
        all.erase(all.begin() + 1);
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid;
    int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        if (stderrText)
            *stderrText = "cannot run ffmpeg";
        return -1;
    }
    Pump(in[1], stdinData, out[0], stdoutData, err[0], stderrText);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool MakeClip(const std::string& directory, const ClipSpec& spec, std::string* path, std::string* error)
{
    *path = directory + "/" + spec.name + "." + spec.extension;
    std::vector<uint8_t> frames;
    std::vector<uint8_t> one;
    for (int i = 0; i < spec.frames; i++) {
        DrawFrame(i, spec.width, spec.height, &one);
        frames.insert(frames.end(), one.begin(), one.end());
    }
    std::vector<std::string> arguments = {"-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                                          std::to_string(spec.width) + "x" + std::to_string(spec.height),
                                          "-r", std::to_string(spec.rateNumerator) + "/" + std::to_string(spec.rateDenominator), "-i", "pipe:0"};
    arguments.insert(arguments.end(), spec.encoder.begin(), spec.encoder.end());
    arguments.push_back(*path);
    std::string text;
    int status = RunTool(arguments, frames, nullptr, &text);
    if (status != 0 && error)
        *error = text;
    return status == 0;
}

bool MakeUndecodableClip(const std::string& directory, const std::string& name, std::string* path,
                         std::string* error)
{
    *path = directory + "/" + name;
    std::string text;
    if (RunTool({"-y", "-f", "lavfi", "-i", "testsrc=s=160x120:r=25", "-frames:v", "10", "-c:v",
                 "libx264", "-preset", "ultrafast", "-movflags", "+faststart", *path},
                {}, nullptr, &text) != 0) {
        if (error)
            *error = text;
        return false;
    }
    std::string bytes;
    {
        std::ifstream in(*path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // With the index first, the media data box holds nothing but pictures.
    size_t media = bytes.find("mdat");
    if (media == std::string::npos) {
        if (error)
            *error = "no media data in " + *path;
        return false;
    }
    std::fill(bytes.begin() + media + 4, bytes.end(), '\0');
    std::ofstream(*path, std::ios::binary | std::ios::trunc) << bytes;
    return true;
}

bool DecodeAllWithTool(const std::string& path, int width, int height,
                       std::vector<std::vector<uint8_t>>* frames, std::string* error)
{
    std::vector<uint8_t> out;
    std::string text;
    int status = RunTool({"-i", path, "-map", "0:v:0", "-fps_mode", "passthrough", "-pix_fmt", "bgr0", "-f",
                          "rawvideo", "pipe:1"},
                         {}, &out, &text);
    size_t size = (size_t)width * height * 4;
    if (status != 0 || out.size() % size != 0) {
        if (error)
            *error = text.empty() ? "unexpected output size" : text;
        return false;
    }
    frames->clear();
    for (size_t offset = 0; offset < out.size(); offset += size)
        frames->emplace_back(out.begin() + offset, out.begin() + offset + size);
    return true;
}

bool DecodeOneWithTool(const std::string& path, int width, int height, int n, std::vector<uint8_t>* frame,
                       std::string* error)
{
    std::string text;
    frame->clear();
    int status = RunTool({"-i", path, "-map", "0:v:0", "-vf", "select=eq(n\\," + std::to_string(n) + ")",
                          "-fps_mode", "passthrough", "-pix_fmt", "bgr0", "-f", "rawvideo", "pipe:1"},
                         {}, frame, &text);
    if (status != 0 || frame->size() != (size_t)width * height * 4) {
        if (error)
            *error = text.empty() ? "unexpected output size" : text;
        return false;
    }
    return true;
}

} // namespace clipmaker
