/*
 * Checks the set-up's JSON text in two layers. The first tests write a known set-up, read it back,
 * and then try damaged and foreign texts to see that reading refuses them with a reason. The later
 * tests turn single values of a BMessage into JSON and back, and follow a file whose folder has
 * moved. The good text from sound_setup is the base that the reader tests compare with or change.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <Entry.h>
#include <Message.h>

#include "ClipMaker.h"
#include "SetupReader.h"
#include "SetupValue.h"
#include "SetupWriter.h"

using nlohmann::ordered_json;

namespace
{

// Gives the parts differing values: the first source stays empty and the second is stopped, so a
// reader that mixed up the places or dropped the flag would be noticed.
std::string sound_setup()
{
    ::Setup setup;
    setup.sources[1] = SetupPlugin{
        "BasePack",
        "Movie Looper",
        0,
        {{"", "Clips", {{"message", ordered_json::array()}}}, {"radio2", "Value", {{"int32", 1}}}},
        true};
    setup.mixer = SetupPlugin{"BasePack", "Alpha Mixer", 1, {{"alpha", "Value", {{"int32", 200}}}}};
    setup.filters.push_back(SetupPlugin{"BasePack", "Invert Filter", 3, {}});
    setup.filters.push_back(
        SetupPlugin{"BasePack", "Channel Whacker Filter", 2, {{"green", "Value", {{"int32", 9}}}}});
    setup.windows.push_back({"Recorder", {{"path", "Text", {{"string", "a b"}}}}});
    return write_setup(setup);
}

bool reads(const std::string& text, Setup* setup, std::string* why, std::vector<std::string>* notes)
{
    return read_setup(text, setup, why, notes);
}

TEST(SetupReaderTest, WhatIsWrittenReadsBackTheSame)
{
    const std::string text = sound_setup();
    ::Setup setup;
    std::string why;
    std::vector<std::string> notes;
    ASSERT_TRUE(reads(text, &setup, &why, &notes)) << why;
    EXPECT_TRUE(notes.empty());
    EXPECT_FALSE(setup.sources[0]);
    ASSERT_TRUE(setup.sources[1]);
    EXPECT_EQ(setup.sources[1]->name, "Movie Looper");
    EXPECT_TRUE(setup.sources[1]->stopped);
    ASSERT_EQ(setup.filters.size(), 2u);
    EXPECT_EQ(setup.filters[1].settings[0].view, "green");
    EXPECT_EQ(setup.filters[1].settings[0].value, (ordered_json{{"int32", 9}}));
    // Writing the result again and comparing the texts covers the fields not checked one by one
    // above.
    EXPECT_EQ(write_setup(setup), text);
}

TEST(SetupReaderTest, UnknownFieldsAreLeftOutAndANewerVersionSaysSo)
{
    ordered_json top = ordered_json::parse(sound_setup());
    top["lighting"] = {{"cue", 3}};
    top["filters"][0]["colour"] = "red";
    ::Setup setup;
    std::string why;
    std::vector<std::string> notes;
    ASSERT_TRUE(reads(top.dump(), &setup, &why, &notes)) << why;
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(setup.filters.size(), 2u);

    // The unknown fields are still in place and gave no note before, so the single note must come
    // from the version.
    top["version"] = 7;
    ASSERT_TRUE(reads(top.dump(), &setup, &why, &notes)) << why;
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("newer"), std::string::npos);
}

constexpr char kWithNul[] = "{\"format\": \"Tapioca\0 Circus set-up\", \"version\": 1}";

// Damaged or foreign texts: each is refused with a reason, quickly.
TEST(SetupReaderTest, DamagedAndForeignTextsAreRefusedWithAReason)
{
    const std::string sound = sound_setup();
    // Parses the good text afresh on each call and replaces the value at one JSON pointer, so a
    // case has one thing wrong: /filters/0 with 5 turns the first filter into a number.
    auto with = [&](const char* pointer, ordered_json value) {
        ordered_json top = ordered_json::parse(sound);
        top[ordered_json::json_pointer(pointer)] = std::move(value);
        return top.dump();
    };
    std::string many = "{\"format\": \"Tapioca Circus set-up\", \"version\": 1, \"filters\": [";
    // The comma goes before each entry but the first, which keeps the long list valid JSON, so
    // that its length is what is wrong with it.
    for (int i = 0; i < 100000; i++)
        many += std::string(i ? "," : "") +
                "{\"library\":\"BasePack\",\"name\":\"Invert Filter\",\"index\":3}";
    many += "]}";
    // 200000 open brackets: a parser that recursed without a limit could use up its stack on them.
    const std::string deep(200000, '[');
    // The cases run from text that is no JSON to good JSON with one wrong value. An index of 1 <<
    // 40 does not fit in 32 bits. The NUL case passes sizeof less one, which keeps the zero byte
    // in the middle and drops the one at the end.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"cut short", sound.substr(0, sound.size() / 2)},
        {"not JSON", "set-up: yes"},
        {"a list", "[1, 2]"},
        {"another program's JSON", "{\"format\": \"scene collection\", \"version\": 1}"},
        {"no version", "{\"format\": \"Tapioca Circus set-up\"}"},
        {"version as text", with("/version", "1")},
        {"negative version", with("/version", -1)},
        {"sources as text", with("/sources", "two")},
        {"three sources", with("/sources", ordered_json::array({nullptr, nullptr, nullptr}))},
        {"a filter as a number", with("/filters/0", 5)},
        {"an empty filter", with("/filters/0", nullptr)},
        {"index as text", with("/mixer/index", "1")},
        {"stopped as text", with("/sources/1/stopped", "yes")},
        {"index too large", with("/mixer/index", 1LL << 40)},
        {"library outside the add-ons", with("/mixer/library", "../../lib/libc.so.6")},
        {"library as a path", with("/mixer/library", "/tmp/evil.so")},
        {"name too long", with("/mixer/name", std::string(5000, 'x'))},
        {"settings as an object", with("/mixer/settings", ordered_json::object())},
        {"a setting without property", with("/mixer/settings/0", {{"view", "alpha"}})},
        {"a value that is a number", with("/mixer/settings/0/value", 3)},
        {"a window as a list", with("/windows/0", ordered_json::array())},
        {"a huge list", many},
        {"deep nesting", deep},
        {"deep nesting inside a value",
         with("/mixer/settings/0/value",
              ordered_json::parse(std::string(40, '[') + std::string(40, ']')))},
        {"bytes that are not UTF-8",
         "{\"format\": \"Tapioca Circus set-up\", \"version\": 1, \"x\": \"\xff\xfe\"}"},
        {"a NUL inside", std::string(kWithNul, sizeof kWithNul - 1)},
        {"a number beyond any", "{\"format\": \"Tapioca Circus set-up\", \"version\": 1e999}"},
        {"a number beyond any inside", "[666666e666666]"},
    };
    for (const auto& c : cases) {
        ::Setup setup;
        // One filter is there beforehand: if a refused text had been partly stored, the count
        // would no longer be 1.
        setup.filters.push_back(SetupPlugin{"kept", "kept", 0, {}});
        std::string why;
        std::vector<std::string> notes;
        // The refusal must come within five seconds, which matters for the huge list and the deep
        // nesting.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(reads(c.text, &setup, &why, &notes)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(setup.filters.size(), 1u) << c.what << ": the set-up was changed";
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
    }
}

class SetupValueTest : public ::testing::Test
{
protected:
    void SetUp() override { folder = clipmaker::MakeTempDir("tc-setup-values"); }
    void TearDown() override { clipmaker::RemoveTree(folder); }
    std::string folder;
};

TEST_F(SetupValueTest, EveryKindOfValueGoesThereAndBack)
{
    BMessage inner;
    inner.AddInt64("start", 5);
    // 1 << 40 needs more than 32 bits, so a value cut to int32 on the way would show. As the
    // second value under one name, it also checks that a field with several values keeps them in
    // order.
    inner.AddInt64("start", 1LL << 40);
    inner.AddString("label", "Back & Forth");
    BMessage reply;
    reply.AddMessage("result", &inner);
    ordered_json value;
    ASSERT_TRUE(setup_value_of(reply, "result", folder, &value));

    BMessage set;
    std::string why;
    ASSERT_TRUE(add_setup_value(value, folder, &set, "data", &why)) << why;
    BMessage back;
    ASSERT_EQ(set.FindMessage("data", &back), B_OK);
    int64 start = 0;
    EXPECT_EQ(back.FindInt64("start", 1, &start), B_OK);
    EXPECT_EQ(start, 1LL << 40);
    const char* label = nullptr;
    ASSERT_EQ(back.FindString("label", &label), B_OK);
    EXPECT_STREQ(label, "Back & Forth");

    // The values are compared exactly, which 0.25 allows since it has an exact binary form.
    for (ordered_json plain : {ordered_json{{"int32", -3}}, ordered_json{{"float", 0.25}},
                               ordered_json{{"bool", true}}, ordered_json{{"string", "é"}}}) {
        BMessage message;
        ASSERT_TRUE(add_setup_value(plain, folder, &message, "data", &why)) << plain.dump();
        ordered_json again;
        ASSERT_TRUE(setup_value_of(message, "data", folder, &again));
        EXPECT_EQ(again, plain);
    }
}

TEST_F(SetupValueTest, ValuesOfTheWrongTypeAreRefused)
{
    // Covers text where a number belongs, 1 << 33 for a 32-bit field, an unknown kind, two kinds
    // at once, and files and messages whose parts have the wrong shape.
    for (ordered_json wrong :
         {ordered_json{{"int32", "3"}}, ordered_json{{"int32", 1LL << 33}},
          ordered_json{{"float", "x"}}, ordered_json{{"colour", 1}},
          ordered_json{{"int32", 1}, {"bool", true}}, ordered_json{{"file", 5}},
          ordered_json{{"message", {{"name", 1}}}},
          ordered_json{{"message", ordered_json::array({{{"name", "a"}, {"values", 3}}})}}}) {
        BMessage message;
        std::string why;
        EXPECT_FALSE(add_setup_value(wrong, folder, &message, "data", &why)) << wrong.dump();
        EXPECT_FALSE(why.empty());
    }
}

TEST_F(SetupValueTest, AFileIsFoundBesideTheSetupWhenTheirFolderMoved)
{
    const std::string show = folder + "/show";
    mkdir(show.c_str(), 0755);
    mkdir((show + "/clips").c_str(), 0755);
    std::ofstream(show + "/clips/a.mov") << "movie";
    BMessage reply;
    entry_ref ref((show + "/clips").c_str(), "a.mov");
    reply.AddRef("result", &ref);
    ordered_json value;
    // The set-up is taken to lie in show, so the file is kept twice: by its full path and as
    // clips/a.mov relative to that folder.
    ASSERT_TRUE(setup_value_of(reply, "result", show, &value));
    EXPECT_EQ(value["file"]["path"], show + "/clips/a.mov");
    EXPECT_EQ(value["file"]["relative"], "clips/a.mov");

    const std::string moved = folder + "/elsewhere";
    // After the rename the full path leads nowhere; the relative one, taken from the new folder,
    // still finds the file.
    ASSERT_EQ(std::rename(show.c_str(), moved.c_str()), 0);
    BMessage set;
    std::string why;
    ASSERT_TRUE(add_setup_value(value, moved, &set, "data", &why)) << why;
    entry_ref found;
    ASSERT_EQ(set.FindRef("data", &found), B_OK);
    EXPECT_EQ(found.Path(), moved + "/clips/a.mov");

    // Where neither place has it, the path as given stays, for the one who
    // uses it to say that it is missing.
    ASSERT_TRUE(add_setup_value(value, folder + "/nowhere", &set, "gone", &why)) << why;
    // The field has a name of its own because set already holds data, and FindRef would give the
    // earlier value there.
    ASSERT_EQ(set.FindRef("gone", &found), B_OK);
    EXPECT_EQ(found.Path(), show + "/clips/a.mov");
}

} // namespace
