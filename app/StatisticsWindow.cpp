/*
 * Shows the pipeline's counters as six rows of label and value. The constructor builds the rows,
 * fills them once and starts a runner whose messages make the window's own thread read the
 * counters again. Value turns one set of figures into the text of a row, and Refresh copies those
 * texts into the views.
 */
#include "StatisticsWindow.h"

#include <cstdio>

#include <Message.h>
#include <MessageRunner.h>
#include <StringView.h>

#include "StatisticsValue.h"

namespace
{

constexpr uint32 kRefresh = 'strf';
constexpr float kRowHeight = 18;
constexpr float kWidth = 260;
constexpr float kLabelWidth = 150;

// Row order is shared by these labels, kValueNames and the cases of Value: a new or moved row must
// change in all three, and kRows with them.
const char* const kLabels[StatisticsWindow::kRows] = {
    "Output frame rate", "Frames made",         "Ticks skipped (late)",
    "Frames dropped",    "Source 1 frame rate", "Source 2 frame rate",
};

std::string rate(double framesPerSecond)
{
    char text[32];
    snprintf(text, sizeof text, "%.2f fps", framesPerSecond);
    return text;
}

std::string count(uint64 value)
{
    return std::to_string(value);
}

// A source's rate is formatted only once its seen flag is set; before that a dash keeps it apart
// from a true 0.00 fps.
std::string source_rate(const FrameStatistics::Source& source)
{
    // A source the pipeline has not seen a timeline of has no rate to show.
    return source.seen ? rate(source.rate) : "-";
}

} // namespace

const char* const StatisticsWindow::kValueNames[kRows] = {
    "outputrate", "framesmade", "ticksskipped", "framesdropped", "source1rate", "source2rate",
};

StatisticsWindow::StatisticsWindow(BPoint where, std::shared_ptr<const FrameCounters> counters)
    : BWindow(BRect(where.x, where.y, where.x + kWidth, where.y + kRows * kRowHeight + 10),
              "Statistics", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
              B_NOT_ZOOMABLE | B_NOT_RESIZABLE, B_CURRENT_WORKSPACE),
      fCounters(std::move(counters)), fValues{}, fRefresher(nullptr)
{
    BView* background = new BView(Bounds(), "statistics", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    background->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    AddChild(background);
    // Rows are 18 apart from 5 down: row 2 starts at 5 + 2 * 18 = 41 and ends at 57, which leaves
    // a gap of 2 before row 3.
    for (int32 row = 0; row < kRows; row++) {
        const float top = 5 + row * kRowHeight;
        background->AddChild(new BStringView(BRect(8, top, kLabelWidth, top + kRowHeight - 2),
                                             "label", kLabels[row]));
        fValues[row] = new StatisticsValue(
            BRect(kLabelWidth + 4, top, kWidth - 8, top + kRowHeight - 2), kValueNames[row]);
        background->AddChild(fValues[row]);
    }
    // Fills the values before the window is first shown, so it doesn't open with empty rows.
    Refresh();
    BMessage refresh(kRefresh);
    fRefresher = new BMessageRunner(BMessenger(this), &refresh, kRefreshUs);
    Show();
}

StatisticsWindow::~StatisticsWindow()
{
    delete fRefresher;
}

std::string StatisticsWindow::Value(const FrameStatistics& statistics, int32 row)
{
    switch (row) {
    case 0:
        return rate(statistics.outputRate);
    case 1:
        return count(statistics.framesMade);
    case 2:
        return count(statistics.ticksSkipped);
    case 3:
        return count(statistics.framesDropped);
    case 4:
        return source_rate(statistics.sources[0]);
    case 5:
        return source_rate(statistics.sources[1]);
    default:
        return "";
    }
}

void StatisticsWindow::Refresh()
{
    // One read serves all rows, so they show the same set of figures.
    const FrameStatistics statistics = fCounters->Read();
    for (int32 row = 0; row < kRows; row++) {
        const std::string text = Value(statistics, row);
        // Setting an unchanged text would redraw the view four times a second for nothing.
        if (text != fValues[row]->Text())
            fValues[row]->SetText(text.c_str());
    }
}

void StatisticsWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kRefresh:
        Refresh();
        break;
    case kOpen:
        Activate();
        break;
    default:
        BWindow::MessageReceived(message);
    }
}
