#pragma once
// Views that write down what happens to them, and a fixture with a headless screen.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "HeadlessDisplay.h"
#include "View.h"
#include "Window.h"

class EventLog
{
public:
    void Add(const std::string& entry);
    // Entries since the last call, optionally only those starting with `prefix`.
    std::vector<std::string> Take(const std::string& prefix = "");

private:
    std::mutex fLock;
    std::vector<std::string> fEntries;
};

const char* transit_name(uint32 transit);

class LogView : public BView
{
public:
    LogView(BRect frame, const char* name, EventLog* log, rgb_color color,
            uint32 flags = B_WILL_DRAW);

    void Draw(BRect update) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MessageReceived(BMessage* message) override;

    // Ask for every pointer event on a press.
    bool maskOnPress = false;
    // Start a drag of `dragWhat` on the first move with the button held.
    uint32 dragWhat = 0;

private:
    EventLog* fLog;
    rgb_color fColor;
    bool fPressed = false;
};

class HeadlessTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A titled window, not shown yet.
    BWindow* MakeWindow(BRect frame, const char* title, uint32 flags = 0);
    // Shows the window and waits until it is on screen.
    void ShowAndSync(BWindow* window);
    kit_private::display_window_id IdOf(BWindow* window);
    void Sync();
    uint32 Pixel(float x, float y);

    kit_private::HeadlessDisplay* screen = nullptr;
    EventLog log;
    std::vector<BWindow*> windows;
};

constexpr rgb_color kRed = {255, 0, 0, 255};
constexpr rgb_color kGreen = {0, 255, 0, 255};
constexpr rgb_color kBlue = {0, 0, 255, 255};
constexpr rgb_color kWhite = {255, 255, 255, 255};
constexpr uint32 kRedPixel = 0xff0000, kGreenPixel = 0x00ff00, kBluePixel = 0x0000ff;
