// Recording the show into files from the "Record & Stream" window, in the
// whole program: the files are read back by the ffmpeg tool and compared
// with the frames the output slot was handed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include <AppDefs.h>
#include <Control.h>

#include "ClipMaker.h"
#include "DropView.h"
#include "GraphicsPipeline.h"
#include <TCPlugin.h>
#include "RecordWindow.h"
#include "Recorder.h"
#include "RecordingProgramSupport.h"

namespace {

// The Pattern Quick source's frames.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kFrames = 300;

std::vector<std::vector<uint8_t>> decode(const std::string& path, int width = kWidth, int height = kHeight)
{
    std::vector<std::vector<uint8_t>> frames;
    std::string error;
    EXPECT_TRUE(clipmaker::DecodeAllWithTool(path, width, height, &frames, &error)) << error;
    return frames;
}

// Each frame's presentation time in the file, in milliseconds, as the ffmpeg tool reads it.
std::vector<int64> frame_times_ms(const std::string& path)
{
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_EQ(clipmaker::RunTool({"-i", path, "-map", "0:v:0", "-c", "copy", "-f", "framecrc", "-"}, {}, &out,
                                 &error),
              0)
        << error;
    std::istringstream lines(std::string(out.begin(), out.end()));
    std::string line;
    int64 numerator = 1;
    int64 denominator = 1000;
    std::vector<int64> times;
    while (std::getline(lines, line)) {
        if (line.rfind("#tb 0:", 0) == 0) {
            std::sscanf(line.c_str() + 6, " %lld/%lld", (long long*)&numerator, (long long*)&denominator);
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        long long stream, dts, pts;
        if (std::sscanf(line.c_str(), "%lld, %lld, %lld", &stream, &dts, &pts) == 3)
            times.push_back(pts * numerator * 1000 / denominator);
    }
    return times;
}

off_t file_size(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

class RecordProgramTest : public RecordingProgramTest {
protected:
    // Records the show into `name` with the format and codec chosen in
    // the window, until `frames` are written; the frames the output was
    // handed meanwhile.
    std::vector<CapturedFrame> Record(const std::string& name, const char* format, const char* codec,
                                      int64 frames = kFrames)
    {
        LoadShow();
        OpenRecordWindow();
        TypeInto("path", Path(name));
        Choose("format", format);
        Choose("codec", codec);
        capture_begin(true);
        ClickControl("start");
        EXPECT_TRUE(WaitForFrames(false, frames)) << Text("filestate");
        EXPECT_EQ(Text("start"), "Stop");
        ClickControl("start");
        EXPECT_TRUE(WaitForPhase(false, RecordingStatus::kStopped)) << Text("filestate");
        capture_end();
        return capture_take();
    }
};

TEST_F(RecordProgramTest, Ffv1InMatroskaGivesBackTheOutputFramesExactly)
{
    const std::vector<CapturedFrame> output = Record("show.mkv", "Matroska movie", "FFV1 lossless");
    const RecordingStatus status = FileStatus();
    EXPECT_EQ(status.where, Path("show.mkv"));
    EXPECT_EQ(status.parts, 1);
    EXPECT_EQ(status.framesDropped, 0);
    EXPECT_EQ(status.bytesWritten, file_size(Path("show.mkv")));
    EXPECT_TRUE(WaitUntil([&] { return Text("filestate") == "Recorded show.mkv"; })) << Text("filestate");
    EXPECT_NE(Text("filecounters").find(std::to_string(status.framesWritten) + " frames written"),
              std::string::npos)
        << Text("filecounters");

    const std::vector<std::vector<uint8_t>> frames = decode(Path("show.mkv"));
    EXPECT_GE(frames.size(), size_t(kFrames));
    EXPECT_EQ(int64(frames.size()), status.framesWritten);
    EXPECT_EQ(match_output_frames(frames, output), "");

    // The times are the show's: each gap between frames is the gap
    // between the output's calls, to the file's millisecond give or take
    // the time the mixer and the filter took before the output was called
    // (a frame's time is its tick's start), which a busy machine stretches.
    const std::vector<int64> times = frame_times_ms(Path("show.mkv"));
    ASSERT_EQ(times.size(), frames.size());
    size_t first = 0;
    while (first < output.size() && std::memcmp(output[first].pixels.data(), frames[0].data(), 3) != 0)
        first++;
    for (size_t i = 1; i < times.size() && first + i < output.size(); i++) {
        const double outputGapMs = double(output[first + i].when - output[first].when) / 1000;
        EXPECT_NEAR(double(times[i] - times[0]), outputGapMs, 10) << "frame " << i;
    }
}

TEST_F(RecordProgramTest, H264InMp4StaysWithin40DecibelsOfTheOutputFrames)
{
    const std::vector<CapturedFrame> output = Record("show.mp4", "MPEG-4 movie", "H.264 (libx264)");
    const RecordingStatus status = FileStatus();
    EXPECT_EQ(status.framesDropped, 0);
    const std::vector<std::vector<uint8_t>> frames = decode(Path("show.mp4"));
    ASSERT_GE(frames.size(), size_t(kFrames));

    // The output frames the recorded ones were made from (a smooth frame
    // alone looks like its neighbours once coded).
    const ptrdiff_t first = best_fitting_run(frames, output);
    ASSERT_GE(first, 0);
    std::vector<uint8_t> reference;
    for (size_t i = 0; i < frames.size(); i++)
        reference.insert(reference.end(), output[first + i].pixels.begin(), output[first + i].pixels.end());
    const std::string log = Path("psnr.log");
    std::string error;
    ASSERT_EQ(clipmaker::RunTool({"-f", "rawvideo", "-pix_fmt", "bgr0", "-s", "160x120", "-r", "100", "-i",
                                  "pipe:0", "-i", Path("show.mp4"), "-lavfi",
                                  "[0:v]settb=1/100,setpts=N[ref];[1:v]settb=1/100,setpts=N[out];"
                                  "[out][ref]psnr=stats_file=" + log,
                                  "-f", "null", "-"},
                                 reference, nullptr, &error),
              0)
        << error;
    std::ifstream in(log);
    std::string line;
    size_t lines = 0;
    while (std::getline(in, line)) {
        const size_t at = line.find("psnr_avg:");
        ASSERT_NE(at, std::string::npos) << line;
        const std::string value = line.substr(at + 9, line.find(' ', at) - at - 9);
        EXPECT_GE(value == "inf" ? 1000 : std::stod(value), 40.0) << line;
        lines++;
    }
    EXPECT_EQ(lines, frames.size());
}

// Ctrl+R in the patch bay starts with the settings the window last showed
// and stops again; a second recording never replaces the first.
TEST_F(RecordProgramTest, CtrlRStartsAndStopsWithTheLastSettingsAndKeepsEarlierFiles)
{
    LoadShow();
    OpenRecordWindow();
    TypeInto("path", Path("set.mkv"));
    Choose("codec", "FFV1 lossless");
    for (int round = 1; round <= 2; round++) {
        PressCtrlR(app->mainWindow);
        ASSERT_TRUE(WaitForFrames(false, 20)) << Text("filestate");
        EXPECT_TRUE(app->recorder->Recording());
        EXPECT_TRUE(WaitUntil([&] { return Text("start") == "Stop"; }));
        EXPECT_FALSE(Enabled("path"));
        PressCtrlR(app->mainWindow);
        ASSERT_TRUE(WaitForPhase(false, RecordingStatus::kStopped));
        EXPECT_TRUE(WaitUntil([&] { return Text("start") == "Start" && Enabled("path"); }));
    }
    const off_t first = file_size(Path("set.mkv"));
    EXPECT_EQ(FileStatus().where, Path("set-2.mkv"));
    EXPECT_GT(first, 0);
    EXPECT_GT(file_size(Path("set-2.mkv")), 0);
    EXPECT_GE(decode(Path("set.mkv")).size(), 20u);
    EXPECT_GE(decode(Path("set-2.mkv")).size(), 20u);
    // Ctrl+R in the window itself does the same.
    PressCtrlR(Window());
    ASSERT_TRUE(WaitForFrames(false, 5));
    EXPECT_EQ(FileStatus().where, Path("set-3.mkv"));
    PressCtrlR(Window());
    EXPECT_TRUE(WaitForPhase(false, RecordingStatus::kStopped));
}

// The window's controls answer the scripting protocol by their names, so
// that a set-up or another program can read and set the recorder's
// settings and start and stop it, as a performer's hand would.
TEST_F(RecordProgramTest, TheWindowsControlsAnswerScriptingByName)
{
    LoadShow();
    OpenRecordWindow();
    EXPECT_EQ(ScriptedInt("Value", "record"), B_CONTROL_ON);
    EXPECT_EQ(ScriptedInt("Value", "stream"), B_CONTROL_OFF);
    BMessage path = ScriptRequest(B_SET_PROPERTY, "Text", "path");
    path.AddString("data", Path("scripted.mkv").c_str());
    Ask(path);
    ScriptValue("format", "Matroska movie");
    ScriptValue("quality", 80);
    ScriptValue("codec", "FFV1 lossless");
    // Lossless has no quality to choose.
    EXPECT_TRUE(WaitUntil([&] { return !ScriptedBool("Enabled", "quality"); }));
    ScriptValue("stream", B_CONTROL_ON);
    EXPECT_TRUE(WaitUntil([&] { return ScriptedBool("Enabled", "url"); }));
    ScriptValue("stream", B_CONTROL_OFF);
    // The controls' messages reach the window after the replies.
    EXPECT_TRUE(WaitUntil([&] { return !app->recorder->Settings().toStream; }));
    const RecordingSettings settings = app->recorder->Settings();
    EXPECT_EQ(settings.format, "matroska");
    EXPECT_EQ(settings.codec, "ffv1");
    EXPECT_EQ(settings.quality, 80);
    EXPECT_EQ(settings.path, Path("scripted.mkv"));
    const char* typed = "";
    BMessage typedReply = Ask(ScriptRequest(B_GET_PROPERTY, "Text", "path"));
    EXPECT_EQ(typedReply.FindString("result", &typed), B_OK);
    EXPECT_EQ(typed, Path("scripted.mkv"));

    ScriptValue("start", 1);
    ASSERT_TRUE(WaitForFrames(false, 20)) << Text("filestate");
    EXPECT_EQ(FileStatus().where, Path("scripted.mkv"));
    EXPECT_TRUE(WaitUntil([&] {
        const char* label = "";
        BMessage reply = Ask(ScriptRequest(B_GET_PROPERTY, "Label", "start"));
        return reply.FindString("result", &label) == B_OK && std::strcmp(label, "Stop") == 0;
    }));
    ScriptValue("start", 1);
    ASSERT_TRUE(WaitForPhase(false, RecordingStatus::kStopped));
    std::vector<std::vector<uint8_t>> frames = decode(Path("scripted.mkv"));
    EXPECT_EQ(int64(frames.size()), FileStatus().framesWritten);
}

// The show projected full screen by the stock output and recorded at
// once: the recorder takes the frames whatever output is in the slot. The
// full-screen window covers the whole screen, so the window is driven
// through scripting.
TEST_F(RecordProgramTest, RecordedWhileProjectedFullScreen)
{
    LoadShow("Fullscreen Output");
    OpenRecordWindow();
    TypeInto("path", Path("projected.mkv"));
    Choose("codec", "FFV1 lossless");
    ActivatePatchBay();
    Click(Centre(app->mainWindow->FindView("outputui")));
    ASSERT_TRUE(WaitUntil([&] { return screen->FindWindow("Output UI") != 0; }));
    // The headless screen's own size.
    ScriptValue("menu", "1024x768x32bpp", "Output UI");
    ScriptValue("button", 1, "Output UI");
    auto projected = [&] {
        for (const auto& window : screen->Windows())
            if (window.fullScreen && window.visible)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitUntil(projected));

    ScriptValue("start", 1);
    ASSERT_TRUE(WaitForFrames(false, 60)) << Text("filestate");
    ScriptValue("start", 1);
    ASSERT_TRUE(WaitForPhase(false, RecordingStatus::kStopped)) << Text("filestate");
    EXPECT_TRUE(projected());
    EXPECT_EQ(FileStatus().framesDropped, 0);
    const std::vector<std::vector<uint8_t>> frames = decode(Path("projected.mkv"));
    EXPECT_EQ(int64(frames.size()), FileStatus().framesWritten);
    // The show's frames in their order, moving on: the inverted pattern's
    // first blue byte falls by one with each source frame (an output frame
    // repeats one, or a busy show leaves some out, but none goes back).
    ASSERT_FALSE(frames.empty());
    int advanced = 0;
    for (size_t i = 1; i < frames.size(); i++) {
        const int step = (frames[i - 1][0] - frames[i][0] + 256) % 256;
        EXPECT_LT(step, 64) << "frame " << i;
        advanced += step;
    }
    EXPECT_GE(advanced, int(frames.size()) / 2);
}

// A source of another size replaces the first mid-way: the recording goes
// on in a second file of the new size, and both hold exactly the output's
// frames.
TEST_F(RecordProgramTest, ANewFrameSizeGoesOnInTheNextFile)
{
    LoadShow();
    OpenRecordWindow();
    TypeInto("path", Path("show.mkv"));
    Choose("codec", "FFV1 lossless");
    capture_begin(true);
    ClickControl("start");
    ASSERT_TRUE(WaitForFrames(false, 50)) << Text("filestate");

    DropView* slot = View()->sourceDrops[0];
    ActivatePatchBay();
    Drag(Centre(slot), Centre(slot) + BPoint(0, 120));
    ASSERT_TRUE(WaitUntil([&] { return app->pipeline->InstanceAt(TC_SOURCE_PLUGIN, 0) == nullptr; }));
    LoadSource("Pattern Tiny");
    ASSERT_TRUE(WaitUntil([&] { return FileStatus().parts == 2; })) << Text("filestate");
    const int64 before = FileStatus().framesWritten;
    ASSERT_TRUE(WaitForFrames(false, before + 30));
    EXPECT_TRUE(WaitUntil([&] { return Text("filestate") == "Recording show-2.mkv (part 2)"; }))
        << Text("filestate");
    ClickControl("start");
    ASSERT_TRUE(WaitForPhase(false, RecordingStatus::kStopped));
    capture_end();

    std::vector<CapturedFrame> large;
    std::vector<CapturedFrame> small;
    for (CapturedFrame& frame : capture_take())
        (frame.width == kWidth ? large : small).push_back(std::move(frame));
    const std::vector<std::vector<uint8_t>> first = decode(Path("show.mkv"));
    const std::vector<std::vector<uint8_t>> second = decode(Path("show-2.mkv"), 80, 60);
    EXPECT_EQ(match_output_frames(first, large), "");
    EXPECT_EQ(match_output_frames(second, small), "");
    const RecordingStatus status = FileStatus();
    EXPECT_EQ(int64(first.size() + second.size()), status.framesWritten);
    EXPECT_EQ(status.bytesWritten, file_size(Path("show.mkv")) + file_size(Path("show-2.mkv")));
    // Only the frames between the new size's first and its file's start are missing.
    EXPECT_LE(status.framesDropped, 10);
}

} // namespace
