// File panels driven by keys and the mouse on the headless screen, over
// folders made for each test.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Button.h"
#include "ControlsTestSupport.h"
#include "FilePanel.h"
#include "Looper.h"
#include "RefFilter.h"
#include "StringView.h"
#include "TextControl.h"
#include "private/FileListView.h"

using namespace kit_private;

namespace
{

// Both bits go together wherever a test holds Ctrl.
constexpr uint32 kCtrl = B_COMMAND_KEY | B_CONTROL_KEY;
// The bytes 0xff and 0xfe occur nowhere in valid UTF-8, so the name cannot pass through a decoding
// step and come back unchanged.
const std::string kOddName = "odd\xff\xfe name.mp4";

// A folder of the test's own, removed with everything in it.
class Folder
{
public:
    Folder()
    {
        // mkdtemp writes the unique ending into this array, so it cannot be a string literal.
        char pattern[] = "/tmp/tc-panel-XXXXXX";
        char* made = mkdtemp(pattern);
        // Tests compare this path as plain text with the one the panel reports, so links in it are
        // resolved first.
        fPath = std::filesystem::canonical(made ? made : "/tmp").string();
    }
    ~Folder()
    {
        // A test may have taken all rights from "locked", and its contents could then not be
        // listed for removal. The error_code overloads keep a missing "locked" from throwing out
        // of the destructor.
        std::error_code ignored;
        std::filesystem::permissions(fPath + "/locked", std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(fPath, ignored);
    }
    const std::string& Path() const { return fPath; }
    std::string operator/(const std::string& name) const { return fPath + "/" + name; }
    // The stream does not create folders, so Dir has to come first for a name such as
    // "Clips/beach.mp4".
    void File(const std::string& name) const { std::ofstream(*this / name) << "x"; }
    void Dir(const std::string& name) const { std::filesystem::create_directories(*this / name); }
    // The target is stored as given. A relative one is looked up from the link's own folder, and
    // it need not exist, which is how "broken" is made.
    void Link(const std::string& name, const std::string& target) const
    {
        std::filesystem::create_symlink(target, *this / name);
    }

private:
    std::string fPath;
};

// Where the panel's messages go.
class Target : public BLooper
{
public:
    explicit Target(MessageLog* log) : BLooper("panel target"), fLog(log) {}
    // Runs on the looper's own thread, while the test reads the log from another; Next therefore
    // waits before it takes.
    void MessageReceived(BMessage* message) override { fLog->Add(*message); }

private:
    // Borrowed from the fixture, so the looper has to quit before the log goes.
    MessageLog* fLog;
};

// Lets through folders and names ending in ".mp4" in either case, and notes the names it was asked
// about.
class MovieFilter : public BRefFilter
{
public:
    bool Filter(const entry_ref* ref, const struct stat* info) override
    {
        seen.push_back(ref->name);
        const std::string& n = ref->name;
        // The length check comes first, as the pointer arithmetic would otherwise start before a
        // short name. A bare ".mp4" is refused too.
        return S_ISDIR(info->st_mode) ||
               (n.size() > 4 && strcasecmp(n.c_str() + n.size() - 4, ".mp4") == 0);
    }
    // Names add up over all folders read, so a count for one folder has to be checked before going
    // into the next.
    std::vector<std::string> seen;
};

// Fixture that pairs one panel with a fresh folder and a looper for its messages. A test calls
// Open, acts through clicks and keys, waits for the listing where a folder is read, and then looks
// at the rows, the status or the next message.
class FilePanelTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        folder.Dir("Clips");
        folder.File("Clips/beach.mp4");
        folder.File("Clips/night.mov");
        folder.File("zebra.mp4");
        folder.File("aardvark.txt");
        folder.File("Beach.MP4");
        folder.File(".hidden");
        folder.File(kOddName);
        folder.Link("to clips", "Clips");
        folder.Link("broken", "nowhere");
        // On the heap because a looper deletes itself in Quit; TearDown relies on that and has no
        // delete.
        target = new Target(&log);
        target->Run();
    }
    void TearDown() override
    {
        // The panel goes first, while the looper it sends to still exists. Quit needs the looper
        // locked, and the base fixture is taken down last.
        panel.reset();
        if (target->Lock())
            target->Quit();
        ControlsTest::TearDown();
    }

    void Open(file_panel_mode mode, uint32 flavors = 0, BRefFilter* filter = nullptr,
              bool multiple = true)
    {
        BMessenger messenger(target);
        entry_ref start(folder.Path().c_str(), ".");
        panel = std::make_unique<BFilePanel>(mode, &messenger, &start, flavors, multiple, nullptr,
                                             filter);
        panel->Show();
        // Returning earlier would let a test look for rows that are not there yet.
        WaitForListing();
    }

    BWindow* Window() { return panel->Window(); }
    // Gives null when no view has the name or the view is of another class. The lock covers just
    // the lookup, so callers lock again to read from the view.
    template <typename V> V* Find(const char* name)
    {
        return with_lock(Window(), [&] { return dynamic_cast<V*>(Window()->FindView(name)); });
    }
    FileListView* List() { return Find<FileListView>("files"); }
    std::string Status()
    {
        BStringView* status = Find<BStringView>("status");
        return with_lock(Window(), [&] { return std::string(status->Text()); });
    }
    std::string Path()
    {
        entry_ref ref;
        panel->GetPanelDirectory(&ref);
        return ref.Path();
    }
    // The read runs on a thread of its own; the panel says when it is done.
    void WaitForListing()
    {
        // rfind with position 0 tests for a prefix. The number of rounds is bounded, so a read
        // that hangs fails the test instead of blocking it.
        for (int32 i = 0; i < 5000 && Status().rfind("Reading", 0) == 0; i++)
            Sync();
        // A failed ASSERT leaves this helper alone; the calling test goes on.
        ASSERT_NE(Status().rfind("Reading", 0), 0u) << "the folder was never read";
    }
    // Copies the names under the lock, so the result stays usable while the window changes its
    // list.
    std::vector<std::string> Rows()
    {
        FileListView* list = List();
        return with_lock(Window(), [&] {
            std::vector<std::string> names;
            for (const PanelEntry& e : list->Entries())
                names.push_back(e.name);
            return names;
        });
    }
    // Gives a screen point 40 to the right of the row's left edge and halfway down. It holds for
    // the present listing, so it is worked out again after a folder change.
    BPoint Row(const std::string& name)
    {
        FileListView* list = List();
        std::vector<std::string> rows = Rows();
        auto it = std::find(rows.begin(), rows.end(), name);
        EXPECT_NE(it, rows.end()) << name;
        BRect frame = with_lock(Window(), [&] { return list->RowFrame(int32(it - rows.begin())); });
        return OnScreen(list, BPoint(frame.left + 40, (frame.top + frame.bottom) / 2));
    }
    // Waits at the end because opening a folder starts a new read; for a file the wait ends at
    // once.
    void DoubleClick(BPoint where)
    {
        Click(where);
        Click(where);
        WaitForListing();
    }
    bool Showing() { return panel->IsShowing(); }
    // The visible window in front that is not the panel: an alert.
    display_window_id Alert()
    {
        // Returns 0 when no such window is in front, which tests use to see that an alert has
        // closed.
        display_window_id panelId = display_window_of(Window());
        for (const headless_window_info& info : screen->Windows())
            if (info.visible && info.active && info.id != panelId)
                return info.id;
        return 0;
    }
    // Expects exactly one message since the last take, so an extra one fails here too. With none,
    // an empty message goes back, and the caller's checks fail instead of an access past the end.
    BMessage Next()
    {
        EXPECT_TRUE(log.WaitFor(1));
        std::vector<BMessage> got = log.Take();
        EXPECT_EQ(got.size(), 1u);
        return got.empty() ? BMessage() : got[0];
    }
    // Reads on until an index is missing, so a message without "refs" gives an empty list.
    std::vector<std::string> Refs(const BMessage& m)
    {
        std::vector<std::string> paths;
        entry_ref ref;
        for (int32 i = 0; m.FindRef("refs", i, &ref) == B_OK; i++)
            paths.push_back(ref.Path());
        return paths;
    }

    // Built with the fixture, so it is there before SetUp fills it, and it is removed after
    // TearDown has ended the panel.
    Folder folder;
    Target* target = nullptr;
    std::unique_ptr<BFilePanel> panel;
};

} // namespace

TEST_F(FilePanelTest, ListsFoldersFirstAndGoesInAndUp)
{
    Open(B_OPEN_PANEL);
    EXPECT_EQ(Path(), folder.Path());
    // The link to a folder sorts among the folders, the broken link among the files. Within a
    // group case is ignored, which puts "Beach.MP4" between "aardvark.txt" and "broken".
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Clips", "to clips", "aardvark.txt", "Beach.MP4",
                                                "broken", kOddName, "zebra.mp4"}));
    EXPECT_EQ(Status(), "7 items");
    std::string shownPath =
        with_lock(Window(), [&] { return std::string(Find<BStringView>("path")->Text()); });
    // Looks for a part of the path alone, so the label may show it in another form than the full
    // text.
    EXPECT_NE(shownPath.find("tc-panel-"), std::string::npos) << shownPath;

    DoubleClick(Row("Clips"));
    EXPECT_EQ(Path(), folder / "Clips");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"beach.mp4", "night.mov"}));
    Click(OnScreen(Find<BButton>("up")));
    WaitForListing();
    EXPECT_EQ(Path(), folder.Path());

    // The keyboard: down to the link, Enter goes in where it leads.
    Type("\x1f");
    Type("\x1f");
    Type("\n");
    WaitForListing();
    // Going through a link shows the path of its target, not that of the link.
    EXPECT_EQ(Path(), folder / "Clips");
    Type("\x08");
    WaitForListing();
    EXPECT_EQ(Path(), folder.Path());
    Type("\x1e", kCtrl);
    WaitForListing();
    // The folder above is shared with other programs, so its path is checked and its rows are not.
    EXPECT_EQ(Path(), std::filesystem::path(folder.Path()).parent_path().string());
    panel->SetPanelDirectory(folder.Path().c_str());
    WaitForListing();

    // Hidden names show on Ctrl+H.
    Type("h", kCtrl);
    Sync();
    EXPECT_EQ(Rows().size(), 8u);
    // Index 2 is the first place after the two folders, as a leading dot sorts before the letters.
    EXPECT_EQ(Rows()[2], ".hidden");
    // Moving between folders must not send the target anything.
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(FilePanelTest, OpenSendsTheChosenRefsAndHides)
{
    Open(B_OPEN_PANEL);
    Click(Row("zebra.mp4"));
    Click(OnScreen(Find<BButton>("default")));
    BMessage sent = Next();
    EXPECT_EQ(sent.what, uint32(B_REFS_RECEIVED));
    EXPECT_EQ(Refs(sent), (std::vector<std::string>{folder / "zebra.mp4"}));
    EXPECT_FALSE(Showing());

    // Shift extends the selection, a double click opens it; folders in it are left out.
    panel->Show();
    WaitForListing();
    // Sets the fixed end of the selection that the click with Shift extends.
    Click(Row("to clips"));
    screen->MovePointer(Row("Beach.MP4"));
    // Shift is pressed as a key without text and held over the click, then released with no
    // modifiers left.
    screen->KeyDown("", B_SHIFT_KEY);
    screen->Click(Row("Beach.MP4"));
    screen->KeyUp("", 0);
    Sync();
    // Follows the earlier click on the same row and so completes a double click. Three rows are
    // selected, the folder link and two files, and two refs arrive.
    Click(Row("Beach.MP4"));
    sent = Next();
    EXPECT_EQ(Refs(sent),
              (std::vector<std::string>{folder / "aardvark.txt", folder / "Beach.MP4"}));

    // A name of odd bytes comes back exactly; a broken link is refused.
    panel->Show();
    WaitForListing();
    DoubleClick(Row(kOddName));
    EXPECT_EQ(Refs(Next()), (std::vector<std::string>{folder / kOddName}));
    panel->Show();
    WaitForListing();
    DoubleClick(Row("broken"));
    EXPECT_TRUE(Showing());
    // Stops here if there is no alert, since the Enter below would then go to the panel.
    ASSERT_NE(Alert(), 0);
    Type("\n");
    EXPECT_EQ(Alert(), 0);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(FilePanelTest, APanelForFoldersChoosesThem)
{
    // The last argument turns off choosing several entries.
    Open(B_OPEN_PANEL, B_DIRECTORY_NODE, nullptr, false);
    Click(Row("Clips"));
    Click(OnScreen(Find<BButton>("default")));
    EXPECT_EQ(Refs(Next()), (std::vector<std::string>{folder / "Clips"}));
    // With nothing selected it chooses the folder it shows.
    panel->Show();
    WaitForListing();
    Click(OnScreen(Find<BButton>("default")));
    EXPECT_EQ(Refs(Next()), (std::vector<std::string>{folder.Path()}));
}

TEST_F(FilePanelTest, TheFilterDecidesWhatIsListed)
{
    MovieFilter filter;
    Open(B_OPEN_PANEL, 0, &filter);
    // "to clips" has no ".mp4" ending, so it passes as a folder: the filter is given the state of
    // the link's target.
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"Clips", "to clips", "Beach.MP4", kOddName, "zebra.mp4"}));
    EXPECT_EQ(filter.seen.size(), 7u) << "asked once for each entry but the hidden one";
    DoubleClick(Row("Clips"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"beach.mp4"}));
}

TEST_F(FilePanelTest, CancelEscapeAndTheCloseBoxSendCancel)
{
    Open(B_OPEN_PANEL);
    // Shared by the three ways out. The message carries the code it stands in for and the panel
    // itself as its source, and the panel is hidden afterwards.
    auto expectCancel = [&](const char* how) {
        BMessage sent = Next();
        EXPECT_EQ(sent.what, uint32(B_CANCEL)) << how;
        int32 oldWhat = 0;
        void* source = nullptr;
        EXPECT_EQ(sent.FindInt32("old_what", &oldWhat), B_OK);
        // FindInt32 gives a signed value while message codes are unsigned, so both sides are cast.
        EXPECT_EQ(uint32(oldWhat), uint32(B_REFS_RECEIVED));
        EXPECT_EQ(sent.FindPointer("source", &source), B_OK);
        EXPECT_EQ(source, panel.get());
        EXPECT_FALSE(Showing()) << how;
    };
    Click(OnScreen(Find<BButton>("cancel")));
    expectCancel("Cancel");
    panel->Show();
    WaitForListing();
    Type("\x1b");
    expectCancel("Escape");
    panel->Show();
    WaitForListing();
    // Closes the window from the display side, as its close box does, rather than through the
    // panel.
    screen->Close(display_window_of(Window()));
    Sync();
    expectCancel("close box");
    // The window stays, for the panel to show again.
    panel->Show();
    WaitForListing();
    EXPECT_TRUE(Showing());
}

TEST_F(FilePanelTest, SaveSendsTheFolderAndTheName)
{
    Open(B_SAVE_PANEL);
    BTextControl* name = Find<BTextControl>("name");
    // The typing below clicks nothing first, so the name field must have the focus from the start.
    EXPECT_TRUE(with_lock(Window(), [&] { return name->IsFocus(); }));
    for (const char* c : {"s", "h", "o", "w", ".", "j", "s", "o", "n"})
        Type(c);
    Type("\n");
    BMessage sent = Next();
    EXPECT_EQ(sent.what, uint32(B_SAVE_REQUESTED));
    entry_ref directory;
    // FindString hands out a pointer into the message, so it is good only as long as "sent" lives.
    const char* saved = nullptr;
    ASSERT_EQ(sent.FindRef("directory", &directory), B_OK);
    EXPECT_EQ(directory.Path(), folder.Path());
    ASSERT_EQ(sent.FindString("name", &saved), B_OK);
    EXPECT_STREQ(saved, "show.json");
    EXPECT_FALSE(Showing());

    // A folder's name goes into it; a name with a slash is refused.
    panel->Show();
    WaitForListing();
    panel->SetSaveText("Clips");
    Click(OnScreen(Find<BButton>("default")));
    WaitForListing();
    EXPECT_EQ(Path(), folder / "Clips");
    panel->SetSaveText("a/b");
    Click(OnScreen(Find<BButton>("default")));
    ASSERT_NE(Alert(), 0);
    Type("\n");
    EXPECT_TRUE(Showing());
    // Neither going into the folder nor the refused name may have sent a save request.
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(FilePanelTest, SaveAsksBeforeReplacingAndTakesBothAnswers)
{
    Open(B_SAVE_PANEL);
    // A click on a file offers its name.
    Click(Row("zebra.mp4"));
    BTextControl* name = Find<BTextControl>("name");
    EXPECT_EQ(with_lock(Window(), [&] { return std::string(name->Text()); }), "zebra.mp4");

    Click(OnScreen(Find<BButton>("default")));
    ASSERT_NE(Alert(), 0);
    // Enter answers the default, Cancel: nothing is saved.
    Type("\n");
    EXPECT_EQ(Alert(), 0);
    EXPECT_TRUE(Showing());
    EXPECT_TRUE(log.Take().empty());

    // A double click on the file asks again; Replace saves.
    DoubleClick(Row("zebra.mp4"));
    ASSERT_NE(Alert(), 0);
    // Tab moves the focus through the alert's buttons and Space presses the focused one, whereas
    // Enter would take the default again.
    Type("\t");
    Type("\t");
    Type(" ");
    BMessage sent = Next();
    EXPECT_EQ(sent.what, uint32(B_SAVE_REQUESTED));
    const char* saved = nullptr;
    ASSERT_EQ(sent.FindString("name", &saved), B_OK);
    EXPECT_STREQ(saved, "zebra.mp4");
    EXPECT_FALSE(Showing());
}

TEST_F(FilePanelTest, FoldersThatCannotBeReadOrAreHugeAreShownPlainly)
{
    folder.Dir("locked");
    folder.Dir("gone");
    folder.Dir("many");
    // Counting from 10000 keeps the numbers at five digits, so order by name is order by number
    // and the last row is 12999.
    for (int32 i = 0; i < 3000; i++)
        folder.File("many/clip" + std::to_string(10000 + i) + ".mp4");
    Open(B_OPEN_PANEL);

    DoubleClick(Row("gone"));
    // Removed while the panel is showing it, so the refresh meets a folder that no longer exists.
    std::filesystem::remove(folder / "gone");
    panel->Refresh();
    WaitForListing();
    EXPECT_TRUE(Rows().empty());
    EXPECT_NE(Status().find("cannot be read"), std::string::npos) << Status();
    Click(OnScreen(Find<BButton>("up")));
    WaitForListing();

    // Root may read a folder whatever its mode, so the refusal can be seen only as another user.
    if (geteuid() != 0) {
        chmod((folder / "locked").c_str(), 0);
        DoubleClick(Row("locked"));
        EXPECT_NE(Status().find("Permission denied"), std::string::npos) << Status();
        Click(OnScreen(Find<BButton>("up")));
        WaitForListing();
    }

    DoubleClick(Row("many"));
    EXPECT_EQ(Status(), "3000 items");
    FileListView* list = List();
    // Puts the focus on the list, so that the End key goes to it.
    Click(OnScreen(list, BPoint(40, 5)));
    Type("\x04");
    // The last row is in sight and drawn.
    BRect last = with_lock(Window(), [&] { return list->ConvertToScreen(list->RowFrame(2999)); });
    BRect shown = ScreenFrame(list);
    EXPECT_GE(last.top, shown.top);
    // One pixel of slack at the lower edge.
    EXPECT_LE(last.bottom, shown.bottom + 1);
    // The inset leaves out the row's edges, so a dark value has to come from what is drawn inside
    // it.
    EXPECT_LT(DarkestSum(last.InsetByCopy(4, 1)), 200);
    Type("\n");
    EXPECT_EQ(Refs(Next()), (std::vector<std::string>{folder / "many/clip12999.mp4"}));
}
