// The flattened form of a message: what it is made of byte by byte, what is
// refused, and that a refused input leaves the message as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <AppDefs.h>
#include <Entry.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

namespace
{

// Writes the documented layout by hand, so the tests do not lean on the code
// they check.
struct Bytes {
    // A std::string keeps its own length, so zero bytes within the layout are counted like the
    // others and do not end it.
    std::string data;

    // Appends the lowest byte first whatever the machine's own order: 0x01020304 becomes 04 03 02
    // 01. Like the other writers it returns the object itself, so that a layout can be written as
    // one chain.
    Bytes& U32(uint32 v)
    {
        for (int i = 0; i < 4; i++)
            data += char(v >> (8 * i));
        return *this;
    }
    Bytes& U8(uint8 v)
    {
        data += char(v);
        return *this;
    }
    // The length counts the characters without a terminator, and none is written: "hi" takes six
    // bytes, 02 00 00 00 and then the two letters.
    Bytes& Str(const std::string& s)
    {
        U32(uint32(s.size()));
        data += s;
        return *this;
    }
    // Takes 20 bytes: the four letters and four numbers. A current of -1 stands for no current
    // specifier and is written as FF FF FF FF. The field count is not checked against what
    // follows, which lets a test announce fields that never come.
    Bytes& Header(uint32 what, int32 current, uint32 fields, uint32 version = 1)
    {
        data += "kmsg";
        return U32(version).U32(what).U32(uint32(current)).U32(fields);
    }
    // Writes the start of a field only. The caller appends the values, and may append fewer than
    // count says in order to build a broken message.
    Bytes& Field(const std::string& name, uint32 type, uint32 count)
    {
        return Str(name).U32(type).U32(count);
    }
    // A nested message is its byte length followed by its complete flattened form, header
    // included. One without fields therefore takes 4 + 20 = 24 bytes.
    Bytes& Nested(const Bytes& message) { return U32(uint32(message.data.size())).Raw(message); }
    Bytes& Raw(const Bytes& other)
    {
        data += other.data;
        return *this;
    }
};

std::string flatten(const BMessage& message)
{
    // The size is signed because a failure comes back as a negative error code. EXPECT_GT notes
    // that and goes on, so the next line turns such a size into 0 before it can become a huge
    // string length.
    ssize_t size = message.FlattenedSize();
    EXPECT_GT(size, 0);
    std::string bytes(size > 0 ? size : 0, '\0');
    EXPECT_EQ(message.Flatten(bytes.data(), size), B_OK);
    return bytes;
}

// A message that a refused input must leave alone.
BMessage sentinel()
{
    BMessage m('keep');
    m.AddString("kept", "yes");
    return m;
}

// The count of names is checked besides the code and the value, so that a field left behind by a
// half-read input would show. ASSERT_EQ leaves only this helper; the calling test runs on.
void expect_sentinel(const BMessage& m)
{
    EXPECT_EQ(m.what, 'keep');
    const char* kept = nullptr;
    ASSERT_EQ(m.FindString("kept", &kept), B_OK);
    EXPECT_STREQ(kept, "yes");
    EXPECT_EQ(m.CountNames(B_ANY_TYPE), 1);
}

// Builds from the inside out: the leaf comes first, and each round wraps the bytes so far into a
// message with the single field "m". The result holds levels + 1 messages, so 0 gives the bare
// leaf.
Bytes nested_levels(int levels)
{
    Bytes inner;
    inner.Header('leaf', -1, 0);
    for (int i = 0; i < levels; i++) {
        Bytes outer;
        outer.Header('nest', -1, 1).Field("m", B_MESSAGE_TYPE, 1).Nested(inner);
        inner = outer;
    }
    return inner;
}

} // namespace

TEST(MessageFormatTest, LayoutIsTheDocumentedOne)
{
    BMessage m('abcd');
    // Fields are expected in the order in which they were added, so moving one of these calls
    // means moving its part of the expected bytes too.
    m.AddInt32("n", -2);
    m.AddBool("b", true);
    m.AddString("s", "hi");
    BMessage inner('in__');
    m.AddMessage("m", &inner);

    Bytes expected;
    expected.Header('abcd', -1, 4)
        .Field("n", B_INT32_TYPE, 1)
        .U32(uint32(-2))
        .Field("b", B_BOOL_TYPE, 1)
        .U8(1)
        .Field("s", B_STRING_TYPE, 1)
        .Str("hi")
        .Field("m", B_MESSAGE_TYPE, 1)
        .Nested(Bytes().Header('in__', -1, 0));
    EXPECT_EQ(flatten(m), expected.data);
    // By hand: 20 for the header, 17 for "n", 14 for "b", 19 for "s" and 37 for "m", which is 107
    // bytes.
    EXPECT_EQ(m.FlattenedSize(), ssize_t(expected.data.size()));
}

TEST(MessageFormatTest, FloatsKeepTheirBits)
{
    // These are values for which == says too little: -0.0f equals 0.0f although their bits differ,
    // and a NaN does not equal itself. Hence the memcmp further down.
    const float values[] = {-0.0f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::denorm_min()};
    BMessage m;
    for (float v : values)
        m.AddFloat("f", v);
    m.AddRect("r", BRect(-0.5f, 1e-30f, 1e30f, 7));
    BMessage back;
    std::string bytes = flatten(m);
    ASSERT_EQ(back.Unflatten(bytes.data(), bytes.size()), B_OK);
    for (int32 i = 0; i < 4; i++) {
        float out = 0;
        ASSERT_EQ(back.FindFloat("f", i, &out), B_OK);
        EXPECT_EQ(memcmp(&out, &values[i], sizeof(float)), 0) << i;
    }
    BRect r;
    ASSERT_EQ(back.FindRect("r", &r), B_OK);
    EXPECT_EQ(r, BRect(-0.5f, 1e-30f, 1e30f, 7));
}

TEST(MessageFormatTest, DataOfAnyTypeKeepsItsBytes)
{
    // The zero in the middle would cut the value short if it were handled as a C string. The array
    // has no terminator, so sizeof is exactly 4.
    const char bytes[] = {'a', 0, '\xff', 'b'};
    BMessage m('clip');
    ASSERT_EQ(m.AddData("text/plain", B_MIME_TYPE, bytes, sizeof bytes), B_OK);
    ASSERT_EQ(m.AddData("text/plain", B_MIME_TYPE, "", 0), B_OK);
    ASSERT_EQ(m.AddData("odd", 'WHAT', "x", 1), B_OK);

    Bytes expected;
    // Three values were added but the header says two fields, because both "text/plain" values
    // share one field with a count of 2. The empty value still takes its four length bytes.
    expected.Header('clip', -1, 2)
        .Field("text/plain", B_MIME_TYPE, 2)
        .Str(std::string(bytes, sizeof bytes))
        .Str("")
        .Field("odd", 'WHAT', 1)
        .Str("x");
    EXPECT_EQ(flatten(m), expected.data);

    BMessage back;
    ASSERT_EQ(back.Unflatten(expected.data.data(), expected.data.size()), B_OK);
    const void* data = nullptr;
    // Starts at -1 so that the 0 expected for the empty value further down cannot be mistaken for
    // a variable nobody wrote.
    ssize_t size = -1;
    ASSERT_EQ(back.FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
    ASSERT_EQ(size, ssize_t(sizeof bytes));
    EXPECT_EQ(memcmp(data, bytes, sizeof bytes), 0);
    ASSERT_EQ(back.FindData("text/plain", B_MIME_TYPE, 1, &data, &size), B_OK);
    EXPECT_EQ(size, 0);
    ASSERT_EQ(back.FindData("odd", 'WHAT', &data, &size), B_OK);
    EXPECT_EQ(size, 1);
}

TEST(MessageFormatTest, SpecifiersCrossWithTheCurrentOne)
{
    BMessage get(B_GET_PROPERTY);
    get.AddSpecifier("Value");
    get.AddSpecifier("View", "alpha");
    get.AddSpecifier("Window", 3);
    // Adding leaves the last specifier, index 2, as the current one. Popping moves the index to 1,
    // "View", and removes nothing, so the flattened form has to carry the index as well as the
    // list.
    ASSERT_EQ(get.PopSpecifier(), B_OK);

    BMessage back;
    std::string bytes = flatten(get);
    ASSERT_EQ(back.Unflatten(bytes.data(), bytes.size()), B_OK);
    int32 index = -1;
    BMessage specifier;
    int32 form = 0;
    const char* property = nullptr;
    ASSERT_EQ(back.GetCurrentSpecifier(&index, &specifier, &form, &property), B_OK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(form, B_NAME_SPECIFIER);
    EXPECT_STREQ(property, "View");
    const char* name = nullptr;
    ASSERT_EQ(specifier.FindString("name", &name), B_OK);
    EXPECT_STREQ(name, "alpha");
}

TEST(MessageFormatTest, AddressesDoNotLeaveTheProcess)
{
    BLooper* looper = new BLooper("target");
    BMessage withMessenger;
    withMessenger.AddMessenger("to", BMessenger(looper));
    // The error arrives in place of a size, so a caller has to look at the sign before using the
    // result as a length.
    EXPECT_EQ(withMessenger.FlattenedSize(), B_BAD_TYPE);

    // Deep inside another message just as much.
    BMessage pointer;
    pointer.AddPointer("p", looper);
    BMessage middle;
    middle.AddMessage("inner", &pointer);
    BMessage outer;
    outer.AddMessage("middle", &middle);
    EXPECT_EQ(outer.FlattenedSize(), B_BAD_TYPE);
    // The buffer is roomy on purpose. One that is too small gives B_BAD_VALUE, which would hide
    // the type error looked for here.
    std::string buffer(256, '\0');
    EXPECT_EQ(outer.Flatten(buffer.data(), buffer.size()), B_BAD_TYPE);
    looper->Quit();
}

TEST(MessageFormatTest, EveryTruncationIsRefused)
{
    // The fields mix nested messages, strings, a ref and numbers of fixed width, so that the cuts
    // below fall inside many kinds of value as well as between them.
    BMessage m(B_SET_PROPERTY);
    m.AddSpecifier("Label");
    m.AddSpecifier("View", "start");
    m.AddString("data", "Go");
    const entry_ref clip("/tmp", "clip.mp4");
    m.AddRef("refs", &clip);
    m.AddInt64("when", 123456789012345);
    m.AddPoint("where", BPoint(3, 4));
    std::string bytes = flatten(m);
    // Tries each prefix from 0 bytes to one less than the whole. Only success is ruled out, since
    // the test does not settle which error belongs to which cut.
    for (size_t length = 0; length < bytes.size(); length++) {
        BMessage target = sentinel();
        EXPECT_NE(target.Unflatten(bytes.data(), length), B_OK) << length;
        expect_sentinel(target);
    }
    // One byte too many is as wrong as one too few.
    std::string longer = bytes + '\0';
    BMessage target = sentinel();
    EXPECT_EQ(target.Unflatten(longer.data(), longer.size()), B_BAD_DATA);
    expect_sentinel(target);
}

TEST(MessageFormatTest, MalformedInputIsRefused)
{
    // Close enough to the top of 32 bits that sums wrap: adding 20 gives 4. A bounds check that
    // adds such a length to an offset in 32 bits would let it pass.
    const uint32 kHuge = 0xFFFFFFF0u;
    struct Case {
        const char* what;
        Bytes bytes;
        status_t expected;
    };
    std::vector<Case> cases;
    // Has the 20 bytes of a proper header, so the wrong first four bytes are the reason for the
    // refusal and not the length. B_NOT_A_MESSAGE is kept for a foreign format or version; damage
    // further in gives B_BAD_DATA.
    cases.push_back(
        {"another format", Bytes().U32('abcd').U32(1).U32(0).U32(0).U32(0), B_NOT_A_MESSAGE});
    cases.push_back({"a newer version", Bytes().Header('abcd', -1, 0, 2), B_NOT_A_MESSAGE});
    cases.push_back({"more fields than bytes", Bytes().Header('abcd', -1, kHuge), B_BAD_DATA});
    cases.push_back({"more values than bytes",
                     Bytes().Header('abcd', -1, 1).Field("n", B_INT32_TYPE, kHuge).U32(1),
                     B_BAD_DATA});
    // A field without values cannot exist in a message either, as removing the last value of a
    // name removes the name.
    cases.push_back(
        {"no values", Bytes().Header('abcd', -1, 1).Field("n", B_INT32_TYPE, 0), B_BAD_DATA});
    cases.push_back({"a name longer than the message",
                     Bytes().Header('abcd', -1, 1).U32(kHuge).U32(B_INT32_TYPE).U32(1).U32(0),
                     B_BAD_DATA});
    // The huge number stands where the string's length belongs. The "x" behind it only supplies a
    // few bytes, so that the input does not simply end there.
    cases.push_back({"a string longer than the message",
                     Bytes().Header('abcd', -1, 1).Field("s", B_STRING_TYPE, 1).U32(kHuge).Str("x"),
                     B_BAD_DATA});
    // The explicit 3 is needed: built from the literal alone, the string would stop at the NUL and
    // hold just "a".
    cases.push_back(
        {"a NUL inside a string",
         Bytes().Header('abcd', -1, 1).Field("s", B_STRING_TYPE, 1).Str(std::string("a\0b", 3)),
         B_BAD_DATA});
    cases.push_back(
        {"a NUL inside a name",
         Bytes().Header('abcd', -1, 1).Field(std::string("a\0b", 3), B_INT32_TYPE, 1).U32(1),
         B_BAD_DATA});
    cases.push_back({"a bool that is neither",
                     Bytes().Header('abcd', -1, 1).Field("b", B_BOOL_TYPE, 1).U8(2), B_BAD_DATA});
    // Eight bytes of value follow, enough for a 64-bit address, so the refusal is about the type
    // and not about missing data.
    cases.push_back({"an address",
                     Bytes().Header('abcd', -1, 1).Field("p", B_POINTER_TYPE, 1).U32(0).U32(0),
                     B_BAD_DATA});
    cases.push_back({"a messenger",
                     Bytes().Header('abcd', -1, 1).Field("m", B_MESSENGER_TYPE, 1).U32(0),
                     B_BAD_DATA});
    cases.push_back({"the any-type code",
                     Bytes().Header('abcd', -1, 1).Field("x", B_ANY_TYPE, 1).U32(0), B_BAD_DATA});
    // Even with the same type on both sides a name may come once. Two values belong in one field
    // with a count of 2.
    cases.push_back({"one name twice",
                     Bytes()
                         .Header('abcd', -1, 2)
                         .Field("n", B_INT32_TYPE, 1)
                         .U32(1)
                         .Field("n", B_INT32_TYPE, 1)
                         .U32(2),
                     B_BAD_DATA});
    cases.push_back(
        {"a relative directory",
         Bytes().Header('abcd', -1, 1).Field("refs", B_REF_TYPE, 1).Str("tmp").Str("clip.mp4"),
         B_BAD_DATA});
    // A ref is a directory and a leaf within it. With a slash in the leaf it could name something
    // elsewhere: "/tmp" and "../etc/passwd" lead to /etc/passwd.
    cases.push_back({"a leaf with a slash",
                     Bytes()
                         .Header('abcd', -1, 1)
                         .Field("refs", B_REF_TYPE, 1)
                         .Str("/tmp")
                         .Str("../etc/passwd"),
                     B_BAD_DATA});
    cases.push_back(
        {"a current specifier without specifiers", Bytes().Header('abcd', 0, 0), B_BAD_DATA});
    // One specifier is present, so 0 is the only index that fits and 1 is the first that does not.
    cases.push_back({"a current specifier past the last",
                     Bytes()
                         .Header('abcd', 1, 1)
                         .Field("specifiers", B_MESSAGE_TYPE, 1)
                         .Nested(Bytes().Header(1, -1, 0)),
                     B_BAD_DATA});
    cases.push_back({"specifiers that are not messages",
                     Bytes().Header('abcd', 0, 1).Field("specifiers", B_INT32_TYPE, 1).U32(1),
                     B_BAD_DATA});
    cases.push_back({"a current specifier below none", Bytes().Header('abcd', -2, 0), B_BAD_DATA});
    // The length says 4, and the empty string supplies exactly four bytes, all zero. The lengths
    // agree, and what fails is the inner message's format, reported as B_BAD_DATA because the
    // outer message was recognized.
    cases.push_back({"a nested message of another format",
                     Bytes().Header('abcd', -1, 1).Field("m", B_MESSAGE_TYPE, 1).U32(4).Str(""),
                     B_BAD_DATA});
    // 21 is the 20 bytes of an empty message and one more. The outer lengths add up, so the spare
    // byte can be noticed only while reading the inner message.
    cases.push_back({"a nested message with bytes left over",
                     Bytes()
                         .Header('abcd', -1, 1)
                         .Field("m", B_MESSAGE_TYPE, 1)
                         .U32(21)
                         .Raw(Bytes().Header('in__', -1, 0))
                         .U8(0),
                     B_BAD_DATA});
    cases.push_back({"nesting too deep", nested_levels(40), B_BAD_DATA});

    for (const Case& c : cases) {
        BMessage target = sentinel();
        EXPECT_EQ(target.Unflatten(c.bytes.data.data(), c.bytes.data.size()), c.expected) << c.what;
        expect_sentinel(target);
    }
}

TEST(MessageFormatTest, NestingUpToTheLimitReadsBack)
{
    // 32 wrappers around the leaf are the deepest form accepted. The 40 in the test above lies
    // clearly past it.
    Bytes deep = nested_levels(32);
    BMessage m;
    ASSERT_EQ(m.Unflatten(deep.data.data(), deep.data.size()), B_OK);
    EXPECT_EQ(flatten(m), deep.data);
    // One level more cannot be read, so it is not written either.
    BMessage deeper('nest');
    // Wrapping the message read back gives 33 levels. The refusal is looked for when the size is
    // asked, not when the field is added.
    deeper.AddMessage("m", &m);
    EXPECT_EQ(deeper.FlattenedSize(), B_BAD_DATA);
}

TEST(MessageFormatTest, NullAndNegativeBuffersAreRefused)
{
    // The one message goes through all three refused calls, so the check at the end covers them
    // together.
    BMessage m = sentinel();
    EXPECT_EQ(m.Unflatten(nullptr, 10), B_BAD_VALUE);
    std::string bytes = flatten(BMessage('abcd'));
    EXPECT_EQ(m.Unflatten(bytes.data(), -1), B_BAD_VALUE);
    EXPECT_EQ(m.Flatten(nullptr, 100), B_BAD_VALUE);
    expect_sentinel(m);
}
