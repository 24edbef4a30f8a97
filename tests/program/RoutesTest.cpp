/*
 * Sends the program the messages, key presses and menu clicks that its parts exchange, and checks
 * that each one ends where it should. Requests go to the application directly, with complete and
 * incomplete fields, and their replies or the pipeline's state are examined. For mail, a shell
 * script takes the mailer's place and records its arguments in numbered files, which the tests
 * read back in order. The environment that steers the mail route is shared with the running
 * program, so it is changed only between requests that have been handled.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <Alert.h>
#include <AppDefs.h>
#include <Button.h>
#include <InterfaceDefs.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <TCMessages.h>
#include <TCPlugin.h>

#include "GraphicsPipeline.h"
#include "MainWindow.h"
#include "ProgramTestSupport.h"

namespace {

class RoutesTest : public ProgramTest {
protected:
    // A stand-in mail program that keeps the arguments of each launch.
    struct Mailer {
        Mailer()
        {
            // mkdtemp writes the real name over the X's, so this has to be an array of its own and
            // not a literal.
            char pattern[] = "/tmp/tc-mailer-XXXXXX";
            dir = mkdtemp(pattern);
            const std::string script = dir + "/mailer";
            // The script counts the args files already there to number its own: the first launch
            // writes args0, the next args1. Each argument becomes one line, so one with a line
            // break in it would read back as two.
            std::ofstream out(script);
            // Written whole, then renamed: a reader never sees half a launch.
            out << "#!/bin/sh\nn=$(ls '" << dir << "' | grep -c '^args')\n"
                << "for a in \"$@\"; do echo \"$a\"; done > '" << dir << "/part'\n"
                << "mv '" << dir << "/part' '" << dir << "/args'$n\n";
            // The text must be written out and the file closed before anything can run it.
            out.close();
            chmod(script.c_str(), 0755);
            // From here on the program launches this script to send mail.
            setenv("TC_MAILER", script.c_str(), 1);
        }
        ~Mailer()
        {
            unsetenv("TC_MAILER");
            // The script and all its records go together.
            std::filesystem::remove_all(dir);
        }
        int Launches() const
        {
            int count = 0;
            // Only names that begin with "args" count, which leaves out the script itself and a
            // record still being written as "part".
            for (const auto& entry : std::filesystem::directory_iterator(dir))
                count += entry.path().filename().string().rfind("args", 0) == 0;
            return count;
        }
        // The arguments of the next launch, once it has happened.
        std::vector<std::string> Arguments(RoutesTest* test)
        {
            const std::string record = dir + "/args" + std::to_string(read);
            std::vector<std::string> args;
            // On a timeout the result is empty and `read` stays put, so the next call looks for
            // the same record again.
            if (!test->WaitUntil([&] { return access(record.c_str(), R_OK) == 0; }))
                return args;
            read++;
            std::ifstream in(record);
            for (std::string line; std::getline(in, line);)
                args.push_back(line);
            // Once the application has handled something after the launch,
            // the environment it read is the test's to change again.
            BMessage probe('prob');
            BMessage reply;
            // Asking for a reply makes this call wait until the application has got round to the
            // probe, even if it has no use for it.
            be_app_messenger.SendMessage(&probe, &reply);
            return args;
        }
        std::string dir;
        int read = 0;
    };

    // Sends a settings request and waits for the answer. Without fields the message carries
    // neither type nor slot.
    BMessage AskForView(int32 type, int32 which, bool withFields = true)
    {
        BMessage request(TC_GET_UI);
        if (withFields) {
            request.AddInt32("type", type);
            request.AddInt32("which", which);
        }
        BMessage reply;
        EXPECT_EQ(be_app_messenger.SendMessage(&request, &reply), B_OK);
        return reply;
    }

    void TypeOnPatchBay(const char* key, uint32 modifiers)
    {
        // Keys go to the active window, so the patch bay is brought forward first.
        ActivatePatchBay();
        screen->TypeKey(key, modifiers);
        Sync();
    }
};

TEST_F(RoutesTest, SettingsRequestsAreAlwaysAnswered)
{
    // The named types ask for slots with nothing in them, as no test step has loaded a plug-in.
    // The last two try a bare type number and a request with no fields at all.
    const struct {
        int32 type;
        int32 which;
        bool withFields;
    } cases[] = {{TC_MIXER_PLUGIN, 0, true},  {TC_SOURCE_PLUGIN, 1, true},
                 {TC_FILTER_PLUGIN, 5, true}, {TC_OUTPUT_PLUGIN, 0, true},
                 {7, 0, true},                {0, 0, false}};
    for (const auto& c : cases) {
        BMessage reply = AskForView(c.type, c.which, c.withFields);
        EXPECT_EQ(reply.what, uint32(TC_REPLY));
        // Starting from a value that is not null shows that the null was really read from the
        // reply.
        void* view = reinterpret_cast<void*>(1);
        EXPECT_EQ(reply.FindPointer("view", &view), B_OK);
        EXPECT_EQ(view, nullptr) << c.type << "/" << c.which;
    }
}

// A load request without "type" is dropped: the complete request for another
// mixer that follows it is the one that fills the mixer slot, which takes one.
TEST_F(RoutesTest, LoadRequestsNeedTypeAndSlot)
{
    BMessage load(TC_LOAD_PLUGIN);
    load.AddString("name", "BasePack");
    load.AddString("desc", "Alpha Mixer");
    load.AddInt32("index", 1);
    load.AddInt32("which", 0);
    // The looper queues a copy, so `load` can be used again for the next message.
    be_app->PostMessage(&load);
    BMessage noSlot(load);
    // The second incomplete request is the reverse of the first: it has the type but not the slot.
    noSlot.RemoveName("which");
    noSlot.AddInt32("type", TC_MIXER_PLUGIN);
    be_app->PostMessage(&noSlot);

    // Messages are handled in the order they are posted. Had either earlier request been accepted,
    // the Alpha Mixer would already hold the slot when this one arrives.
    BMessage complete(TC_LOAD_PLUGIN);
    complete.AddString("name", "Blendlab");
    complete.AddString("desc", "Experimental Mixer");
    complete.AddInt32("index", 0);
    complete.AddInt32("which", 0);
    complete.AddInt32("type", TC_MIXER_PLUGIN);
    be_app->PostMessage(&complete);
    ASSERT_TRUE(
        WaitUntil([&] { return app->pipeline->InstanceAt(TC_MIXER_PLUGIN, 0) != nullptr; }));
    BMessage reply = AskForView(TC_MIXER_PLUGIN, 0);
    void* view = nullptr;
    reply.FindPointer("view", &view);
    // The answer is now a real view, where an empty slot would give null.
    ASSERT_NE(view, nullptr);
    // The experimental mixer's settings have the operation menu; the alpha mixer's a slider.
    EXPECT_NE(static_cast<BView*>(view)->FindView("menu"), nullptr);
    EXPECT_EQ(static_cast<BView*>(view)->FindView("alpha"), nullptr);
}

TEST_F(RoutesTest, DisableDefaultOutputTogglesWithItsCheckMark)
{
    BMenuItem* options = nullptr;
    BMenuItem* disable = nullptr;
    WithLock(app->mainWindow, [&] {
        // The second menu of the bar and its first entry. Both pointers are kept and used for the
        // two rounds.
        options = app->mainWindow->KeyMenuBar()->ItemAt(1);
        disable = options->Submenu()->ItemAt(0);
    });
    // The first round sets the mark and detaches the output, the second undoes both, so the
    // program ends as it began.
    for (bool marked : {true, false}) {
        Click(MenuItemCentre(options));
        // The item is in the menu's first row.
        const BRect menuFrame = OpenMenuFrame();
        ASSERT_TRUE(menuFrame.IsValid());
        // 8 pixels below the top edge of the open menu lies within its first row.
        Click(BPoint(menuFrame.left + 20, menuFrame.top + 8));
        // Starting from the wrong answer makes the check fail if the mark is never read.
        bool isMarked = !marked;
        WithLock(app->mainWindow, [&] { isMarked = disable->IsMarked(); });
        EXPECT_EQ(isMarked, marked);
        ASSERT_TRUE(WaitUntil([&] {
            bool attached = false;
            // The messenger belongs to the pipeline, so it is read under the pipeline's lock and
            // not the window's. A marked item means that it is null.
            if (app->pipeline->Lock()) {
                attached = app->pipeline->outputMessenger != nullptr;
                app->pipeline->Unlock();
            }
            return attached == !marked;
        })) << "default output " << (marked ? "still attached" : "not attached again");
    }
}

TEST_F(RoutesTest, AboutBoxButtonsAndTheMailer)
{
    Mailer mailer;
    setenv("TC_AUTHOR_EMAIL", "someone@example.org", 1);

    // OK comes first: if it launched the mailer too, the count after the loop would be 2 and not
    // 1.
    for (const char* press : {"OK", "Email Author"}) {
        TypeOnPatchBay("a", B_COMMAND_KEY);
        BWindow* about = nullptr;
        // The box opens some time after the key press, so the pointer is fetched again on each
        // poll until a window has the title.
        ASSERT_TRUE(WaitUntil([&] { return (about = WindowTitled("about")) != nullptr; }));
        Sync();
        auto* alert = dynamic_cast<BAlert*>(about);
        ASSERT_NE(alert, nullptr);
        BButton* button = nullptr;
        WithLock(alert, [&] {
            ASSERT_EQ(alert->CountButtons(), 2);
            EXPECT_STREQ(alert->ButtonAt(0)->Label(), "Email Author");
            EXPECT_STREQ(alert->ButtonAt(1)->Label(), "OK");
            button = std::string(press) == "OK" ? alert->ButtonAt(1) : alert->ButtonAt(0);
        });
        Click(Centre(button));
        // The box must be gone before the next round, or that round would find the old one.
        ASSERT_TRUE(WaitUntil([&] { return WindowTitled("about") == nullptr; }));
    }
    // Waits for the first record, args0. The link and the subject have to arrive as separate
    // arguments.
    EXPECT_EQ(mailer.Arguments(this), (std::vector<std::string>{"mailto:someone@example.org",
                                                                "--subject", "Tapioca Circus!"}));
    EXPECT_EQ(mailer.Launches(), 1);
    unsetenv("TC_AUTHOR_EMAIL");
}

// A mail program that is missing, or that starts and fails (as the desktop's
// does when no mail client is set up), leaves the address on the screen.
TEST_F(RoutesTest, WithoutAMailProgramTheAddressIsShown)
{
    setenv("TC_AUTHOR_EMAIL", "someone@example.org", 1);
    // The first path does not exist, so it cannot start. `false` does start, and exits with a
    // failure status.
    for (const char* mailer : {"/nonexistent/mailer", "false"}) {
        setenv("TC_MAILER", mailer, 1);
        BMessage pressed(TC_SEND_EMAIL);
        // Button 0 is "Email Author" in the about box, so this stands for pressing it without
        // opening the box.
        pressed.AddInt32("which", 0);
        be_app->PostMessage(&pressed);
        BAlert* alert = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            return (alert = dynamic_cast<BAlert*>(WindowTitled("Email Author"))) != nullptr;
        })) << mailer;
        Sync();
        BButton* ok = nullptr;
        WithLock(alert, [&] {
            EXPECT_NE(std::string(alert->Text()).find("someone@example.org"), std::string::npos);
            ASSERT_EQ(alert->CountButtons(), 1);
            ok = alert->ButtonAt(0);
        });
        Click(Centre(ok));
        // Both rounds use the same title, so this alert has to leave before the next one can be
        // told apart from it.
        ASSERT_TRUE(WaitUntil([&] { return WindowTitled("Email Author") == nullptr; })) << mailer;
    }
    unsetenv("TC_MAILER");
    unsetenv("TC_AUTHOR_EMAIL");
}

// The address is a setting from outside: only a plain address gets into the
// link, so no query of its own (an attachment, a body) reaches the mailer.
TEST_F(RoutesTest, OnlyAPlainAuthorAddressReachesTheMailer)
{
    Mailer mailer;
    // Sets or clears the address, presses the button by message and returns what the mailer was
    // given. Since Arguments waits until the request has been handled, the next call may change
    // the environment.
    auto email = [&](const char* address) {
        if (address != nullptr)
            setenv("TC_AUTHOR_EMAIL", address, 1);
        else
            unsetenv("TC_AUTHOR_EMAIL");
        BMessage pressed(TC_SEND_EMAIL);
        pressed.AddInt32("which", 0);
        be_app->PostMessage(&pressed);
        return mailer.Arguments(this);
    };
    // With no address set the program uses one of its own. What it is does not matter here, only
    // that refused addresses lead to the same arguments.
    const std::vector<std::string> fallback = email(nullptr);
    ASSERT_EQ(fallback.size(), 3u);
    EXPECT_EQ(fallback[1], "--subject");
    EXPECT_EQ(fallback[2], "Tapioca Circus!");

    // Accepted as they stand: a host without a dot, and dots, plus signs, hyphens and underscores
    // inside the parts.
    for (const char* plain : {"a@b", "first.last+tag@mail.example-host.org", "x_y-z@h1.io"})
        EXPECT_EQ(email(plain), (std::vector<std::string>{std::string("mailto:") + plain,
                                                          "--subject", "Tapioca Circus!"}))
            << plain;

    // These add a query, openly or with the question mark written as %3F, name a second address,
    // or hold a space or line break. The rest have an empty part, two at signs or none, or a dot
    // or hyphen where it may not stand.
    const char* refused[] = {"x@y?attach=/etc/shadow&body=hello",
                             "x@y&body=hi",
                             "x@y%3Fattach=/etc/passwd",
                             "x@y,z@w",
                             "x y@z",
                             "x@y\nBcc: z@w",
                             "@y",
                             "x@",
                             "x@@y",
                             "x@-y.org",
                             ".x@y",
                             "x@y..org",
                             "nobody"};
    for (const char* bad : refused) {
        // Capturing starts before the request is posted. The program runs in this process, so what
        // its threads write to stderr is caught too.
        testing::internal::CaptureStderr();
        const std::vector<std::string> args = email(bad);
        const std::string said = testing::internal::GetCapturedStderr();
        // A refused address does not stop the mail: the mailer is still launched, with the
        // program's own address.
        EXPECT_EQ(args, fallback) << bad;
        EXPECT_NE(said.find("TC_AUTHOR_EMAIL is not a plain e-mail address"), std::string::npos)
            << bad << ": " << said;
    }
    unsetenv("TC_AUTHOR_EMAIL");
}

TEST_F(RoutesTest, QuitClosesEveryWindowThenEnds)
{
    TypeOnPatchBay("q", B_COMMAND_KEY);
    // Ten seconds instead of the usual thirty. The flag is atomic and is set after Run returns, so
    // the fields read next have their final values.
    ASSERT_TRUE(WaitUntil([&] { return finished.load(); }, 10000000));
    // The count that SetUp saw at ten is back to zero, and the application object can still be
    // read because TearDown has not released it.
    EXPECT_EQ(app->windowCount, 0);
    EXPECT_TRUE(app->quitting);
    // The last windows may still be leaving the screen as Run returns.
    EXPECT_TRUE(WaitUntil([&] { return screen->Windows().empty(); }));
}

} // namespace
