// The tc-script grammar: command lines into requests, replies into lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <AppDefs.h>
#include <Message.h>

#include "ScriptCommand.h"

namespace
{

// A specifier without a name or an index keeps "" and -1 in those fields.
struct Specifier {
    int32 form;
    std::string property;
    std::string name;
    int32 index;
};

// The request's specifiers from the inside out.
std::vector<Specifier> specifiers_of(BMessage request)
{
    // The request is taken by value because PopSpecifier changes it, and the caller's message
    // should stay as it was.
    std::vector<Specifier> found;
    int32 index = -1;
    BMessage specifier;
    int32 form = 0;
    const char* property = nullptr;
    while (request.GetCurrentSpecifier(&index, &specifier, &form, &property) == B_OK) {
        Specifier s{form, property != nullptr ? property : "", "", -1};
        const char* name = nullptr;
        if (specifier.FindString("name", &name) == B_OK)
            s.name = name;
        specifier.FindInt32("index", &s.index);
        // The current specifier is the outermost one left, so each goes in at the front. For
        // "Value of View alpha of Window X" the loop meets Window, View, Value and returns Value,
        // View, Window.
        found.insert(found.begin(), s);
        request.PopSpecifier();
    }
    return found;
}

BMessage parsed(const std::vector<std::string>& words)
{
    BMessage request;
    std::string error;
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value.
    // After a failure the caller still gets the request, and its own checks run on it.
    EXPECT_TRUE(tcscript::parse_request(words, &request, &error)) << error;
    return request;
}

} // namespace

TEST(ScriptCommandTest, SpecifiersReadFromTheInsideOut)
{
    BMessage get = parsed({"get", "Value", "of", "View", "alpha", "of", "Window", "Mixer UI"});
    EXPECT_EQ(get.what, B_GET_PROPERTY);
    std::vector<Specifier> s = specifiers_of(get);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].form, B_DIRECT_SPECIFIER);
    EXPECT_EQ(s[0].property, "Value");
    EXPECT_EQ(s[1].form, B_NAME_SPECIFIER);
    EXPECT_EQ(s[1].property, "View");
    EXPECT_EQ(s[1].name, "alpha");
    EXPECT_EQ(s[2].form, B_NAME_SPECIFIER);
    EXPECT_EQ(s[2].name, "Mixer UI");

    // A bare number selects by index and a negative one counts from the end: "2" becomes index 2,
    // "-1" becomes reverse index 1, with the sign dropped.
    s = specifiers_of(parsed({"count", "View", "of", "View", "2", "of", "Window", "-1"}));
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[1].form, B_INDEX_SPECIFIER);
    EXPECT_EQ(s[1].index, 2);
    EXPECT_EQ(s[2].form, B_REVERSE_INDEX_SPECIFIER);
    EXPECT_EQ(s[2].index, 1);

    // The "name:" prefix keeps "2" from being read as an index. Shelf has no word after it to
    // select by, so it becomes a direct specifier.
    s = specifiers_of(parsed({"get", "Title", "of", "Window", "name:2", "of", "Shelf"}));
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[1].form, B_NAME_SPECIFIER);
    EXPECT_EQ(s[1].name, "2");
    EXPECT_EQ(s[2].form, B_DIRECT_SPECIFIER);
    EXPECT_EQ(s[2].property, "Shelf");

    // "suites" takes no property of its own: what follows "of" is the only specifier, and the bare
    // word makes a request with none.
    BMessage suites = parsed({"suites", "of", "View", "alpha"});
    EXPECT_EQ(suites.what, B_GET_SUPPORTED_SUITES);
    EXPECT_EQ(specifiers_of(suites).size(), 1u);
    EXPECT_FALSE(parsed({"suites"}).HasSpecifiers());
}

TEST(ScriptCommandTest, ValuesTakeTheTypeTheyLookLike)
{
    struct Case {
        const char* word;
        type_code type;
    };
    // Unprefixed words take the type they can be read as: 5000000000 exceeds the int32 limit of
    // 2147483647 and becomes an int64. A prefix overrides the guess, so "string:42" stays text.
    // What fits no form falls back to a string, as "rect(1,2,3)" does with one number short.
    const Case cases[] = {
        {"42", B_INT32_TYPE},         {"-3", B_INT32_TYPE},
        {"5000000000", B_INT64_TYPE}, {"0.5", B_FLOAT_TYPE},
        {"1e3", B_FLOAT_TYPE},        {"true", B_BOOL_TYPE},
        {"Mixer UI", B_STRING_TYPE},  {"rect(1, 2,3,4.5)", B_RECT_TYPE},
        {"point(7,8)", B_POINT_TYPE}, {"string:42", B_STRING_TYPE},
        {"float:1", B_FLOAT_TYPE},    {"int64:7", B_INT64_TYPE},
        {"bool:false", B_BOOL_TYPE},  {"rect(1,2,3)", B_STRING_TYPE},
        {"nan", B_STRING_TYPE},
    };
    for (const Case& c : cases) {
        BMessage m;
        std::string error;
        ASSERT_TRUE(tcscript::add_value(c.word, &m, "data", &error)) << c.word << ": " << error;
        type_code type = 0;
        ASSERT_EQ(m.GetInfo("data", &type), B_OK);
        EXPECT_EQ(type, c.type) << c.word;
    }
    BMessage m;
    std::string error;
    tcscript::add_value("rect(1, 2,3,4.5)", &m, "data", &error);
    BRect rect;
    ASSERT_EQ(m.FindRect("data", &rect), B_OK);
    EXPECT_EQ(rect, BRect(1, 2, 3, 4.5f));
    // With a prefix there is no fallback. "int32:5000000000" is refused, though the same digits
    // alone would become an int64, and "int32:many" doesn't turn into a string.
    EXPECT_FALSE(tcscript::add_value("int32:many", &m, "other", &error));
    EXPECT_FALSE(tcscript::add_value("int32:5000000000", &m, "other", &error));
    EXPECT_FALSE(tcscript::add_value("bool:yes", &m, "other", &error));

    // Each word after "to" is added under the same name, "data", so two words give a count of 2.
    BMessage set = parsed({"set", "Selection", "of", "View", "many", "to", "0", "2"});
    int32 count = 0;
    ASSERT_EQ(set.GetInfo("data", nullptr, &count), B_OK);
    EXPECT_EQ(count, 2);
}

TEST(ScriptCommandTest, WrongCommandLinesSayWhatIsMissing)
{
    // Among these, "to 1 Mixer" mixes an int32 and a string, where "to 0 2" above is accepted. The
    // last index lies below the int32 range, and it is refused rather than taken as a name.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"fetch", "Value"},
        {"get"},
        {"get", "of", "View", "alpha"},
        {"get", "Value", "of"},
        {"set", "Value", "of", "View", "alpha"},
        {"set", "Value", "to"},
        {"set", "Value", "to", "1", "Mixer"},
        {"get", "Value", "View"},
        {"get", "Value", "of", "View", "-9999999999"},
    };
    for (const auto& words : wrong) {
        BMessage request;
        std::string error;
        EXPECT_FALSE(tcscript::parse_request(words, &request, &error))
            << (words.empty() ? "(nothing)" : words[0]);
        // Each refusal must explain itself in a single line, the empty command line included.
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(ScriptCommandTest, RepliesPrintOneValueALineInTheFormsValuesTake)
{
    BMessage reply(B_REPLY);
    reply.AddRect("result", BRect(10, 20, 329.5f, 259));
    // Whole coordinates print without a decimal point and 329.5 keeps its fraction. The same text
    // is then fed to add_value, so a printed value can be typed back into a "set".
    EXPECT_EQ(tcscript::format_reply(reply), "rect(10,20,329.5,259)\n");
    BMessage back;
    std::string error;
    ASSERT_TRUE(tcscript::add_value("rect(10,20,329.5,259)", &back, "data", &error));

    BMessage list(B_REPLY);
    list.AddInt32("result", 0);
    list.AddInt32("result", 2);
    EXPECT_EQ(tcscript::format_reply(list), "0\n2\n");
    // A reply that carries a status but no "result" prints nothing, not even an empty line.
    BMessage none(B_REPLY);
    none.AddInt32("error", B_OK);
    EXPECT_EQ(tcscript::format_reply(none), "");

    BMessage suites(B_REPLY);
    suites.AddString("suites", "suite/x-vnd.kit-control");
    BMessage value;
    value.AddString("suite", "suite/x-vnd.kit-control");
    value.AddString("name", "Value");
    // The command codes are numbers in the message and must come out as the words "get,set". Only
    // the suite name's place at the start is fixed; the other checks look for the text anywhere,
    // so the layout of a property line can change.
    value.AddInt32("commands", B_GET_PROPERTY);
    value.AddInt32("commands", B_SET_PROPERTY);
    value.AddInt32("specifiers", B_DIRECT_SPECIFIER);
    value.AddString("usage", "int32: the value");
    suites.AddMessage("properties", &value);
    const std::string text = tcscript::format_reply(suites);
    EXPECT_EQ(text.find("suite/x-vnd.kit-control\n"), 0u);
    EXPECT_NE(text.find("Value"), std::string::npos);
    EXPECT_NE(text.find("get,set"), std::string::npos);
    EXPECT_NE(text.find("int32: the value"), std::string::npos);
}
