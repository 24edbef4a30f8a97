// The clipboard: what a commit publishes, what a lock reads back, and the
// text other programs share through the system clipboard.

#include <gtest/gtest.h>

#include <string>

#include "Clipboard.h"
#include "SystemClipboard.h"
#include "TypeConstants.h"

namespace
{

// Gives a marker in place of text when there is no message or no text field, so callers can
// compare both cases as plain strings.
std::string text_in(const BMessage* data)
{
    const void* bytes = nullptr;
    ssize_t size = 0;
    if (!data || data->FindData("text/plain", B_MIME_TYPE, &bytes, &size) != B_OK)
        return "<none>";
    // The length comes from the field, since the bytes are stored without a terminator.
    return std::string(static_cast<const char*>(bytes), size_t(size));
}

// Replaces the contents in one locked stretch: clear, add, commit. A failed lock leaves only this
// helper, and the calling test carries on.
void put_text(BClipboard* clipboard, const std::string& text)
{
    ASSERT_TRUE(clipboard->Lock());
    clipboard->Clear();
    clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text.data(), ssize_t(text.size()));
    EXPECT_EQ(clipboard->Commit(), B_OK);
    clipboard->Unlock();
}

std::string read_text(BClipboard* clipboard)
{
    if (!clipboard->Lock())
        return "<unlocked>";
    std::string text = text_in(clipboard->Data());
    clipboard->Unlock();
    return text;
}

// Another program's side of the system clipboard.
class FakeSystem : public kit_private::SystemClipboard
{
public:
    bool ReadClipboardText(std::string* text) override
    {
        // Counts unanswered reads too, so the nested-lock check sees each attempt.
        reads++;
        if (!answers)
            return false;
        *text = held;
        return true;
    }
    void WriteClipboardText(const std::string& text) override { held = text; }

    std::string held;
    bool answers = true;
    int reads = 0;
};

class ClipboardTest : public ::testing::Test
{
protected:
    // The fake is a local of the test that installs it, so the pointer must not stay behind for
    // the next test.
    void TearDown() override { kit_private::set_system_clipboard(nullptr); }
};

} // namespace

TEST_F(ClipboardTest, DataExistsOnlyWhileLocked)
{
    BClipboard clipboard("scratch");
    EXPECT_STREQ(clipboard.Name(), "scratch");
    EXPECT_EQ(clipboard.Data(), nullptr);
    EXPECT_EQ(clipboard.Commit(), B_NOT_ALLOWED);
    EXPECT_EQ(clipboard.Clear(), B_NOT_ALLOWED);
    ASSERT_TRUE(clipboard.Lock());
    EXPECT_TRUE(clipboard.IsLocked());
    EXPECT_NE(clipboard.Data(), nullptr);
    // Locks nest: after two locks the first Unlock leaves the clipboard held, and the second one
    // takes the data away.
    ASSERT_TRUE(clipboard.Lock());
    clipboard.Unlock();
    EXPECT_TRUE(clipboard.IsLocked());
    clipboard.Unlock();
    EXPECT_FALSE(clipboard.IsLocked());
    EXPECT_EQ(clipboard.Data(), nullptr);
}

TEST_F(ClipboardTest, CommitsAreSharedByNameAndUncommittedChangesAreNot)
{
    BClipboard first("shared"), second("shared"), other("other");
    put_text(&first, "take one");
    EXPECT_EQ(read_text(&second), "take one");
    EXPECT_EQ(read_text(&other), "<none>");

    ASSERT_TRUE(second.Lock());
    second.Clear();
    EXPECT_EQ(text_in(second.Data()), "<none>");
    // Reverting under the same lock drops the Clear and brings back the last committed message.
    EXPECT_EQ(second.Revert(), B_OK);
    EXPECT_EQ(text_in(second.Data()), "take one");
    second.Clear();
    second.Unlock();
    // Cleared but not committed: the next lock has the committed text.
    EXPECT_EQ(read_text(&first), "take one");
}

TEST_F(ClipboardTest, TheSystemClipboardTradesTextWithOtherPrograms)
{
    FakeSystem system;
    kit_private::set_system_clipboard(&system);
    EXPECT_STREQ(be_clipboard->Name(), "system");

    ASSERT_TRUE(be_clipboard->Lock());
    be_clipboard->Clear();
    // The 4 is the byte count of "ours" without its terminator. The number added next has no way
    // out through the fake, which takes text alone; it stays in our own message.
    be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, "ours", 4);
    be_clipboard->Data()->AddInt32("extra", 7);
    EXPECT_EQ(be_clipboard->Commit(), B_OK);
    be_clipboard->Unlock();
    EXPECT_EQ(system.held, "ours");

    // Our own text read back keeps the rest of what we committed.
    ASSERT_TRUE(be_clipboard->Lock());
    // The fake still holds the text we committed, so the lock keeps our whole message, number
    // included.
    int32 extra = 0;
    EXPECT_EQ(be_clipboard->Data()->FindInt32("extra", &extra), B_OK);
    EXPECT_EQ(extra, 7);
    be_clipboard->Unlock();

    // Text that differs from ours replaces the message as a whole, so "extra" must disappear along
    // with the old text.
    system.held = "theirs \xe2\x9c\x93";
    EXPECT_EQ(read_text(be_clipboard), "theirs \xe2\x9c\x93");
    ASSERT_TRUE(be_clipboard->Lock());
    EXPECT_FALSE(be_clipboard->Data()->HasField("extra"));
    be_clipboard->Unlock();

    // A clipboard that does not answer leaves what we had.
    system.answers = false;
    EXPECT_EQ(read_text(be_clipboard), "theirs \xe2\x9c\x93");
    system.answers = true;
    system.held = "";
    EXPECT_EQ(read_text(be_clipboard), "<none>");

    // A nested lock reads nothing new.
    ASSERT_TRUE(be_clipboard->Lock());
    // Taken after the outer lock, which may read the system clipboard; the inner lock must leave
    // the count as it is.
    int reads = system.reads;
    ASSERT_TRUE(be_clipboard->Lock());
    be_clipboard->Unlock();
    be_clipboard->Unlock();
    EXPECT_EQ(system.reads, reads);

    // Other names stay in the program.
    BClipboard local("local");
    // A commit under another name must not call WriteClipboardText.
    put_text(&local, "private");
    EXPECT_EQ(system.held, "");
}
