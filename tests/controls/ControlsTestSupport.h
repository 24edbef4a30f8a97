#pragma once
// A headless screen, windows that record the messages they get, and input helpers.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "HeadlessDisplay.h"
#include "Message.h"
#include "View.h"
#include "Window.h"

// Messages in arrival order, waited for from the test thread.
class MessageLog
{
public:
    void Add(const BMessage& message);
    // Waits until at least `count` messages arrived; false after the timeout.
    bool WaitFor(size_t count, bigtime_t timeoutUs = 3000000);
    std::vector<BMessage> Take();
    size_t Count();

private:
    std::mutex fLock;
    std::condition_variable fChanged;
    std::vector<BMessage> fMessages;
};

// Records every message that is not one of the kit's own ('_' codes).
class RecordingWindow : public BWindow
{
public:
    RecordingWindow(BRect frame, const char* title, MessageLog* log);
    void MessageReceived(BMessage* message) override;

private:
    MessageLog* fLog;
};

// A handler that records what it gets, for targets in other loopers.
class RecordingHandler : public BHandler
{
public:
    RecordingHandler(const char* name, MessageLog* log);
    void MessageReceived(BMessage* message) override;

private:
    MessageLog* fLog;
};

class ControlsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A window with a panel-coloured top view "panel" filling it, not shown.
    RecordingWindow* MakeWindow(BRect frame, const char* title = "controls");
    BView* Panel(BWindow* window);
    void Show(BWindow* window);
    void Sync();

    // The centre of a view (or a point in it) in screen coordinates.
    BPoint OnScreen(BView* view);
    BPoint OnScreen(BView* view, BPoint local);
    void Click(BPoint screen);
    void Drag(BPoint from, BPoint to, int32 steps = 8);
    void Type(const char* bytes, uint32 modifiers = 0);

    uint32 Pixel(float x, float y);
    // The screen's pixels inside the rectangle, row by row.
    std::vector<uint32> Pixels(BRect screenRect);
    // How many pixels of the screen rectangle have exactly this colour.
    int32 CountColor(BRect screenRect, rgb_color color);
    // The darkest pixel (lowest red + green + blue) of the screen rectangle.
    int32 DarkestSum(BRect screenRect);
    BRect ScreenFrame(BView* view);

    kit_private::HeadlessDisplay* screen = nullptr;
    MessageLog log;
    std::vector<BWindow*> windows;
};

// Runs f with the view's window locked.
template <typename F> auto with_lock(BWindow* window, F f)
{
    window->Lock();
    struct Unlock {
        BWindow* w;
        ~Unlock() { w->Unlock(); }
    } unlock{window};
    return f();
}

uint32 pixel_of(rgb_color color);
