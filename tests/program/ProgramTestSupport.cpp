/*
 * Starts the whole application on a thread of its own, waits until its windows and catalogue are
 * up, and drives it from the test thread through the headless screen. Input helpers send pointer
 * events and then sync, so the program has handled them when they return. Lookups read views under
 * their window's lock and give back screen points that can be clicked. Slow effects are polled for
 * with a timeout. At the end the application is asked to quit, its deletion is released and the
 * thread is joined, in that order.
 */
#include "ProgramTestSupport.h"

#include <cstdlib>
#include <future>

#include <AppDefs.h>
#include <ListView.h>
#include <Menu.h>
#include <MenuItem.h>
#include <View.h>

#include "MainWindow.h"
#include "PluginListWindow.h"
#include "PluginUIWindow.h"

void ProgramTest::SetUp()
{
    // The environment is set before the thread starts, so the application sees it from its first
    // line on.
    setenv("TC_DISPLAY", "headless", 1);
    setenv("TC_HEADLESS_SIZE", "1024x768", 1);
    // The remote control listens on a port of its own in every test.
    setenv("TC_OSC_PORT", "0", 0);
    std::promise<TCApp*> started;
    std::future<TCApp*> ready = started.get_future();
    std::shared_future<void> released = release.get_future().share();
    // The shared future is copied into the thread because it is waited on long after this function
    // has returned. `started` can go by reference, as it is used while SetUp waits for it.
    appThread = std::thread([this, &started, released] {
        status_t status = B_OK;
        TCApp* created = new TCApp(kAppSignature, B_MULTIPLE_LAUNCH, &status);
        // A failed start is reported as null, so the test fails at the assertion below instead of
        // waiting for ever.
        started.set_value(status == B_OK ? created : nullptr);
        if (status == B_OK)
            created->Run();
        finished = true;
        // Deletion waits for TearDown and happens on the thread that created the application.
        released.wait();
        delete created;
    });
    app = ready.get();
    ASSERT_NE(app, nullptr);
    screen = kit_private::headless_display();
    ASSERT_NE(screen, nullptr);
    // Ten windows announce themselves, and the catalogue fills its list. The
    // count is read under the application's lock, which also orders the
    // reads of what it set up before.
    ASSERT_TRUE(WaitUntil([this] {
        if (!app->Lock())
            return false;
        bool all = app->windowCount == 10;
        app->Unlock();
        return all;
    }));
    ASSERT_TRUE(WaitUntil([this] {
        bool filled = false;
        WithLock(app->pluginListWindow, [&] {
            auto* list = dynamic_cast<BListView*>(FindView(app->pluginListWindow, "pluginlist"));
            filled = list != nullptr && list->CountItems() > 0;
        });
        return filled;
    }));
    Sync();
}

void ProgramTest::TearDown()
{
    // There is no thread when a derived SetUp gave up before calling this class's own.
    if (!appThread.joinable())
        return;
    // An application that has already quit gets no second request.
    if (app != nullptr && !finished)
        be_app_messenger.SendMessage(B_QUIT_REQUESTED);
    // The thread waits for this before it deletes the application; joining first would never
    // return.
    release.set_value();
    appThread.join();
}

void ProgramTest::Sync()
{
    // Three rounds: what windows post while handling input is handled too.
    for (int i = 0; i < 3; i++)
        screen->Sync();
}

void ProgramTest::WithLock(BWindow* window, const std::function<void()>& work)
{
    // If the lock fails the work is not run, and variables it was to fill keep their starting
    // values.
    ASSERT_TRUE(window->Lock());
    work();
    window->Unlock();
}

bool ProgramTest::WaitUntil(const std::function<bool()>& condition, bigtime_t timeoutUs)
{
    // The condition is tried at least once, then every 5 ms. The default timeout of 30,000,000
    // microseconds is 30 seconds.
    const bigtime_t end = system_time() + timeoutUs;
    while (!condition()) {
        if (system_time() > end)
            return false;
        snooze(5000);
    }
    return true;
}

BRect ProgramTest::ScreenFrame(BView* view)
{
    BRect frame;
    // The view must be in a window, whose lock keeps the view in place while its frame is
    // converted.
    WithLock(view->Window(), [&] { frame = view->ConvertToScreen(view->Bounds()); });
    return frame;
}

BPoint ProgramTest::Centre(BView* view)
{
    const BRect f = ScreenFrame(view);
    // Rounded down to a whole pixel: edges at 10 and 29 give 19, not 19.5.
    return BPoint(std::floor((f.left + f.right) / 2), std::floor((f.top + f.bottom) / 2));
}

BPoint ProgramTest::RowCentre(BListView* list, const char* text)
{
    // Stays at (-1, -1) when no row has the text, which callers can test for.
    BPoint centre(-1, -1);
    WithLock(list->Window(), [&] {
        for (int32 i = 0; i < list->CountItems(); i++) {
            auto* item = dynamic_cast<BStringItem*>(list->ItemAt(i));
            if (item != nullptr && std::string(item->Text()) == text) {
                // As a person would, scroll the row into sight first.
                list->Select(i);
                list->ScrollToSelection();
                BRect f = list->ConvertToScreen(list->ItemFrame(i));
                // Only the height is the row's middle; across, the point lies 30 pixels from the
                // left edge.
                centre = BPoint(std::floor(f.left + 30), std::floor((f.top + f.bottom) / 2));
                break;
            }
        }
    });
    return centre;
}

BView* ProgramTest::FindView(BWindow* window, const char* name)
{
    return window->FindView(name);
}

BWindow* ProgramTest::WindowTitled(const char* title)
{
    const std::vector<BWindow*> found = kit_private::windows_titled(title);
    return found.empty() ? nullptr : found.back();
}

BPoint ProgramTest::MenuItemCentre(BMenuItem* item)
{
    BRect frame;
    BMenu* menu = item->Menu();
    // The item's frame is in the menu's coordinates, so the menu does the conversion.
    WithLock(menu->Window(), [&] { frame = menu->ConvertToScreen(item->Frame()); });
    return BPoint(std::floor((frame.left + frame.right) / 2),
                  std::floor((frame.top + frame.bottom) / 2));
}

BRect ProgramTest::OpenMenuFrame()
{
    // A default rectangle is invalid, so it doubles as the sign that no menu has shown yet.
    BRect menuFrame;
    WaitUntil([&] {
        for (const auto& w : screen->Windows())
            if (w.title == "menu" && w.visible)
                menuFrame = w.frame;
        return menuFrame.IsValid();
    });
    return menuFrame;
}

void ProgramTest::Click(BPoint where)
{
    screen->Click(where);
    Sync();
}

void ProgramTest::ActivatePatchBay()
{
    BRect frame;
    WithLock(app->mainWindow, [&] { frame = app->mainWindow->Frame(); });
    // y grows downwards, so this is 10 pixels inside the bottom left corner.
    Click(BPoint(frame.left + 10, frame.bottom - 10));
}

void ProgramTest::Drag(BPoint from, BPoint to, int32 steps)
{
    screen->MovePointer(from);
    screen->PressButtons(1);
    Sync();
    // A hand's pace: each step is seen before the next, so a drag that a
    // view starts on the way carries the moves after it.
    for (int32 i = 1; i <= steps; i++) {
        // From x = 100 to 220 in 12 steps the pointer visits 110, 120 and so on, and the last step
        // lands exactly on `to`.
        screen->MovePointer(BPoint(from.x + (to.x - from.x) * i / steps,
                                   from.y + (to.y - from.y) * i / steps));
        screen->Sync();
    }
    // The view under the pointer must have seen the last move before the button is let go.
    Sync();
    screen->ReleaseButtons();
    Sync();
}

void ProgramTest::QuickDrag(BPoint from, BPoint to)
{
    screen->MovePointer(from);
    screen->PressButtons(1);
    Sync();
    screen->MovePointer(to);
    Sync();
    screen->ReleaseButtons();
    Sync();
}

void ProgramTest::DragFromCatalogue(const char* rowText, BPoint to)
{
    auto* list = dynamic_cast<BListView*>(app->pluginListWindow->FindView("pluginlist"));
    ASSERT_NE(list, nullptr);
    const BPoint from = RowCentre(list, rowText);
    // A negative x is RowCentre's answer for a missing row; dragging from there would only fail
    // later and less clearly.
    ASSERT_GE(from.x, 0) << "no catalogue row " << rowText;
    Drag(from, to);
}

void ProgramTest::PlayClip(int32 slot, const std::string& clip)
{
    ActivatePatchBay();
    Click(Centre(app->mainWindow->FindView(slot == 0 ? "source1ui" : "source2ui")));
    BWindow* settings = nullptr;
    BListView* clips = nullptr;
    // The window may not exist yet on the first polls, so the pointer is fetched anew each time.
    ASSERT_TRUE(WaitUntil([&] {
        settings = app->mainWindow->sourceUIWindows[slot];
        if (settings == nullptr)
            return false;
        WithLock(settings, [&] { clips = dynamic_cast<BListView*>(settings->FindView("cliplist")); });
        return clips != nullptr;
    }));
    Sync();
    screen->DropFiles(Centre(clips), {clip});
    Sync();
    // Exactly one row is expected, so the list has to be empty beforehand.
    ASSERT_TRUE(WaitUntil([&] {
        int32 rows = 0;
        WithLock(settings, [&] { rows = clips->CountItems(); });
        return rows == 1;
    }));
    // Half the height up from the middle is the top edge, and 6 more pixels reach into the first
    // row. A list from y = 200 to 300 is clicked at 206.
    Click(Centre(clips) + BPoint(0, -(ScreenFrame(clips).Height() / 2) + 6));
}

BPoint ProgramTest::PicturePoint(BWindow* window, int32 x, int32 y)
{
    BRect frame;
    WithLock(window, [&] { frame = window->Frame(); });
    // The picture starts 5 pixels in from the frame's top left corner: with the frame at (100,
    // 50), pixel (0, 0) is at (105, 55).
    return BPoint(frame.left + 5 + x, frame.top + 5 + y);
}
