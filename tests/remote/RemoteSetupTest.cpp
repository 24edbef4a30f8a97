// The Remote Control window's settings and the tempo in a set-up: saved,
// changed, and set again when the set-up is opened.

#include <AppDefs.h>
#include <BeatClock.h>
#include <Window.h>

#include "SetupShow.h"
#include "TCApp.h"
#include "remote/RemoteControl.h"
#include "remote/RemoteMessages.h"

namespace
{

// Sets the fields by scripting messages and reads the results elsewhere: the tempo from the beat
// clock, the feedback address from the remote control's status. One pair of values is saved, a
// second pair replaces it, and the saved set-up is then opened. The second pair makes the last
// checks count, since only the opening can bring the first pair back.
class RemoteSetupTest : public SetupShow
{
protected:
    void SetText(BWindow* window, const char* view, const char* text)
    {
        BMessage set(B_SET_PROPERTY);
        set.AddSpecifier("Text");
        set.AddSpecifier("View", view);
        set.AddString("data", text);
        BMessage reply;
        BMessenger(window).SendMessage(&set, &reply);
        // Starts at -1 so that a reply without an "error" field fails the check.
        int32 error = -1;
        reply.FindInt32("error", &error);
        EXPECT_EQ(error, B_OK) << view;
        app->remote->Settle();
    }

    double Tempo()
    {
        double bpm = 0;
        bigtime_t anchorUs = 0;
        // Gives 0 when the clock has no tempo.
        return BBeatClock::Get(&bpm, &anchorUs) ? bpm : 0;
    }
};

TEST_F(RemoteSetupTest, TheRemoteControlsSettingsAndTheTempoAreKept)
{
    BBeatClock::Clear();
    be_app_messenger.SendMessage(TC_SHOW_REMOTE_CONTROL);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitled("Remote Control") != nullptr; }));
    BWindow* remote = WindowTitled("Remote Control");
    SetText(remote, "tempo", "128");
    SetText(remote, "feedback", "127.0.0.1:9999");
    ASSERT_EQ(Tempo(), 128.0);
    ASSERT_EQ(app->remote->CurrentStatus().feedback, "127.0.0.1:9999");
    const std::string saved = SaveWithPanel();
    ASSERT_FALSE(saved.empty());
    WaitForKeeper();

    SetText(remote, "tempo", "90");
    SetText(remote, "feedback", "");
    ASSERT_EQ(Tempo(), 90.0);
    // The panel gets the name after the last slash: "/a/b/show" gives "show".
    OpenWithPanel(saved.substr(saved.rfind('/') + 1));
    WaitForKeeper();
    app->remote->Settle();
    EXPECT_TRUE(WaitUntil([&] { return Tempo() == 128.0; }));
    EXPECT_EQ(app->remote->CurrentStatus().feedback, "127.0.0.1:9999");
    EXPECT_EQ(SetupAlert(), nullptr);
    BBeatClock::Clear();
}

} // namespace
