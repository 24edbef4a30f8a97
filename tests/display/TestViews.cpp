/*
 * Turns what views are told into lines of text, and gives tests a headless display to drive them
 * with. Views append to the log from their windows' threads while the test reads it from its own,
 * so a mutex guards the entries. A test sends input, calls Sync() and then takes the log; without
 * the wait, entries could still be on their way. Each entry starts with its kind and the view's
 * name, which is what prefixes select on.
 */
#include "TestViews.h"

#include <cstdio>

#include "Bitmap.h"
#include "Entry.h"
#include "Message.h"

using namespace kit_private;

void EventLog::Add(const std::string& entry)
{
    std::lock_guard<std::mutex> lock(fLock);
    fEntries.push_back(entry);
}

// Empties the whole log, not just what matches: after Take("moved"), an "up src" entry recorded
// earlier is gone too. The default empty prefix matches every entry.
std::vector<std::string> EventLog::Take(const std::string& prefix)
{
    std::lock_guard<std::mutex> lock(fLock);
    std::vector<std::string> taken;
    for (const std::string& e : fEntries)
        if (e.compare(0, prefix.size(), prefix) == 0)
            taken.push_back(e);
    fEntries.clear();
    return taken;
}

const char* transit_name(uint32 transit)
{
    switch (transit) {
    case B_ENTERED_VIEW:
        return "entered";
    case B_INSIDE_VIEW:
        return "inside";
    case B_EXITED_VIEW:
        return "exited";
    case B_OUTSIDE_VIEW:
        return "outside";
    default:
        return "?";
    }
}

namespace
{

std::string point_text(BPoint p)
{
    char text[64];
    snprintf(text, sizeof(text), "%g,%g", p.x, p.y);
    return text;
}

std::string code_text(uint32 what)
{
    return std::string{(char)(what >> 24), (char)(what >> 16), (char)(what >> 8), (char)what};
}

} // namespace

LogView::LogView(BRect frame, const char* name, EventLog* log, rgb_color color, uint32 flags)
    : BView(frame, name, B_FOLLOW_NONE, flags), fLog(log), fColor(color)
{
    // No background is painted ahead of Draw, which fills the whole bounds itself.
    SetViewColor(B_TRANSPARENT_COLOR);
}

void LogView::Draw(BRect)
{
    SetHighColor(fColor);
    FillRect(Bounds());
    fLog->Add(std::string("draw ") + Name());
}

void LogView::MouseDown(BPoint where)
{
    fPressed = true;
    if (maskOnPress)
        SetMouseEventMask(B_POINTER_EVENTS);
    fLog->Add(std::string("down ") + Name() + " " + point_text(where));
}

void LogView::MouseUp(BPoint where)
{
    fPressed = false;
    fLog->Add(std::string("up ") + Name() + " " + point_text(where));
}

void LogView::MouseMoved(BPoint, uint32 transit, const BMessage* drag)
{
    std::string entry = std::string("moved ") + Name() + " " + transit_name(transit);
    if (drag)
        entry += " drag " + code_text(drag->what);
    fLog->Add(entry);
    // The move is logged before the drag begins, so the entry for the move that starts it has no
    // "drag" part. Clearing dragWhat afterwards allows one drag for each time a test sets it.
    if (fPressed && dragWhat && !drag) {
        BMessage message(dragWhat);
        message.AddString("from", Name());
        BBitmap* image = new BBitmap(BRect(0, 0, 7, 7), B_RGB32);
        uint32* bits = (uint32*)image->Bits();
        for (int32 i = 0; i < image->BitsLength() / 4; i++)
            bits[i] = 0xffffffff;
        DragMessage(&message, image, BPoint(4, 4));
        dragWhat = 0;
    }
}

void LogView::KeyDown(const char* bytes, int32 numBytes)
{
    fLog->Add(std::string("key ") + Name() + " " + std::string(bytes, numBytes));
}

void LogView::MessageReceived(BMessage* message)
{
    if (message->WasDropped()) {
        BPoint offset;
        // The drop point is in screen coordinates: (250, 40) over a view whose window starts at
        // (200, 0) is logged as 50,40.
        BPoint where = ConvertFromScreen(message->DropPoint(&offset));
        fLog->Add(std::string("drop ") + Name() + " " + code_text(message->what) + " " +
                  point_text(where) + " offset " + point_text(offset));
        entry_ref ref;
        for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
            fLog->Add(std::string("ref ") + Name() + " " + ref.Path());
        return;
    }
    fLog->Add(std::string("message ") + Name() + " " + code_text(message->what));
}

void HeadlessTest::SetUp()
{
    headless_options options;
    options.width = 400;
    options.height = 300;
    set_display(new HeadlessDisplay(options));
    screen = headless_display();
    ASSERT_NE(screen, nullptr);
}

void HeadlessTest::TearDown()
{
    // Windows go before the display they are shown on. A window that can't be locked is skipped,
    // since Quit() needs the lock.
    for (BWindow* w : windows)
        if (w->Lock())
            w->Quit();
    windows.clear();
    set_display(nullptr);
}

BWindow* HeadlessTest::MakeWindow(BRect frame, const char* title, uint32 flags)
{
    BWindow* w = new BWindow(frame, title, B_TITLED_WINDOW, flags);
    windows.push_back(w);
    return w;
}

void HeadlessTest::ShowAndSync(BWindow* window)
{
    window->Show();
    Sync();
}

display_window_id HeadlessTest::IdOf(BWindow* window)
{
    // The lookup is by title, so windows in one test need different titles.
    return screen->FindWindow(window->Title());
}

void HeadlessTest::Sync()
{
    // A failed ASSERT in a helper returns from the helper only; the test goes on unless it checks
    // for the failure.
    ASSERT_TRUE(screen->Sync());
}

uint32 HeadlessTest::Pixel(float x, float y)
{
    return screen->PixelAt((int32)x, (int32)y);
}
