/*
 * Checks how a message stores, finds, replaces, removes, copies and prints its fields. For the
 * typed tests, a struct per field type wraps the kit's calls in the same static functions and
 * supplies two values, so that one test body runs over the whole list of types. Those bodies add
 * A() and then B() under one name, so index 0 holds the first and index 1 the second. The plain
 * tests after them cover what does not fit that pattern, such as raw data, null arguments, the
 * order of names and drop marks. Each test builds its own messages, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include <AppDefs.h>
#include <Entry.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <String.h>

#include "DisplayDelivery.h"

namespace
{

// One row of the field table: how to add, find and replace one type, and two
// distinct values of it.
template <typename T, type_code Code> struct FieldCase {
    using Value = T;
    // Compared with the type a message reports, and used to choose a branch where one type needs
    // other treatment.
    static constexpr type_code kType = Code;
};

// The wrappers give the kit's calls one common shape, with the index always passed to Find. The
// values cover a negative number and a large one, 1 << 30 = 1073741824.
struct Int32Case : FieldCase<int32, B_INT32_TYPE> {
    static int32 A() { return -7; }
    static int32 B() { return 1 << 30; }
    static status_t Add(BMessage& m, const char* n, int32 v) { return m.AddInt32(n, v); }
    static status_t Find(const BMessage& m, const char* n, int32 i, int32* v)
    {
        return m.FindInt32(n, i, v);
    }
    static status_t Replace(BMessage& m, const char* n, int32 v) { return m.ReplaceInt32(n, v); }
};

struct Int64Case : FieldCase<int64, B_INT64_TYPE> {
    // This is -1099511627776, outside 32 bits. Cut down to an int32 it would become 0, so a
    // narrowing on the way shows.
    static int64 A() { return -(int64(1) << 40); }
    static int64 B() { return 33333; }
    static status_t Add(BMessage& m, const char* n, int64 v) { return m.AddInt64(n, v); }
    static status_t Find(const BMessage& m, const char* n, int32 i, int64* v)
    {
        return m.FindInt64(n, i, v);
    }
    static status_t Replace(BMessage& m, const char* n, int64 v) { return m.ReplaceInt64(n, v); }
};

struct BoolCase : FieldCase<bool, B_BOOL_TYPE> {
    static bool A() { return true; }
    // The same as a fresh output variable, so it proves something only when looked up after A(),
    // as the tests do.
    static bool B() { return false; }
    static status_t Add(BMessage& m, const char* n, bool v) { return m.AddBool(n, v); }
    static status_t Find(const BMessage& m, const char* n, int32 i, bool* v)
    {
        return m.FindBool(n, i, v);
    }
    static status_t Replace(BMessage& m, const char* n, bool v) { return m.ReplaceBool(n, v); }
};

struct FloatCase : FieldCase<float, B_FLOAT_TYPE> {
    // Both values are exact in a float, so the tests may compare them with ==.
    static float A() { return 0.25f; }
    static float B() { return -1e9f; }
    static status_t Add(BMessage& m, const char* n, float v) { return m.AddFloat(n, v); }
    static status_t Find(const BMessage& m, const char* n, int32 i, float* v)
    {
        return m.FindFloat(n, i, v);
    }
    static status_t Replace(BMessage& m, const char* n, float v) { return m.ReplaceFloat(n, v); }
};

// The value type is std::string rather than const char*, so that == compares the text and not the
// pointers.
struct StringCase : FieldCase<std::string, B_STRING_TYPE> {
    static std::string A() { return "Source 1"; }
    // An empty string is a value like any other: it counts, has an index and is found again.
    static std::string B() { return ""; }
    static status_t Add(BMessage& m, const char* n, const std::string& v)
    {
        return m.AddString(n, v.c_str());
    }
    static status_t Find(const BMessage& m, const char* n, int32 i, std::string* v)
    {
        const char* s = nullptr;
        status_t status = m.FindString(n, i, &s);
        // Copied on success alone. After a failure s is still null, which must not be assigned to
        // a string, and the caller's value has to stay as it was.
        if (status == B_OK)
            *v = s;
        return status;
    }
    static status_t Replace(BMessage& m, const char* n, const std::string& v)
    {
        return m.ReplaceString(n, v.c_str());
    }
};

// Only the address is of interest; the numbers are never read.
int gPointee[2];

struct PointerCase : FieldCase<void*, B_POINTER_TYPE> {
    static void* A() { return &gPointee[0]; }
    // A null pointer may be stored as a value, which is something else than passing null for the
    // name or for the output.
    static void* B() { return nullptr; }
    static status_t Add(BMessage& m, const char* n, void* v) { return m.AddPointer(n, v); }
    static status_t Find(const BMessage& m, const char* n, int32 i, void** v)
    {
        return m.FindPointer(n, i, v);
    }
    static status_t Replace(BMessage& m, const char* n, void* v) { return m.ReplacePointer(n, v); }
};

struct RectCase : FieldCase<BRect, B_RECT_TYPE> {
    static BRect A() { return BRect(0, 0, 319, 239); }
    static BRect B() { return BRect(); }
    static status_t Add(BMessage& m, const char* n, BRect v) { return m.AddRect(n, v); }
    static status_t Find(const BMessage& m, const char* n, int32 i, BRect* v)
    {
        return m.FindRect(n, i, v);
    }
    static status_t Replace(BMessage& m, const char* n, BRect v) { return m.ReplaceRect(n, v); }
};

struct PointCase : FieldCase<BPoint, B_POINT_TYPE> {
    static BPoint A() { return BPoint(1.5f, -2); }
    static BPoint B() { return BPoint(640, 480); }
    static status_t Add(BMessage& m, const char* n, BPoint v) { return m.AddPoint(n, v); }
    static status_t Find(const BMessage& m, const char* n, int32 i, BPoint* v)
    {
        return m.FindPoint(n, i, v);
    }
    static status_t Replace(BMessage& m, const char* n, BPoint v) { return m.ReplacePoint(n, v); }
};

struct RefCase : FieldCase<entry_ref, B_REF_TYPE> {
    static entry_ref A() { return entry_ref("/tmp", "clip.mp4"); }
    // The space and the semicolon have to come through as plain characters of the leaf name.
    static entry_ref B() { return entry_ref("/home/me/movies", "a b;c.webm"); }
    static status_t Add(BMessage& m, const char* n, const entry_ref& v) { return m.AddRef(n, &v); }
    static status_t Find(const BMessage& m, const char* n, int32 i, entry_ref* v)
    {
        return m.FindRef(n, i, v);
    }
    static status_t Replace(BMessage& m, const char* n, const entry_ref& v)
    {
        return m.ReplaceRef(n, &v);
    }
};

struct MessageCase : FieldCase<uint32, B_MESSAGE_TYPE> {
    // A nested message is compared by its code and one field.
    static uint32 A() { return 'sdnd'; }
    static uint32 B() { return 'gapi'; }
    // Puts the code in twice, as what and as a field, so that Find can tell whether the fields
    // came along with the code.
    static BMessage Make(uint32 what)
    {
        BMessage m(what);
        m.AddInt32("what", static_cast<int32>(what));
        return m;
    }
    static status_t Add(BMessage& m, const char* n, uint32 v)
    {
        BMessage nested = Make(v);
        return m.AddMessage(n, &nested);
    }
    static status_t Find(const BMessage& m, const char* n, int32 i, uint32* v)
    {
        BMessage nested;
        status_t status = m.FindMessage(n, i, &nested);
        int32 inner = 0;
        // If the field is absent or disagrees with the code, the output stays untouched although
        // the status is B_OK. The comparison in the test then fails on the old value.
        if (status == B_OK && nested.FindInt32("what", &inner) == B_OK &&
            static_cast<uint32>(inner) == nested.what)
            *v = nested.what;
        return status;
    }
    static status_t Replace(BMessage& m, const char* n, uint32 v)
    {
        // The local message is gone when this returns, so a later find succeeds only if the outer
        // message keeps a copy of its own.
        BMessage nested = Make(v);
        return m.ReplaceMessage(n, &nested);
    }
};

// Empty, because the typed tests need a class template to be instantiated with each case, but no
// shared state or setup.
template <typename Case> class MessageFieldTest : public ::testing::Test
{
};

using FieldCases = ::testing::Types<Int32Case, Int64Case, BoolCase, FloatCase, StringCase,
                                    PointerCase, RectCase, PointCase, RefCase, MessageCase>;
TYPED_TEST_SUITE(MessageFieldTest, FieldCases);

TYPED_TEST(MessageFieldTest, AddFindReplaceRemove)
{
    using C = TypeParam;
    using T = typename C::Value;
    BMessage m('test');
    T out{};

    EXPECT_EQ(C::Find(m, "f", 0, &out), B_NAME_NOT_FOUND);
    ASSERT_EQ(C::Add(m, "f", C::A()), B_OK);
    ASSERT_EQ(C::Add(m, "f", C::B()), B_OK);

    type_code type = 0;
    int32 count = 0;
    // Two values under one name make one field with a count of 2, not two fields.
    ASSERT_EQ(m.GetInfo("f", &type, &count), B_OK);
    EXPECT_EQ(type, C::kType);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(m.HasField("f", C::kType));
    EXPECT_TRUE(m.HasField("f"));

    ASSERT_EQ(C::Find(m, "f", 0, &out), B_OK);
    EXPECT_EQ(out, C::A());
    ASSERT_EQ(C::Find(m, "f", 1, &out), B_OK);
    EXPECT_EQ(out, C::B());

    // Failures leave the output as it was.
    T before = out;
    // With two values the first index past the end is 2. A bad index under a known name and an
    // unknown name are told apart by their errors.
    EXPECT_EQ(C::Find(m, "f", 2, &out), B_BAD_INDEX);
    EXPECT_EQ(C::Find(m, "f", -1, &out), B_BAD_INDEX);
    EXPECT_EQ(C::Find(m, "other", 0, &out), B_NAME_NOT_FOUND);
    EXPECT_EQ(out, before);

    // Without an index the first value is replaced, so the field now holds B() twice.
    ASSERT_EQ(C::Replace(m, "f", C::B()), B_OK);
    ASSERT_EQ(C::Find(m, "f", 0, &out), B_OK);
    EXPECT_EQ(out, C::B());
    EXPECT_EQ(C::Replace(m, "absent", C::A()), B_NAME_NOT_FOUND);

    EXPECT_EQ(m.RemoveData("f", 2), B_BAD_INDEX);
    // The values behind a removed one move down, so what was index 1 is found at index 0
    // afterwards.
    ASSERT_EQ(m.RemoveData("f", 0), B_OK);
    ASSERT_EQ(m.GetInfo("f", &type, &count), B_OK);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(C::Find(m, "f", 0, &out), B_OK);
    EXPECT_EQ(out, C::B());
    // Removing the last value removes the name as well, so the next lookup reports an unknown name
    // and not a bad index.
    ASSERT_EQ(m.RemoveData("f", 0), B_OK);
    EXPECT_FALSE(m.HasField("f"));
    EXPECT_EQ(C::Find(m, "f", 0, &out), B_NAME_NOT_FOUND);
}

// A name takes its type from the first value added. Finding, adding and replacing with another
// type are then refused, and the first value stays.
TYPED_TEST(MessageFieldTest, NameHoldsOneType)
{
    using C = TypeParam;
    using T = typename C::Value;
    BMessage m;
    // Another type under the same name: int32, or a string for the int32 case.
    if (C::kType == B_INT32_TYPE)
        ASSERT_EQ(m.AddString("f", "x"), B_OK);
    else
        ASSERT_EQ(m.AddInt32("f", 1), B_OK);

    T out{};
    T before = out;
    EXPECT_EQ(C::Find(m, "f", 0, &out), B_BAD_TYPE);
    EXPECT_EQ(out, before);
    EXPECT_EQ(C::Add(m, "f", C::A()), B_BAD_TYPE);
    EXPECT_EQ(C::Replace(m, "f", C::A()), B_BAD_TYPE);
    EXPECT_FALSE(m.HasField("f", C::kType));
    int32 count = 0;
    type_code type = 0;
    ASSERT_EQ(m.GetInfo("f", &type, &count), B_OK);
    // Still one value, so neither the refused add nor the refused replace changed the field.
    EXPECT_EQ(count, 1);
}

// Crossing to another process keeps every value of every type that means
// something there; an address does not, so it refuses to flatten.
TYPED_TEST(MessageFieldTest, SurvivesFlattening)
{
    using C = TypeParam;
    using T = typename C::Value;
    BMessage m('test');
    ASSERT_EQ(C::Add(m, "f", C::A()), B_OK);
    ASSERT_EQ(C::Add(m, "f", C::B()), B_OK);
    // A field behind the tested one: if a value were written or read with the wrong length, this
    // name would no longer be found in its place.
    ASSERT_EQ(m.AddInt32("after", 5), B_OK);

    const ssize_t size = m.FlattenedSize();
    // For pointers the refusal is the expected result, and the test ends here, as there are no
    // bytes to read back.
    if (C::kType == B_POINTER_TYPE) {
        EXPECT_EQ(size, B_BAD_TYPE);
        char buffer[64];
        EXPECT_EQ(m.Flatten(buffer, sizeof(buffer)), B_BAD_TYPE);
        return;
    }
    ASSERT_GT(size, 0);
    std::string bytes(size, '\0');
    ASSERT_EQ(m.Flatten(bytes.data(), size), B_OK);
    // One byte short is refused. The same buffer is read back below, so the refused call must not
    // have spoiled what it held.
    EXPECT_EQ(m.Flatten(bytes.data(), size - 1), B_BAD_VALUE);

    BMessage back;
    ASSERT_EQ(back.Unflatten(bytes.data(), size), B_OK);
    EXPECT_EQ(back.what, 'test');
    T out{};
    ASSERT_EQ(C::Find(back, "f", 0, &out), B_OK);
    EXPECT_EQ(out, C::A());
    ASSERT_EQ(C::Find(back, "f", 1, &out), B_OK);
    EXPECT_EQ(out, C::B());
    EXPECT_EQ(C::Find(back, "f", 2, &out), B_BAD_INDEX);
    const char* name = nullptr;
    // Counted over all types, index 0 is "f" and index 1 is "after", so the order of the names has
    // survived too.
    ASSERT_EQ(back.GetInfo(B_ANY_TYPE, 1, &name, nullptr), B_OK);
    EXPECT_STREQ(name, "after");

    std::string again(back.FlattenedSize(), '\0');
    ASSERT_EQ(back.Flatten(again.data(), again.size()), B_OK);
    // Flattening the message read back gives the same bytes, so nothing was lost or reordered on
    // the way.
    EXPECT_EQ(again, bytes);
}

TEST(MessageTest, DataFieldsKeepTheirBytes)
{
    const char bytes[] = {'a', 0, '\xff', 'b'};
    BMessage m('clip');
    ASSERT_EQ(m.AddData("text/plain", B_MIME_TYPE, bytes, sizeof bytes), B_OK);
    ASSERT_EQ(m.AddData("text/plain", B_MIME_TYPE, "", 0), B_OK);
    // The lookups below go to the copy, so they check copying and storing at once.
    BMessage copy(m);
    const void* data = nullptr;
    ssize_t size = -1;
    ASSERT_EQ(copy.FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
    ASSERT_EQ(size, ssize_t(sizeof bytes));
    EXPECT_EQ(std::memcmp(data, bytes, sizeof bytes), 0);
    ASSERT_EQ(copy.FindData("text/plain", B_MIME_TYPE, 1, &data, &size), B_OK);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(copy.FindData("text/plain", B_MIME_TYPE, 2, &data, &size), B_BAD_INDEX);
    // The type has to match exactly: asking for raw data does not give access to data stored under
    // another type.
    EXPECT_EQ(copy.FindData("text/plain", B_RAW_TYPE, &data, &size), B_BAD_TYPE);
    const char* text = nullptr;
    EXPECT_EQ(copy.FindString("text/plain", &text), B_BAD_TYPE);

    // Strings end at their NUL, which their data counts.
    ASSERT_EQ(m.AddData("s", B_STRING_TYPE, "abc\0def", 8), B_OK);
    ASSERT_EQ(m.FindString("s", &text), B_OK);
    EXPECT_STREQ(text, "abc");
    ASSERT_EQ(m.FindData("s", B_STRING_TYPE, &data, &size), B_OK);
    // The literal has eight bytes counting its final NUL, but as a string it ends at the first
    // one. That leaves "abc" and its terminator, four bytes.
    EXPECT_EQ(size, 4);
    EXPECT_STREQ(static_cast<const char*>(data), "abc");

    // Typed fields have calls of their own.
    int32 number = 5;
    // Refused although the size fits an int32: numbers go through AddInt32() and its like, and
    // FindData() does not hand them out either.
    EXPECT_EQ(m.AddData("n", B_INT32_TYPE, &number, sizeof number), B_BAD_TYPE);
    ASSERT_EQ(m.AddInt32("n", number), B_OK);
    EXPECT_EQ(m.FindData("n", B_INT32_TYPE, &data, &size), B_BAD_TYPE);
    EXPECT_EQ(m.AddData("bad", B_RAW_TYPE, nullptr, 3), B_BAD_VALUE);
    EXPECT_EQ(m.AddData("bad", B_RAW_TYPE, bytes, -1), B_BAD_VALUE);
    EXPECT_EQ(m.FindData("text/plain", B_MIME_TYPE, nullptr, &size), B_BAD_VALUE);
}

TEST(MessageTest, NullArgumentsAreRefused)
{
    BMessage m;
    // Left without a value, since the one call that gets its address must fail before writing to
    // it.
    int32 value;
    EXPECT_EQ(m.AddInt32(nullptr, 1), B_BAD_VALUE);
    EXPECT_EQ(m.AddString("s", static_cast<const char*>(nullptr)), B_BAD_VALUE);
    EXPECT_EQ(m.AddRef("r", nullptr), B_BAD_VALUE);
    EXPECT_EQ(m.AddMessage("m", nullptr), B_BAD_VALUE);
    EXPECT_EQ(m.FindInt32("x", static_cast<int32*>(nullptr)), B_BAD_VALUE);
    EXPECT_EQ(m.FindInt32(nullptr, &value), B_BAD_VALUE);
    // None of the refused adds may leave a name without values behind.
    EXPECT_TRUE(m.IsEmpty());
}

TEST(MessageTest, NamesKeepTheirOrderAndCountByType)
{
    BMessage m('ldpi');
    m.AddString("name", "BasePack");
    m.AddString("desc", "Alpha Mixer");
    m.AddInt32("index", 2);
    m.AddInt32("which", 0);
    // Joins the first field instead of making a new one. The name keeps its place at the front, so
    // five adds give four names.
    m.AddString("name", "Blendlab");

    EXPECT_EQ(m.CountNames(B_ANY_TYPE), 4);
    EXPECT_EQ(m.CountNames(B_STRING_TYPE), 2);
    EXPECT_EQ(m.CountNames(B_INT32_TYPE), 2);
    EXPECT_EQ(m.CountNames(B_POINTER_TYPE), 0);

    const char* name = nullptr;
    type_code type = 0;
    int32 count = 0;
    // The index counts names of the given type only: among the int32 fields "index" is 0 and
    // "which" is 1, though "which" is 3 among all.
    ASSERT_EQ(m.GetInfo(B_INT32_TYPE, 1, &name, &type, &count), B_OK);
    EXPECT_STREQ(name, "which");
    ASSERT_EQ(m.GetInfo(B_ANY_TYPE, 0, &name, &type, &count), B_OK);
    EXPECT_STREQ(name, "name");
    EXPECT_EQ(type, B_STRING_TYPE);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(m.GetInfo(B_ANY_TYPE, 4, &name, &type), B_BAD_INDEX);
    // A type no field has gives B_BAD_TYPE, whereas an index past the last name gives B_BAD_INDEX.
    EXPECT_EQ(m.GetInfo(B_POINTER_TYPE, 0, &name, &type), B_BAD_TYPE);

    EXPECT_EQ(m.RemoveName("index"), B_OK);
    EXPECT_EQ(m.RemoveName("index"), B_NAME_NOT_FOUND);
    ASSERT_EQ(m.GetInfo(B_INT32_TYPE, 0, &name, &type), B_OK);
    EXPECT_STREQ(name, "which");

    EXPECT_EQ(m.MakeEmpty(), B_OK);
    EXPECT_TRUE(m.IsEmpty());
    // Emptying takes away the fields and leaves the code.
    EXPECT_EQ(m.what, 'ldpi');
}

TEST(MessageTest, CopyIsDeep)
{
    BMessage inner('in ');
    inner.AddString("s", "inner");
    BMessage original('out ');
    original.AddString("s", "outer");
    original.AddMessage("m", &inner);

    BMessage copy(original);
    // The changes come after the copy was made and touch both the outer string and the nested
    // message, so a copy that shared either of them would show "changed".
    original.ReplaceString("s", "changed");
    inner.ReplaceString("s", "changed");
    original.ReplaceMessage("m", &inner);

    const char* s = nullptr;
    ASSERT_EQ(copy.FindString("s", &s), B_OK);
    EXPECT_STREQ(s, "outer");
    BMessage found;
    ASSERT_EQ(copy.FindMessage("m", &found), B_OK);
    EXPECT_EQ(found.what, 'in ');
    ASSERT_EQ(found.FindString("s", &s), B_OK);
    EXPECT_STREQ(s, "inner");

    BMessage assigned;
    assigned = copy;
    // The source is emptied after the assignment, so that the target has to live on its own
    // content.
    copy.MakeEmpty();
    EXPECT_EQ(assigned.what, 'out ');
    EXPECT_TRUE(assigned.HasField("m", B_MESSAGE_TYPE));
}

TEST(MessageTest, BStringFields)
{
    BMessage m;
    ASSERT_EQ(m.AddString("s", BString("one")), B_OK);
    BString out;
    ASSERT_EQ(m.FindString("s", &out), B_OK);
    EXPECT_STREQ(out.String(), "one");
    // The field holds one value, so index 1 is already past the end for this form of the call too.
    EXPECT_EQ(m.FindString("s", 1, &out), B_BAD_INDEX);
}

TEST(MessageTest, MessengerFieldStaysUsable)
{
    BLooper* looper = new BLooper("messenger field");
    BMessage m;
    ASSERT_EQ(m.AddMessenger("target", BMessenger(looper)), B_OK);
    BMessenger out;
    ASSERT_EQ(m.FindMessenger("target", &out), B_OK);
    EXPECT_TRUE(out.IsValid());
    EXPECT_EQ(out, BMessenger(looper));
    looper->Quit();
    // The messenger taken from the message notices that its looper is gone: it becomes invalid and
    // does not keep the looper alive.
    EXPECT_FALSE(out.IsValid());
}

TEST(MessageTest, DropMarksBelongToTheContent)
{
    BMessage m('sdnd');
    EXPECT_FALSE(m.WasDropped());
    // Sets the marks directly, without a real drag. They are not fields, so the copy below shows
    // that copying takes more than the fields along.
    kit_private::mark_dropped(&m, BPoint(100, 50), BPoint(4, 5));
    BMessage copy(m);
    ASSERT_TRUE(copy.WasDropped());
    BPoint offset;
    // The drop point is the return value, and the offset comes back through the argument.
    EXPECT_EQ(copy.DropPoint(&offset), BPoint(100, 50));
    EXPECT_EQ(offset, BPoint(4, 5));
    // Having been dropped says nothing about a waiting sender or about being a reply, so both stay
    // false.
    EXPECT_FALSE(copy.IsSourceWaiting());
    EXPECT_FALSE(copy.IsReply());
}

TEST(MessageTest, PrintToStreamShowsEveryField)
{
    BMessage inner('in  ');
    inner.AddInt64("framerate", 40000);
    BMessage m('ldpi');
    m.AddString("name", "BasePack");
    m.AddInt32("which", 1);
    m.AddMessage("nested", &inner);
    // Capturing has to begin before the message is printed, and fetching the text ends it, so the
    // failure messages below appear as usual.
    testing::internal::CaptureStdout();
    m.PrintToStream();
    std::string out = testing::internal::GetCapturedStdout();
    // Each code, and each field with its value, on a line of its own; the
    // layout of a line is the kit's own.
    auto shown = [&out](const std::string& first, const std::string& second) {
        std::istringstream lines(out);
        // Both texts have to stand on the same line, so a name and a value from different fields
        // do not count as a match. An empty second text is found in any line, which leaves just
        // the first to look for.
        for (std::string line; std::getline(lines, line);)
            if (line.find(first) != std::string::npos && line.find(second) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(shown("'ldpi'", "")) << out;
    EXPECT_TRUE(shown("name", "\"BasePack\"")) << out;
    EXPECT_TRUE(shown("which", "1")) << out;
    EXPECT_TRUE(shown("nested", "'in  '")) << out;
    // This field belongs to the nested message, so printing has to go down into it and not stop at
    // its code.
    EXPECT_TRUE(shown("framerate", "40000")) << out;
}

} // namespace
