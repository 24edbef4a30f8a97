/*
 * Edits the recorder's settings and shows how its file and stream are doing. A changed control
 * sends a message to the window, and Push then copies the controls into the recorder's settings.
 * In the other direction a repeating kRefresh message makes Refresh read the recorder's status
 * into the labels and lock the settings while it records. Start and Stop are only requests: the
 * recorder gets TC_TOGGLE_RECORDING and the next refresh shows the outcome. Closing the window
 * hides it; it quits only once TC_APP_IS_QUITTING has arrived.
 */
#include "RecordWindow.h"

#include <AppDefs.h>
#include <Application.h>
#include <Button.h>
#include <CheckBox.h>
#include <Errors.h>
#include <FilePanel.h>
#include <InterfaceDefs.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <Slider.h>
#include <StringView.h>
#include <TCMessages.h>
#include <TextControl.h>

#include "MovieChoices.h"
#include "Recorder.h"

namespace {

// Controls whose change needs no more than a Push share kSettingChanged. The format has its own
// message because choosing one also alters the path and the codec list.
enum : uint32 {
    kSettingChanged = 'rwch',
    kFormatChosen = 'rwfm',
    kChooseFile = 'rwcf',
    kFileChosen = 'rwfc',
    kStartStop = 'rwss',
    kRefresh = 'rwrf',
};

constexpr float kMargin = 10;
constexpr float kRowHeight = 24;
constexpr float kLineHeight = 16;

// "/boot/home/show.mkv" gives "show.mkv"; a path without a slash comes back whole.
std::string leaf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Empty before the first frame, when there is nothing to count. After a stop or a failure the last
// numbers stay visible. bytesWord follows the size directly, so it has to bring its own leading
// space, as " sent" does.
std::string counters_text(const RecordingStatus& status, const char* bytesWord)
{
    if (status.phase == RecordingStatus::kIdle || status.phase == RecordingStatus::kWaiting)
        return "";
    return elapsed_text(status.elapsedUs) + "  \xc2\xb7  " + std::to_string(status.framesWritten) +
           " frames written  \xc2\xb7  " + std::to_string(status.framesDropped) +
           " dropped  \xc2\xb7  " + size_text(status.bytesWritten) + bytesWord;
}

// The part number appears from the second part on, so a recording in one piece just shows its
// name.
std::string file_state_text(const RecordingStatus& status)
{
    const std::string parts =
        status.parts > 1 ? " (part " + std::to_string(status.parts) + ")" : "";
    switch (status.phase) {
    case RecordingStatus::kIdle:
        return "Not recording.";
    case RecordingStatus::kWaiting:
        return "Waiting for the show's first frame\xe2\x80\xa6";
    case RecordingStatus::kRecording:
        return "Recording " + leaf(status.where) + parts;
    case RecordingStatus::kStopped:
        return "Recorded " + leaf(status.where) + parts;
    case RecordingStatus::kFailed:
        return status.problem;
    }
    return "";
}

// The phase alone settles the text except while recording; then the state of the connection
// decides, with the reason in brackets where the status holds an error.
std::string stream_state_text(const RecordingStatus& status)
{
    switch (status.phase) {
    case RecordingStatus::kIdle:
        return "Not streaming.";
    case RecordingStatus::kWaiting:
        return "Waiting for the show's first frame\xe2\x80\xa6";
    case RecordingStatus::kStopped:
        // Without a written frame "Streamed to" would be untrue, so this case has its own wording.
        if (status.framesWritten == 0)
            return "Stopped before anything reached " + status.where;
        return "Streamed to " + status.where;
    case RecordingStatus::kFailed:
        return status.problem;
    case RecordingStatus::kRecording:
        break;
    }
    const std::string why = status.status != B_OK ? std::string(" (") + strerror_status(status.status) + ")" : "";
    switch (status.state) {
    case B_MEDIA_WRITE_CONNECTING:
        return "Connecting to " + status.where + "\xe2\x80\xa6";
    case B_MEDIA_WRITE_LIVE:
        return "Live: " + status.where;
    case B_MEDIA_WRITE_LOST:
        return "Lost" + why + ": trying again";
    case B_MEDIA_WRITE_RECONNECTING:
        return "Reconnecting, attempt " + std::to_string(status.connectionAttempts) + why;
    case B_MEDIA_WRITE_FAILED:
    case B_MEDIA_WRITE_CLOSED:
        break;
    }
    return "Streamed to " + status.where;
}

// Refresh calls this at every tick; leaving equal text alone spares the view a needless redraw.
void set_text(BStringView* view, const std::string& text)
{
    if (text != view->Text())
        view->SetText(text.c_str());
}

// The menu items themselves hold the short names, in their messages. The result is a copy, so it
// outlives the item, and it is "" when nothing is marked or the item lacks that string.
std::string marked_field(BMenuField* field, const char* name)
{
    BMenuItem* item = field->Menu()->FindMarked();
    const char* value = nullptr;
    if (item == nullptr || item->Message() == nullptr ||
        item->Message()->FindString(name, &value) != B_OK)
        return "";
    return value;
}

} // namespace

RecordWindow::RecordWindow(BRect frame, Recorder* recorder)
    : BWindow(frame, "Record & Stream", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
              B_NOT_ZOOMABLE | B_NOT_RESIZABLE, B_CURRENT_WORKSPACE),
      fRecorder(recorder)
{
    // The controls have to exist before ShowSettings fills them, and they should be filled before
    // any message can make Push read them back.
    Build();
    ShowSettings(fRecorder->Settings());
    AddShortcut('R', 0, new BMessage(kStartStop));
    BMessage refresh(kRefresh);
    // A count of -1 repeats the message until the runner is deleted, which QuitRequested does.
    fRefresher = std::make_unique<BMessageRunner>(BMessenger(this), &refresh, kRefreshIntervalUs, -1);
    Refresh();
    be_app->PostMessage(TC_WINDOW_ADDED);
    // A new window starts hidden, and Hide and Show calls are counted. This pair therefore leaves
    // it hidden, while Show still starts its message loop; kShow makes it visible later.
    Hide();
    Show();
}

RecordWindow::~RecordWindow() = default;

void RecordWindow::Build()
{
    auto* top = new BView(Bounds(), "recordpanel", B_FOLLOW_ALL, B_WILL_DRAW);
    top->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    AddChild(top);
    AddFileControls(top);
    AddStreamControls(top);

    const BRect bounds = Bounds();
    const float bottom = bounds.bottom - kMargin;
    // The button takes the right 90 pixels inside the margin. The problem text ends 110 from the
    // edge, which leaves a gap of 10 between them.
    fStartButton = new BButton(BRect(bounds.right - kMargin - 90, bottom - kRowHeight,
                                     bounds.right - kMargin, bottom),
                               "start", "Start", new BMessage(kStartStop));
    fStartButton->MakeDefault(true);
    top->AddChild(fStartButton);
    fProblem = new BStringView(BRect(kMargin, bottom - kRowHeight + 4, bounds.right - 110,
                                     bottom - 4),
                               "problem", "");
    top->AddChild(fProblem);
}

// Lays the rows out from the top with a running y. The controls are given no target, so their
// messages go to the window they are attached to.
void RecordWindow::AddFileControls(BView* top)
{
    const float right = Bounds().right - kMargin;
    float y = kMargin;
    fRecordBox = new BCheckBox(BRect(kMargin, y, 250, y + kRowHeight - 4), "record",
                               "Record to a file", new BMessage(kSettingChanged));
    top->AddChild(fRecordBox);
    y += kRowHeight;

    fPathField = new BTextControl(BRect(kMargin, y, right - 96, y + kRowHeight - 2), "path",
                                  "File:", "", new BMessage(kSettingChanged));
    // The constructor's message comes when an edit is completed; this one comes with each change
    // to the text, so the recorder's settings keep up with typing.
    fPathField->SetModificationMessage(new BMessage(kSettingChanged));
    fPathField->SetDivider(70);
    top->AddChild(fPathField);
    fChooseButton = new BButton(BRect(right - 86, y - 1, right, y + kRowHeight - 1), "choose",
                                "Choose\xe2\x80\xa6", new BMessage(kChooseFile));
    top->AddChild(fChooseButton);
    y += kRowHeight + 4;

    auto* formats = new BPopUpMenu("formats");
    for (const MovieChoice& format : movie_file_formats()) {
        // The item's message carries the short name, which marked_field reads back later; the
        // label is only for people.
        auto* message = new BMessage(kFormatChosen);
        message->AddString("format", format.shortName.c_str());
        formats->AddItem(new BMenuItem(format.prettyName.c_str(), message));
    }
    fFormatField = new BMenuField(BRect(kMargin, y, 250, y + kRowHeight - 2), "format", "Format:",
                                  formats);
    fFormatField->SetDivider(70);
    top->AddChild(fFormatField);
    // Starts empty, since its items depend on the format; FillCodecs supplies them.
    fCodecField = new BMenuField(BRect(260, y, right, y + kRowHeight - 2), "codec", "Codec:",
                                 new BPopUpMenu("codecs"));
    fCodecField->SetDivider(50);
    top->AddChild(fCodecField);
    y += kRowHeight + 4;

    fQualitySlider = new BSlider(BRect(kMargin, y, 250, y + 44), "quality", "Quality",
                                 new BMessage(kSettingChanged), 0, 100);
    fQualitySlider->SetModificationMessage(new BMessage(kSettingChanged));
    fQualitySlider->SetLimitLabels("Smaller", "Better");
    top->AddChild(fQualitySlider);
    fBitRateField = new BTextControl(BRect(260, y + 12, right, y + 12 + kRowHeight - 2), "bitrate",
                                     "Bit rate (kbit/s):", "", new BMessage(kSettingChanged));
    fBitRateField->SetModificationMessage(new BMessage(kSettingChanged));
    fBitRateField->SetDivider(120);
    top->AddChild(fBitRateField);
    y += 48;

    fFileState = new BStringView(BRect(kMargin, y, right, y + kLineHeight), "filestate", "");
    top->AddChild(fFileState);
    y += kLineHeight + 2;
    fFileCounters = new BStringView(BRect(kMargin, y, right, y + kLineHeight), "filecounters", "");
    top->AddChild(fFileCounters);
}

void RecordWindow::AddStreamControls(BView* top)
{
    const float right = Bounds().right - kMargin;
    // Follows from the rows above: the file counters start at 156 and end at 172, and a margin of
    // 10 gives 182. A change to the heights in AddFileControls has to be carried over here.
    float y = 182;
    fStreamBox = new BCheckBox(BRect(kMargin, y, 250, y + kRowHeight - 4), "stream",
                               "Stream to a server", new BMessage(kSettingChanged));
    top->AddChild(fStreamBox);
    y += kRowHeight;

    fUrlField = new BTextControl(BRect(kMargin, y, right, y + kRowHeight - 2), "url", "Address:", "",
                                 new BMessage(kSettingChanged));
    fUrlField->SetModificationMessage(new BMessage(kSettingChanged));
    fUrlField->SetDivider(70);
    top->AddChild(fUrlField);
    y += kRowHeight + 4;

    fStreamBitRateField =
        new BTextControl(BRect(kMargin, y, 250, y + kRowHeight - 2), "streambitrate",
                         "Bit rate (kbit/s):", "", new BMessage(kSettingChanged));
    fStreamBitRateField->SetModificationMessage(new BMessage(kSettingChanged));
    fStreamBitRateField->SetDivider(120);
    top->AddChild(fStreamBitRateField);
    y += kRowHeight + 4;

    fStreamState = new BStringView(BRect(kMargin, y, right, y + kLineHeight), "streamstate", "");
    top->AddChild(fStreamState);
    y += kLineHeight + 2;
    fStreamCounters =
        new BStringView(BRect(kMargin, y, right, y + kLineHeight), "streamcounters", "");
    top->AddChild(fStreamCounters);
}

// Fills the controls from the settings, the reverse of Push; a setting with a control of its own
// needs a line in both. A format that is not in the menu leaves no item marked there.
void RecordWindow::ShowSettings(const RecordingSettings& settings)
{
    fRecordBox->SetValue(settings.toFile ? B_CONTROL_ON : B_CONTROL_OFF);
    fPathField->SetText(settings.path.c_str());
    BMenu* formats = fFormatField->Menu();
    for (int32 i = 0; i < formats->CountItems(); i++) {
        BMenuItem* item = formats->ItemAt(i);
        const char* name = nullptr;
        if (item->Message()->FindString("format", &name) == B_OK && settings.format == name)
            item->SetMarked(true);
    }
    FillCodecs(settings.format, settings.codec);
    fQualitySlider->SetValue(settings.quality);
    fBitRateField->SetText(settings.fileBitRate.c_str());
    fStreamBox->SetValue(settings.toStream ? B_CONTROL_ON : B_CONTROL_OFF);
    fUrlField->SetText(settings.url.c_str());
    fStreamBitRateField->SetText(settings.streamBitRate.c_str());
}

// The codecs the format holds; the chosen one stays chosen if it is among them.
void RecordWindow::FillCodecs(const std::string& format, const std::string& chosen)
{
    BMenu* codecs = fCodecField->Menu();
    // The last argument deletes the items along with their messages, so the chosen name must be a
    // copy and not point into one of them.
    codecs->RemoveItems(0, codecs->CountItems(), true);
    for (const MovieChoice& codec : movie_codecs_for(format)) {
        auto* message = new BMessage(kSettingChanged);
        message->AddString("codec", codec.shortName.c_str());
        auto* item = new BMenuItem(codec.prettyName.c_str(), message);
        codecs->AddItem(item);
        if (codec.shortName == chosen)
            item->SetMarked(true);
    }
    // Falls back to the first codec, so that Push finds a marked one whenever the format has any.
    // With an empty list marked_field gives "".
    if (codecs->FindMarked() == nullptr && codecs->CountItems() > 0)
        codecs->ItemAt(0)->SetMarked(true);
}

// Starts from the recorder's present settings and overwrites what the controls show, so values
// without a control, such as replaceable, are carried over.
void RecordWindow::Push()
{
    RecordingSettings settings = fRecorder->Settings();
    settings.toFile = fRecordBox->Value() == B_CONTROL_ON;
    settings.path = fPathField->Text();
    settings.format = marked_field(fFormatField, "format");
    settings.codec = marked_field(fCodecField, "codec");
    settings.quality = fQualitySlider->Value();
    settings.fileBitRate = fBitRateField->Text();
    settings.toStream = fStreamBox->Value() == B_CONTROL_ON;
    settings.url = fUrlField->Text();
    settings.streamBitRate = fStreamBitRateField->Text();
    fRecorder->SetSettings(settings);
}

void RecordWindow::ChooseFile()
{
    // Made at first use and kept for the next time. Its answer comes back to this window as
    // kFileChosen.
    if (!fPanel) {
        BMessenger self(this);
        fPanel = std::make_unique<BFilePanel>(B_SAVE_PANEL, &self, nullptr, 0, false,
                                              new BMessage(kFileChosen));
    }
    RecordingSettings settings = fRecorder->Settings();
    // The field's text is put in before expanding, so the panel opens at what is shown now.
    // "/boot/home/show.mkv" opens "/boot/home" with "show.mkv" as the name.
    settings.path = fPathField->Text();
    const std::string path = settings.ExpandedPath();
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        // For a file directly under the root the part before the slash is empty, so "/" is given
        // instead.
        fPanel->SetPanelDirectory(slash == 0 ? "/" : path.substr(0, slash).c_str());
        fPanel->SetSaveText(path.substr(slash + 1).c_str());
    }
    fPanel->Show();
}

// The save panel sends the directory as a ref and the name as a string; without both nothing is
// changed.
void RecordWindow::FileChosen(BMessage* message)
{
    entry_ref directory;
    const char* name = nullptr;
    if (message->FindRef("directory", &directory) != B_OK ||
        message->FindString("name", &name) != B_OK)
        return;
    entry_ref chosen(directory.Path().c_str(), name);
    fPathField->SetText(chosen.Path().c_str());
    Push();
    // The panel asked before it let the user pick a file that is there.
    RecordingSettings settings = fRecorder->Settings();
    // Set after Push, so the settings read back already hold the new path and both fields name the
    // same file. Later pushes keep the value, even when the path is edited.
    settings.replaceable = chosen.Path();
    fRecorder->SetSettings(settings);
}

void RecordWindow::FormatChosen(const std::string& format)
{
    // Kept in a local because chosen points into this vector.
    const std::vector<MovieChoice> formats = movie_file_formats();
    const MovieChoice* chosen = find_movie_choice(formats, format);
    std::string path = fPathField->Text();
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A name ending in another format's extension takes this one's.
    if (chosen != nullptr && dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
        // The dot has to come after the first character of the last path component, so a dot in a
        // directory name, or the leading one in "/home/.mkv", does not count as the start of an
        // extension.
        const std::string extension = path.substr(dot + 1);
        for (const MovieChoice& other : formats) {
            // Only an extension belonging to a known format is replaced. If "mkv" and "mp4" are
            // both known, "show.mkv" becomes "show.mp4" when the latter is chosen, while
            // "show.take2" stays as it is.
            if (other.extension == extension && other.extension != chosen->extension) {
                fPathField->SetText((path.substr(0, dot + 1) + chosen->extension).c_str());
                break;
            }
        }
    }
    // Passes the codec marked so far, so it is kept if the new format can hold it. The list has to
    // be refilled before Push reads the marked codec.
    FillCodecs(format, marked_field(fCodecField, "codec"));
    Push();
}

// The start button is left out on purpose, as it has to stay usable for stopping. Quality and bit
// rate depend on the codec as well, so this has to run again after a codec change.
void RecordWindow::EnableSettings(bool enabled)
{
    const std::string codec = marked_field(fCodecField, "codec");
    fRecordBox->SetEnabled(enabled);
    fPathField->SetEnabled(enabled);
    fChooseButton->SetEnabled(enabled);
    fFormatField->SetEnabled(enabled);
    fCodecField->SetEnabled(enabled);
    // FFV1 is lossless; only H.264 takes a bit rate.
    fQualitySlider->SetEnabled(enabled && codec != "ffv1");
    fBitRateField->SetEnabled(enabled && codec == "libx264");
    fStreamBox->SetEnabled(enabled);
    fUrlField->SetEnabled(enabled);
    fStreamBitRateField->SetEnabled(enabled);
}

void RecordWindow::Refresh()
{
    // Runs at each tick and once from the constructor. It writes only to labels and enabled
    // states, never to the values in the controls, so it can't disturb what the user is typing.
    const RecordingStatus file = fRecorder->FileStatus();
    const RecordingStatus stream = fRecorder->StreamStatus();
    const bool recording = fRecorder->Recording();
    set_text(fFileState, file_state_text(file));
    set_text(fFileCounters, counters_text(file, ""));
    set_text(fStreamState, stream_state_text(stream));
    set_text(fStreamCounters, counters_text(stream, " sent"));
    set_text(fProblem, fRecorder->StartProblem());
    const char* label = recording ? "Stop" : "Start";
    if (std::string(label) != fStartButton->Label())
        fStartButton->SetLabel(label);
    EnableSettings(!recording);
}

void RecordWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kSettingChanged:
        Push();
        // Done at once and not left to the next refresh, so a newly chosen codec switches its
        // quality and bit rate controls straight away.
        EnableSettings(!fRecorder->Recording());
        break;
    case kFormatChosen: {
        const char* format = nullptr;
        if (message->FindString("format", &format) == B_OK)
            FormatChosen(format);
        break;
    }
    case kChooseFile:
        ChooseFile();
        break;
    case kFileChosen:
        FileChosen(message);
        break;
    case kStartStop: {
        // The settings go in before the toggle is sent, so a start uses what the controls show.
        // During a recording they are left alone and the message only asks for the stop.
        if (!fRecorder->Recording())
            Push();
        BMessage toggle(TC_TOGGLE_RECORDING);
        BMessenger(fRecorder).SendMessage(&toggle);
        break;
    }
    case kRefresh:
        Refresh();
        break;
    case kShow:
        // Show calls are counted, so an extra one on a visible window would unbalance the next
        // Hide.
        if (IsHidden())
            Show();
        Activate();
        break;
    case TC_APP_IS_QUITTING:
        // Has to be set before the quit request is handled, or QuitRequested would just hide the
        // window.
        fQuitting = true;
        PostMessage(B_QUIT_REQUESTED);
        BWindow::MessageReceived(message);
        break;
    default:
        BWindow::MessageReceived(message);
    }
}

// The close button and the application's shut-down both end up here, and fQuitting tells them
// apart. Returning false keeps the window alive, with its refresher running, for the next kShow.
bool RecordWindow::QuitRequested()
{
    if (fQuitting) {
        // Stops the ticks before the window goes, then reports it gone, matching the
        // TC_WINDOW_ADDED from the constructor.
        fRefresher.reset();
        be_app_messenger.SendMessage(TC_WINDOW_SUBTRACTED);
        return true;
    }
    if (!IsHidden())
        Hide();
    return false;
}
