// The movie looper's settings view and its position bar: geometry, reports,
// keys, drawing, dropped files, the drop highlight and choosing clips.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <utility>

#include "AppDefs.h"
#include "Bitmap.h"
#include "ClipMaker.h"
#include "ControlsTestSupport.h"
#include "InterfaceDefs.h"
#include "ListItem.h"
#include "Locker.h"
#include "MovieLooperUI.h"
#include "RadioButton.h"
#include "StringView.h"

namespace {

using Indicator = MovieLooperUI::PositionIndicator;

// The indicator's parent: records the points it is told about.
class PointsParent : public BView {
public:
    PointsParent() : BView(BRect(0, 0, 199, 99), "parent", B_FOLLOW_ALL_SIDES, B_WILL_DRAW) {}
    void MessageReceived(BMessage* message) override
    {
        // Messages without a "where" are dropped. What remains is the message code, 'sspt' for the
        // start point and 'sept' for the end point, with the frame it carries.
        int64 where;
        if (message->FindInt64("where", &where) == B_OK)
            reports.emplace_back(message->what, where);
    }
    std::vector<std::pair<uint32, int64>> reports;
};

// The bar sits in a parent that has no window and no message loop. The tests compare the reports
// right after a call, so they rely on the bar handing its messages to the parent directly.
class IndicatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This frame is 94.5 wide, the number behind the knob positions in the tests: the start
        // knob rests at 3 and the end knob at 94.5 - 3 = 91.5, which leaves 88.5 pixels for the
        // clip's length.
        indicator = new Indicator(BRect(5, 5, 99.5, 19), "vidpos");
        parent.AddChild(indicator);
    }
    // The hook is global. Left in place, it would go on feeding gModifiers to later tests in this
    // process.
    void TearDown() override { kit_private::set_modifiers_hook(nullptr); }

    PointsParent parent;
    Indicator* indicator;
};

// The hook is a plain function without an object to read from, so the keys it reports as held are
// kept in a global.
uint32 gModifiers = 0;
uint32 TestModifiers()
{
    return gModifiers;
}

TEST_F(IndicatorTest, NewClipSpansTheWholeBar)
{
    EXPECT_EQ(indicator->StartX(), 3.0f);
    EXPECT_EQ(indicator->EndX(), 94.5f - 3.0f);
    indicator->SetLength(100, 4000000);
    indicator->SetStartWithRedraw(0);
    indicator->SetEndWithRedraw(100);
    EXPECT_EQ(indicator->StartX(), 3.0f);
    EXPECT_FLOAT_EQ(indicator->EndX(), 91.5f);
    // Both setters with redraw report to the parent, and SetLength adds no report of its own.
    EXPECT_EQ(parent.reports, (std::vector<std::pair<uint32, int64>>{{'sspt', 0}, {'sept', 100}}));
}

TEST_F(IndicatorTest, FramesAndKnobsMapBothWays)
{
    indicator->SetLength(100, 4000000);
    indicator->SetEndWithRedraw(100);
    indicator->SetStartWithRedraw(50);
    // Frame 50 of 100 lies at 3 + 50 / 100 * 88.5 = 47.25.
    EXPECT_FLOAT_EQ(indicator->StartX(), 47.25f);
    indicator->SetStartWithRedraw(0);
    parent.reports.clear();
    // A press on a knob picks which one the following moves drag; x = 3 is where the start knob
    // rests.
    indicator->MouseDown(BPoint(3, 7));
    indicator->MouseMoved(BPoint(47.25f, 7), B_INSIDE_VIEW, nullptr);
    EXPECT_EQ(indicator->Start(), 50);
    EXPECT_FLOAT_EQ(indicator->StartX(), 47.25f);
    // Below 3, or within five pixels of the end knob: the knob stays.
    indicator->MouseMoved(BPoint(2, 7), B_INSIDE_VIEW, nullptr);
    // 88 is only 3.5 pixels short of the end knob at 91.5, so this move is refused just like the
    // one before it.
    indicator->MouseMoved(BPoint(88, 7), B_INSIDE_VIEW, nullptr);
    EXPECT_FLOAT_EQ(indicator->StartX(), 47.25f);
    indicator->MouseUp(BPoint(88, 7));
    // The button is up, so this move must drag nothing.
    indicator->MouseMoved(BPoint(30, 7), B_INSIDE_VIEW, nullptr);
    EXPECT_EQ(indicator->Start(), 50);
    // The drag made several moves but yields a single report, the frame it ended on.
    EXPECT_EQ(parent.reports, (std::vector<std::pair<uint32, int64>>{{'sspt', 50}}));

    indicator->MouseDown(BPoint(91.5f, 7));
    indicator->MouseMoved(BPoint(70, 7), B_INSIDE_VIEW, nullptr);
    // (70 - 3) / 88.5 * 100 is 75.7, rounded down to frame 75. The knob stays under the pointer at
    // 70 and does not snap to 69.375, where frame 75 would lie.
    EXPECT_EQ(indicator->End(), (int64)std::floor((70 - 3) / 88.5 * 100));
    EXPECT_EQ(indicator->EndX(), 70.0f);
    indicator->MouseUp(BPoint(70, 7));

    indicator->SetPosition(50);
    // The position line has a scale of its own, starting at 1 and 90.5 pixels long, and lands on a
    // whole pixel: 1 + 0.5 * 90.5 = 46.25 becomes 46.
    EXPECT_EQ(indicator->PositionX(), std::floor(1 + 0.5f * 90.5f));
    indicator->SetPosition(0);
    EXPECT_EQ(indicator->PositionX(), 1.0f);
    // Beyond the length of 100, so the position keeps its last value. Frame 0 was accepted
    // although it lies before the start point of 50; the position is not held between the points.
    indicator->SetPosition(101);
    EXPECT_EQ(indicator->Position(), 0);
}

TEST_F(IndicatorTest, KnobsSetFromCodeKeepTheirSpacing)
{
    indicator->SetLength(100, 4000000);
    indicator->SetEndWithRedraw(3);
    // Frame 3 would lie at 3 + 0.03 * 88.5 = 5.655, too close to the start knob at 3, so the end
    // knob is pushed out to five pixels from it.
    EXPECT_FLOAT_EQ(indicator->EndX(), 8.0f);
    indicator->SetStartWithRedraw(3);
    // Here the start knob gives way: 8 - 5 = 3. Only the drawing is shifted, and the frame number
    // stays 3 as set.
    EXPECT_FLOAT_EQ(indicator->StartX(), 3.0f);
    EXPECT_EQ(indicator->Start(), 3);
    indicator->SetStartWithRedraw(0);
    // Frame 0 is an exception to the five-pixel spacing, which would have put the knob at 8.
    indicator->SetEndWithRedraw(0);
    // An end frame of 0 sits left of the start knob.
    EXPECT_EQ(indicator->EndX(), 2.0f);
}

TEST_F(IndicatorTest, RefusedPointsAreReportedAsTheyStand)
{
    indicator->SetLength(100, 0);
    indicator->SetStart(20);
    // 150 is beyond the length. The next two calls are refused as well, since 10 lies before the
    // start point and -1 before the clip.
    indicator->SetStart(150);
    indicator->SetEnd(10);
    indicator->SetEnd(-1);
    indicator->SetStart(-5);
    EXPECT_EQ(indicator->Start(), 20);
    // Both attempts to set an end were refused, so this 100 comes from SetLength, which puts the
    // end point at the length.
    EXPECT_EQ(indicator->End(), 100);
    // Five calls give five reports, and a refused call reports the value still in force. A
    // listener that shows the reports therefore ends up with the true points.
    EXPECT_EQ(parent.reports, (std::vector<std::pair<uint32, int64>>{
                                  {'sspt', 20}, {'sspt', 20}, {'sept', 100}, {'sept', 100}, {'sspt', 20}}));
}

TEST_F(IndicatorTest, ArrowKeysStepThePoints)
{
    kit_private::set_modifiers_hook(TestModifiers);
    indicator->SetLength(10, 0);
    indicator->SetEndWithRedraw(10);
    // KeyDown takes bytes and their count; the 0 only terminates the string and is not part of the
    // count of 1 passed below.
    const char right[] = {B_RIGHT_ARROW, 0};
    const char left[] = {B_LEFT_ARROW, 0};
    // Each case starts from the points the case before it left, so their order matters. Without
    // modifiers the arrows step the start point, with Shift the end point.
    struct Case {
        const char* key;
        uint32 modifiers;
        int64 start, end;
    } cases[] = {
        {left, 0, 0, 10},             // start at 0 stays
        {right, B_SHIFT_KEY, 0, 10},  // end at the length stays
        {right, 0, 1, 10},
        {left, B_SHIFT_KEY, 1, 9},
        {left, 0, 0, 9},
    };
    for (const Case& c : cases) {
        gModifiers = c.modifiers;
        indicator->KeyDown(c.key, 1);
        EXPECT_EQ(indicator->Start(), c.start);
        EXPECT_EQ(indicator->End(), c.end);
    }
    indicator->SetStartWithRedraw(8);
    gModifiers = 0;
    indicator->KeyDown(right, 1);
    // The start may reach the end point, 9 here, but not pass it.
    EXPECT_EQ(indicator->Start(), 9);
    EXPECT_EQ(indicator->End(), 9);
    gModifiers = B_SHIFT_KEY;
    indicator->KeyDown(left, 1);
    // One step left would put the end at 8, before the start at 9, so it stays.
    EXPECT_EQ(indicator->End(), 9);
}

// Puts a MovieLooperUI into a window on the test screen and lets it work on the fixture's own
// reader, frame pointer and lock. Tests act through drops, clicks and keys, or on views under the
// window's lock, call Sync so that the window catches up, and then compare the widgets with the
// reader.
class MovieLooperViewTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        directory = clipmaker::MakeTempDir("tc-looper-ui-");
        std::string error;
        // 160 x 120 pixels and 30 frames, with a key frame at least every ten; the expected end
        // points of 30 come from here. The other clip has 12 frames.
        clipmaker::ClipSpec movie{"movie", "mp4",
                                  {"-c:v", "libx264", "-preset", "veryfast", "-g", "10", "-pix_fmt", "yuv420p"},
                                  160, 120, 30};
        clipmaker::ClipSpec other{"other", "mkv", {"-c:v", "ffv1"}, 64, 48, 12};
        ASSERT_TRUE(clipmaker::MakeClip(directory, movie, &moviePath, &error)) << error;
        ASSERT_TRUE(clipmaker::MakeClip(directory, other, &otherPath, &error)) << error;
        soundPath = directory + "/sound.wav";
        ASSERT_EQ(clipmaker::RunTool({"-y", "-f", "lavfi", "-i", "sine=duration=0.2", soundPath}, {}, nullptr, &error),
                  0);
        textPath = directory + "/notes.txt";
        FILE* text = fopen(textPath.c_str(), "w");
        ASSERT_NE(text, nullptr);
        fputs("not a movie\n", text);
        fclose(text);

        window = MakeWindow(BRect(100, 100, 299, 199), "looper");
        // The view is given the addresses, so a clip chosen in the list shows up in the fixture's
        // frame member.
        view = new MovieLooperUI(BRect(0, 0, 199, 99), "uiview", &reader, &frame, &frameLock);
        with_lock(window, [&] { Panel(window)->AddChild(view); });
        Show(window);
    }
    void TearDown() override
    {
        // The base class is torn down before the bitmap is deleted, because the view works with
        // the same frame pointer.
        ControlsTest::TearDown();
        delete frame;
        clipmaker::RemoveTree(directory);
    }

    template <typename T> T* Child(const char* name)
    {
        // The result is null both when no view has the name and when it has another type. The
        // lookup walks the view tree, which needs the window's lock.
        return with_lock(window, [&] { return dynamic_cast<T*>(view->FindView(name)); });
    }
    BPoint ListPoint()
    {
        return OnScreen(Child<BView>("cliplist"));
    }

    VideoReader reader;
    BBitmap* frame = nullptr;
    BLocker frameLock;
    BWindow* window = nullptr;
    MovieLooperUI* view = nullptr;
    std::string directory, moviePath, otherPath, soundPath, textPath;
};

TEST_F(MovieLooperViewTest, LaysOutItsChildren)
{
    float width, height;
    with_lock(window, [&] { view->GetPreferredSize(&width, &height); });
    EXPECT_EQ(width, 199);
    EXPECT_EQ(height, 99);
    // The 199-wide view is split at 199 / 2 = 99.5. The bar ends there, and the right column
    // begins 5 further on at 104.5 and ends 5 short of the edge at 194. The radio buttons follow
    // each other at steps of 14.
    struct Case {
        const char* name;
        BRect frame;
    } cases[] = {
        {"vidpos", BRect(5, 5, 99.5, 19)},
        {"radio1", BRect(104.5, 5, 194, 14)},
        {"radio2", BRect(104.5, 19, 194, 28)},
        {"radio3", BRect(104.5, 33, 194, 42)},
        {"startstr", BRect(104.5, 57, 194, 71)},
        {"endstr", BRect(104.5, 76, 194, 90)},
    };
    for (const Case& c : cases) {
        BView* child = Child<BView>(c.name);
        ASSERT_NE(child, nullptr) << c.name;
        EXPECT_EQ(with_lock(window, [&] { return child->Frame(); }), c.frame) << c.name;
    }
    EXPECT_NE(Child<BView>("scrollclips"), nullptr);
    EXPECT_NE(Child<BView>("cliplist"), nullptr);
    EXPECT_EQ(with_lock(window, [&] { return Child<BRadioButton>("radio1")->Value(); }), B_CONTROL_ON);
    // Before a clip is chosen the label carries no number.
    EXPECT_STREQ(with_lock(window, [&] { return Child<BStringView>("startstr")->Text(); }), "Start:");
}

TEST_F(MovieLooperViewTest, DroppedMoviesBecomeRowsAndOthersAreSkipped)
{
    screen->DropFiles(ListPoint(), {moviePath, soundPath, otherPath});
    Sync();
    screen->DropFiles(ListPoint(), {directory, textPath});
    Sync();
    BListView* list = Child<BListView>("cliplist");
    // Five paths were dropped and two are movies. The sound between them must not stop the rest of
    // its drop from being added.
    ASSERT_EQ(with_lock(window, [&] { return list->CountItems(); }), 2);
    EXPECT_STREQ(with_lock(window, [&] { return static_cast<BStringItem*>(list->ItemAt(0))->Text(); }),
                 "movie.mp4");
    EXPECT_STREQ(with_lock(window, [&] { return static_cast<BStringItem*>(list->ItemAt(1))->Text(); }),
                 "other.mkv");
    // The rows and the reader's clips are two separate lists that have to stay equally long.
    EXPECT_EQ(reader.fClips.CountItems(), 2);
}

// A movie that cannot play is refused with why, in an alert for the whole
// drop; files that are no movies are still skipped without a word.
TEST_F(MovieLooperViewTest, AMovieThatCannotPlayIsRefusedInAnAlert)
{
    // Counts the visible windows by title on the whole screen, so an alert is found without a
    // pointer to it.
    auto alerts = [&] {
        int count = 0;
        for (const kit_private::headless_window_info& info : screen->Windows())
            count += info.visible && info.title == "Movie Looper";
        return count;
    };
    std::string damaged, error;
    ASSERT_TRUE(clipmaker::MakeUndecodableClip(directory, "damaged.mp4", &damaged, &error))
        << error;
    screen->DropFiles(ListPoint(), {moviePath, textPath, soundPath});
    Sync();
    EXPECT_EQ(alerts(), 0);
    // The good movie comes after the damaged one, which shows that a refusal does not end the
    // drop.
    screen->DropFiles(ListPoint(), {damaged, otherPath});
    Sync();
    BListView* list = Child<BListView>("cliplist");
    ASSERT_EQ(with_lock(window, [&] { return list->CountItems(); }), 2);
    EXPECT_STREQ(
        with_lock(window, [&] { return static_cast<BStringItem*>(list->ItemAt(1))->Text(); }),
        "other.mkv");
    EXPECT_EQ(reader.fClips.CountItems(), 2);
    ASSERT_EQ(alerts(), 1);
    // The alert has the focus: Enter closes it.
    Type("\n");
    Sync();
    EXPECT_EQ(alerts(), 0);
}

// A clip whose file was deleted is marked when picked, and the source goes on
// with the clip it plays; once the file is back, the clip plays again.
TEST_F(MovieLooperViewTest, AClipWhoseFileWentIsMarkedAndTheSourceGoesOn)
{
    screen->DropFiles(ListPoint(), {moviePath, otherPath});
    Sync();
    BListView* list = Child<BListView>("cliplist");
    with_lock(window, [&] { list->Select(0); });
    Sync();
    ASSERT_EQ(reader.CurrentClip(), 0);
    // Remembered so that the test can tell, after the failed choice, that the bitmap was not
    // swapped for another.
    BBitmap* playing = frame;
    ASSERT_NE(playing, nullptr);

    std::string kept = otherPath + ".kept";
    // Moving the file away stands in for deleting it and lets the test bring it back later.
    ASSERT_EQ(rename(otherPath.c_str(), kept.c_str()), 0);
    with_lock(window, [&] { list->Select(1); });
    Sync();
    // Text and state are read under one lock, so they belong to the same moment.
    auto row = [&](int32 index) {
        return with_lock(window, [&] {
            BStringItem* item = static_cast<BStringItem*>(list->ItemAt(index));
            return std::make_pair(std::string(item->Text()), item->IsEnabled());
        });
    };
    EXPECT_EQ(row(1), std::make_pair(std::string("other.mkv (missing)"), false));
    EXPECT_EQ(reader.CurrentClip(), 0);
    // A next frame time other than 0 means that the old clip is still being played.
    EXPECT_NE(reader.fNextFrameTime, 0);
    EXPECT_EQ(frame, playing);
    // The selection returns to the row that plays, so the list does not point at the missing clip.
    // The labels and the bar keep the 30 frames of movie.mp4.
    EXPECT_EQ(with_lock(window, [&] { return list->CurrentSelection(0); }), 0);
    EXPECT_STREQ(with_lock(window, [&] { return Child<BStringView>("endstr")->Text(); }),
                 "End: 30");
    EXPECT_EQ(with_lock(window, [&] { return Child<Indicator>("vidpos")->Length(); }), 30);

    ASSERT_EQ(rename(kept.c_str(), otherPath.c_str()), 0);
    // Picking the marked row tries the file again; a disabled item can still be selected from
    // code.
    with_lock(window, [&] { list->Select(1); });
    Sync();
    EXPECT_EQ(row(1), std::make_pair(std::string("other.mkv"), true));
    EXPECT_EQ(reader.CurrentClip(), 1);
    EXPECT_STREQ(with_lock(window, [&] { return Child<BStringView>("endstr")->Text(); }),
                 "End: 12");
}

TEST_F(MovieLooperViewTest, MoviesDroppedOnAnyPartOfTheViewBecomeRows)
{
    // The labels, the direction buttons and the bar take no drops themselves:
    // the drop passes to the settings view around them.
    const char* parts[] = {"vidpos", "radio1", "radio2", "radio3", "startstr", "endstr"};
    int32 rows = 0;
    for (const char* part : parts) {
        screen->DropFiles(OnScreen(Child<BView>(part)), {moviePath});
        Sync();
        // The same movie is dropped each time and each drop must add a clip, so duplicates are
        // allowed. gtest evaluates the argument once, so rows grows by one per drop.
        EXPECT_EQ(reader.fClips.CountItems(), ++rows) << "dropped on " << part;
    }
    EXPECT_EQ(with_lock(window, [&] { return Child<BListView>("cliplist")->CountItems(); }), rows);
}

TEST_F(MovieLooperViewTest, FileDragOverTheListDrawsARedFrame)
{
    BView* list = Child<BView>("cliplist");
    BRect frame = ScreenFrame(list);
    rgb_color red = make_color(255, 0, 0);
    // The drag begins outside the list, so that the list sees it enter.
    screen->MovePointer(BPoint(frame.right + 60, frame.top));
    screen->StartFileDrag({moviePath});
    Sync();
    screen->MovePointerTo(ListPoint(), 6);
    Sync();
    // The number of pixels in a one-pixel ring along the edge. For 100 x 60 pixels Width() is 99
    // and Height() 59, and (99 + 59) * 2 = 316, the same as two rows of 100 and two columns of 58.
    int32 edge = (int32)(frame.Width() + frame.Height()) * 2;
    EXPECT_GE(CountColor(frame, red), edge) << "no frame while the drag is over the list";
    screen->MovePointerTo(BPoint(frame.right + 60, frame.top), 6);
    Sync();
    EXPECT_EQ(CountColor(frame, red), 0) << "frame left behind after the drag left";
    screen->MovePointerTo(ListPoint(), 6);
    Sync();
    // Letting go of the button here is the drop, so the clip is added and the highlight has to go
    // as well.
    screen->ReleaseButtons();
    Sync();
    EXPECT_EQ(CountColor(frame, red), 0) << "frame left behind after the drop";
    EXPECT_EQ(reader.fClips.CountItems(), 1);
}

TEST_F(MovieLooperViewTest, ChoosingARowLoadsTheClip)
{
    screen->DropFiles(ListPoint(), {moviePath, otherPath});
    Sync();
    BListView* list = Child<BListView>("cliplist");
    Indicator* bar = Child<Indicator>("vidpos");
    with_lock(window, [&] { list->Select(0); });
    Sync();
    EXPECT_EQ(reader.CurrentClip(), 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Bounds(), BRect(0, 0, 159, 119));
    EXPECT_EQ(with_lock(window, [&] { return bar->Length(); }), 30);
    EXPECT_EQ(with_lock(window, [&] { return bar->End(); }), 30);
    EXPECT_STREQ(with_lock(window, [&] { return Child<BStringView>("startstr")->Text(); }), "Start: 0");
    EXPECT_STREQ(with_lock(window, [&] { return Child<BStringView>("endstr")->Text(); }), "End: 30");

    // The direction buttons set the clip's direction, which it keeps.
    Click(OnScreen(Child<BView>("radio2")));
    EXPECT_EQ(reader.ClipDirection(), BACKWARDS);
    with_lock(window, [&] { list->Select(1); });
    Sync();
    EXPECT_EQ(reader.CurrentClip(), 1);
    // The direction belongs to the clip and not to the view: the second clip still runs forwards,
    // so the first button is on again.
    EXPECT_EQ(with_lock(window, [&] { return Child<BRadioButton>("radio1")->Value(); }), B_CONTROL_ON);
    with_lock(window, [&] { list->Select(0); });
    Sync();
    EXPECT_EQ(with_lock(window, [&] { return Child<BRadioButton>("radio2")->Value(); }), B_CONTROL_ON);
    // A clip that runs backwards starts from its end point, 30.
    EXPECT_EQ(reader.CurrentFrameNumber(), 30);

    // Frame reports from the player move the position line.
    reader.fLock.Lock();
    // One step backwards goes from 30 to 29. The bar learns of it through a message to the window,
    // hence the Sync before it is read.
    reader.GetNextFrame(frame);
    reader.fLock.Unlock();
    Sync();
    EXPECT_EQ(with_lock(window, [&] { return bar->Position(); }), 29);

    // A direction that does not exist is ignored.
    BMessage strange(MOVIE_LOOPER_SET_DIRECTION);
    strange.AddInt32("dir", 7);
    // The message is handed to the view directly and not posted, so the window's lock has to be
    // held for the call.
    with_lock(window, [&] { view->MessageReceived(&strange); });
    EXPECT_EQ(reader.ClipDirection(), BACKWARDS);

    // Clearing the selection changes nothing.
    with_lock(window, [&] { list->DeselectAll(); });
    Sync();
    EXPECT_EQ(reader.CurrentClip(), 0);
}

TEST_F(MovieLooperViewTest, BarPaintsRangeKnobsAndFrame)
{
    screen->DropFiles(ListPoint(), {moviePath});
    Sync();
    with_lock(window, [&] { Child<BListView>("cliplist")->Select(0); });
    Sync();
    Indicator* bar = Child<Indicator>("vidpos");
    // With 30 frames the knobs come to 3 + 6 / 30 * 88.5 = 20.7 and 3 + 24 / 30 * 88.5 = 73.8, and
    // the line to 46. The probes below at line + 3, left + 2 and right - 2 thus fall inside the
    // range, before it and after it.
    with_lock(window, [&] {
        bar->SetStartWithRedraw(6);
        bar->SetEndWithRedraw(24);
        bar->SetPosition(15);
    });
    Sync();
    BRect frame = ScreenFrame(bar);
    float y = frame.top + 7;
    float startX = frame.left + with_lock(window, [&] { return bar->StartX(); });
    float endX = frame.left + with_lock(window, [&] { return bar->EndX(); });
    float lineX = frame.left + with_lock(window, [&] { return bar->PositionX(); });
    EXPECT_EQ(Pixel(startX, y), pixel_of(make_color(192, 0, 0)));
    EXPECT_EQ(Pixel(endX, y), pixel_of(make_color(192, 0, 0)));
    EXPECT_EQ(Pixel(lineX, y), pixel_of(make_color(0, 0, 0)));
    EXPECT_EQ(Pixel(lineX + 3, y), pixel_of(make_color(171, 221, 161)));
    EXPECT_EQ(Pixel(frame.left + 2, y), pixel_of(make_color(128, 128, 128)));
    EXPECT_EQ(Pixel(frame.right - 2, y), pixel_of(make_color(128, 128, 128)));
    // Without the focus: white right and bottom edges, panel-coloured top and left.
    EXPECT_EQ(Pixel(frame.left + 40, frame.bottom), pixel_of(make_color(255, 255, 255)));
    EXPECT_EQ(Pixel(frame.left + 40, frame.top), pixel_of(ui_color(B_PANEL_BACKGROUND_COLOR)));
    with_lock(window, [&] { bar->MakeFocus(true); });
    Sync();
    rgb_color focus = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
    EXPECT_EQ(Pixel(frame.left + 40, frame.top), pixel_of(focus));
    EXPECT_EQ(Pixel(frame.left + 40, frame.bottom), pixel_of(focus));
}

} // namespace

namespace {

class ClipListEditTest : public MovieLooperViewTest {
protected:
    // Reads the names as the list shows them, while Clips reads them from the reader. Tests
    // compare both to see that an edit reached the two lists in the same order.
    std::vector<std::string> Rows()
    {
        BListView* list = Child<BListView>("cliplist");
        return with_lock(window, [&] {
            std::vector<std::string> rows;
            for (int32 i = 0; i < list->CountItems(); i++)
                rows.push_back(static_cast<BStringItem*>(list->ItemAt(i))->Text());
            return rows;
        });
    }
    std::vector<std::string> Clips()
    {
        std::vector<std::string> clips;
        reader.fLock.Lock();
        for (int32 i = 0; i < reader.fClips.CountItems(); i++)
            clips.push_back(static_cast<clip_info*>(reader.fClips.ItemAt(i))->ref.name);
        reader.fLock.Unlock();
        return clips;
    }
    // A fraction above 0.5 gives a point in the lower half of the row, which the drag test uses to
    // drop behind it.
    BPoint Row(int32 index, float fraction = 0.5f)
    {
        BListView* list = Child<BListView>("cliplist");
        BRect frame = with_lock(window, [&] { return list->ItemFrame(index); });
        return OnScreen(list, BPoint(frame.left + 10, frame.top + (frame.bottom - frame.top) * fraction));
    }
    BMessage Script(uint32 what, const BMessage* data = nullptr)
    {
        BMessage request(what);
        // Specifiers are resolved from the last one added: the window first finds the view
        // "uiview", which then handles "Clips".
        request.AddSpecifier("Clips");
        request.AddSpecifier("View", "uiview");
        if (data != nullptr)
            request.AddMessage("data", data);
        BMessage reply;
        // Given a reply message, SendMessage waits for the answer, so the request has been handled
        // when Script returns.
        EXPECT_EQ(BMessenger(window).SendMessage(&request, &reply), B_OK);
        return reply;
    }
};

TEST_F(ClipListEditTest, DeleteOrBackspaceRemovesTheSelectedRowAndItsClip)
{
    screen->DropFiles(ListPoint(), {moviePath, otherPath});
    Sync();
    Click(Row(1));
    EXPECT_EQ(reader.CurrentClip(), 1);
    Click(Row(0));
    Click(Row(1));
    // The last click decides: row 0 is selected and plays when the key arrives, so movie.mp4 is
    // the one to go.
    Click(Row(0));
    Type("\x7f");
    EXPECT_EQ(Rows(), std::vector<std::string>{"other.mkv"});
    EXPECT_EQ(Clips(), std::vector<std::string>{"other.mkv"});

    // The playing clip goes too; the source is left with nothing to play.
    Click(Row(0));
    EXPECT_EQ(reader.CurrentClip(), 0);
    Type("\b");
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(Clips().empty());
    // -1 means that no clip is chosen. The further backspace below finds an empty list and must do
    // nothing.
    EXPECT_EQ(reader.CurrentClip(), -1);
    Type("\b");
    EXPECT_TRUE(Rows().empty());
}

TEST_F(ClipListEditTest, ARowDraggedWithinTheListMovesWithItsClip)
{
    screen->DropFiles(ListPoint(), {moviePath, otherPath, moviePath});
    Sync();
    Click(Row(1));
    ASSERT_EQ(reader.CurrentClip(), 1);
    const BPoint from = Row(0);
    // Three quarters down the last row, so the dragged row lands behind it and not before it.
    const BPoint to = Row(2, 0.75f);
    screen->MovePointer(from);
    screen->PressButtons(1);
    Sync();
    // The pointer travels in six steps with a Sync after each, so the list sees a drag in progress
    // and not one jump.
    for (int32 i = 1; i <= 6; i++) {
        screen->MovePointer(BPoint(from.x, from.y + (to.y - from.y) * i / 6));
        Sync();
    }
    screen->ReleaseButtons();
    Sync();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"other.mkv", "movie.mp4", "movie.mp4"}));
    EXPECT_EQ(Clips(), Rows());
    // Pressing the row chose it, as a click does; it plays on in its new row.
    EXPECT_EQ(reader.CurrentClip(), 2);
    EXPECT_EQ(with_lock(window, [&] { return Child<BListView>("cliplist")->CurrentSelection(0); }), 2);

    // Released outside the list, the row stays.
    const BPoint outside = OnScreen(Child<BView>("radio3"));
    screen->MovePointer(Row(0));
    screen->PressButtons(1);
    Sync();
    // The pointer first passes over another row, so a drop place has been offered before it leaves
    // the list.
    screen->MovePointer(Row(2));
    Sync();
    screen->MovePointer(outside);
    Sync();
    screen->ReleaseButtons();
    Sync();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"other.mkv", "movie.mp4", "movie.mp4"}));
}

TEST_F(ClipListEditTest, TheClipListIsReadAndReplacedThroughScripting)
{
    screen->DropFiles(ListPoint(), {moviePath, otherPath});
    Sync();
    Click(Row(0));
    Click(OnScreen(Child<BView>("radio3")));
    BMessage got;
    ASSERT_EQ(Script(B_GET_PROPERTY).FindMessage("result", &got), B_OK);
    BMessage clip;
    entry_ref ref;
    int64 end = 0;
    // Starting values that no valid answer has: -1 already means that nothing plays, so playing
    // starts at -2.
    int32 direction = -1, playing = -2;
    ASSERT_EQ(got.FindMessage("clip", 0, &clip), B_OK);
    EXPECT_EQ(clip.FindRef("file", &ref), B_OK);
    EXPECT_EQ(ref.Path(), moviePath);
    EXPECT_EQ(clip.FindInt64("end", &end), B_OK);
    EXPECT_EQ(end, 30);
    EXPECT_EQ(clip.FindInt32("direction", &direction), B_OK);
    EXPECT_EQ(direction, BACK_AND_FORTH);
    EXPECT_EQ(got.FindInt32("playing", &playing), B_OK);
    EXPECT_EQ(playing, 0);

    // Replaced: what cannot be a clip is told, points beyond the movie are
    // brought inside it, and the clip that plays is chosen.
    BMessage set;
    auto add = [&](const std::string& path, int64 start, int64 stop, int32 dir) {
        BMessage one;
        // An entry_ref is built from folder and name, so the path is cut at its last slash:
        // "/dev/zero" becomes "/dev" and "zero".
        const size_t slash = path.rfind('/');
        entry_ref file(path.substr(0, slash).c_str(), path.substr(slash + 1).c_str());
        one.AddRef("file", &file);
        one.AddInt64("start", start);
        one.AddInt64("end", stop);
        one.AddInt32("direction", dir);
        set.AddMessage("clip", &one);
    };
    add(directory + "/gone.mp4", 0, 5, 0);
    // A device that can be read without end; it has to be refused without reading it through.
    add("/dev/zero", 0, 5, 0);
    add(otherPath, 4, 1000000, BACKWARDS);
    add(directory, 0, 5, 0);
    // The start of -7 becomes 0, the end of 12 lies within the 30 frames and stays, and the
    // unknown direction 9 becomes FORWARDS.
    add(moviePath, -7, 12, 9);
    // Counts in the list as sent, where 2 is other.mkv. Two entries before it are skipped, so it
    // ends up as clip 0.
    set.AddInt32("playing", 2);
    BMessage reply = Script(B_SET_PROPERTY, &set);
    int32 error = -1;
    EXPECT_EQ(reply.FindInt32("error", &error), B_OK);
    // Skipped files do not make the request fail; they are only named in the reply.
    EXPECT_EQ(error, B_OK);
    std::vector<std::string> skipped;
    const char* note = nullptr;
    // FindString fails at the first index beyond the last note, which ends the loop.
    for (int32 i = 0; reply.FindString("skipped", i, &note) == B_OK; i++)
        skipped.push_back(note);
    ASSERT_EQ(skipped.size(), 3u);
    EXPECT_NE(skipped[0].find("gone.mp4"), std::string::npos);
    EXPECT_NE(skipped[1].find("/dev/zero"), std::string::npos);
    EXPECT_NE(skipped[2].find(directory), std::string::npos);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"other.mkv", "movie.mp4"}));
    EXPECT_EQ(reader.CurrentClip(), 0);
    EXPECT_EQ(reader.ClipStart(), 4);
    // The requested end of 1000000 is cut to the clip's 12 frames.
    EXPECT_EQ(reader.ClipEnd(), 12);
    EXPECT_EQ(reader.ClipDirection(), BACKWARDS);
    EXPECT_EQ(with_lock(window, [&] { return Child<BRadioButton>("radio2")->Value(); }), B_CONTROL_ON);
    reader.fLock.Lock();
    const clip_info* second = static_cast<const clip_info*>(reader.fClips.ItemAt(1));
    EXPECT_EQ(second->start, 0);
    EXPECT_EQ(second->end, 12);
    EXPECT_EQ(second->direction, FORWARDS);
    reader.fLock.Unlock();
}

} // namespace
