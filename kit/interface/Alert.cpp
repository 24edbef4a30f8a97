/*
 * Shows a modal message window with an icon, wrapped text and up to three buttons, and reports the
 * index of the button chosen. The constructor creates the buttons and Layout then sizes and places
 * everything once, from font measurements. A click arrives as a message and a key press is caught
 * in DispatchMessage; both end in Finish, which answers the caller and closes the window. The
 * answer goes either to a thread blocked in Go() or through the invoker given to Go(invoker).
 */
#include "Alert.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "AppDefs.h"
#include "Button.h"
#include "InterfaceDefs.h"
#include "Invoker.h"
#include "OS.h"
#include "Screen.h"
#include "View.h"
#include "private/ControlLook.h"

namespace kit_private
{

// Carries the answer from Finish to the thread blocked in Go(). The mutex guards both finished and
// result, and result stays -1 until a button is chosen.
struct AlertWait {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    int32 result = -1;
};

namespace
{

constexpr uint32 kAlertButton = '_ALB';
constexpr float kMargin = 10;
constexpr float kIconSize = 32;
constexpr float kTextWidth = 240;
constexpr float kUsualButtonWidth = 75;
// In microseconds: a waiting window thread gets a chance to redraw about every 20 ms.
constexpr bigtime_t kRedrawPollUs = 20000;

// Breaks text greedily at spaces so that lines fit the width, treating each newline as a forced
// break. Empty paragraphs are kept: "a\n\nb" gives three lines, the middle one empty, and empty
// text gives one empty line.
std::vector<std::string> wrap_text(const BView* view, const std::string& text, float width)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Equality is let through so that text ending in a newline still yields its last, empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? end : end - start);
        std::string line;
        size_t pos = 0;
        while (pos < paragraph.size()) {
            size_t space = paragraph.find(' ', pos);
            std::string word =
                paragraph.substr(pos, space == std::string::npos ? space : space - pos);
            std::string candidate = line.empty() ? word : line + " " + word;
            // A word wider than the limit gets a line to itself and sticks out, as words are never
            // split; the check for an empty line avoids pushing a blank one before it.
            if (!line.empty() && view->StringWidth(candidate.c_str()) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            if (space == std::string::npos)
                break;
            pos = space + 1;
        }
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace

class AlertView : public BView
{
public:
    AlertView(BRect frame, alert_type type, const std::string& text)
        : BView(frame, "alert", B_FOLLOW_ALL, B_WILL_DRAW), fType(type), fText(text)
    {
        SetViewColor(panel_color());
    }

    // Without an icon the text starts at 10; with one it starts at 52, after the icon and a margin
    // on both sides.
    float TextLeft() const { return fType == B_EMPTY_ALERT ? kMargin : kMargin * 2 + kIconSize; }

    float TextHeight() const
    {
        // Must wrap with the same width and line height as Draw, or the window Layout sizes from
        // this would not fit the text.
        return wrap_text(this, fText, kTextWidth).size() * line_height(this);
    }

    void Draw(BRect) override
    {
        SetLowColor(ViewColor());
        if (fType != B_EMPTY_ALERT) {
            SetHighColor(tint_color_by(panel_color(), 0.85f));
            // The darker stripe ends at x = 26, halfway across the icon.
            FillRect(BRect(0, 0, kMargin + kIconSize / 2, Bounds().bottom));
            DrawIcon(BRect(kMargin, kMargin, kMargin + kIconSize - 1, kMargin + kIconSize - 1));
        }
        font_height fh;
        GetFontHeight(&fh);
        // DrawString places text by its baseline, so the first line goes one ascent below the
        // margin.
        float baseline = kMargin + std::ceil(fh.ascent);
        SetHighColor(text_color(true));
        for (const std::string& line : wrap_text(this, fText, kTextWidth)) {
            DrawString(line.c_str(), BPoint(TextLeft(), baseline));
            baseline += line_height(this);
        }
    }

private:
    void DrawIcon(BRect r)
    {
        rgb_color fill;
        switch (fType) {
        case B_WARNING_ALERT:
            fill = make_color(230, 170, 20);
            break;
        case B_STOP_ALERT:
            fill = make_color(200, 30, 30);
            break;
        case B_IDEA_ALERT:
            fill = make_color(240, 210, 40);
            break;
        default:
            fill = make_color(40, 90, 200);
            break;
        }
        SetHighColor(fill);
        FillEllipse(r);
        SetHighColor(tint_color_by(fill, 0.6f));
        StrokeEllipse(r);
        SetHighColor(make_color(255, 255, 255));
        float cx = std::floor((r.left + r.right) / 2);
        if (fType == B_WARNING_ALERT || fType == B_STOP_ALERT) {
            // A bar with a dot below it makes an exclamation mark; the other types get a letter i
            // with a dot, a stem and two serifs.
            FillRect(BRect(cx - 1, r.top + 7, cx + 2, r.top + 19));
            FillRect(BRect(cx - 1, r.top + 22, cx + 2, r.top + 25));
        } else {
            FillRect(BRect(cx - 1, r.top + 6, cx + 2, r.top + 9));
            FillRect(BRect(cx - 1, r.top + 12, cx + 2, r.top + 25));
            FillRect(BRect(cx - 4, r.top + 12, cx + 2, r.top + 13));
            FillRect(BRect(cx - 4, r.top + 24, cx + 5, r.top + 25));
        }
    }

    alert_type fType;
    std::string fText;
};

} // namespace kit_private

using namespace kit_private;

// The 100 pixel frame is only a placeholder until Layout has measured the contents.
BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
               const char* button2, button_width width, alert_type type)
    : BWindow(BRect(0, 0, 99, 99), title ? title : "", B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
              B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE),
      fText(text ? text : ""),
      fType(type), fButtons{nullptr, nullptr, nullptr}, fShortcuts{0, 0, 0}, fCount(0),
      fView(nullptr), fInvoker(nullptr)
{
    const char* labels[3] = {button0, button1, button2};
    for (const char* label : labels) {
        // The first null label ends the list, so a third label after a null second one is ignored.
        if (label == nullptr)
            break;
        auto* message = new BMessage(kAlertButton);
        // The index in the message is the button's position in fButtons, and it is what the caller
        // finally receives.
        message->AddInt32("index", fCount);
        fButtons[fCount++] = new BButton(BRect(0, 0, 10, 10), label, label, message);
    }
    Layout(width);
}

BAlert::~BAlert()
{
    delete fInvoker;
}

void BAlert::Layout(button_width width)
{
    fView = new AlertView(BRect(0, 0, 10, 10), fType, fText);
    AddChild(fView);

    float buttonHeight = 0;
    float widths[3] = {0, 0, 0};
    float widest = 0;
    for (int32 i = 0; i < fCount; i++) {
        float w, h;
        fButtons[i]->GetPreferredSize(&w, &h);
        // Only the height of the preferred size is kept. BButton raises its preferred width to at
        // least 60, so the width is measured again here to let the other width modes go narrower.
        w = std::ceil(fView->StringWidth(fButtons[i]->Label())) + 20;
        // With B_WIDTH_AS_USUAL a label 15 wide needs 35 and is raised to 75, while one 80 wide
        // gets 100.
        widths[i] = width == B_WIDTH_AS_USUAL ? std::max(w, kUsualButtonWidth) : w;
        widest = std::max(widest, widths[i]);
        buttonHeight = std::max(buttonHeight, h);
    }
    if (width == B_WIDTH_FROM_WIDEST)
        std::fill(widths, widths + fCount, widest);

    // Short text still leaves room for the whole icon.
    float textHeight = std::max(fView->TextHeight(), fType == B_EMPTY_ALERT ? 0.0f : kIconSize);
    float buttonsWidth = 0;
    for (int32 i = 0; i < fCount; i++)
        buttonsWidth += widths[i] + (i > 0 ? kMargin : 0);
    // With an icon the window is at least 52 + 240 + 10 = 302 wide, and wider if the row of
    // buttons needs it.
    float windowWidth = std::max(fView->TextLeft() + kTextWidth + kMargin,
                                 fView->TextLeft() + buttonsWidth + kMargin);
    float buttonTop = kMargin + textHeight + kMargin;
    float windowHeight = buttonTop + buttonHeight + kMargin;

    float right = windowWidth - kMargin;
    // Places the buttons from right to left, so the last one sits at the right margin. In a 302
    // wide window with buttons of 75, the last starts at 217 and the one before it at 132.
    for (int32 i = fCount - 1; i >= 0; i--) {
        fButtons[i]->MoveTo(right - widths[i], buttonTop);
        fButtons[i]->ResizeTo(widths[i], buttonHeight);
        fView->AddChild(fButtons[i]);
        right -= widths[i] + kMargin;
    }
    if (fCount > 0)
        fButtons[fCount - 1]->MakeDefault(true);

    ResizeTo(windowWidth, windowHeight);
    fView->ResizeTo(windowWidth, windowHeight);
    BRect screen = BScreen().Frame();
    // Centres the window across the screen but leaves only a third of the free height above it.
    MoveTo(std::floor(screen.left + (screen.Width() - windowWidth) / 2),
           std::floor(screen.top + (screen.Height() - windowHeight) / 3));
}

// Blocks until Finish stores an index. The local pointer shares ownership of the wait state, so it
// remains valid here even when the window and its fWait are gone first.
int32 BAlert::Go()
{
    auto wait = std::make_shared<AlertWait>();
    fWait = wait;
    // Set only when the calling thread runs a window, which then can't handle its own redraws
    // while it is blocked here.
    BWindow* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
    Show();
    std::unique_lock<std::mutex> lock(wait->lock);
    // The flag is tested in a loop because a condition variable may wake without a notification.
    while (!wait->finished) {
        if (caller == nullptr) {
            wait->done.wait(lock);
            continue;
        }
        wait->done.wait_for(lock, std::chrono::microseconds(kRedrawPollUs));
        if (wait->finished)
            break;
        // Released during the redraw so that Finish can record a choice without waiting for it.
        lock.unlock();
        caller->UpdateIfNeeded();
        lock.lock();
    }
    return wait->result;
}

// Returns at once; the answer comes later through the invoker, which the alert owns from now on
// and deletes in its destructor.
status_t BAlert::Go(BInvoker* invoker)
{
    delete fInvoker;
    fInvoker = invoker;
    Show();
    return B_OK;
}

void BAlert::Finish(int32 index)
{
    if (fInvoker != nullptr && fInvoker->Message() != nullptr) {
        // The index is added to a copy, which leaves the invoker's own message unchanged. An
        // invoker without a message sends nothing.
        BMessage copy(*fInvoker->Message());
        copy.AddInt32("which", index);
        fInvoker->Invoke(&copy);
    }
    if (fWait != nullptr) {
        std::lock_guard<std::mutex> lock(fWait->lock);
        fWait->result = index;
        fWait->finished = true;
        fWait->done.notify_all();
    }
    // Comes last, after the answer is stored and the guard above has released the lock.
    Quit();
}

void BAlert::MessageReceived(BMessage* message)
{
    int32 index;
    if (message->what == kAlertButton && message->FindInt32("index", &index) == B_OK) {
        Finish(index);
        return;
    }
    BWindow::MessageReceived(message);
}

// Looks at key presses before the normal dispatch, so shortcuts work whichever view has the focus.
// Only keys producing a single byte count; the rest pass on to BWindow.
void BAlert::DispatchMessage(BMessage* message, BHandler* handler)
{
    const char* bytes = nullptr;
    if (message->what == B_KEY_DOWN && fCount > 0 && message->FindString("bytes", &bytes) == B_OK &&
        bytes != nullptr && bytes[0] != '\0' && bytes[1] == '\0') {
        int32 chosen = -1;
        // If two buttons share a shortcut, the one with the higher index wins.
        for (int32 i = 0; i < fCount; i++)
            if (fShortcuts[i] != 0 && fShortcuts[i] == bytes[0])
                chosen = i;
        // Enter and Escape pick the last button unless one of them is set as a shortcut: with
        // three buttons, Enter answers 2.
        if (chosen < 0 && (bytes[0] == B_ENTER || bytes[0] == B_ESCAPE))
            chosen = fCount - 1;
        if (chosen >= 0) {
            Finish(chosen);
            return;
        }
    }
    BWindow::DispatchMessage(message, handler);
}

// A key of 0 removes the shortcut, and an index out of range is ignored.
void BAlert::SetShortcut(int32 index, char key)
{
    if (index >= 0 && index < fCount)
        fShortcuts[index] = key;
}

char BAlert::Shortcut(int32 index) const
{
    return index >= 0 && index < fCount ? fShortcuts[index] : 0;
}

BButton* BAlert::ButtonAt(int32 index) const
{
    return index >= 0 && index < fCount ? fButtons[index] : nullptr;
}

int32 BAlert::CountButtons() const
{
    return fCount;
}
const char* BAlert::Text() const
{
    return fText.c_str();
}
alert_type BAlert::Type() const
{
    return fType;
}
