// What recording costs: the caller's share per 1080p frame against memcpy
// of one frame, and the writer's CPU per frame encoding 1080p30 H.264
// (preset veryfast) beside the ffmpeg tool encoding the same frames with
// the same settings. Every round runs in a fresh process (its first frames
// are what a performer gets); medians over the rounds.
//
//   recording_bench [rounds] [frames]     (defaults 5 and 150)
//
// The frames are the ffmpeg tool's testsrc2 pattern, 30 distinct ones
// looped, fed to both at 30 frames a second.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "ChildProcess.h"
#include "ClipMaker.h"
#include "MediaFile.h"
#include "OS.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The cast comes first so that the whole product is computed as size_t: 1920 * 1080 * 4 = 8294400
// bytes.
constexpr size_t kFrameBytes = (size_t)kWidth * kHeight * 4;
constexpr int kDistinctFrames = 30;
// A thirtieth of a second cut to whole microseconds: 150 frames span 4999950 us, just short of 5
// s.
constexpr bigtime_t kFrameUs = 33333;
// Text, because the ffmpeg command takes it as it is; Recorder::Open turns it into a number.
constexpr const char* kBitRate = "8000000";

// The copy made by passing by value is what gets sorted, so the caller's order survives: RunCaller
// still finds its first call at writeUs[0] afterwards. An even count averages the middle two, so
// {4, 1, 3, 2} gives 2.5; an empty list gives 0.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A writer of 1080p30 H.264, veryfast, at kBitRate.
struct Recorder {
    std::unique_ptr<BMediaFile> file;
    BMediaTrack* track = nullptr;

    bool Open(const std::string& path)
    {
        // The path must hold a slash: what is before the last one becomes the directory, what
        // follows it the file's name.
        size_t slash = path.rfind('/');
        entry_ref ref(path.substr(0, slash).c_str(), path.substr(slash + 1).c_str());
        media_file_format format = {};
        int32 cookie = 0;
        while (get_next_file_format(&cookie, &format) == B_OK && std::strcmp(format.short_name, "mp4") != 0) {
        }
        file = std::make_unique<BMediaFile>(&ref, &format);
        media_format video = {};
        video.type = B_MEDIA_ENCODED_VIDEO;
        video.u.encoded_video.output.field_rate = 30;
        // Rows are packed, 1920 * 4 = 7680 bytes each, as they lie in the raw file that ReadFrame
        // reads from.
        video.u.encoded_video.output.display = {B_RGB32, kWidth, kHeight, kWidth * 4, 0, 0, 0};
        video.u.encoded_video.avg_bit_rate = std::atof(kBitRate);
        media_codec_info codec = {};
        std::strcpy(codec.short_name, "libx264");
        track = file->CreateTrack(&video, &codec);
        // The order counts: the preset is set before the header is committed, and the first step
        // that fails skips the rest.
        return track && track->InitCheck() == B_OK && track->SetEncoderPreset("veryfast") == B_OK &&
               file->CommitHeader() == B_OK;
    }
};

bool ReadFrame(int fd, int index, std::vector<uint8>* bits)
{
    // Reads at an absolute offset, so the descriptor's position plays no part. Index 31 wraps to
    // frame 1, at byte 8294400. A short read counts as failure.
    return pread(fd, bits->data(), kFrameBytes, (off_t)(index % kDistinctFrames) * kFrameBytes) ==
           (ssize_t)kFrameBytes;
}

// A child: frames paced at 30 a second; each tick times a memcpy of the
// frame and the WriteFrames of it.
int RunCaller(const char* framesPath, int frames, const char* outPath)
{
    int fd = open(framesPath, O_RDONLY);
    Recorder recorder;
    if (fd < 0 || !recorder.Open(outPath))
        return 2;
    std::vector<uint8> bits(kFrameBytes);
    std::vector<uint8> copy(kFrameBytes);
    std::memset(copy.data(), 0, kFrameBytes);
    std::vector<double> copyUs, writeUs;
    int refused = 0;
    bigtime_t next = system_time();
    for (int i = 0; i < frames; i++) {
        ReadFrame(fd, i, &bits);
        bigtime_t start = system_time();
        std::memcpy(copy.data(), bits.data(), kFrameBytes);
        bigtime_t copied = system_time();
        // The time comes from the frame's index, not from the clock, so a late tick leaves the
        // timestamps evenly spaced.
        media_encode_info info = {0, i * kFrameUs};
        status_t status = recorder.track->WriteFrames(bits.data(), 1, &info);
        bigtime_t written = system_time();
        refused += status != B_OK;
        copyUs.push_back((double)(copied - start));
        writeUs.push_back((double)(written - copied));
        // The deadline moves by a fixed step from the start, not from now, so one slow write does
        // not push back all later ticks.
        next += kFrameUs;
        snooze_until(next, B_SYSTEM_TIMEBASE);
    }
    recorder.file->CloseFile();
    // main reads the first five figures in this order, so both must change together. The sixth, a
    // byte of the copy, makes the memcpy's result used, so that the compiler cannot drop it.
    std::printf("%.1f %.1f %.1f %.1f %d %u\n", Median(writeUs), Median(copyUs), writeUs[0],
                *std::max_element(writeUs.begin(), writeUs.end()), refused, copy[kFrameBytes / 2]);
    return 0;
}

// A child: the same frames at the same pace, only written.
int RunEncoder(const char* framesPath, int frames, const char* outPath)
{
    int fd = open(framesPath, O_RDONLY);
    Recorder recorder;
    if (fd < 0 || !recorder.Open(outPath))
        return 2;
    std::vector<uint8> bits(kFrameBytes);
    bigtime_t next = system_time();
    int refused = 0;
    // No memcpy or timing in this loop: main charges the CPU of the whole process to the encoding,
    // so extra work here would raise the figure. The frame reads do count.
    for (int i = 0; i < frames; i++) {
        ReadFrame(fd, i, &bits);
        media_encode_info info = {0, i * kFrameUs};
        refused += recorder.track->WriteFrames(bits.data(), 1, &info) != B_OK;
        next += kFrameUs;
        snooze_until(next, B_SYSTEM_TIMEBASE);
    }
    recorder.file->CloseFile();
    media_write_stats stats;
    recorder.file->GetWriteStats(&stats);
    // Refused calls and dropped frames are added up as one loss; the written count is what main
    // divides the CPU time by.
    std::printf("%d %lld\n", refused + (int)stats.frames_dropped, (long long)stats.frames_written);
    return 0;
}

std::vector<std::string> ToolCommand(const std::string& framesPath, int frames, const std::string& outPath)
{
    // -re holds the input to its frame rate and -stream_loop -1 repeats it without end, so
    // -frames:v is what stops the tool. The first -pix_fmt describes the raw input, the second the
    // encoded output. The buffer is two seconds at the bit rate, and 60 frames between key frames
    // are two seconds at 30 a second.
    return {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-re", "-stream_loop", "-1",
            "-f", "rawvideo", "-pix_fmt", "bgr0", "-s", "1920x1080", "-r", "30", "-i", framesPath,
            "-frames:v", std::to_string(frames), "-sws_flags", "bicubic+accurate_rnd", "-c:v", "libx264",
            "-preset", "veryfast", "-b:v", kBitRate, "-maxrate", kBitRate, "-bufsize", "16000000", "-g",
            "60", "-forced-idr", "1", "-pix_fmt", "yuv420p", outPath};
}

std::string Join(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + word;
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    // The program runs itself again for its child modes, so these must be tried before the
    // arguments are read as rounds and frames.
    if (argc == 5 && std::strcmp(argv[1], "--caller") == 0)
        return RunCaller(argv[2], std::atoi(argv[3]), argv[4]);
    if (argc == 5 && std::strcmp(argv[1], "--encode") == 0)
        return RunEncoder(argv[2], std::atoi(argv[3]), argv[4]);
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // At least 30, so that every distinct frame is used; text that is no number gives 0 from atoi
    // and is raised as well.
    int frames = argc > 2 ? std::max(kDistinctFrames, std::atoi(argv[2])) : 150;

    std::string directory = clipmaker::MakeTempDir("tc-recording-bench-");
    std::string framesPath = directory + "/frames.raw";
    std::string error;
    if (clipmaker::RunTool({"-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-frames:v",
                            std::to_string(kDistinctFrames), "-pix_fmt", "bgr0", "-f", "rawvideo", framesPath},
                           {}, nullptr, &error) != 0) {
        std::fprintf(stderr, "cannot make the frames: %s\n", error.c_str());
        return 1;
    }
    std::string self = argv[0];
    std::string ours = directory + "/ours.mp4";
    std::string theirs = directory + "/tool.mp4";
    std::vector<double> writeUs, copyUs, firstUs, maxUs, ourCpu, toolCpu;
    int refusedCalls = 0;
    int dropped = 0;
    for (int round = 0; round < rounds; round++) {
        std::string output;
        double cpu;
        // A child that fails or prints something else adds no sample, so the medians cover only
        // the rounds that worked.
        if (run_child({self, "--caller", framesPath, std::to_string(frames), ours}, &output, &cpu)) {
            double w, c, f, m;
            int refused;
            if (std::sscanf(output.c_str(), "%lf %lf %lf %lf %d", &w, &c, &f, &m, &refused) == 5) {
                writeUs.push_back(w);
                copyUs.push_back(c);
                firstUs.push_back(f);
                maxUs.push_back(m);
                refusedCalls += refused;
            }
        }
        // run_child appends to the output; without clearing it, sscanf would read the previous
        // child's figures.
        output.clear();
        if (run_child({self, "--encode", framesPath, std::to_string(frames), ours}, &output, &cpu)) {
            int lost;
            long long written;
            // The check on written also keeps the division below from dividing by zero.
            if (std::sscanf(output.c_str(), "%d %lld", &lost, &written) == 2 && written > 0) {
                ourCpu.push_back(cpu / (double)written);
                dropped += lost;
            }
        }
        output.clear();
        if (run_child(ToolCommand(framesPath, frames, theirs), &output, &cpu))
            toolCpu.push_back(cpu / frames);
    }
    // Only after the last round, since all rounds read the same frames file.
    clipmaker::RemoveTree(directory);

    std::printf("1080p B_RGB32 frames, %d rounds of %d frames at 30 per second, fresh processes, medians\n",
                rounds, frames);
    std::printf("caller: WriteFrames %.0f us, memcpy of one frame %.0f us: %.2fx (goal <= 1.2x)\n",
                Median(writeUs), Median(copyUs), Median(writeUs) / Median(copyUs));
    std::printf("        first call %.0f us, longest %.0f us, refused calls %d\n", Median(firstUs), Median(maxUs),
                refusedCalls);
    // CPU seconds become milliseconds here, 0.012 printing as 12.0. The ratio is one median over
    // the other, while the dropped frames are a sum over the rounds.
    std::printf("writer: %.1f ms CPU a frame, the ffmpeg tool %.1f ms: %.2fx (goal <= 1.1x); frames dropped %d\n",
                Median(ourCpu) * 1e3, Median(toolCpu) * 1e3, Median(ourCpu) / Median(toolCpu), dropped);
    std::printf("the tool: %s\n", Join(ToolCommand("frames.raw", frames, "tool.mp4")).c_str());
    return 0;
}
