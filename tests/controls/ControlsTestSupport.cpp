/*
 * Runs control tests on a headless 640 by 480 display and records the messages the controls send.
 * Windows and handlers add messages to a MessageLog on their own threads, and the test thread
 * waits for them there. Input helpers feed the pointer and keys to the display and sync before
 * they return, so results can be read straight away. SetUp has to come first, because the helpers
 * use the display it installs.
 */
#include "ControlsTestSupport.h"

#include <chrono>

#include "InterfaceDefs.h"
#include "OS.h"

using namespace kit_private;

void MessageLog::Add(const BMessage& message)
{
    std::lock_guard<std::mutex> lock(fLock);
    fMessages.push_back(message);
    fChanged.notify_all();
}

// True as soon as at least count messages are held, including those that came before the call, and
// false on timeout. Nothing is removed, so counts run on until Take.
bool MessageLog::WaitFor(size_t count, bigtime_t timeoutUs)
{
    std::unique_lock<std::mutex> lock(fLock);
    return fChanged.wait_for(lock, std::chrono::microseconds(timeoutUs),
                             [&] { return fMessages.size() >= count; });
}

// Swapping under the lock empties the log in one step, so a message added meanwhile goes into this
// batch or the next.
std::vector<BMessage> MessageLog::Take()
{
    std::lock_guard<std::mutex> lock(fLock);
    std::vector<BMessage> taken;
    taken.swap(fMessages);
    return taken;
}

size_t MessageLog::Count()
{
    std::lock_guard<std::mutex> lock(fLock);
    return fMessages.size();
}

// The log is borrowed, so it must outlive the window.
RecordingWindow::RecordingWindow(BRect frame, const char* title, MessageLog* log)
    : BWindow(frame, title, B_TITLED_WINDOW, B_NOT_RESIZABLE), fLog(log)
{
}

void RecordingWindow::MessageReceived(BMessage* message)
{
    // The first character of a code sits in its top byte: 'okay' gives 'o' and is logged. Codes
    // starting with an underscore go on to BWindow, which needs them for its own work.
    if ((message->what >> 24) != '_') {
        fLog->Add(*message);
        return;
    }
    BWindow::MessageReceived(message);
}

RecordingHandler::RecordingHandler(const char* name, MessageLog* log) : BHandler(name), fLog(log) {}

void RecordingHandler::MessageReceived(BMessage* message)
{
    if ((message->what >> 24) != '_') {
        fLog->Add(*message);
        return;
    }
    BHandler::MessageReceived(message);
}

void ControlsTest::SetUp()
{
    headless_options options;
    options.width = 640;
    options.height = 480;
    set_display(new HeadlessDisplay(options));
    screen = headless_display();
    ASSERT_NE(screen, nullptr);
}

void ControlsTest::TearDown()
{
    for (BWindow* w : windows)
        if (w->Lock())
            w->Quit();
    windows.clear();
    Sync();
    set_display(nullptr);
}

RecordingWindow* ControlsTest::MakeWindow(BRect frame, const char* title)
{
    auto* w = new RecordingWindow(frame, title, &log);
    auto* panel = new BView(w->Bounds(), "panel", B_FOLLOW_ALL, B_WILL_DRAW);
    panel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    w->AddChild(panel);
    windows.push_back(w);
    return w;
}

// Gives null for a window without a view of that name.
BView* ControlsTest::Panel(BWindow* window)
{
    return window->FindView("panel");
}

void ControlsTest::Show(BWindow* window)
{
    window->Show();
    Sync();
}

void ControlsTest::Sync()
{
    // Twice: messages a window posts while handling input are handled too.
    screen->Sync();
    screen->Sync();
}

BRect ControlsTest::ScreenFrame(BView* view)
{
    return with_lock(view->Window(), [&] { return view->ConvertToScreen(view->Bounds()); });
}

BPoint ControlsTest::OnScreen(BView* view)
{
    BRect frame = ScreenFrame(view);
    // Rounding down gives whole pixels: 30 and 55 have their middle at 42.5, which becomes 42.
    return BPoint(std::floor((frame.left + frame.right) / 2),
                  std::floor((frame.top + frame.bottom) / 2));
}

BPoint ControlsTest::OnScreen(BView* view, BPoint local)
{
    return with_lock(view->Window(), [&] { return view->ConvertToScreen(local); });
}

void ControlsTest::Click(BPoint where)
{
    screen->MovePointer(where);
    screen->Click(where);
    Sync();
}

void ControlsTest::Drag(BPoint from, BPoint to, int32 steps)
{
    screen->MovePointer(from);
    screen->PressButtons(B_PRIMARY_MOUSE_BUTTON);
    // The press is handled before the pointer moves on, so the view is already tracking when the
    // moves arrive.
    Sync();
    screen->MovePointerTo(to, steps);
    Sync();
    screen->ReleaseButtons();
    Sync();
}

void ControlsTest::Type(const char* bytes, uint32 modifiers)
{
    screen->TypeKey(bytes, modifiers);
    Sync();
}

uint32 pixel_of(rgb_color color)
{
    return (uint32(color.red) << 16) | (uint32(color.green) << 8) | color.blue;
}

uint32 ControlsTest::Pixel(float x, float y)
{
    return screen->PixelAt(int32(x), int32(y)) & 0xffffff;
}

std::vector<uint32> ControlsTest::Pixels(BRect r)
{
    int32 width = 0, height = 0;
    std::vector<uint32> shot = screen->Screenshot(&width, &height);
    std::vector<uint32> pixels;
    // Both edges of a BRect are included, and the range is cut to the screen: -5 to 2 gives rows
    // 0, 1 and 2. A rectangle wholly off the screen gives no pixels.
    for (int32 y = std::max(0, int32(r.top)); y <= std::min(height - 1, int32(r.bottom)); y++)
        for (int32 x = std::max(0, int32(r.left)); x <= std::min(width - 1, int32(r.right)); x++)
            pixels.push_back(shot[size_t(y) * width + x] & 0xffffff);
    return pixels;
}

// Only exact matches count, so pixels blended at the edges of text or lines are left out.
int32 ControlsTest::CountColor(BRect r, rgb_color color)
{
    uint32 wanted = pixel_of(color);
    int32 count = 0;
    for (uint32 p : Pixels(r))
        count += p == wanted;
    return count;
}

int32 ControlsTest::DarkestSum(BRect r)
{
    // White, at 765, is the starting point and also the result for an empty area. A pixel of 40,
    // 40, 40 gives 120.
    int32 darkest = 3 * 255;
    for (uint32 p : Pixels(r))
        darkest = std::min<int32>(darkest, ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff));
    return darkest;
}
