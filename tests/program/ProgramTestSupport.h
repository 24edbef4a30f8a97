#pragma once
// Runs the whole program in the test process on a headless screen, and
// drives it as a person would: pointer, buttons and keys at screen points.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include <HeadlessDisplay.h>
#include <Window.h>

#include "TCApp.h"

class BListView;
class BMenuItem;
class BView;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Sync();
    // Runs `work` with the window locked.
    void WithLock(BWindow* window, const std::function<void()>& work);
    // Polls until `condition` holds (read under no lock); false after the timeout.
    bool WaitUntil(const std::function<bool()>& condition, bigtime_t timeoutUs = 30000000);

    BRect ScreenFrame(BView* view);
    BPoint Centre(BView* view);
    // The centre of a list row whose text is `text`, in screen coordinates.
    BPoint RowCentre(BListView* list, const char* text);
    BView* FindView(BWindow* window, const char* name);
    // The last of the application's windows with this title, or null.
    BWindow* WindowTitled(const char* title);
    // The centre of a menu item on the screen, in a menu bar or an open menu.
    BPoint MenuItemCentre(BMenuItem* item);
    // A menu opens in a window of its own below its title, its rows one under
    // the other: that window's frame once it shows, invalid if it never does.
    BRect OpenMenuFrame();

    void Click(BPoint where);
    // A first click on an inactive window only activates it, as on the
    // desktop: this clicks an empty part of the patch bay.
    void ActivatePatchBay();
    void Drag(BPoint from, BPoint to, int32 steps = 12);
    // A flick: press, one big move, release. The program sees the move
    // before the release, as it would from a quick hand.
    void QuickDrag(BPoint from, BPoint to);
    // Drags a catalogue row onto a point of the patch bay.
    void DragFromCatalogue(const char* rowText, BPoint to);
    // Opens the settings of the movie looper in source slot `slot` (0 or 1),
    // drops the clip on its clip list and picks the clip's row.
    void PlayClip(int32 slot, const std::string& clip);

    uint32 Pixel(BPoint where) { return screen->PixelAt(int32(where.x), int32(where.y)) & 0xFFFFFF; }
    // The on-screen point of picture pixel (x, y) of a video window.
    BPoint PicturePoint(BWindow* window, int32 x, int32 y);

    TCApp* app = nullptr;
    kit_private::HeadlessDisplay* screen = nullptr;
    std::thread appThread;
    // Set once Run has returned; the application object lives on until
    // TearDown releases it, so tests can look at how it ended.
    std::atomic<bool> finished{false};
    std::promise<void> release;
};

