#pragma once
// Movie clips for tests, made by the ffmpeg tool from frames drawn here.
// Every frame carries its own number in a row of black and white 16 × 16
// blocks along its top, over a background that moves from frame to frame,
// so that a decoded frame tells which frame it is even after lossy coding.

#include <cstdint>
#include <string>
#include <vector>

namespace clipmaker {

struct ClipSpec {
    std::string name;      // the case's name, also the file's stem
    std::string extension; // container, chosen by the tool from it: "mp4", "avi", ...
    std::vector<std::string> encoder; // codec options, e.g. {"-c:v", "libx264", "-g", "12"}
    int width = 160;
    int height = 120;
    int frames = 60;
    // Frames per second, rateNumerator / rateDenominator.
    int rateNumerator = 25;
    int rateDenominator = 1;
};

// A fresh directory under TMPDIR (or /tmp), removed by RemoveTree.
std::string MakeTempDir(const char* prefix);
void RemoveTree(const std::string& path);

// The picture of frame `index`, packed RGB24.
void DrawFrame(int index, int width, int height, std::vector<uint8_t>* rgb);
// The number a decoded B_RGB32 frame carries, or -1 if it carries none.
int ReadFrameNumber(const void* bits, int width, int height, int bytesPerRow);

// Encodes spec.frames frames into directory/name.extension. False with the
// tool's complaint in *error if it failed.
bool MakeClip(const std::string& directory, const ClipSpec& spec, std::string* path, std::string* error);

// directory/name: a movie that opens and holds ten pictures of which none
// decodes, an H.264 MP4 whose picture bytes are all zero.
bool MakeUndecodableClip(const std::string& directory, const std::string& name, std::string* path,
                         std::string* error);

// Runs the tool with arguments (argv[0] excluded), feeding it stdinData and
// collecting its standard output. Returns its exit status, or -1.
int RunTool(const std::vector<std::string>& arguments, const std::vector<uint8_t>& stdinData,
            std::vector<uint8_t>* stdoutData, std::string* stderrText);

// Every frame the tool decodes from path, as bgr0 rows of width × 4 bytes.
bool DecodeAllWithTool(const std::string& path, int width, int height,
                       std::vector<std::vector<uint8_t>>* frames, std::string* error);
// Frame n alone, by the tool's select filter.
bool DecodeOneWithTool(const std::string& path, int width, int height, int n, std::vector<uint8_t>* frame,
                       std::string* error);

} // namespace clipmaker
