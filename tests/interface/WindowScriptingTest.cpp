// Scripting from the application through its windows to their views, on the
// headless screen: windows by title and place, their "Title", "Frame" and
// "Hidden", and views by name and place.

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <AppDefs.h>
#include <Application.h>
#include <HeadlessDisplay.h>
#include <Message.h>
#include <PropertyInfo.h>
#include <View.h>
#include <Window.h>

#include "ScriptReplyChecks.h"

using namespace kit_private;

namespace
{

// A settings view answering a property of its own, as a plug-in's view
// answers its clip list: "Clips", the names, to get and to set.
class ClipsView : public BView
{
public:
    // The child view lets a test check that specifiers can still pass through this view to what is
    // inside it.
    ClipsView() : BView(BRect(10, 120, 110, 180), "settings", B_FOLLOW_NONE, B_WILL_DRAW)
    {
        AddChild(new BView(BRect(0, 0, 10, 10), "inner", B_FOLLOW_NONE, 0));
    }

    // Claims a message only when its own table has the property with that command and specifier
    // form. Anything else goes to BView, which keeps the children and the common properties
    // reachable.
    BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 form,
                               const char* property) override
    {
        if (BPropertyInfo(kProperties).FindMatch(message, index, form, property) >= 0)
            return this;
        return BView::ResolveSpecifier(message, index, specifier, form, property);
    }
    void MessageReceived(BMessage* message) override
    {
        int32 index = 0;
        int32 form = 0;
        const char* property = nullptr;
        // The current specifier has to be read first, since the match uses the index, form and
        // property it fills in. If either step fails, the message goes to the base class.
        if (message->GetCurrentSpecifier(&index, nullptr, &form, &property) != B_OK ||
            BPropertyInfo(kProperties).FindMatch(message, index, form, property) < 0) {
            BView::MessageReceived(message);
            return;
        }
        BMessage reply(B_REPLY);
        if (message->what == B_SET_PROPERTY) {
            // A set replaces the whole list rather than adding to it, and takes "data" entries
            // until the first index that is not there.
            clips.clear();
            const char* clip = nullptr;
            for (int32 i = 0; message->FindString("data", i, &clip) == B_OK; i++)
                clips.push_back(clip);
        } else {
            for (const std::string& clip : clips)
                reply.AddString("result", clip.c_str());
        }
        // Get and set both answer with an error code, so the sender can check either in the same
        // way.
        reply.AddInt32("error", B_OK);
        message->SendReply(&reply);
    }
    status_t GetSupportedSuites(BMessage* data) override
    {
        // Adding its own suite before calling the base class puts it first in the reply, which the
        // last test relies on.
        BPropertyInfo(kProperties).AddSuite(data, "suite/x-test-clips");
        return BView::GetSupportedSuites(data);
    }

    // Starts with one name, so a set that failed to clear the list would show. The window's thread
    // changes it, so a test locks the window before reading it directly.
    std::vector<std::string> clips{"one.mp4"};

private:
    // The empty entry ends the table, as BPropertyInfo expects.
    static constexpr property_info kProperties[] = {
        {"Clips", {B_GET_PROPERTY, B_SET_PROPERTY}, {}, "string: the clips", 0, {B_STRING_TYPE}},
        {},
    };
};

class WindowScriptingTest : public ::testing::Test
{
protected:
    // Builds the scene every test starts from: a headless display, an application running on its
    // own thread, and three windows. Order matters: the display is in place before the application
    // is made, and the application before any window.
    void SetUp() override
    {
        headless_options options;
        options.width = 800;
        options.height = 600;
        set_display(new HeadlessDisplay(options));
        screen = headless_display();
        std::promise<bool> started;
        std::future<bool> ready = started.get_future();
        // The application is made, run and deleted on this one thread, because Run blocks until it
        // quits. The promise tells the test's thread whether construction worked.
        appThread = std::thread([&started] {
            status_t status = B_OK;
            auto* app = new BApplication("application/x-vnd.kit-scripting-test", &status);
            started.set_value(status == B_OK);
            if (status == B_OK)
                app->Run();
            delete app;
        });
        ASSERT_TRUE(ready.get());

        // Creation order gives the windows their places in scripts: "Patch Bay" is 0, "Mixer UI" 1
        // and "Plugins" 2. A new window added before or between them would change the results of
        // the tests that ask by index.
        patchBay = new BWindow(BRect(20, 20, 319, 219), "Patch Bay", B_TITLED_WINDOW, 0);
        BView* panel = new BView(patchBay->Bounds(), "panel", B_FOLLOW_ALL, B_WILL_DRAW);
        BView* box = new BView(BRect(10, 10, 110, 110), "box", B_FOLLOW_NONE, B_WILL_DRAW);
        // The order of adding is also the order by index: in "box", "first" is 0 and "alpha" is 1;
        // in "panel", "box" is 0, "settings" 1 and "last" 2.
        box->AddChild(new BView(BRect(5, 5, 20, 20), "first", B_FOLLOW_NONE, 0));
        box->AddChild(new BView(BRect(25, 5, 40, 20), "alpha", B_FOLLOW_NONE, 0));
        panel->AddChild(box);
        panel->AddChild(clipsView = new ClipsView);
        panel->AddChild(new BView(BRect(200, 10, 250, 60), "last", B_FOLLOW_NONE, 0));
        patchBay->AddChild(panel);
        patchBay->Show();
        settings = new BWindow(BRect(400, 50, 405, 55), "Mixer UI", B_TITLED_WINDOW, 0);
        // Hides are counted and a new window already starts with one, so a Hide and a single Show
        // leave this window hidden. The Show still matters, as the first one starts the window's
        // message loop.
        settings->Hide();
        settings->Show();
        catalogue = new BWindow(BRect(400, 300, 599, 499), "Plugins", B_TITLED_WINDOW, 0);
        catalogue->Show();
        // The tests call this again after each change and before they look at the screen, so that
        // they do not read an older state.
        screen->Sync();
    }

    void TearDown() override
    {
        // Quitting makes Run return, and the join waits until the application is deleted. Only
        // then is the display taken away, since the application and its windows use it until the
        // end.
        be_app_messenger.SendMessage(B_QUIT_REQUESTED);
        appThread.join();
        set_display(nullptr);
    }

    // Sends to the application and waits for the answer, so every request takes the whole route
    // from the application down. A refusal also has to come as B_REPLY with its error inside; any
    // other reply code fails here.
    BMessage Ask(BMessage request)
    {
        BMessage reply;
        EXPECT_EQ(be_app_messenger.SendMessage(&request, &reply), B_OK);
        EXPECT_EQ(reply.what, B_REPLY);
        return reply;
    }

    // Specifiers are added from the innermost outwards and resolved from the last one added, so
    // the window goes on after the property.
    static BMessage Request(uint32 what, const char* property, const char* window)
    {
        BMessage request(what);
        request.AddSpecifier(property);
        request.AddSpecifier("Window", window);
        return request;
    }

    std::string StringResult(BMessage request)
    {
        BMessage reply = Ask(request);
        EXPECT_EQ(reply_error(reply), B_OK) << reply_text(reply);
        // The empty string keeps the return valid if "result" is missing. The text found belongs
        // to the local reply and is copied into the returned string before the reply goes away.
        const char* result = "";
        EXPECT_EQ(reply.FindString("result", &result), B_OK);
        return result;
    }

    // Reports what the display holds, not what the BWindow believes, so a change that never
    // reached the screen is noticed. A missing title fails the test and returns an empty record,
    // letting the caller carry on.
    headless_window_info OnScreen(const char* title)
    {
        display_window_id id = screen->FindWindow(title);
        for (const headless_window_info& info : screen->Windows())
            if (info.id == id)
                return info;
        ADD_FAILURE() << "no window " << title << " on the screen";
        return {};
    }

    HeadlessDisplay* screen = nullptr;
    std::thread appThread;
    BWindow* patchBay = nullptr;
    ClipsView* clipsView = nullptr;
    BWindow* settings = nullptr;
    BWindow* catalogue = nullptr;
};

} // namespace

TEST_F(WindowScriptingTest, WindowsByTitlePlaceAndPlaceFromTheEnd)
{
    // This window is hidden, and scripts must find it all the same.
    EXPECT_EQ(StringResult(Request(B_GET_PROPERTY, "Title", "Mixer UI")), "Mixer UI");

    BMessage byIndex(B_GET_PROPERTY);
    byIndex.AddSpecifier("Title");
    byIndex.AddSpecifier("Window", 0);
    EXPECT_EQ(StringResult(byIndex), "Patch Bay");

    BMessage fromEnd(B_GET_PROPERTY);
    fromEnd.AddSpecifier("Title");
    // Places from the end begin at 1, so with three windows 1 means index 2, "Plugins". This form
    // is built by hand, with its property and index as plain fields.
    BMessage last(B_REVERSE_INDEX_SPECIFIER);
    last.AddString("property", "Window");
    last.AddInt32("index", 1);
    fromEnd.AddSpecifier(&last);
    EXPECT_EQ(StringResult(fromEnd), "Plugins");

    BMessage count(B_COUNT_PROPERTIES);
    count.AddSpecifier("Window");
    BMessage reply = Ask(count);
    int32 windows = 0;
    ASSERT_EQ(reply.FindInt32("result", &windows), B_OK);
    // The hidden window counts too.
    EXPECT_EQ(windows, 3);
}

TEST_F(WindowScriptingTest, MissingWindowsAreNamedInTheRefusal)
{
    BMessage reply = Ask(Request(B_GET_PROPERTY, "Title", "Nowhere"));
    EXPECT_EQ(reply_error(reply), B_NAME_NOT_FOUND);
    EXPECT_TRUE(names(reply, {"\"Nowhere\""}));

    BMessage tooFar(B_GET_PROPERTY);
    tooFar.AddSpecifier("Title");
    // With three windows, 3 is the first index past the end.
    tooFar.AddSpecifier("Window", 3);
    reply = Ask(tooFar);
    EXPECT_EQ(reply_error(reply), B_BAD_INDEX);
    EXPECT_TRUE(names(reply, {"window", "3"}));

    // The window is found but has no such property, so the error is about syntax, not a missing
    // name, and the text gives the window, the command and the property.
    reply = Ask(Request(B_GET_PROPERTY, "Colour", "Plugins"));
    EXPECT_EQ(reply_error(reply), B_BAD_SCRIPT_SYNTAX);
    EXPECT_TRUE(names(reply, {"\"Plugins\"", "get", "Colour"}));

    // The only specifier is used up in reaching the window, which leaves a get with nothing to
    // get.
    BMessage window(B_GET_PROPERTY);
    window.AddSpecifier("Window", "Plugins");
    reply = Ask(window);
    EXPECT_EQ(reply_error(reply), B_BAD_SCRIPT_SYNTAX);
    EXPECT_TRUE(names(reply, {"\"Plugins\"", "get"}));
}

TEST_F(WindowScriptingTest, TitleIsSetOnTheScreenAndFindsTheWindowAfter)
{
    BMessage set = Request(B_SET_PROPERTY, "Title", "Plugins");
    set.AddString("data", "Catalogue");
    EXPECT_EQ(reply_error(Ask(set)), B_OK);
    screen->Sync();
    EXPECT_EQ(OnScreen("Catalogue").frame, BRect(400, 300, 599, 499));
    EXPECT_EQ(StringResult(Request(B_GET_PROPERTY, "Title", "Catalogue")), "Catalogue");
    // Lookup follows the current title, so the old one must stop working.
    EXPECT_EQ(reply_error(Ask(Request(B_GET_PROPERTY, "Title", "Plugins"))), B_NAME_NOT_FOUND);

    // A value of the wrong type is refused with the property, the window and the type it wanted.
    BMessage wrong = Request(B_SET_PROPERTY, "Title", "Catalogue");
    wrong.AddInt32("data", 5);
    BMessage reply = Ask(wrong);
    EXPECT_EQ(reply_error(reply), B_BAD_TYPE);
    EXPECT_TRUE(names(reply, {"Title", "\"Catalogue\"", "string"}));
}

TEST_F(WindowScriptingTest, FrameMovesAndResizesWithinWhatAScreenHolds)
{
    BMessage reply = Ask(Request(B_GET_PROPERTY, "Frame", "Plugins"));
    BRect frame;
    ASSERT_EQ(reply.FindRect("result", &frame), B_OK);
    EXPECT_EQ(frame, BRect(400, 300, 599, 499));

    BMessage set = Request(B_SET_PROPERTY, "Frame", "Plugins");
    set.AddRect("data", BRect(30, 40, 229, 139));
    EXPECT_EQ(reply_error(Ask(set)), B_OK);
    screen->Sync();
    EXPECT_EQ(OnScreen("Plugins").frame, BRect(30, 40, 229, 139));

    // NaN compares false with everything, so a check that only looks for values outside the limits
    // would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In turn: right edge left of the left one, too wide, too tall, not a number, and a modest
    // size placed much too far to the left.
    const BRect refused[] = {BRect(100, 100, 50, 200), BRect(0, 0, 20000, 100),
                             BRect(0, 0, 100, 9000), BRect(nan, 0, 100, 100),
                             BRect(-200000, 0, -199900, 100)};
    for (BRect bad : refused) {
        BMessage wrong = Request(B_SET_PROPERTY, "Frame", "Plugins");
        wrong.AddRect("data", bad);
        EXPECT_EQ(reply_error(Ask(wrong)), B_BAD_VALUE);
    }
    // A set without any "data" is a different error from a bad value, and the reply names the
    // missing field.
    BMessage none = Request(B_SET_PROPERTY, "Frame", "Plugins");
    reply = Ask(none);
    EXPECT_EQ(reply_error(reply), B_NAME_NOT_FOUND);
    EXPECT_TRUE(names(reply, {"Frame", "\"Plugins\"", "\"data\""}));
    // None of the refused requests may have moved the window from the last accepted frame.
    screen->Sync();
    EXPECT_EQ(OnScreen("Plugins").frame, BRect(30, 40, 229, 139));
}

TEST_F(WindowScriptingTest, HiddenTakesWindowsOffTheScreenAndBack)
{
    BMessage reply = Ask(Request(B_GET_PROPERTY, "Hidden", "Mixer UI"));
    bool hidden = false;
    ASSERT_EQ(reply.FindBool("result", &hidden), B_OK);
    EXPECT_TRUE(hidden);

    BMessage show = Request(B_SET_PROPERTY, "Hidden", "Mixer UI");
    // One set to false must be enough to show the window, despite the Hide in SetUp.
    show.AddBool("data", false);
    EXPECT_EQ(reply_error(Ask(show)), B_OK);
    screen->Sync();
    EXPECT_TRUE(OnScreen("Mixer UI").visible);

    // A number is a truth too.
    BMessage hide = Request(B_SET_PROPERTY, "Hidden", "Patch Bay");
    hide.AddInt32("data", 1);
    EXPECT_EQ(reply_error(Ask(hide)), B_OK);
    screen->Sync();
    EXPECT_FALSE(OnScreen("Patch Bay").visible);
    reply = Ask(Request(B_GET_PROPERTY, "Hidden", "Patch Bay"));
    ASSERT_EQ(reply.FindBool("result", &hidden), B_OK);
    EXPECT_TRUE(hidden);
}

TEST_F(WindowScriptingTest, ViewsByNameAnywhereInsideAndByPlaceAmongChildren)
{
    // Puts the view specifiers between "Name" and the window, so each case spells out only the
    // path inside "Patch Bay".
    auto ask_name = [&](const std::function<void(BMessage&)>& specify) {
        BMessage request(B_GET_PROPERTY);
        request.AddSpecifier("Name");
        specify(request);
        request.AddSpecifier("Window", "Patch Bay");
        return StringResult(request);
    };
    // A name is looked for at any depth: "alpha" is two levels below "panel".
    EXPECT_EQ(ask_name([](BMessage& m) { m.AddSpecifier("View", "alpha"); }), "alpha");
    // An index counts direct children only, and the window has just "panel".
    EXPECT_EQ(ask_name([](BMessage& m) { m.AddSpecifier("View", 0); }), "panel");
    // Read from the last line up: "panel", its child 0 "box", then that view's child 1, "alpha".
    EXPECT_EQ(ask_name([](BMessage& m) {
                  m.AddSpecifier("View", 1);
                  m.AddSpecifier("View", 0);
                  m.AddSpecifier("View", "panel");
              }),
              "alpha");
    // Counted from the end, 1 is the last child of "panel".
    EXPECT_EQ(ask_name([](BMessage& m) {
                  BMessage last(B_REVERSE_INDEX_SPECIFIER);
                  last.AddString("property", "View");
                  last.AddInt32("index", 1);
                  m.AddSpecifier(&last);
                  m.AddSpecifier("View", "panel");
              }),
              "last");

    BMessage count(B_COUNT_PROPERTIES);
    count.AddSpecifier("View");
    count.AddSpecifier("View", "box");
    count.AddSpecifier("Window", "Patch Bay");
    BMessage reply = Ask(count);
    int32 children = 0;
    ASSERT_EQ(reply.FindInt32("result", &children), B_OK);
    // The count is of the children of "box", the view the remaining specifiers lead to, not of the
    // whole window.
    EXPECT_EQ(children, 2);

    BMessage missing(B_GET_PROPERTY);
    missing.AddSpecifier("Name");
    missing.AddSpecifier("View", "beta");
    missing.AddSpecifier("Window", "Patch Bay");
    reply = Ask(missing);
    EXPECT_EQ(reply_error(reply), B_NAME_NOT_FOUND);
    EXPECT_TRUE(names(reply, {"\"beta\"", "\"Patch Bay\""}));

    BMessage tooFar(B_GET_PROPERTY);
    tooFar.AddSpecifier("Name");
    // The two children of "box" are 0 and 1, so 2 is out of range, and the refusal names the view
    // where the path stopped.
    tooFar.AddSpecifier("View", 2);
    tooFar.AddSpecifier("View", "box");
    tooFar.AddSpecifier("Window", "Patch Bay");
    reply = Ask(tooFar);
    EXPECT_EQ(reply_error(reply), B_BAD_INDEX);
    EXPECT_TRUE(names(reply, {"\"box\"", "2"}));
}

TEST_F(WindowScriptingTest, AWindowListsItsSuitesAndTheirProperties)
{
    BMessage reply = Ask(Request(B_GET_PROPERTY, "Suites", "Plugins"));
    std::vector<std::string> suites;
    const char* suite = nullptr;
    for (int32 i = 0; reply.FindString("suites", i, &suite) == B_OK; i++)
        suites.push_back(suite);
    // Comparing whole lists makes order part of the check: the window's own suite first, the
    // general handler suite last.
    EXPECT_EQ(suites, (std::vector<std::string>{"suite/x-vnd.kit-window", "suite/x-vnd.kit-views",
                                                "suite/x-vnd.kit-handler"}));
    // This local list hides the reply-checking function of the same name for the rest of the test.
    // "View" is expected twice, so repeated entries are kept, not merged.
    std::vector<std::string> names;
    BMessage property;
    for (int32 i = 0; reply.FindMessage("properties", i, &property) == B_OK; i++) {
        const char* name = nullptr;
        property.FindString("name", &name);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Title", "Frame", "Hidden", "View", "View", "Suites",
                                               "Name"}));
}

TEST_F(WindowScriptingTest, AViewAnswersAPropertyOfItsOwnBesideWhatEveryViewAnswers)
{
    BMessage set(B_SET_PROPERTY);
    set.AddSpecifier("Clips");
    set.AddSpecifier("View", "settings");
    set.AddSpecifier("Window", "Patch Bay");
    // Two values under the same name form the new list, and the initial "one.mp4" must be gone
    // afterwards.
    set.AddString("data", "loop.mp4");
    set.AddString("data", "intro.webm");
    EXPECT_EQ(reply_error(Ask(set)), B_OK);
    // The window's thread writes the list while handling messages, so the lock is held for the
    // comparison.
    patchBay->Lock();
    EXPECT_EQ(clipsView->clips, (std::vector<std::string>{"loop.mp4", "intro.webm"}));
    patchBay->Unlock();

    BMessage get(B_GET_PROPERTY);
    get.AddSpecifier("Clips");
    get.AddSpecifier("View", "settings");
    get.AddSpecifier("Window", "Patch Bay");
    BMessage reply = Ask(get);
    const char* second = nullptr;
    // Index 1 is the second name, which shows that the list comes back in the order it was set.
    ASSERT_EQ(reply.FindString("result", 1, &second), B_OK);
    EXPECT_STREQ(second, "intro.webm");

    // Its children and the suites every view has are still there.
    BMessage inner(B_GET_PROPERTY);
    // "Name" and the child index are not in the view's own table, so this path works only through
    // the fallback to BView.
    inner.AddSpecifier("Name");
    inner.AddSpecifier("View", 0);
    inner.AddSpecifier("View", "settings");
    inner.AddSpecifier("Window", "Patch Bay");
    EXPECT_EQ(StringResult(inner), "inner");
    // Sent to the view itself, this asks for its suites directly instead of reading the "Suites"
    // property.
    BMessage suites(B_GET_SUPPORTED_SUITES);
    suites.AddSpecifier("View", "settings");
    suites.AddSpecifier("Window", "Patch Bay");
    reply = Ask(suites);
    const char* first = nullptr;
    ASSERT_EQ(reply.FindString("suites", 0, &first), B_OK);
    EXPECT_STREQ(first, "suite/x-test-clips");
}
