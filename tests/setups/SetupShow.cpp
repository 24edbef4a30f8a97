/*
 * Builds a show in the running program as a user would, with drags, clicks and keys, and reads
 * back what the program then holds, so that a show can be compared before and after saving. SetUp
 * makes the clips and a home folder before the program starts; Restart starts the program again on
 * the same folder. The steps wait until the windows show their result, since the windows work in
 * their own threads.
 */
#include "SetupShow.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <Alert.h>
#include <AppDefs.h>
#include <Bitmap.h>
#include <Button.h>
#include <InputDefs.h>
#include <ListView.h>
#include <PictureButton.h>
#include <TCPlugin.h>
#include <TextControl.h>

#include "ClipMaker.h"
#include "DropView.h"
#include "FilterListView.h"
#include "GraphicsPipeline.h"
#include "MainWindow.h"
#include "PluginUIWindow.h"
#include "private/FileListView.h"

namespace
{

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Boils a scripting reply down to a word: error for a refusal, none without a result, then the
// number or the text, and ? for another type. A missing control thus still takes its place in the
// state.
std::string describe(const BMessage& reply)
{
    int32 error = B_OK;
    reply.FindInt32("error", &error);
    if (error != B_OK)
        return "error";
    type_code type;
    if (reply.GetInfo("result", &type) != B_OK)
        return "none";
    int32 number;
    if (reply.FindInt32("result", &number) == B_OK)
        return std::to_string(number);
    const char* text;
    if (reply.FindString("result", &text) == B_OK)
        return text;
    return "?";
}

} // namespace

// The order matters: HOME and the pattern setting are changed before ProgramTest::SetUp, so that
// the program finds them when it starts. The old HOME is kept for TearDown.
void SetupShow::SetUp()
{
    home = clipmaker::MakeTempDir("tc-setups");
    clipsFolder = home + "/clips";
    mkdir(clipsFolder.c_str(), 0755);
    std::string error;
    clipmaker::ClipSpec spec;
    spec.name = "numbered";
    spec.extension = "mp4";
    spec.encoder = {"-c:v", "libx264", "-g", "10", "-pix_fmt", "yuv420p"};
    spec.frames = 40;
    ASSERT_TRUE(clipmaker::MakeClip(clipsFolder, spec, &movie, &error)) << error;
    spec.name = "still";
    spec.frames = 1;
    ASSERT_TRUE(clipmaker::MakeClip(clipsFolder, spec, &still, &error)) << error;
    if (const char* was = getenv("HOME"))
        savedHome = was;
    setenv("HOME", home.c_str(), 1);
    // One pattern frame only, so the output picture stays the same.
    setenv("TC_PATTERN_PERIOD_US", "1000000000", 1);
    ProgramTest::SetUp();
}

void SetupShow::TearDown()
{
    ProgramTest::TearDown();
    unsetenv("TC_PATTERN_PERIOD_US");
    if (!savedHome.empty())
        setenv("HOME", savedHome.c_str(), 1);
    clipmaker::RemoveTree(home);
}

// Calls ProgramTest's TearDown and SetUp, not the ones of this class, so the home folder, the
// clips and the saved set-up outlive the program.
void SetupShow::Restart()
{
    ProgramTest::TearDown();
    // A promise can be fulfilled once, so the next run needs a fresh one.
    release = std::promise<void>();
    finished = false;
    app = nullptr;
    ProgramTest::SetUp();
}

int32 SetupShow::FilterRows()
{
    int32 rows = 0;
    WithLock(app->mainWindow, [&] { rows = app->mainWindow->mainView->filterList->CountItems(); });
    return rows;
}

// Waits for the count to grow by one, from 1 to 2 for instance. A failed ASSERT leaves this method
// but not its caller.
void SetupShow::AddFilter(const char* name)
{
    const int32 before = FilterRows();
    DragFromCatalogue(name, Centre(app->mainWindow->mainView->filterList));
    ASSERT_TRUE(WaitUntil([&] { return FilterRows() == before + 1; })) << name;
}

// Counts the taken source places without saying which: one taken and one free is 1. The conditions
// are checked under one lock, so they describe the same moment.
bool SetupShow::PatchBayHolds(int32 sources, bool mixer, int32 filters)
{
    MainWindow::MainView* view = app->mainWindow->mainView;
    return WaitUntil([&] {
        bool holds = false;
        WithLock(app->mainWindow, [&] {
            holds = int32(view->sourceDrops[0]->occupied) + int32(view->sourceDrops[1]->occupied) ==
                        sources &&
                    view->mixerDrop->occupied == mixer && view->filterList->CountItems() == filters;
        });
        return holds;
    });
}

BWindow* SetupShow::WindowTitled(const char* title)
{
    const std::vector<BWindow*> found = kit_private::windows_titled(title);
    return found.empty() ? nullptr : found.front();
}

// Waits until the window is both shown and holding viewInside. Null comes back for a missing
// button; a window that does not appear fails the test but is still returned.
BWindow* SetupShow::ShowSettings(const char* button, BWindow* window, const char* viewInside)
{
    ActivatePatchBay();
    BView* ui = app->mainWindow->FindView(button);
    EXPECT_NE(ui, nullptr) << button;
    if (ui == nullptr)
        return nullptr;
    Click(Centre(ui));
    EXPECT_TRUE(WaitUntil([&] {
        bool shown = false;
        WithLock(window, [&] { shown = !window->IsHidden() && window->FindView(viewInside); });
        return shown;
    })) << button;
    Sync();
    return window;
}

// Aims 20 pixels in from the row's left edge and halfway down, in whole pixels: a row from 18 to
// 35 has its middle at 26.5 and gives 26.
BPoint SetupShow::RowPoint(BListView* list, int32 row)
{
    BPoint point;
    WithLock(list->Window(), [&] {
        BRect frame = list->ConvertToScreen(list->ItemFrame(row));
        point = BPoint(std::floor(frame.left + 20), std::floor((frame.top + frame.bottom) / 2));
    });
    return point;
}

// The row is clicked first, because the button shows the settings of the selected filter.
void SetupShow::ShowFilterSettings(int32 row)
{
    ActivatePatchBay();
    Click(RowPoint(app->mainWindow->mainView->filterList, row));
    Click(Centre(app->mainWindow->FindView("filterui")));
    BWindow* window = app->mainWindow->filterUIWindow;
    // A filter without a settings view leaves the window hidden.
    WaitUntil(
        [&] {
            bool shown = false;
            WithLock(window, [&] { shown = !window->IsHidden(); });
            return shown;
        },
        2000000);
    Sync();
}

// Specifiers are resolved from the last one added, so the window first finds the view, which then
// answers for the property. Call it without holding the window's lock: the window's thread needs
// that lock to handle the message, and the call would wait out its ten seconds.
BMessage SetupShow::Get(BWindow* window, const char* property, const char* view)
{
    BMessage request(B_GET_PROPERTY);
    request.AddSpecifier(property);
    if (view != nullptr)
        request.AddSpecifier("View", view);
    BMessage reply;
    EXPECT_EQ(BMessenger(window).SendMessage(&request, &reply, 10000000, 10000000), B_OK);
    return reply;
}

void SetupShow::BuildShow()
{
    MainWindow::MainView* view = app->mainWindow->mainView;
    DragFromCatalogue("Pattern Quick", Centre(view->sourceDrops[0]));
    DragFromCatalogue("Movie Looper", Centre(view->sourceDrops[1]));
    DragFromCatalogue("Alpha Mixer", Centre(view->mixerDrop));
    ASSERT_TRUE(PatchBayHolds(2, true, 0));
    AddFilter("Invert Filter");
    AddFilter("Channel Whacker Filter");
    AddFilter("Invert Filter");

    BWindow* looper = ShowSettings("source2ui", app->mainWindow->sourceUIWindows[1], "cliplist");
    ASSERT_NE(looper, nullptr);
    auto* clips = dynamic_cast<BListView*>(looper->FindView("cliplist"));
    // Two files in one drop must give two rows; the clicks below rely on the movie being row 0 and
    // the still row 1.
    screen->DropFiles(Centre(clips), {movie, still});
    Sync();
    ASSERT_TRUE(WaitUntil([&] {
        int32 rows = 0;
        WithLock(looper, [&] { rows = clips->CountItems(); });
        return rows == 2;
    }));
    // The movie: Backwards, its start and end knobs dragged inwards.
    Click(RowPoint(clips, 0));
    Click(Centre(looper->FindView("radio2")));
    BView* indicator = looper->FindView("vidpos");
    const BRect bar = ScreenFrame(indicator);
    const float middle = std::floor((bar.top + bar.bottom) / 2);
    // Grabs each knob 3 pixels inside its end of the bar and drags it inwards: from 3 to 20 on the
    // left, from 3 to 25 on the right.
    Drag(BPoint(bar.left + 3, middle), BPoint(bar.left + 20, middle));
    Drag(BPoint(bar.right - 3, middle), BPoint(bar.right - 25, middle));
    // The still plays.
    Click(RowPoint(clips, 1));

    BWindow* mixer = ShowSettings("mixerui", app->mainWindow->mixerUIWindow, "alpha");
    ASSERT_NE(mixer, nullptr);
    const BRect slider = ScreenFrame(mixer->FindView("alpha"));
    // Four fifths along the slider: with the left edge at 100 and a width of 200, x is 260.
    Click(BPoint(std::floor(slider.left + slider.Width() * 0.8f),
                 std::floor((slider.top + slider.bottom) / 2)));

    ShowFilterSettings(1);
    BWindow* filters = app->mainWindow->filterUIWindow;
    const BRect green = ScreenFrame(filters->FindView("green"));
    Click(BPoint(std::floor(green.left + green.Width() * 0.3f),
                 std::floor(green.top + green.Height() * 0.6f)));
    Sync();
}

// Turns the show into strings in a fixed order, so that two states can be compared. It is no
// passive look: it opens settings windows and changes the selected filter on the way.
ShowState SetupShow::ReadState()
{
    ShowState state;
    MainWindow::MainView* view = app->mainWindow->mainView;
    bool mixer = false;
    bool looper = false;
    // The lock is let go before the settings windows are opened below, because those steps need
    // the main window to react to clicks.
    WithLock(app->mainWindow, [&] {
        mixer = view->mixerDrop->occupied;
        looper = view->sourceDrops[1]->occupied;
        for (DropView* slot :
             {view->sourceDrops[0], view->sourceDrops[1], view->mixerDrop, view->outputDrop})
            state.slots.push_back(std::string(slot->Name()) +
                                  (slot->occupied ? " taken" : " empty"));
        for (BPictureButton* button :
             {view->start1Button, view->stop1Button, view->start2Button, view->stop2Button})
            state.slots.push_back(std::string(button->Name()) + " " +
                                  std::to_string(button->Value()) +
                                  (button->IsEnabled() ? "" : " disabled"));
        for (int32 i = 0; i < view->filterList->CountItems(); i++)
            state.filterRows.push_back(
                static_cast<BStringItem*>(view->filterList->ItemAt(i))->Text());
    });

    if (BWindow* window =
            mixer ? ShowSettings("mixerui", app->mainWindow->mixerUIWindow, "alpha") : nullptr)
        state.values.push_back("alpha " + describe(Get(window, "Value", "alpha")));
    for (int32 row = 0; row < int32(state.filterRows.size()); row++) {
        ShowFilterSettings(row);
        BWindow* filters = app->mainWindow->filterUIWindow;
        for (const char* slider : {"red", "green", "blue"})
            state.values.push_back(std::to_string(row) + " " + slider + " " +
                                   describe(Get(filters, "Value", slider)));
    }
    if (BWindow* settings =
            looper ? ShowSettings("source2ui", app->mainWindow->sourceUIWindows[1], "cliplist")
                   : nullptr) {
        for (const char* radio : {"radio1", "radio2", "radio3"})
            state.values.push_back(std::string(radio) + " " +
                                   describe(Get(settings, "Value", radio)));
        BMessage reply = Get(settings, "Clips", "uiview");
        BMessage clips;
        EXPECT_EQ(reply.FindMessage("result", &clips), B_OK);
        BMessage clip;
        for (int32 i = 0; clips.FindMessage("clip", i, &clip) == B_OK; i++) {
            entry_ref ref;
            int64 start = -1, end = -1;
            int32 direction = -1;
            clip.FindRef("file", &ref);
            clip.FindInt64("start", &start);
            clip.FindInt64("end", &end);
            clip.FindInt32("direction", &direction);
            state.clips.push_back(ref.Path() + " " + std::to_string(start) + "-" +
                                  std::to_string(end) + " dir " + std::to_string(direction));
        }
        int32 playing = -2;
        clips.FindInt32("playing", &playing);
        state.clips.push_back("playing " + std::to_string(playing));
    }
    return state;
}

// Samples the output until two samples in a row are equal and not all zero. If that does not
// happen in time, the last sample comes back, which may be black or empty, so the caller has to
// judge it.
std::vector<uint8> SetupShow::OutputPicture()
{
    auto picture = [&] {
        // Copied under the pipeline's lock. Without the lock or a bitmap the result is empty,
        // which does not count as steady.
        std::vector<uint8> bytes;
        if (app->pipeline->Lock()) {
            if (BBitmap* bitmap = app->pipeline->outputBitmap) {
                const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
                bytes.assign(bits, bits + bitmap->BitsLength());
            }
            app->pipeline->Unlock();
        }
        return bytes;
    };
    std::vector<uint8> last;
    WaitUntil([&] {
        std::vector<uint8> now = picture();
        // Black is what the output holds before the sources' frames arrive.
        const bool steady = !now.empty() && now == last &&
                            std::count(now.begin(), now.end(), 0) != std::ptrdiff_t(now.size());
        last = std::move(now);
        snooze(50000);
        return steady;
    });
    return last;
}

// Enter accepts the name the panel offers. The wait ends once the file exists, so over an earlier
// save it ends at once; WaitForKeeper is the step that follows the work itself.
std::string SetupShow::SaveWithPanel()
{
    ActivatePatchBay();
    screen->TypeKey("s", B_COMMAND_KEY | B_SHIFT_KEY);
    Sync();
    BWindow* panel = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
        panel = WindowTitled("Save");
        bool shown = false;
        if (panel != nullptr)
            WithLock(panel, [&] { shown = !panel->IsHidden(); });
        return shown;
    }));
    Sync();
    screen->TypeKey("\n");
    Sync();
    const std::string path = home + "/Show.tcsetup";
    EXPECT_TRUE(WaitUntil([&] { return exists(path); })) << "nothing was saved";
    return path;
}

void SetupShow::OpenWithPanel(const std::string& leaf)
{
    ActivatePatchBay();
    screen->TypeKey("o", B_COMMAND_KEY);
    Sync();
    BWindow* panel = nullptr;
    kit_private::FileListView* files = nullptr;
    // Waits for the name to be listed, not just for the panel. ASSERT leaves the method if it does
    // not appear, so the search below starts from a name that was found.
    ASSERT_TRUE(WaitUntil([&] {
        panel = WindowTitled("Open");
        if (panel == nullptr)
            return false;
        int32 row = -1;
        WithLock(panel, [&] {
            files = dynamic_cast<kit_private::FileListView*>(panel->FindView("files"));
            if (files == nullptr || panel->IsHidden())
                return;
            for (size_t i = 0; i < files->Entries().size(); i++)
                if (files->Entries()[i].name == leaf)
                    row = int32(i);
        });
        return row >= 0;
    })) << leaf
        << " is not listed";
    BPoint where;
    WithLock(panel, [&] {
        int32 row = 0;
        while (files->Entries()[row].name != leaf)
            row++;
        BRect frame = files->RowFrame(row);
        where = files->ConvertToScreen(BPoint(frame.left + 40, (frame.top + frame.bottom) / 2));
    });
    Click(where);
    screen->TypeKey("\n");
    Sync();
}

// A looper handles its messages in order, so an answer shows that what was queued before the
// question is done. The main window is asked first: a command it passes on then lies in the
// keeper's queue before the keeper is asked.
void SetupShow::WaitForKeeper()
{
    Sync();
    for (BMessenger target :
         {BMessenger(app->mainWindow), app->mainWindow->SetupKeeperMessenger()}) {
        BMessage request(B_GET_PROPERTY);
        request.AddSpecifier("Name");
        BMessage reply;
        EXPECT_EQ(target.SendMessage(&request, &reply), B_OK);
    }
    Sync();
}

// Gives null when no alert comes, but after the full wait, so a test that expects none pays for it
// in time.
BWindow* SetupShow::SetupAlert()
{
    BWindow* found = nullptr;
    WaitUntil(
        [&] {
            found = WindowTitled("Set-up");
            return found != nullptr;
        },
        10000000);
    return found;
}

// A null window, or one that is no BAlert, gives an empty text, as the cast yields null for both.
std::string SetupShow::AlertText(BWindow* alert)
{
    std::string text;
    if (auto* a = dynamic_cast<BAlert*>(alert))
        WithLock(a, [&] { text = a->Text(); });
    return text;
}

// The request to quit is sent without awaiting an answer; the wait ends when no window has that
// title any more.
void SetupShow::DismissAlert(BWindow* alert)
{
    BMessenger(alert).SendMessage(B_QUIT_REQUESTED);
    WaitUntil([&] { return WindowTitled("Set-up") == nullptr; });
}
