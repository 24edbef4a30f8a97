#pragma once
// The ffmpeg tool sending a stream to this machine, for the live tests: a
// numbered pattern the test writes frame by frame, or a prepared file.

#include <string>
#include <vector>

#include "Bitmap.h"
#include "OS.h"

namespace live_test
{

// The pattern: bit b of the number is a white block 16 pixels wide at x = 16 b.
constexpr int kPatternWidth = 256;
constexpr int kPatternHeight = 32;
// The number a frame of the pattern shows; -1 for a frame that is not one.
int ReadNumber(const BBitmap* frame);

class StreamSender
{
public:
    StreamSender() = default;
    ~StreamSender() { Kill(); }
    StreamSender(const StreamSender&) = delete;
    StreamSender& operator=(const StreamSender&) = delete;

    // Starts the tool with these arguments after "ffmpeg"; with a pipe, the
    // test writes gray frames of the pattern's size to its input.
    bool Start(const std::vector<std::string>& arguments, bool pipe);
    // Writes the pattern of this number; false once the tool is gone.
    bool WriteNumber(int number);
    // Ends the tool at once, as a crash would.
    void Kill();
    // Waits for the tool to finish by itself: its exit status, or -1.
    int Wait();
    bool Running() const { return fPid > 0; }

private:
    int fPid = -1;
    int fInput = -1;
};

// Arguments that encode the piped pattern at rate frames a second, for url.
std::vector<std::string> PatternArguments(int rate, const std::string& format,
                                          const std::string& url);

} // namespace live_test
