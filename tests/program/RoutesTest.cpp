#include <cstdio>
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

    BWindow* WindowTitled(const char* title)
    {
        BWindow* found = nullptr;
        for (int32 i = 0; i < app->CountWindows(); i++) {
            BWindow* w = app->WindowAt(i);
            if (w != nullptr && std::string(w->Title()) == title)
                found = w;
        }
        return found;
    }

    void TypeOnPatchBay(const char* key, uint32 modifiers)
    {
        ActivatePatchBay();
        screen->TypeKey(key, modifiers);
        Sync();
    }

    BPoint MenuItemCentre(BMenuItem* item)
    {
        BRect frame;
        BMenu* menu = item->Menu();
        WithLock(menu->Window(), [&] { frame = menu->ConvertToScreen(item->Frame()); });
        return BPoint(std::floor((frame.left + frame.right) / 2),
                      std::floor((frame.top + frame.bottom) / 2));
    }
};

TEST_F(RoutesTest, SettingsRequestsAreAlwaysAnswered)
{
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
        void* view = reinterpret_cast<void*>(1);
        EXPECT_EQ(reply.FindPointer("view", &view), B_OK);
        EXPECT_EQ(view, nullptr) << c.type << "/" << c.which;
    }
}

TEST_F(RoutesTest, LoadRequestsNeedTypeAndSlot)
{
    BMessage load(TC_LOAD_PLUGIN);
    load.AddString("name", "BasePack");
    load.AddString("desc", "Alpha Mixer");
    load.AddInt32("index", 1);
    load.AddInt32("which", 0);
    be_app->PostMessage(&load);
    SettleWorkers();
    EXPECT_EQ(app->pipeline->InstanceAt(TC_MIXER_PLUGIN, 0), nullptr);

    load.AddInt32("type", TC_MIXER_PLUGIN);
    be_app->PostMessage(&load);
    ASSERT_TRUE(WaitUntil([&] { return app->pipeline->InstanceAt(TC_MIXER_PLUGIN, 0) != nullptr; }));
    Sync();
    BMessage reply = AskForView(TC_MIXER_PLUGIN, 0);
    void* view = nullptr;
    reply.FindPointer("view", &view);
    EXPECT_NE(view, nullptr);
}

TEST_F(RoutesTest, DisableDefaultOutputTogglesWithItsCheckMark)
{
    BMenuItem* options = nullptr;
    BMenuItem* disable = nullptr;
    WithLock(app->mainWindow, [&] {
        options = app->mainWindow->KeyMenuBar()->ItemAt(1);
        disable = options->Submenu()->ItemAt(0);
    });
    for (bool marked : {true, false}) {
        Click(MenuItemCentre(options));
        // The menu opens in a window of its own below its title; its one
        // item is in its first row.
        BRect menuFrame;
        ASSERT_TRUE(WaitUntil([&] {
            for (const auto& w : screen->Windows())
                if (w.title == "menu" && w.visible)
                    menuFrame = w.frame;
            return menuFrame.IsValid();
        }));
        Click(BPoint(menuFrame.left + 20, menuFrame.top + 8));
        bool isMarked = !marked;
        WithLock(app->mainWindow, [&] { isMarked = disable->IsMarked(); });
        EXPECT_EQ(isMarked, marked);
        ASSERT_TRUE(WaitUntil([&] {
            bool attached = false;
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
    char dir[] = "/tmp/tc-mailer-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string record = std::string(dir) + "/args";
    const std::string script = std::string(dir) + "/mailer";
    {
        std::ofstream out(script);
        // Written whole, then named: the record exists only once complete.
        out << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << record << ".part'\n"
            << "mv '" << record << ".part' '" << record << "'\n";
    }
    chmod(script.c_str(), 0755);
    setenv("TC_MAILER", script.c_str(), 1);
    setenv("TC_AUTHOR_EMAIL", "someone@example.org", 1);

    for (const char* press : {"OK", "Email Author"}) {
        TypeOnPatchBay("a", B_COMMAND_KEY);
        BWindow* about = nullptr;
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
        ASSERT_TRUE(WaitUntil([&] { return WindowTitled("about") == nullptr; }));
    }
    ASSERT_TRUE(WaitUntil([&] { return access(record.c_str(), R_OK) == 0; }));
    std::ifstream in(record);
    std::string line;
    std::vector<std::string> args;
    while (std::getline(in, line))
        args.push_back(line);
    EXPECT_EQ(args, (std::vector<std::string>{"mailto:someone@example.org", "--subject",
                                              "Tapioca Circus!"}));
    unsetenv("TC_MAILER");
}

TEST_F(RoutesTest, QuitClosesEveryWindowThenEnds)
{
    TypeOnPatchBay("q", B_COMMAND_KEY);
    ASSERT_TRUE(WaitUntil([&] { return finished.load(); }, 10000000));
    EXPECT_EQ(app->windowCount, 0);
    EXPECT_TRUE(app->quitting);
    // The last windows may still be leaving the screen as Run returns.
    EXPECT_TRUE(WaitUntil([&] { return screen->Windows().empty(); }));
}

} // namespace
