// From a frame sent over SRT on 127.0.0.1 to its arrival in the output
// bitmap: the live input in a real graphics pipeline (alpha mixer, an
// output that notes each frame), beside the ffmpeg tool receiving the same
// packets to bgr0 with its buffering off. One sender encodes the numbered
// pattern once and sends it to both listeners (the tee muxer).
//
// Prints the median and 99th percentile of both latencies, their ratio,
// and our own part: our latency less the tool's, against one frame period.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "AlphaMixer.h"
#include "GraphicsPipeline.h"
#include "LiveInput.h"
#include "LocalPort.h"
#include "Message.h"
#include "StreamSender.h"
#include "TCMessages.h"

extern char** environ;

using namespace live_test;

namespace
{

// Filled on the thread that delivers frames and read by main at the end, hence the lock.
struct Arrivals {
    std::mutex lock;
    std::map<int, bigtime_t> first; // number -> when it was first seen

    void Note(int number)
    {
        // A negative number marks a picture without a readable number.
        if (number < 0)
            return;
        // Read before taking the lock, so that waiting for it does not count as latency.
        bigtime_t now = system_time();
        std::lock_guard<std::mutex> guard(lock);
        // emplace leaves an existing entry alone, so a frame shown several times keeps its first
        // arrival.
        first.emplace(number, now);
    }
};

// Global because the output callback is handed only the plugin and the frame.
Arrivals gOurs;

// The output slot: where a frame arrives in the output bitmap.
void NoteOutput(tc_output_plugin*, BBitmap* frame)
{
    gOurs.Note(ReadNumber(frame));
}
void FreeOutput(tc_output_plugin*) {}
BView* NoView(tc_output_plugin*)
{
    return nullptr;
}

// The tool as receiver, its frames read from its output pipe.
class ToolReceiver
{
public:
    // Starts the tool with its standard output on a pipe, and a thread that notes each whole frame
    // read from it.
    bool Start(const std::string& url, Arrivals* arrivals)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        std::vector<std::string> args = {
            "ffmpeg", "-hide_banner",   "-loglevel", "error", "-nostdin", "-fflags",  "nobuffer",
            "-flags", "low_delay",      "-i",        url,     "-f",       "rawvideo", "-pix_fmt",
            "bgr0",   "-flush_packets", "1",         "pipe:1"};
        // These pointers lead into args, which must stay unchanged until the spawn. The list ends
        // in a null, as exec requires.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child, the pipe's write end becomes standard output and the read end is closed.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        int error = posix_spawnp(&fPid, "ffmpeg", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // Our copy of the write end has to go, or read would never report the end of the stream
        // after the tool exits.
        close(fds[1]);
        if (error != 0)
            return false;
        fOutput = fds[0];
        fThread = std::thread([this, arrivals] {
            // bgr0 has the byte order of B_RGB32 in memory, so the raw frames can be read straight
            // into the bitmap.
            BBitmap frame(BRect(0, 0, kPatternWidth - 1, kPatternHeight - 1), B_RGB32);
            const size_t size = (size_t)frame.BitsLength();
            for (;;) {
                size_t done = 0;
                // Raw video has no frame headers; only the byte count separates frames. A pipe may
                // return less than asked, so reading goes on until one frame is full.
                while (done < size) {
                    ssize_t n =
                        read(fOutput, static_cast<uint8*>(frame.Bits()) + done, size - done);
                    if (n <= 0)
                        return;
                    done += (size_t)n;
                }
                arrivals->Note(ReadNumber(&frame));
            }
        });
        return true;
    }
    // Killing the tool closes its end of the pipe, which ends the thread's read; only then can the
    // join return. The descriptor is closed last because the thread reads from it.
    ~ToolReceiver()
    {
        if (fPid > 0) {
            kill(fPid, SIGKILL);
            waitpid(fPid, nullptr, 0);
        }
        if (fThread.joinable())
            fThread.join();
        if (fOutput >= 0)
            close(fOutput);
    }

private:
    pid_t fPid = -1;
    int fOutput = -1;
    std::thread fThread;
};

// Latencies in milliseconds, and the number of frames they come from.
struct Figures {
    double median = 0, p99 = 0;
    size_t count = 0;
};

// Matches arrivals to send times by frame number, with sent indexed by that number. Frames below
// skip, and numbers that were never sent, are left out. Without a match all figures stay 0.
Figures Latencies(Arrivals* arrivals, const std::vector<bigtime_t>& sent, int skip)
{
    std::vector<double> latencies;
    // The receiving threads may still be adding entries.
    std::lock_guard<std::mutex> guard(arrivals->lock);
    for (const auto& [number, when] : arrivals->first)
        if (number >= skip && (size_t)number < sent.size())
            latencies.push_back((when - sent[number]) / 1000.0);
    Figures figures;
    figures.count = latencies.size();
    if (latencies.empty())
        return figures;
    std::sort(latencies.begin(), latencies.end());
    figures.median = latencies[latencies.size() / 2];
    // With 125 latencies the median is at index 62 and the 99th percentile at 125 * 99 / 100 =
    // 123.
    figures.p99 = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to the minimum.
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 10;
    const int rate = argc > 2 ? std::max(1, atoi(argv[2])) : 25;
    const int ourPort = testservers::FreeLocalPort(true),
              toolPort = testservers::FreeLocalPort(true);
    // Shared by listeners and callers, so both paths run with the same SRT setting.
    const std::string options = "latency=20000";
    const std::string ours = "srt://127.0.0.1:" + std::to_string(ourPort);
    const std::string tool = "srt://127.0.0.1:" + std::to_string(toolPort);

    GraphicsPipeline* pipeline = new GraphicsPipeline();
    pipeline->Run();
    BMessenger toPipeline(pipeline);
    auto* mixer = static_cast<tc_mixer_plugin*>(instantiate_alpha_mixer(nullptr));
    tc_output_plugin output = {NoteOutput, FreeOutput, NoView, nullptr};
    tc_source_args args{new BMessenger(pipeline), nullptr, 0};
    auto* source = static_cast<tc_source_plugin*>(live_input_instantiate(&args));
    // One message serves for all three slots: its code and plugin pointer are replaced between
    // sends, mixer first, then output, then source.
    BMessage install(TC_MIXER_CHANGED);
    install.AddPointer("plugin", mixer);
    install.AddInt32("which", -1);
    toPipeline.SendMessage(&install);
    install.what = TC_OUTPUT_CHANGED;
    install.ReplacePointer("plugin", &output);
    toPipeline.SendMessage(&install);
    install.what = TC_SOURCE_CHANGED;
    install.ReplacePointer("plugin", source);
    install.ReplaceInt32("which", 0);
    toPipeline.SendMessage(&install);
    // The source's run function gets its own thread, which is joined after exit is called at the
    // end.
    std::thread sourceThread([source] { source->run(source); });

    // Both receivers are set to listen before the sender starts, since the sender is the calling
    // side of both connections.
    live_source chosen;
    chosen.kind = B_LIVE_STREAM;
    chosen.address = (ours + "?mode=listener&" + options).c_str();
    static_cast<live_input_private*>(source->data)->choice.Choose(chosen);

    Arrivals toolArrivals;
    ToolReceiver receiver;
    if (!receiver.Start(tool + "?mode=listener&" + options, &toolArrivals)) {
        fprintf(stderr, "live_latency_bench: cannot start the ffmpeg tool\n");
        return 1;
    }

    std::string caller = "?mode=caller&connect_timeout=10000&" + options;
    // The tee muxer takes its outputs separated by a bar, each with its own options in brackets.
    std::string tee = "[f=mpegts]" + ours + caller + "|[f=mpegts]" + tool + caller;
    std::vector<std::string> sendArgs = PatternArguments(rate, "tee", tee);
    // The tee muxer needs its streams mapped explicitly. The option is put in before the last
    // three arguments because it has to precede the output it applies to.
    sendArgs.insert(sendArgs.end() - 3, {"-map", "0:v"});
    StreamSender sender;
    if (!sender.Start(sendArgs, true)) {
        fprintf(stderr, "live_latency_bench: cannot start the sender\n");
        return 1;
    }
    std::vector<bigtime_t> sent;
    const int frames = seconds * rate;
    bigtime_t start = system_time();
    for (int n = 0; n < frames; n++) {
        // Each deadline is counted from the start, not from the previous frame, so delays do not
        // add up. At 25 fps frame 3 is due at 120000 us.
        snooze_until(start + (bigtime_t)n * 1000000 / rate, B_SYSTEM_TIMEBASE);
        // Taken before the write, so the latency includes handing over the frame and encoding it.
        // The index in sent equals the frame number.
        sent.push_back(system_time());
        if (!sender.WriteNumber(n))
            break;
    }
    // Gives the last frames time to come through before the sender is stopped.
    snooze(500000);
    sender.Kill();

    // The first seconds are the connections being made and the streams probed.
    const int settle = std::min(frames / 2, 5 * rate);
    // By default 250 frames are sent and the first 125 skipped; a 3 second run at 25 fps skips 37
    // of 75.
    Figures our = Latencies(&gOurs, sent, settle);
    Figures their = Latencies(&toolArrivals, sent, settle);
    const double periodMs = 1000.0 / rate;
    printf("SRT on 127.0.0.1, %d frames at %d fps, latency from the pipe into the picture, ms\n",
           frames, rate);
    const int measured = frames - settle;
    printf("  live input, output bitmap: median %.1f  p99 %.1f  (%zu of %d frames)\n", our.median,
           our.p99, our.count, measured);
    printf("  ffmpeg tool to bgr0:       median %.1f  p99 %.1f  (%zu of %d frames)\n", their.median,
           their.p99, their.count, measured);
    // A median of 0 means that none of the tool's frames were matched, and there is nothing to
    // divide by.
    if (their.median > 0)
        printf("  ratio: median %.2f  p99 %.2f   (goal <= 1.2)\n", our.median / their.median,
               our.p99 / their.p99);
    // Both paths share the encoder and sender, so subtracting the tool's figure leaves what the
    // live input and pipeline add beyond it. A negative result means ours was quicker.
    printf("  our own buffering: median %.1f  p99 %.1f  against one frame period %.1f\n",
           our.median - their.median, our.p99 - their.p99, periodMs);

    // The order matters: the source's thread ends first, then the pipeline, and only then are the
    // plugins it was given freed. The output plugin is a local of main, so the pipeline must also
    // be gone before main returns.
    source->exit(source);
    sourceThread.join();
    // Quit has to be called with the looper locked, and it deletes the pipeline, so there is no
    // delete here.
    if (pipeline->Lock())
        pipeline->Quit();
    source->free(source);
    delete source;
    mixer->free(mixer);
    delete mixer;
    return 0;
}
