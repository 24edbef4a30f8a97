// Scripting at the level of handlers and loopers: specifiers, the property
// tables, resolution within a looper and across loopers, and the replies.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <AppDefs.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <PropertyInfo.h>

#include "ScriptReplyChecks.h"

namespace
{

// A handler answering a property of its own, as a settings view answers
// its clip list: "Count" to get and set.
class Counter : public BHandler
{
public:
    explicit Counter(const char* name) : BHandler(name) {}

    // Returning this ends the search and has the message delivered here. Other properties go to
    // the base class, which knows the ones shared by handlers, such as "Suites" and "Name", and
    // refuses the rest.
    BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 form,
                               const char* property) override
    {
        // FindMatch gives the number of the matching row, and row 0 is a match, so the test is for
        // zero or more.
        if (BPropertyInfo(kProperties).FindMatch(message, index, form, property) >= 0)
            return this;
        return BHandler::ResolveSpecifier(message, index, specifier, form, property);
    }
    void MessageReceived(BMessage* message) override
    {
        int32 index = 0;
        int32 form = 0;
        const char* property = nullptr;
        // Resolution only picked the handler, so the property is looked up again here. A message
        // without a current specifier fails the first half and goes to the base class.
        if (message->GetCurrentSpecifier(&index, nullptr, &form, &property) == B_OK &&
            BPropertyInfo(kProperties).FindMatch(message, index, form, property) >= 0) {
            BMessage reply(B_REPLY);
            if (message->what == B_SET_PROPERTY)
                message->FindInt32("data", &count);
            else
                reply.AddInt32("result", count);
            // Both commands report an error code, but only a get carries a "result".
            reply.AddInt32("error", B_OK);
            message->SendReply(&reply);
            return;
        }
        BHandler::MessageReceived(message);
    }
    status_t GetSupportedSuites(BMessage* data) override
    {
        // Added before the base class adds its own, which puts this suite at index 0 and the
        // handler suite at index 1.
        BPropertyInfo(kProperties).AddSuite(data, "suite/x-test-counter");
        return BHandler::GetSupportedSuites(data);
    }

    int32 count = 0;

private:
    // The empty row ends the table. The empty list after the commands means the direct form alone,
    // so "Count" is matched when named without an index or name.
    static constexpr property_info kProperties[] = {
        {"Count", {B_GET_PROPERTY, B_SET_PROPERTY}, {}, "int32: the count", 0, {B_INT32_TYPE}},
        {},
    };
};

// Leads on to handlers by name, in its own looper or in others.
class Directory : public BHandler
{
public:
    Directory() : BHandler("directory") {}

    // Has three ways out: an unknown property goes to the base class, an unknown entry is answered
    // here, and a known entry is popped and its handler returned for the search to go on.
    BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 form,
                               const char* property) override
    {
        if (BPropertyInfo(kProperties).FindMatch(message, index, form, property) < 0)
            return BHandler::ResolveSpecifier(message, index, specifier, form, property);
        const char* name = nullptr;
        specifier->FindString("name", &name);
        auto found = entries.find(name);
        // The reply is already sent, and the null return says that no handler is left to deliver
        // to. Returning a handler here would have the request handled a second time.
        if (found == entries.end()) {
            BMessage reply(B_REPLY);
            reply.AddInt32("error", B_NAME_NOT_FOUND);
            reply.AddString("message", "no such entry");
            message->SendReply(&reply);
            return nullptr;
        }
        // The "Entry" specifier is used up, so the next handler must see the one inside it. For
        // "Count" of entry "near" the position goes from index 1 to index 0; without the pop, near
        // would be asked for "Entry".
        message->PopSpecifier();
        return found->second;
    }

    std::map<std::string, BHandler*> entries;

private:
    // With no commands listed the row serves any request that passes through, be it a get, a set
    // or a question about suites.
    static constexpr property_info kProperties[] = {
        {"Entry", {}, {B_NAME_SPECIFIER}, "an entry by its name", 0, {}},
        {},
    };
};

// Hands every specifier to its partner without popping it.
class Bouncer : public BHandler
{
public:
    // Since nothing is popped, two of these that point at each other never get any further.
    BHandler* ResolveSpecifier(BMessage*, int32, BMessage*, int32, const char*) override
    {
        return partner;
    }
    BHandler* partner = nullptr;
};

class HandlerScriptingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        looper = new BLooper("scripted");
        looper->AddHandler(&directory);
        looper->AddHandler(&near);
        // The map can be filled without a lock here, as the looper's thread starts only with Run
        // below.
        directory.entries["near"] = &near;
        looper->Run();
    }
    void TearDown() override
    {
        // Both handlers are members of the fixture, and a looper deletes the handlers it still has
        // when it goes, so they are taken out first. Quit needs the lock held and destroys the
        // looper.
        looper->Lock();
        looper->RemoveHandler(&directory);
        looper->RemoveHandler(&near);
        looper->Quit();
    }

    // Waits for the reply, so whatever the handler changed is in place when this returns. The
    // check covers delivery only; a refusal arrives as an error inside the reply.
    BMessage Ask(BHandler* target, BMessage request)
    {
        BMessage reply;
        EXPECT_EQ(BMessenger(target).SendMessage(&request, &reply), B_OK);
        return reply;
    }

    // Specifiers are added from the inside out, because the last one added is resolved first: the
    // property goes in at index 0 and the entry leading to it at index 1.
    static BMessage Request(uint32 what, const char* property, const char* entry = nullptr)
    {
        BMessage request(what);
        request.AddSpecifier(property);
        if (entry != nullptr)
            request.AddSpecifier("Entry", entry);
        return request;
    }

    BLooper* looper = nullptr;
    Directory directory;
    Counter near{"near"};
};

} // namespace

TEST(SpecifierTest, TheLastAddedIsCurrentAndPoppingWalksOutwards)
{
    BMessage m(B_GET_PROPERTY);
    EXPECT_FALSE(m.HasSpecifiers());
    EXPECT_EQ(m.GetCurrentSpecifier(nullptr), B_BAD_SCRIPT_SYNTAX);
    EXPECT_EQ(m.PopSpecifier(), B_BAD_VALUE);

    // Four specifiers take the indexes 0 to 3, so the walk below starts at 3 with "Shelf" and ends
    // at 0 with "Value".
    ASSERT_EQ(m.AddSpecifier("Value"), B_OK);
    ASSERT_EQ(m.AddSpecifier("View", 2), B_OK);
    ASSERT_EQ(m.AddSpecifier("Window", "Mixer UI"), B_OK);
    // A specifier is itself a message whose what is its form, so this form can be put together by
    // hand.
    BMessage reverse(B_REVERSE_INDEX_SPECIFIER);
    reverse.AddString("property", "Shelf");
    reverse.AddInt32("index", 1);
    ASSERT_EQ(m.AddSpecifier(&reverse), B_OK);

    struct Expected {
        int32 index;
        int32 form;
        const char* property;
    };
    const Expected walk[] = {{3, B_REVERSE_INDEX_SPECIFIER, "Shelf"},
                             {2, B_NAME_SPECIFIER, "Window"},
                             {1, B_INDEX_SPECIFIER, "View"},
                             {0, B_DIRECT_SPECIFIER, "Value"}};
    for (const Expected& e : walk) {
        int32 index = -1;
        int32 form = 0;
        const char* property = nullptr;
        BMessage specifier;
        ASSERT_EQ(m.GetCurrentSpecifier(&index, &specifier, &form, &property), B_OK);
        EXPECT_EQ(index, e.index);
        EXPECT_EQ(form, e.form);
        EXPECT_STREQ(property, e.property);
        EXPECT_EQ(specifier.what, uint32(e.form));
        // A copy carries the place reached.
        BMessage copy(m);
        int32 copied = -1;
        ASSERT_EQ(copy.GetCurrentSpecifier(&copied), B_OK);
        EXPECT_EQ(copied, e.index);
        ASSERT_EQ(m.PopSpecifier(), B_OK);
    }
    // Popping moves the current position and removes nothing: past the outermost step there is no
    // current specifier, yet the message still has all four.
    EXPECT_EQ(m.GetCurrentSpecifier(nullptr), B_BAD_SCRIPT_SYNTAX);
    EXPECT_TRUE(m.HasSpecifiers());
    EXPECT_EQ(m.AddSpecifier(static_cast<const char*>(nullptr)), B_BAD_VALUE);
    EXPECT_EQ(m.AddSpecifier("View", static_cast<const char*>(nullptr)), B_BAD_VALUE);
}

TEST(PropertyInfoTest, MatchesByNameFormAndCommand)
{
    static const property_info table[] = {
        {"Window", {}, {B_INDEX_SPECIFIER, B_NAME_SPECIFIER}, "leads on", 1, {}},
        {"Window", {B_COUNT_PROPERTIES}, {}, "counts", 2, {B_INT32_TYPE}},
        {"Value", {B_GET_PROPERTY, B_SET_PROPERTY}, {}, "a value", 3, {B_INT32_TYPE}},
        {},
    };
    BPropertyInfo info(table);
    // The empty last row is not counted.
    EXPECT_EQ(info.CountProperties(), 3);
    const BMessage get(B_GET_PROPERTY);
    const BMessage count(B_COUNT_PROPERTIES);
    struct Case {
        const BMessage* message;
        int32 index;
        int32 form;
        const char* property;
        int32 expected;
    };
    // The expected values are row numbers. "Window" by index or name finds row 0 at either depth,
    // while a direct count passes over it to row 1. A row with commands matches only at index 0,
    // where the command applies, so a get of "Value" gives 2 there and -1 at index 1. Upper and
    // lower case are treated alike.
    const Case cases[] = {
        {&get, 0, B_DIRECT_SPECIFIER, "Value", 2},
        {&get, 0, B_DIRECT_SPECIFIER, "vALUE", 2},
        {&count, 0, B_DIRECT_SPECIFIER, "Value", -1},
        {&get, 1, B_DIRECT_SPECIFIER, "Value", -1},
        {&get, 0, B_INDEX_SPECIFIER, "Value", -1},
        {&get, 1, B_NAME_SPECIFIER, "Window", 0},
        {&get, 0, B_INDEX_SPECIFIER, "Window", 0},
        {&get, 1, B_REVERSE_INDEX_SPECIFIER, "Window", -1},
        {&count, 0, B_DIRECT_SPECIFIER, "Window", 1},
        {&get, 0, B_DIRECT_SPECIFIER, "Window", -1},
        {&get, 0, B_DIRECT_SPECIFIER, "Colour", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(info.FindMatch(c.message, c.index, c.form, c.property), c.expected)
            << c.property << " form " << c.form << " index " << c.index;

    BMessage suites;
    ASSERT_EQ(info.AddSuite(&suites, "suite/x-test"), B_OK);
    const char* suite = nullptr;
    ASSERT_EQ(suites.FindString("suites", &suite), B_OK);
    EXPECT_STREQ(suite, "suite/x-test");
    BMessage value;
    // Properties keep the order of the table, so index 2 is its third row, "Value".
    ASSERT_EQ(suites.FindMessage("properties", 2, &value), B_OK);
    const char* name = nullptr;
    ASSERT_EQ(value.FindString("name", &name), B_OK);
    EXPECT_STREQ(name, "Value");
    int32 command = 0;
    ASSERT_EQ(value.FindInt32("commands", 1, &command), B_OK);
    EXPECT_EQ(uint32(command), B_SET_PROPERTY);
    int32 form = 0;
    ASSERT_EQ(value.FindInt32("specifiers", &form), B_OK);
    // The row lists no forms, and the suite spells that out as the direct form.
    EXPECT_EQ(form, B_DIRECT_SPECIFIER);
}

TEST_F(HandlerScriptingTest, AHandlerOfTheLooperAnswersItsOwnProperty)
{
    // The directory resolves and pops "Entry", then near finds "Count" at index 0 and receives the
    // set. The get further down takes the same path and reads the 42 back.
    BMessage set = Request(B_SET_PROPERTY, "Count", "near");
    set.AddInt32("data", 42);
    BMessage reply = Ask(&directory, set);
    EXPECT_EQ(reply.what, B_REPLY);
    EXPECT_EQ(reply_error(reply), B_OK);

    reply = Ask(&directory, Request(B_GET_PROPERTY, "Count", "near"));
    int32 result = 0;
    ASSERT_EQ(reply.FindInt32("result", &result), B_OK);
    EXPECT_EQ(result, 42);
}

TEST_F(HandlerScriptingTest, AHandlerOfAnotherLooperGetsTheRequestAndTheSenderItsReply)
{
    BLooper* other = new BLooper("other");
    Counter far("far");
    far.count = 7;
    other->AddHandler(&far);
    other->Run();
    // This looper is already running and its thread reads the map while resolving, so the entry is
    // added under the lock.
    ASSERT_TRUE(looper->Lock());
    directory.entries["far"] = &far;
    looper->Unlock();

    // The directory's resolver returns a handler of the other looper, so the request has to travel
    // there with its position already moved to "Count", and the reply must still reach this call.
    BMessage reply = Ask(&directory, Request(B_GET_PROPERTY, "Count", "far"));
    int32 result = 0;
    ASSERT_EQ(reply.FindInt32("result", &result), B_OK);
    EXPECT_EQ(result, 7);

    ASSERT_TRUE(other->Lock());
    // far lives on this stack, so it has to leave the looper before Quit.
    other->RemoveHandler(&far);
    other->Quit();
    // The entry now leads to a handler without a looper.
    reply = Ask(&directory, Request(B_GET_PROPERTY, "Count", "far"));
    // The map still points at far, which is alive until the test ends; only its looper is gone, so
    // there is nowhere to deliver.
    EXPECT_EQ(reply_error(reply), B_BAD_PORT_ID);
    EXPECT_TRUE(names(reply, {}));
}

TEST_F(HandlerScriptingTest, RefusalsSayWhoRefusedWhatAndWhy)
{
    struct Case {
        BMessage request;
        status_t error;
        std::vector<std::string> named;
    };
    BMessage bare(B_GET_PROPERTY);
    // "Count" sits at index 0 and "Shelf" 3 at index 1, so the directory is asked for "Shelf"
    // first and the refusal has to name that one.
    BMessage deeper = Request(B_GET_PROPERTY, "Count");
    deeper.AddSpecifier("Shelf", 3);
    // The count request names a property near does have, with a command its row does not list, and
    // is refused just like the unknown "Colour".
    const Case cases[] = {
        {Request(B_GET_PROPERTY, "Colour", "near"),
         B_BAD_SCRIPT_SYNTAX,
         {"\"near\"", "get", "\"Colour\""}},
        {Request(B_COUNT_PROPERTIES, "Count", "near"),
         B_BAD_SCRIPT_SYNTAX,
         {"\"near\"", "count", "\"Count\""}},
        {Request(B_GET_PROPERTY, "Count", "nowhere"), B_NAME_NOT_FOUND, {"no such entry"}},
        {deeper, B_BAD_SCRIPT_SYNTAX, {"\"directory\"", "\"Shelf\" 3"}},
        {bare, B_BAD_SCRIPT_SYNTAX, {"\"directory\"", "get"}},
    };
    for (const Case& c : cases) {
        BMessage reply = Ask(&directory, c.request);
        EXPECT_EQ(reply.what, B_REPLY);
        EXPECT_EQ(reply_error(reply), c.error) << reply_text(reply);
        EXPECT_TRUE(names(reply, c.named));
        // A refusal must not look like an answer, so it carries no result.
        EXPECT_FALSE(reply.HasField("result")) << reply_text(reply);
    }
}

TEST_F(HandlerScriptingTest, ScriptingIsNeverPassedToTheNextHandler)
{
    // The directory's next handler is the looper; give it the counter
    // instead, which would answer "Count".
    ASSERT_TRUE(looper->Lock());
    directory.SetNextHandler(&near);
    looper->Unlock();
    // The request has no "Entry", so the directory itself is asked for a property that only near
    // knows.
    BMessage reply = Ask(&directory, Request(B_GET_PROPERTY, "Count"));
    EXPECT_EQ(reply_error(reply), B_BAD_SCRIPT_SYNTAX);
    EXPECT_FALSE(reply.HasField("result"));
    // Other messages still are.
    BMessage other('othr');
    BMessage answer;
    ASSERT_EQ(BMessenger(&directory).SendMessage(&other, &answer), B_OK);
    EXPECT_EQ(answer.what, B_MESSAGE_NOT_UNDERSTOOD);
}

TEST_F(HandlerScriptingTest, EveryHandlerTellsItsSuitesAndName)
{
    // Counter's table has no "Suites", so near passes this to the base class, which reports what
    // GetSupportedSuites collects.
    BMessage suites = Ask(&directory, Request(B_GET_PROPERTY, "Suites", "near"));
    EXPECT_EQ(reply_error(suites), B_OK);
    const char* first = nullptr;
    const char* second = nullptr;
    ASSERT_EQ(suites.FindString("suites", 0, &first), B_OK);
    ASSERT_EQ(suites.FindString("suites", 1, &second), B_OK);
    EXPECT_STREQ(first, "suite/x-test-counter");
    EXPECT_STREQ(second, "suite/x-vnd.kit-handler");
    type_code type = 0;
    int32 properties = 0;
    ASSERT_EQ(suites.GetInfo("properties", &type, &properties), B_OK);
    // One property comes from the counter's table, the other two from the handler suite.
    EXPECT_EQ(properties, 3);

    // The command asks the handler the specifiers lead to.
    BMessage asked(B_GET_SUPPORTED_SUITES);
    // There is no property inside this entry, so once the directory has popped it no specifier is
    // left, and near receives the command itself.
    asked.AddSpecifier("Entry", "near");
    BMessage same = Ask(&directory, asked);
    ASSERT_EQ(same.FindString("suites", 0, &first), B_OK);
    EXPECT_STREQ(first, "suite/x-test-counter");

    BMessage name = Ask(&directory, Request(B_GET_PROPERTY, "Name", "near"));
    const char* result = nullptr;
    ASSERT_EQ(name.FindString("result", &result), B_OK);
    EXPECT_STREQ(result, "near");
}

TEST_F(HandlerScriptingTest, ResolversThatGoRoundInCirclesAreStopped)
{
    Bouncer a;
    Bouncer b;
    a.partner = &b;
    b.partner = &a;
    ASSERT_TRUE(looper->Lock());
    looper->AddHandler(&a);
    looper->AddHandler(&b);
    looper->Unlock();
    // a leads to b and b back to a with the specifier still in place, so the looper has to cut the
    // search short; otherwise this call would wait for ever.
    BMessage reply = Ask(&a, Request(B_GET_PROPERTY, "Anything"));
    EXPECT_EQ(reply_error(reply), B_BAD_SCRIPT_SYNTAX);
    EXPECT_TRUE(names(reply, {"specifiers"}));
    // TearDown removes only the fixture's own handlers, so these two locals must be taken out
    // before they go out of scope.
    ASSERT_TRUE(looper->Lock());
    looper->RemoveHandler(&a);
    looper->RemoveHandler(&b);
    looper->Unlock();
}
