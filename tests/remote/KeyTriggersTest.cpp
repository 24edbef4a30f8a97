// Which key stands for which remote command, and which are left alone.

#include <gtest/gtest.h>

#include <InputDefs.h>

#include "KeyTriggers.h"

namespace
{

TEST(KeyTriggersTest, KeysStandForTheirCommands)
{
    // key_trigger takes a C string, so each arrow's character code is put into one with a closing
    // zero.
    const char right[] = {char(B_RIGHT_ARROW), 0};
    const char left[] = {char(B_LEFT_ARROW), 0};
    // Shift picks source 2, whether the key arrives as the shifted sign ("!") or as the plain
    // digit ("3"). The letter's case alone does not: "F" without Shift still means source 1.
    // Command with Control, or Option, turns a known key into no trigger, and so does a string of
    // two characters or none.
    struct Case {
        const char* bytes;
        uint32 modifiers;
        const char* path; // nullptr: no trigger
        int32_t argument;
    } cases[] = {
        {"1", 0, "/tc/source/1/clip", 1},
        {"9", 0, "/tc/source/1/clip", 9},
        {"!", B_SHIFT_KEY, "/tc/source/2/clip", 1},
        {"(", B_SHIFT_KEY, "/tc/source/2/clip", 9},
        {"3", B_SHIFT_KEY, "/tc/source/2/clip", 3},
        {"0", 0, nullptr, 0},
        {"f", 0, "/tc/source/1/direction", 0},
        {"F", 0, "/tc/source/1/direction", 0}, // Caps Lock
        {"B", B_SHIFT_KEY, "/tc/source/2/direction", 1},
        {"p", 0, "/tc/source/1/direction", 2},
        {right, 0, "/tc/mixer/step", 1},
        {left, 0, "/tc/mixer/step", -1},
        {"1", B_COMMAND_KEY | B_CONTROL_KEY, nullptr, 0},
        {"f", B_OPTION_KEY, nullptr, 0},
        {"x", 0, nullptr, 0},
        {"12", 0, nullptr, 0},
        {"", 0, nullptr, 0},
    };
    // Tap is checked apart from the table because it carries no argument, while each command in
    // the table has exactly one.
    for (const char* tap : {"t", "T"}) {
        std::optional<RemoteCommand> command = key_trigger(tap, 0);
        ASSERT_TRUE(command.has_value());
        EXPECT_EQ(command->path, "/tc/tap");
        EXPECT_TRUE(command->arguments.empty());
    }
    for (const Case& c : cases) {
        std::optional<RemoteCommand> command = key_trigger(c.bytes, c.modifiers);
        if (c.path == nullptr) {
            EXPECT_FALSE(command.has_value()) << c.bytes;
            continue;
        }
        ASSERT_TRUE(command.has_value()) << c.bytes;
        EXPECT_EQ(command->path, c.path) << c.bytes;
        // The size must be known before the first argument is read. std::get throws if that
        // argument is not an int32_t.
        ASSERT_EQ(command->arguments.size(), 1u);
        EXPECT_EQ(std::get<int32_t>(command->arguments[0]), c.argument) << c.bytes;
    }
    EXPECT_FALSE(key_trigger(nullptr, 0).has_value());
}

} // namespace
