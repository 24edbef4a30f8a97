/*
 * Drives the whole program through clicks, drags, keys and scripting messages, and compares
 * recorded frames with those the output was handed. Most helpers read state or positions under the
 * window's lock, act with it released and, where the effect takes time, poll for it with
 * WaitUntil. The helpers for controls work on app->recordWindow, so a test loads a show and opens
 * that window before using them. An ASSERT in a helper leaves only that helper, so a test that
 * must stop there has to check for the failure itself. The two functions at the end need no
 * running program: one looks for exact frames, the other for the closest run.
 */
#include "RecordingProgramSupport.h"

#include <cmath>
#include <cstring>

#include <AppDefs.h>
#include <Button.h>
#include <CheckBox.h>
#include <InterfaceDefs.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <StringView.h>
#include <TCPlugin.h>
#include <TextControl.h>

#include "ClipMaker.h"
#include "DropView.h"
#include "FilterListView.h"
#include "GraphicsPipeline.h"
#include "RecordWindow.h"
#include "Recorder.h"

namespace
{

// Both bits go with each shortcut key sent here, since Be API shortcuts are matched on
// B_COMMAND_KEY.
constexpr uint32 kCtrl = B_COMMAND_KEY | B_CONTROL_KEY;

// The centre of row `index` of the one open pop-up menu of `rows` rows.
BPoint popup_row(kit_private::HeadlessDisplay* screen, int32 index, int32 rows)
{
    for (const auto& info : screen->Windows()) {
        if (!info.visible || info.title != "menu")
            continue;
        // Takes all rows as equally tall inside a one-pixel border. With top 100, bottom 181 and 4
        // rows a row is 20 high, and index 1 gives y = 100 + 1 + 20 * 1.5 = 131.
        const float height = (info.frame.bottom - info.frame.top - 1) / float(rows);
        return BPoint(info.frame.left + 30,
                      std::floor(info.frame.top + 1 + height * (index + 0.5f)));
    }
    // No visible menu: callers test for a negative x before they click.
    return BPoint(-1, -1);
}

} // namespace

void RecordingProgramTest::SetUp()
{
    fDirectory = clipmaker::MakeTempDir("tc-record-");
    ASSERT_FALSE(fDirectory.empty());
    ProgramTest::SetUp();
}

void RecordingProgramTest::TearDown()
{
    // Capturing ends before the program is torn down, and the directory is removed last, once the
    // base class is done with the program.
    capture_end();
    ProgramTest::TearDown();
    capture_take();
    clipmaker::RemoveTree(fDirectory);
}

void RecordingProgramTest::LoadSource(const char* source)
{
    DragFromCatalogue(source, Centre(View()->sourceDrops[0]));
    // The drop is handled in the window's own thread, so its result is polled for, with the lock
    // held for each look at the views.
    ASSERT_TRUE(WaitUntil([&] {
        bool occupied = false;
        WithLock(app->mainWindow, [&] { occupied = View()->sourceDrops[0]->occupied; });
        return occupied;
    }));
}

void RecordingProgramTest::LoadShow(const char* output)
{
    LoadSource("Pattern Quick");
    DragFromCatalogue("Alpha Mixer", Centre(View()->mixerDrop));
    DragFromCatalogue("Invert Filter", Centre(View()->filterList));
    DragFromCatalogue(output, Centre(View()->outputDrop));
    // Wants exactly one filter, so the filter list has to be empty before this is called.
    ASSERT_TRUE(WaitUntil([&] {
        bool occupied = false;
        WithLock(app->mainWindow, [&] {
            occupied = View()->mixerDrop->occupied && View()->outputDrop->occupied &&
                       View()->filterList->CountItems() == 1;
        });
        return occupied;
    }));
    // The views and the pipeline are checked separately: a filled list alone does not show that
    // the filter's instance exists.
    ASSERT_TRUE(
        WaitUntil([&] { return app->pipeline->InstanceAt(TC_FILTER_PLUGIN, 0) != nullptr; }));
}

void RecordingProgramTest::OpenRecordWindow()
{
    ActivatePatchBay();
    BPoint title;
    int32 rows = 0;
    int32 row = -1;
    // Everything needed from the menu is read before it opens, and the clicks come after the lock
    // is released, leaving the window's thread free to handle them. A missing item leaves row at
    // -1, which the check below reports.
    WithLock(app->mainWindow, [&] {
        BMenuBar* bar = app->mainWindow->KeyMenuBar();
        BMenuItem* options = bar->ItemAt(1);
        rows = options->Submenu()->CountItems();
        row = options->Submenu()->IndexOf(
            options->Submenu()->FindItem("Record & Stream\xe2\x80\xa6"));
        BRect frame = bar->ConvertToScreen(options->Frame());
        title = BPoint(std::floor((frame.left + frame.right) / 2),
                       std::floor((frame.top + frame.bottom) / 2));
    });
    Click(title);
    ASSERT_GE(row, 0) << "the Options menu has no Record & Stream item";
    const BPoint item = popup_row(screen, row, rows);
    ASSERT_GE(item.x, 0) << "the Options menu did not open";
    Click(item);
    // The window may exist while still hidden, so finding its id is not enough; the visible flag
    // decides.
    ASSERT_TRUE(WaitUntil([&] {
        const kit_private::display_window_id id = screen->FindWindow("Record & Stream");
        for (const auto& info : screen->Windows())
            if (info.id == id)
                return info.visible;
        return false;
    }));
    Sync();
}

RecordWindow* RecordingProgramTest::Window() const
{
    return app->recordWindow;
}

void RecordingProgramTest::ActivateWindow(BWindow* window)
{
    const kit_private::display_window_id id = screen->FindWindow(window->Title());
    for (const auto& info : screen->Windows()) {
        if (info.id != id || info.active)
            continue;
        // An empty spot beside the window's first check box.
        Click(BPoint(info.frame.left + 300, info.frame.top + 14));
    }
}

void RecordingProgramTest::ClickControl(const char* name)
{
    // Has to come before the click on the control, which would otherwise be spent on activating
    // the window.
    ActivateWindow(Window());
    BView* view = FindView(Window(), name);
    ASSERT_NE(view, nullptr) << name;
    Click(Centre(view));
}

void RecordingProgramTest::TypeInto(const char* name, const std::string& text)
{
    auto* field = dynamic_cast<BTextControl*>(FindView(Window(), name));
    ASSERT_NE(field, nullptr) << name;
    ActivateWindow(Window());
    BRect box;
    WithLock(Window(), [&] { box = field->ConvertToScreen(field->TextFrame()); });
    Click(BPoint(std::floor((box.left + box.right) / 2), std::floor((box.top + box.bottom) / 2)));
    // Selects the old text so that what follows replaces it. For an empty text there is nothing to
    // commit, and a backspace deletes the selection instead.
    screen->TypeKey("a", kCtrl);
    if (text.empty())
        screen->TypeKey("\b");
    else
        screen->CommitText(text.c_str());
    // Tab leaves the field, which sends what was typed.
    screen->TypeKey("\t");
    Sync();
}

void RecordingProgramTest::Choose(const char* menuField, const char* label)
{
    auto* field = dynamic_cast<BMenuField*>(FindView(Window(), menuField));
    ASSERT_NE(field, nullptr) << menuField;
    ActivateWindow(Window());
    BPoint box;
    int32 index = -1;
    int32 rows = 0;
    WithLock(Window(), [&] {
        BRect frame = field->ConvertToScreen(field->MenuFrame());
        box = BPoint(std::floor((frame.left + frame.right) / 2),
                     std::floor((frame.top + frame.bottom) / 2));
        rows = field->Menu()->CountItems();
        // Without a break, the last of several items with the same label is chosen.
        for (int32 i = 0; i < rows; i++)
            if (std::strcmp(field->Menu()->ItemAt(i)->Label(), label) == 0)
                index = i;
    });
    ASSERT_GE(index, 0) << "no item " << label << " in " << menuField;
    Click(box);
    const BPoint row = popup_row(screen, index, rows);
    ASSERT_GE(row.x, 0) << menuField << " did not open";
    Click(row);
    // Reads the label back, so that a click that landed on a neighbouring row fails here and not
    // later in the test.
    std::string shown;
    WithLock(Window(), [&] { shown = field->MenuLabel(); });
    ASSERT_EQ(shown, label);
}

// Gives an empty string also when the name is unknown or the view is none of these three kinds.
// The text is copied while the lock is held, as the view may change it afterwards.
std::string RecordingProgramTest::Text(const char* name)
{
    std::string text;
    WithLock(Window(), [&] {
        BView* view = Window()->FindView(name);
        if (auto* line = dynamic_cast<BStringView*>(view))
            text = line->Text();
        else if (auto* field = dynamic_cast<BTextControl*>(view))
            text = field->Text();
        else if (auto* button = dynamic_cast<BButton*>(view))
            text = button->Label();
    });
    return text;
}

// False also stands for a name that is not found or is not a control.
bool RecordingProgramTest::Enabled(const char* name)
{
    bool enabled = false;
    WithLock(Window(), [&] {
        if (auto* control = dynamic_cast<BControl*>(Window()->FindView(name)))
            enabled = control->IsEnabled();
    });
    return enabled;
}

void RecordingProgramTest::PressCtrlR(BWindow* window)
{
    // Keys go to the active window, so the one meant is brought forward first.
    if (window == app->mainWindow)
        ActivatePatchBay();
    else
        ActivateWindow(window);
    screen->TypeKey("r", kCtrl);
    Sync();
}

BMessage RecordingProgramTest::ScriptRequest(uint32 what, const char* property, const char* view,
                                             const char* window)
{
    // Specifiers are resolved from the last one added back to the first: the application finds the
    // window, the window the view, and the view the property. Another order would ask the wrong
    // object.
    BMessage request(what);
    request.AddSpecifier(property);
    request.AddSpecifier("View", view);
    request.AddSpecifier("Window", window);
    return request;
}

BMessage RecordingProgramTest::Ask(BMessage request)
{
    BMessage reply;
    // Blocks until the reply comes, so the caller must not hold the lock of the window asked,
    // which needs it to answer.
    EXPECT_EQ(be_app_messenger.SendMessage(&request, &reply), B_OK);
    // Starts as an error, so a reply without the field fails both checks.
    int32 error = B_ERROR;
    EXPECT_EQ(reply.FindInt32("error", &error), B_OK);
    const char* why = "";
    reply.FindString("message", &why);
    EXPECT_EQ(error, B_OK) << why;
    return reply;
}

void RecordingProgramTest::ScriptValue(const char* view, int32 value, const char* window)
{
    BMessage request = ScriptRequest(B_SET_PROPERTY, "Value", view, window);
    request.AddInt32("data", value);
    Ask(request);
}

void RecordingProgramTest::ScriptValue(const char* view, const char* value, const char* window)
{
    BMessage request = ScriptRequest(B_SET_PROPERTY, "Value", view, window);
    request.AddString("data", value);
    Ask(request);
}

int32 RecordingProgramTest::ScriptedInt(const char* property, const char* view)
{
    // Stays -1 if the reply has no int32 result, besides the failed expectation.
    int32 value = -1;
    EXPECT_EQ(Ask(ScriptRequest(B_GET_PROPERTY, property, view)).FindInt32("result", &value), B_OK);
    return value;
}

bool RecordingProgramTest::ScriptedBool(const char* property, const char* view)
{
    bool value = false;
    EXPECT_EQ(Ask(ScriptRequest(B_GET_PROPERTY, property, view)).FindBool("result", &value), B_OK);
    return value;
}

void RecordingProgramTest::ExpectShowGoesOn()
{
    const size_t before = capture_count();
    EXPECT_TRUE(WaitUntil([&] { return capture_count() >= before + 10; })) << "the show stalled";
}

RecordingStatus RecordingProgramTest::FileStatus() const
{
    return app->recorder->FileStatus();
}

RecordingStatus RecordingProgramTest::StreamStatus() const
{
    return app->recorder->StreamStatus();
}

// True also when the phase is kFailed, which saves waiting out the time-out; the caller has to
// look at the status to tell the two apart.
bool RecordingProgramTest::WaitForFrames(bool stream, int64 frames, bigtime_t timeoutUs)
{
    return WaitUntil(
        [&] {
            const RecordingStatus status = stream ? StreamStatus() : FileStatus();
            return status.framesWritten >= frames || status.phase == RecordingStatus::kFailed;
        },
        timeoutUs);
}

// Sees only the phase at each check, so one that is entered and left between two checks is missed.
// A failure does not end the wait early, unless kFailed is what is waited for.
bool RecordingProgramTest::WaitForPhase(bool stream, RecordingStatus::Phase phase,
                                        bigtime_t timeoutUs)
{
    return WaitUntil([&] { return (stream ? StreamStatus() : FileStatus()).phase == phase; },
                     timeoutUs);
}

// Tries each captured frame as the place of the first recorded one, then looks for every later
// frame beyond the previous match, skipping at most `dropped` frames in total. Recorded A C D
// against captured X A B C D fits with dropped = 1: A is at 1, C at 3 after skipping B, D at 4.
// With dropped = 0 it fails at C.
std::string match_output_frames(const std::vector<std::vector<uint8_t>>& recorded,
                                const std::vector<CapturedFrame>& captured, int64 dropped)
{
    if (recorded.empty())
        return "nothing was recorded";
    auto same = [](const std::vector<uint8_t>& a, const CapturedFrame& b) {
        if (a.size() != b.pixels.size())
            return false;
        // The fourth byte carries no colour.
        for (size_t p = 0; p < a.size(); p += 4)
            if (std::memcmp(&a[p], &b.pixels[p], 3) != 0)
                return false;
        return true;
    };
    // Adding on the left avoids an unsigned subtraction that would wrap when fewer frames were
    // captured than recorded.
    for (size_t start = 0; start + recorded.size() <= captured.size(); start++) {
        if (!same(recorded[0], captured[start]))
            continue;
        size_t at = start;
        int64 left = dropped;
        size_t i = 1;
        for (; i < recorded.size(); i++) {
            // The earliest match is the right one to take: it keeps the frames skipped so far as
            // few as possible, leaving the most of the allowance for the rest.
            size_t next = at + 1;
            while (next < captured.size() && int64(next - at - 1) <= left &&
                   !same(recorded[i], captured[next]))
                next++;
            if (next >= captured.size() || int64(next - at - 1) > left)
                break;
            left -= int64(next - at - 1);
            at = next;
        }
        if (i == recorded.size())
            return "";
    }
    // Where the best run breaks tells what went wrong.
    size_t best = 0;
    size_t bestStart = 0;
    // Counts unbroken runs from the first recorded frame, with no allowance for drops. In the
    // example above this reports a run of 1 from output frame 1 of 5.
    for (size_t start = 0; start < captured.size(); start++) {
        size_t i = 0;
        while (i < recorded.size() && start + i < captured.size() &&
               same(recorded[i], captured[start + i]))
            i++;
        if (i > best) {
            best = i;
            bestStart = start;
        }
    }
    return "of " + std::to_string(recorded.size()) +
           " recorded frames, the longest run of output frames is " + std::to_string(best) +
           " (from output frame " + std::to_string(bestStart) + " of " +
           std::to_string(captured.size()) + ")";
}

// Sums the squared colour differences for each possible start and keeps the smallest; on a tie the
// earliest start wins. An empty `recorded` gives 0.
ptrdiff_t best_fitting_run(const std::vector<std::vector<uint8_t>>& recorded,
                           const std::vector<CapturedFrame>& captured)
{
    ptrdiff_t first = -1;
    double closest = INFINITY;
    for (size_t start = 0; start + recorded.size() <= captured.size(); start++) {
        // Squared, so that a sharp edge one pixel off outweighs the coding's
        // noise over smooth parts.
        double error = 0;
        // Errors only grow, so a start that has reached the best sum so far cannot win and is
        // given up.
        for (size_t i = 0; i < recorded.size() && error < closest; i++) {
            const std::vector<uint8_t>& frame = recorded[i];
            const std::vector<uint8>& output = captured[start + i].pixels;
            if (output.size() != frame.size()) {
                // An infinite error is never below `closest`, so a run holding a frame of another
                // size is never chosen; if all are like that the result is -1.
                error = INFINITY;
                break;
            }
            for (size_t p = 0; p < frame.size(); p++) {
                const double d = double(frame[p]) - double(output[p]);
                // Leaves out every fourth byte, which holds no colour. One value off by 100 adds
                // 10000, as much as ten thousand values off by 1.
                error += (p & 3) == 3 ? 0 : d * d;
            }
        }
        if (error < closest) {
            closest = error;
            first = ptrdiff_t(start);
        }
    }
    return first;
}
