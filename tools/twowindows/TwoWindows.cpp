// Two windows side by side; dragging from the left one onto the right one
// turns the right one blue. Prints "ready" once both are on screen and
// "dropped <code> at <x>,<y>" (view coordinates) for each drop, and
// "dropped refs <path> at <x>,<y>" for each file dropped from the desktop on
// the right window, "drag of <path> entered" and "... exited" as a drag of
// files from the desktop crosses its edge; "key <hex bytes> <modifiers>" for
// each key typed into the right window. Quits when its
// standard input closes. A driver for tests of the real display.

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

#include "AppDefs.h"
#include "Application.h"
#include "Bitmap.h"
#include "Entry.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "View.h"
#include "Window.h"

namespace
{

constexpr uint32 kDragCode = 'tcdr';
constexpr uint32 kReady = 'rdy?';

class SourceView : public BView
{
public:
    explicit SourceView(BRect frame) : BView(frame, "source", B_FOLLOW_ALL, B_WILL_DRAW)
    {
        SetViewColor(255, 0, 0);
    }

    void MouseDown(BPoint where) override
    {
        fDown = where;
        fTracking = true;
    }

    void MouseUp(BPoint) override { fTracking = false; }

    void MouseMoved(BPoint where, uint32, const BMessage* drag) override
    {
        if (!fTracking || drag ||
            (std::abs(where.x - fDown.x) < 3 && std::abs(where.y - fDown.y) < 3))
            return;
        fTracking = false;
        BMessage message(kDragCode);
        BBitmap* image = new BBitmap(BRect(0, 0, 31, 31), B_RGB32);
        uint32* bits = (uint32*)image->Bits();
        for (int32 i = 0; i < image->BitsLength() / 4; i++)
            bits[i] = 0xffffff00;
        DragMessage(&message, image, BPoint(16, 16));
    }

private:
    BPoint fDown;
    bool fTracking = false;
};

class TargetView : public BView
{
public:
    explicit TargetView(BRect frame)
        : BView(frame, "target", B_FOLLOW_ALL, B_WILL_DRAW | B_NAVIGABLE)
    {
        SetViewColor(0, 255, 0);
    }

    void MouseDown(BPoint) override { MakeFocus(true); }

    void MouseMoved(BPoint, uint32 transit, const BMessage* drag) override
    {
        entry_ref ref;
        if (drag == nullptr || drag->FindRef("refs", &ref) != B_OK)
            return;
        if (transit == B_ENTERED_VIEW)
            printf("drag of %s entered\n", ref.Path().c_str());
        else if (transit == B_EXITED_VIEW)
            printf("drag of %s exited\n", ref.Path().c_str());
        fflush(stdout);
    }

    void KeyDown(const char* bytes, int32 numBytes) override
    {
        int32 mods = 0;
        Window()->CurrentMessage()->FindInt32("modifiers", &mods);
        std::string hex;
        for (int32 i = 0; i < numBytes; i++) {
            char b[4];
            snprintf(b, sizeof(b), "%02x", (unsigned char)bytes[i]);
            hex += b;
        }
        printf("key %s%s%s%s\n", hex.c_str(), (mods & B_SHIFT_KEY) ? " shift" : "",
               (mods & B_COMMAND_KEY) ? " command" : "", (mods & B_CONTROL_KEY) ? " control" : "");
        fflush(stdout);
    }

    void MessageReceived(BMessage* message) override
    {
        if (message->WasDropped() && message->what == kDragCode) {
            BPoint where = ConvertFromScreen(message->DropPoint());
            printf("dropped tcdr at %.0f,%.0f\n", where.x, where.y);
            fflush(stdout);
            SetViewColor(0, 0, 255);
            Invalidate();
            return;
        }
        entry_ref ref;
        if (message->WasDropped() && message->FindRef("refs", &ref) == B_OK) {
            BPoint where = ConvertFromScreen(message->DropPoint());
            for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
                printf("dropped refs %s at %.0f,%.0f\n", ref.Path().c_str(), where.x, where.y);
            fflush(stdout);
            return;
        }
        BView::MessageReceived(message);
    }
};

class TwoWindowsApp : public BApplication
{
public:
    TwoWindowsApp() : BApplication("application/x-vnd.tc-twowindows") {}

    void ReadyToRun() override
    {
        fLeft = new BWindow(BRect(20, 20, 219, 169), "Left", B_TITLED_WINDOW,
                            B_NOT_RESIZABLE | B_WILL_ACCEPT_FIRST_CLICK);
        fLeft->AddChild(new SourceView(fLeft->Bounds()));
        fRight = new BWindow(BRect(300, 20, 499, 169), "Right", B_TITLED_WINDOW,
                             B_NOT_RESIZABLE | B_WILL_ACCEPT_FIRST_CLICK);
        fRight->AddChild(new TargetView(fRight->Bounds()));
        fLeft->Show();
        fRight->Show();
        PostMessage(kReady);
        std::thread([] {
            char buffer[64];
            while (read(0, buffer, sizeof(buffer)) > 0) {
            }
            // The messenger, unlike the object, is safe once the application is gone.
            be_app_messenger.SendMessage(B_QUIT_REQUESTED);
        }).detach();
    }

    void MessageReceived(BMessage* message) override
    {
        if (message->what == kReady) {
            // Both windows have handled their first messages once they answer.
            BMessage reply;
            BMessenger(fLeft).SendMessage(B_PULSE, &reply);
            BMessenger(fRight).SendMessage(B_PULSE, &reply);
            printf("ready\n");
            fflush(stdout);
            return;
        }
        BApplication::MessageReceived(message);
    }

    bool QuitRequested() override
    {
        for (BWindow* w : {fLeft, fRight})
            if (w && w->Lock())
                w->Quit();
        fLeft = fRight = nullptr;
        return true;
    }

private:
    BWindow* fLeft = nullptr;
    BWindow* fRight = nullptr;
};

} // namespace

int main()
{
    TwoWindowsApp app;
    if (app.InitCheck() != B_OK)
        return 1;
    app.Run();
    return 0;
}
