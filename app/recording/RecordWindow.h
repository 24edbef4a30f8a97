#pragma once
// The "Record & Stream" window: where the recording goes (a file, with its
// format, codec and quality, and a server's address, with the stream's bit
// rate), the Start and Stop button, and while it runs the elapsed time,
// the frames written and dropped, the bytes written and the stream's
// state. Every change of a control becomes the recorder's settings at
// once, so Ctrl+R anywhere starts with what the window shows.
//
// The controls have names, so scripting can read and set them: "record",
// "path", "choose", "format", "codec", "quality", "bitrate", "stream",
// "url", "streambitrate", "start"; what the window says is in "filestate",
// "filecounters", "streamstate", "streamcounters" and "problem".
//
// Its close box hides it; it quits when the application does ('aiqt').

#include <memory>

#include <MessageRunner.h>
#include <Window.h>

#include "RecordingSettings.h"
#include "RecordingStatus.h"

class BButton;
class BCheckBox;
class BFilePanel;
class BMenuField;
class BSlider;
class BStringView;
class BTextControl;
class Recorder;

class RecordWindow : public BWindow {
public:
    static constexpr bigtime_t kRefreshIntervalUs = 250000;
    // Shows the window (made hidden) and brings it to the front.
    static constexpr uint32 kShow = 'rwsh';

    RecordWindow(BRect frame, Recorder* recorder);
    ~RecordWindow() override;

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;

private:
    void Build();
    void AddFileControls(BView* top);
    void AddStreamControls(BView* top);
    void ShowSettings(const RecordingSettings& settings);
    void FillCodecs(const std::string& format, const std::string& chosen);
    // The controls' values become the recorder's settings.
    void Push();
    void ChooseFile();
    void FileChosen(BMessage* message);
    void FormatChosen(const std::string& format);
    void Refresh();
    void EnableSettings(bool enabled);

    Recorder* fRecorder;
    RecordingSettings fSettings;
    bool fQuitting = false;
    std::unique_ptr<BMessageRunner> fRefresher;
    std::unique_ptr<BFilePanel> fPanel;

    BCheckBox* fRecordBox = nullptr;
    BTextControl* fPathField = nullptr;
    BButton* fChooseButton = nullptr;
    BMenuField* fFormatField = nullptr;
    BMenuField* fCodecField = nullptr;
    BSlider* fQualitySlider = nullptr;
    BTextControl* fBitRateField = nullptr;
    BStringView* fFileState = nullptr;
    BStringView* fFileCounters = nullptr;
    BCheckBox* fStreamBox = nullptr;
    BTextControl* fUrlField = nullptr;
    BTextControl* fStreamBitRateField = nullptr;
    BStringView* fStreamState = nullptr;
    BStringView* fStreamCounters = nullptr;
    BStringView* fProblem = nullptr;
    BButton* fStartButton = nullptr;
};
