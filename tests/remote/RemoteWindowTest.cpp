// The "Remote Control" window: opened from the Options menu, it shows where
// the server listens and what it received, lists every control's address,
// and is read and set through scripting.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <AppDefs.h>
#include <BeatClock.h>
#include <ListView.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <StringView.h>
#include <TCPlugin.h>
#include <TextControl.h>

#include "DropView.h"
#include "MainWindow.h"
#include "OscClient.h"
#include "ProgramTestSupport.h"
#include "remote/RemoteControl.h"
#include "remote/RemoteMessages.h"

namespace
{

// Works the window from outside, with mouse clicks for the menu and scripting messages for its
// properties, and compares the answers with the views and the remote control's own status. Script
// carries the requests and Addresses reads its repeated results, while Shown reads a label
// directly. Because windows and the server work in their own time, the tests call Settle or poll
// with WaitUntil before they judge a result.
class RemoteWindowTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        // Set before the base set-up, so that whatever it starts finds the variable. Port 0 lets
        // the system choose a port, so the test needs no fixed one free.
        setenv("TC_OSC_PORT", "0", 1);
        ProgramTest::SetUp();
    }

    // Specifiers are resolved from the last one added, so the window is found first and then the
    // property in it. Without data the message carries no "data" field, as a get needs.
    BMessage Script(uint32 what, const char* property, const char* data = nullptr)
    {
        BMessage request(what);
        request.AddSpecifier(property);
        request.AddSpecifier("Window", "Remote Control");
        if (data != nullptr)
            request.AddString("data", data);
        BMessage reply;
        be_app_messenger.SendMessage(&request, &reply);
        return reply;
    }

    std::vector<std::string> Addresses()
    {
        BMessage reply = Script(B_GET_PROPERTY, "Addresses");
        std::vector<std::string> addresses;
        const char* text = nullptr;
        // A reply holds one "result" string per address, and the first index that is missing ends
        // the list. An error reply has none and gives an empty list.
        for (int32 i = 0; reply.FindString("result", i, &text) == B_OK; i++)
            addresses.push_back(text);
        return addresses;
    }

    bool Has(const std::vector<std::string>& list, const char* address)
    {
        return std::find(list.begin(), list.end(), address) != list.end();
    }

    BWindow* RemoteWindow()
    {
        const std::vector<BWindow*> found = kit_private::windows_titled("Remote Control");
        // Null while no such window exists, which lets callers poll for its opening.
        return found.empty() ? nullptr : found.front();
    }

    // What a view of the window shows, read under its lock.
    std::string Shown(const char* name)
    {
        std::string text;
        BWindow* window = RemoteWindow();
        // The text stays empty when the named view is missing or is not a string view.
        WithLock(window, [&] {
            if (auto* view = dynamic_cast<BStringView*>(window->FindView(name)))
                text = view->Text();
        });
        return text;
    }

    void OpenFromTheMenu()
    {
        BMenuItem* options = nullptr;
        BMenuItem* item = nullptr;
        WithLock(app->mainWindow, [&] {
            options = app->mainWindow->KeyMenuBar()->ItemAt(1);
            item = options->Submenu()->FindItem("Remote Control");
        });
        ASSERT_NE(item, nullptr);
        // After the stock item and the other windows of the Options menu.
        ASSERT_EQ(options->Submenu()->IndexOf(item), options->Submenu()->CountItems() - 1);
        // The title's frame is in the menu bar's coordinates, while the click and the window
        // frames below are on the screen.
        BRect title;
        WithLock(app->mainWindow,
                 [&] { title = options->Menu()->ConvertToScreen(options->Frame()); });
        Click(BPoint(std::floor((title.left + title.right) / 2),
                     std::floor((title.top + title.bottom) / 2)));
        // The menu opens in a window of its own below its title, its items
        // in rows of one height, this one the last.
        BRect menuFrame;
        // A default BRect is invalid, so menuFrame turning valid is itself the sign that the
        // visible menu window was found.
        ASSERT_TRUE(WaitUntil([&] {
            for (const auto& w : screen->Windows())
                if (w.title == "menu" && w.visible)
                    menuFrame = w.frame;
            return menuFrame.IsValid();
        }));
        const float rows = options->Submenu()->CountItems();
        // Aims at the middle of the last of the equal rows. With 5 rows in a height of 100, that
        // is 100 * 4.5 / 5 = 90 below the top.
        Click(BPoint(menuFrame.left + 20,
                     std::floor(menuFrame.top + menuFrame.Height() * (rows - 0.5f) / rows)));
        ASSERT_TRUE(WaitUntil([&] {
            for (const auto& w : screen->Windows())
                if (w.title == "Remote Control" && w.visible)
                    return true;
            return false;
        }));
    }
};

TEST_F(RemoteWindowTest, OpensFromTheOptionsMenuAndListsEveryControl)
{
    ActivatePatchBay();
    OpenFromTheMenu();
    // An ASSERT inside the helper returns only from the helper, so the test has to stop here
    // itself.
    ASSERT_FALSE(HasFatalFailure());
    app->remote->Settle();
    std::vector<std::string> addresses = Addresses();
    EXPECT_TRUE(Has(addresses, "/tc/Tapioca_Circus!/start1")) << addresses.size();
    // The mixer's control must be absent now, or finding it after the drop below would prove
    // nothing.
    EXPECT_FALSE(Has(addresses, "/tc/Mixer_UI/alpha"));
    // Its own text fields are not played from outside.
    for (const std::string& address : addresses)
        EXPECT_EQ(address.rfind("/tc/Remote_Control/", 0), std::string::npos) << address;

    MainWindow::MainView* view = app->mainWindow->mainView;
    DragFromCatalogue("Alpha Mixer", Centre(view->mixerDrop));
    // The drop is handled by the window's own thread, so its flag is polled, and read under the
    // window's lock.
    ASSERT_TRUE(WaitUntil([&] {
        bool occupied = false;
        WithLock(app->mainWindow, [&] { occupied = view->mixerDrop->occupied; });
        return occupied;
    }));
    ActivatePatchBay();
    Click(Centre(app->mainWindow->FindView("mixerui")));
    // Settles and asks again on each try, since the mixer's controls may join the list some time
    // after the click.
    ASSERT_TRUE(WaitUntil([&] {
        app->remote->Settle();
        return Has(Addresses(), "/tc/Mixer_UI/alpha");
    }));
    // The window's list shows the same.
    BWindow* window = RemoteWindow();
    // The list view is filled apart from the scripting answer, so it gets its own wait. If the
    // view is not found, listed stays false and the wait goes on.
    ASSERT_TRUE(WaitUntil([&] {
        bool listed = false;
        WithLock(window, [&] {
            auto* list = dynamic_cast<BListView*>(window->FindView("addresses"));
            for (int32 i = 0; list != nullptr && i < list->CountItems(); i++)
                listed |= std::string(static_cast<BStringItem*>(list->ItemAt(i))->Text()) ==
                          "/tc/Mixer_UI/alpha";
        });
        return listed;
    }));
}

TEST_F(RemoteWindowTest, ScriptingMovesTheServerAndReadsItsCounts)
{
    be_app_messenger.SendMessage(TC_SHOW_REMOTE_CONTROL);
    ASSERT_TRUE(WaitUntil([&] { return RemoteWindow() != nullptr; }));
    // The window shows the port the server listens on.
    app->remote->Settle();
    EXPECT_TRUE(WaitUntil([&] {
        const char* port = nullptr;
        BMessage shown = Script(B_GET_PROPERTY, "Port");
        return shown.FindString("result", &port) == B_OK &&
               std::string(port) == app->remote->CurrentStatus().listening.substr(10);
    }));

    // Port 0: the system chooses; the window says which.
    BMessage moved = Script(B_SET_PROPERTY, "Port", "0");
    int32 error = -1;
    ASSERT_EQ(moved.FindInt32("error", &error), B_OK);
    EXPECT_EQ(error, B_OK);
    app->remote->Settle();
    const std::string listening = app->remote->CurrentStatus().listening;
    // The port is cut out below by skipping ten characters, which is right only behind this exact
    // prefix.
    ASSERT_EQ(listening.rfind("127.0.0.1:", 0), 0u);
    ASSERT_TRUE(WaitUntil([&] { return Shown("state") == "Listening on " + listening; }));

    OscClient client;
    client.SetServer(uint16_t(std::atoi(listening.c_str() + 10)));
    // Neither message can be carried out, so both must count as received and as errors: 2 and 2.
    client.SendInt("/tc/Nowhere/nothing", 1);
    client.SendInt("/tc/patch/unload", 1);
    app->remote->Settle();
    int64 messages = 0;
    int64 errors = 0;
    ASSERT_EQ(Script(B_GET_PROPERTY, "Messages").FindInt64("result", &messages), B_OK);
    ASSERT_EQ(Script(B_GET_PROPERTY, "Errors").FindInt64("result", &errors), B_OK);
    EXPECT_EQ(messages, 2);
    EXPECT_EQ(errors, 2);
    EXPECT_TRUE(WaitUntil([&] { return Shown("errors") == "Errors: 2"; }));

    // What is not an address or a port is refused, and the server stays.
    struct Case {
        const char* property;
        const char* text;
    } refused[] = {{"Address", "localhost"},
                   {"Port", "70000"},
                   {"Port", "90x"},
                   {"Feedback", "127.0.0.1"},
                   {"Feedback", "example:9000"}};
    // Each text fails in its own way: a host name for an address, a port above 65535, a letter
    // after the digits, no port, and a host name before a port.
    for (const Case& c : refused) {
        BMessage reply = Script(B_SET_PROPERTY, c.property, c.text);
        ASSERT_EQ(reply.FindInt32("error", &error), B_OK);
        EXPECT_EQ(error, B_BAD_VALUE) << c.property << " " << c.text;
    }
    app->remote->Settle();
    // Compares the whole string with the port the system chose earlier, so a server that had moved
    // to another port would show.
    EXPECT_EQ(app->remote->CurrentStatus().listening, listening);
    BMessage fed = Script(B_SET_PROPERTY, "Feedback", "127.0.0.1:9");
    ASSERT_EQ(fed.FindInt32("error", &error), B_OK);
    EXPECT_EQ(error, B_OK);
    EXPECT_EQ(app->remote->CurrentStatus().feedback, "127.0.0.1:9");

    // The tempo, as set-ups and scripts keep it.
    BMessage none = Script(B_GET_PROPERTY, "Tempo");
    // With no tempo set, the get answers with an error code and not with a tempo of 0.
    ASSERT_EQ(none.FindInt32("error", &error), B_OK);
    EXPECT_EQ(error, B_NAME_NOT_FOUND);
    // Built by hand because Script sends its data as a string, and this value goes as a float.
    BMessage tempo(B_SET_PROPERTY);
    tempo.AddSpecifier("Tempo");
    tempo.AddSpecifier("Window", "Remote Control");
    tempo.AddFloat("data", 96.5f);
    BMessage reply;
    be_app_messenger.SendMessage(&tempo, &reply);
    ASSERT_EQ(reply.FindInt32("error", &error), B_OK);
    EXPECT_EQ(error, B_OK);
    float bpm = 0;
    ASSERT_EQ(Script(B_GET_PROPERTY, "Tempo").FindFloat("result", &bpm), B_OK);
    // 96.5 has an exact binary form, so it can be compared without a tolerance.
    EXPECT_EQ(bpm, 96.5f);
    // The window's field shows it.
    EXPECT_TRUE(WaitUntil([&] {
        std::string text;
        BWindow* window = RemoteWindow();
        WithLock(window, [&] {
            if (auto* field = dynamic_cast<BTextControl*>(window->FindView("tempo")))
                text = field->Text();
        });
        return text == "96.5";
    }));
    // Clears the tempo so that it does not stay behind for a later test.
    BBeatClock::Clear();
}

} // namespace
