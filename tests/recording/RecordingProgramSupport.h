#pragma once
// The whole program on the headless screen with a show that makes frames
// (the pattern source through the alpha mixer and the invert filter into
// the "Frame Capture" output, which keeps what it is handed), and the
// "Record & Stream" window driven as a person drives it.

#include <string>
#include <vector>

#include <Message.h>

#include "FrameCapture.h"
#include "MainWindow.h"
#include "ProgramTestSupport.h"
#include "RecordingStatus.h"

class RecordWindow;

class RecordingProgramTest : public ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    MainWindow::MainView* View() { return app->mainWindow->mainView; }
    std::string Path(const std::string& name) const { return fDirectory + "/" + name; }

    // Drags the Pattern Quick source into Source 1, the alpha mixer, the
    // invert filter and `output` into their places.
    void LoadShow(const char* output = "Frame Capture");
    void LoadSource(const char* source);
    // From the Options menu.
    void OpenRecordWindow();
    RecordWindow* Window() const;

    // Clicks an empty spot of an inactive window, as a first click only activates.
    void ActivateWindow(BWindow* window);
    // In the record window, by the controls' names.
    void ClickControl(const char* name);
    void TypeInto(const char* name, const std::string& text);
    void Choose(const char* menuField, const char* label);
    std::string Text(const char* name);
    bool Enabled(const char* name);
    void PressCtrlR(BWindow* window);

    // Through the scripting protocol, as another program would: a request
    // for a property of a view of a window, and its reply (expected to be
    // without error).
    static BMessage ScriptRequest(uint32 what, const char* property, const char* view,
                                  const char* window = "Record & Stream");
    BMessage Ask(BMessage request);
    void ScriptValue(const char* view, int32 value, const char* window = "Record & Stream");
    void ScriptValue(const char* view, const char* value, const char* window = "Record & Stream");
    int32 ScriptedInt(const char* property, const char* view);
    bool ScriptedBool(const char* property, const char* view);

    // The output was handed more frames than before: the show did not stall.
    void ExpectShowGoesOn();

    RecordingStatus FileStatus() const;
    RecordingStatus StreamStatus() const;
    // Waits for the recorder to have written `frames` (or to fail).
    bool WaitForFrames(bool stream, int64 frames, bigtime_t timeoutUs = 20000000);
    bool WaitForPhase(bool stream, RecordingStatus::Phase phase, bigtime_t timeoutUs = 10000000);

    std::string fDirectory;
};

// The frames of `recorded` are output frames, one after the other, none
// repeated and none left out but for up to `dropped` (the frames the
// writer said it dropped): "" when every one is the captured frame at its
// place after the first, else what differs.
std::string match_output_frames(const std::vector<std::vector<uint8_t>>& recorded,
                                const std::vector<CapturedFrame>& captured, int64 dropped = 0);

// Where frames coded with loss sit among the output frames: the start of
// the run of captured frames (of their size) that differs least from the
// whole of `recorded`, or -1 when there is no run as long.
ptrdiff_t best_fitting_run(const std::vector<std::vector<uint8_t>>& recorded,
                           const std::vector<CapturedFrame>& captured);
