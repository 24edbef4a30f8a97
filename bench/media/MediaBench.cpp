// Forward decoding of a 1280 × 720 H.264 clip to B_RGB32 through the video
// reader against the ffmpeg tool decoding the same clip to bgr0 (both with
// automatic thread counts), then backward playing with key frames 250
// apart: decodes per shown frame, speed against forward, frame memory
// against one group of pictures, and the worst step at turns and jumps.
// Plain forward and backward steps follow each other at once; turns and
// jumps are paced at four times the clip's rate, as a player would show them.
//
// `media_bench forward <clip>` only plays the clip forwards once, as fast as
// it decodes, so that a script can time it as a fresh process beside the
// ffmpeg tool (bench/media/forward). `media_bench memory <clip>` plays it
// with two readers, forwards and backwards, twice, and prints the resident
// memory before, while and after. `media_bench two <clip> <clip> <forward|
// backward|bounce>` plays two clips at once (bench/media/resident), and
// `media_bench threads <clip>` prints the threads a decoder of it runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "ClipMaker.h"
#include "MediaFile.h"
#include "OS.h"
#include "BenchPlayer.h"
#include "ResidentMemory.h"
#include "private/MediaMemory.h"
#include "private/TrackStats.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kGroup = 250;

} // namespace

// Two readers play the clip, one forwards and one backwards, for a while;
// then both go; three times. Prints the resident memory before, while (with
// what the media memory counts) and after.
bool MemoryRoundTrip(const std::string& path)
{
    std::printf("resident before: %.0f MB\n", resident_megabytes());
    for (int round = 0; round < 3; round++) {
        double peak = 0;
        {
            Player forward, backward;
            if (!forward.Open(path) || !backward.Open(path))
                return false;
            backward.Direction(BACKWARDS);
            backward.Load();
            for (int i = 0; i < 400; i++) {
                forward.Step();
                backward.Step();
                peak = std::max(peak, resident_megabytes());
            }
            std::printf("round %d: resident while playing %.0f MB (peak), media memory %.0f MB\n",
                        round + 1, peak,
                        kit_private::MediaMemory::Shared().HeldBytes() / 1048576.0);
        }
        // What they let go of goes back on a thread of the media memory's own.
        kit_private::MediaMemory::Shared().WaitGivenBack();
        std::printf("round %d: resident after both went: %.0f MB\n", round + 1,
                    resident_megabytes());
    }
    return true;
}

// Two readers play a clip each in the direction asked for, 600 frames, as
// two movie sources do; prints the peak resident memory and threads, and
// the threads one decoder of the first clip's pictures runs.
bool PlayTwo(const std::string& first, const std::string& second, const std::string& mode)
{
    clip_direction direction = mode == "backward" ? BACKWARDS : mode == "bounce" ? BACK_AND_FORTH : FORWARDS;
    Player players[2];
    if (!players[0].Open(first) || !players[1].Open(second))
        return false;
    for (Player& player : players) {
        player.Direction(direction);
        player.Load();
    }
    double peak = 0;
    int threads = 0;
    for (int i = 0; i < 600; i++) {
        for (Player& player : players)
            player.Step();
        peak = std::max(peak, resident_megabytes());
        threads = std::max(threads, thread_count());
    }
    kit_private::FrameStoreStats stats = players[0].Stats();
    std::printf("%s: peak resident %.0f MB, %d threads, %d a decoder; media memory %.0f MB, "
                "frames kept %.0f MB a source at most\n",
                mode.c_str(), peak, threads,
                kit_private::MediaMemory::Shared().DecoderThreads(stats.frameBytes),
                kit_private::MediaMemory::Shared().HeldBytes() / 1048576.0,
                stats.peakCachedBytes / 1048576.0);
    return true;
}

// The whole clip forwards, once; false if it cannot be played. Says how long
// adding the file (which decodes a picture to check it), loading it and
// playing it took.
bool PlayForwards(const std::string& path)
{
    Player player;
    size_t slash = path.rfind('/');
    entry_ref ref(path.substr(0, slash).c_str(), path.substr(slash + 1).c_str());
    double begin = Now();
    if (player.reader.LoadFile(&ref) != B_OK)
        return false;
    double added = Now();
    if (!player.Load())
        return false;
    double loaded = Now();
    int64 frames = player.reader.fFrameCount;
    for (int64 i = 0; i < frames; i++)
        player.Step();
    double played = Now();
    std::printf("added in %.0f ms, loaded in %.0f ms, %lld frames played in %.0f ms\n",
                (added - begin) * 1e3, (loaded - added) * 1e3, (long long)frames,
                (played - loaded) * 1e3);
    return true;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "threads") {
        // The threads a decoder of the clip runs, for the tool to be given as many.
        Player player;
        if (!player.Open(argv[2]))
            return 1;
        player.Step();
        std::printf("%d\n", kit_private::MediaMemory::Shared().DecoderThreads(player.Stats().frameBytes));
        return 0;
    }
    if (argc == 5 && std::string(argv[1]) == "two")
        return PlayTwo(argv[2], argv[3], argv[4]) ? 0 : 1;
    if (argc == 3 && std::string(argv[1]) == "memory")
        return MemoryRoundTrip(argv[2]) ? 0 : 1;
    if (argc == 3 && std::string(argv[1]) == "forward") {
        if (PlayForwards(argv[2]))
            return 0;
        std::fprintf(stderr, "cannot play %s\n", argv[2]);
        return 1;
    }
    int frames = argc > 1 ? std::max(std::atoi(argv[1]), kGroup * 2) : kGroup * 3;
    std::string directory = clipmaker::MakeTempDir("tc-media-bench-");
    std::string path = directory + "/bench.mp4";
    std::string error;
    std::printf("making %d frames of %dx%d H.264, key frames %d apart...\n", frames, kWidth, kHeight, kGroup);
    if (clipmaker::RunTool({"-y", "-f", "lavfi", "-i",
                            "testsrc2=size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) + ":rate=25",
                            "-frames:v", std::to_string(frames), "-c:v", "libx264", "-preset", "veryfast", "-g",
                            std::to_string(kGroup), "-keyint_min", std::to_string(kGroup), "-sc_threshold", "0",
                            "-pix_fmt", "yuv420p", path},
                           {}, nullptr, &error) != 0) {
        std::fprintf(stderr, "cannot make the clip: %s\n", error.c_str());
        clipmaker::RemoveTree(directory);
        return 1;
    }

    // The machine is shared: alternate the two and keep each one's best run.
    double toolSeconds = 1e9, forwardSeconds = 1e9;
    int64 forwardDecodes = 0;
    for (int round = 0; round < 3; round++) {
        double begin = Now();
        if (clipmaker::RunTool({"-threads", "0", "-i", path, "-f", "rawvideo", "-pix_fmt", "bgr0", "-y",
                                "/dev/null"},
                               {}, nullptr, &error) != 0) {
            std::fprintf(stderr, "ffmpeg failed: %s\n", error.c_str());
            return 1;
        }
        toolSeconds = std::min(toolSeconds, Now() - begin);

        Player player;
        begin = Now();
        if (!player.Open(path)) {
            std::fprintf(stderr, "cannot open the clip\n");
            return 1;
        }
        for (int i = 0; i < frames; i++)
            player.Step();
        forwardSeconds = std::min(forwardSeconds, Now() - begin);
        forwardDecodes = player.Stats().decodedFrames;
    }

    // Backwards over the whole clip, looping: the first pass also decodes the
    // group it starts in and, near its end, the landing of the jump back up.
    Player backward;
    backward.Open(path);
    backward.Direction(BACKWARDS);
    backward.Load();
    constexpr int kPasses = 3;
    double backwardSeconds = 0, firstBackward = 0, worstBackward = 0, steadySeconds = 0;
    int64 firstPassDecodes = 0;
    for (int i = 0; i < kPasses * frames; i++) {
        double step = backward.Step();
        backwardSeconds += step;
        if (i >= frames)
            steadySeconds += step;
        if (i == 0)
            firstBackward = step;
        else
            worstBackward = std::max(worstBackward, step);
        if (i == frames - 1)
            firstPassDecodes = backward.Stats().decodedFrames;
    }
    kit_private::FrameStoreStats stats = backward.Stats();
    double groupBytes = (double)kGroup * stats.frameBytes;
    double steadyDecodes = (double)(stats.decodedFrames - firstPassDecodes) / ((kPasses - 1) * frames);

    // Backwards at four times real time, as a player paces it: does the step
    // across a group boundary stall?
    Player paced;
    paced.Open(path);
    paced.Direction(BACKWARDS);
    paced.Load();
    double worstPaced = 0;
    for (int i = 0; i < frames; i++) {
        double step = paced.PacedStep();
        if (i > 0)
            worstPaced = std::max(worstPaced, step);
    }

    // Back and forth over a range inside the middle group, paced: the turn at
    // the top needs frames just decoded, the one at the bottom a decoder there.
    Player turns;
    turns.Open(path);
    int64 low = kGroup + 40, high = 2 * kGroup - 40;
    turns.Points(low, high);
    turns.Direction(BACK_AND_FORTH);
    turns.Load();
    double firstStep = 0, worstTop = 0, worstBottom = 0, worstOther = 0;
    int64 length = high - low;
    for (int64 i = 0; i < 4 * length; i++) {
        double step = turns.PacedStep();
        int64 phase = i % (2 * length);
        if (i == 0)
            firstStep = step;
        else if (phase == length || phase == length + 1)
            worstTop = std::max(worstTop, step);
        else if (phase == 0)
            worstBottom = std::max(worstBottom, step);
        else
            worstOther = std::max(worstOther, step);
    }

    // Loop jumps, paced: forwards from the end back to the start, backwards
    // the other way.
    Player jumps;
    jumps.Open(path);
    jumps.Points(kGroup + 100, 2 * kGroup + 100);
    jumps.Load();
    double worstForwardJump = 0, worstBackwardJump = 0;
    for (int i = 0; i < 3 * kGroup; i++) {
        double step = jumps.PacedStep();
        if (i % kGroup == 0 && i > 0)
            worstForwardJump = std::max(worstForwardJump, step);
    }
    jumps.Direction(BACKWARDS);
    jumps.Load();
    double firstBackwardJump = 0;
    for (int i = 0; i <= 3 * kGroup; i++) {
        double step = jumps.PacedStep();
        if (i == kGroup)
            firstBackwardJump = step;
        else if (i % kGroup == 0 && i > 0)
            worstBackwardJump = std::max(worstBackwardJump, step);
    }

    // A loop of five frames near the end of a group: shorter than decoding
    // up to its start from the key frame.
    Player shortLoop;
    shortLoop.Open(path);
    shortLoop.Points(kGroup + 240, kGroup + 245);
    shortLoop.Load();
    double worstShortLoop = 0;
    for (int i = 0; i < 60; i++) {
        double step = shortLoop.PacedStep();
        if (i > 0)
            worstShortLoop = std::max(worstShortLoop, step);
    }

    double toolRate = frames / toolSeconds;
    double forwardRate = frames / forwardSeconds;
    double backwardRate = kPasses * frames / backwardSeconds;
    std::printf("forward:  %.1f frames/s (%lld decoded), ffmpeg tool %.1f frames/s: ratio %.2f (goal >= 0.9)\n",
                forwardRate, (long long)forwardDecodes, toolRate, forwardRate / toolRate);
    double steadyRate = (kPasses - 1) * frames / steadySeconds;
    std::printf("backward: %.1f frames/s: ratio to forward %.2f (goal >= 0.8); after the first pass "
                "%.1f frames/s: ratio %.2f\n",
                backwardRate, backwardRate / forwardRate, steadyRate, steadyRate / forwardRate);
    std::printf("backward: %.3f decodes per shown frame after the first pass (goal <= 1.1); "
                "%.3f in the first\n",
                steadyDecodes, (double)firstPassDecodes / frames);
    std::printf("backward: frame memory peak %.1f MB, one group %.1f MB: ratio %.3f (goal <= 1.1)\n",
                stats.peakCachedBytes / 1048576.0, groupBytes / 1048576.0, stats.peakCachedBytes / groupBytes);
    std::printf("backward: first frame %.1f ms (decodes its whole group), worst step after it %.1f ms, "
                "%lld waits for the decoder ahead\n",
                firstBackward * 1e3, worstBackward * 1e3, (long long)stats.waits);
    std::printf("backward at 100 frames/s: worst step %.1f ms\n", worstPaced * 1e3);
    std::printf("paced steps are 10 ms apart; the clip's frame period is 40 ms\n");
    std::printf("back and forth: first frame %.1f ms, worst turn at the top %.1f ms, at the bottom %.1f ms, "
                "other steps %.1f ms\n",
                firstStep * 1e3, worstTop * 1e3, worstBottom * 1e3, worstOther * 1e3);
    std::printf("loop jumps: worst forwards %.1f ms; backwards first %.1f ms, later ones %.1f ms\n",
                worstForwardJump * 1e3, firstBackwardJump * 1e3, worstBackwardJump * 1e3);
    std::printf("five-frame loop at the end of a group: worst step %.1f ms\n", worstShortLoop * 1e3);
    clipmaker::RemoveTree(directory);
    return 0;
}
