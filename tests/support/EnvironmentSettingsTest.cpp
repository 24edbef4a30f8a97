// Settings read from the environment: what each spelling gives, and that a
// value that makes no sense is said once on standard error.

#include <EnvironmentSettings.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

constexpr const char* kName = "TC_SETTINGS_TEST";

// The setting's text (null: unset) for the duration of a case.
class Setting
{
public:
    // Null removes the variable, which differs from setting it to an empty text. The 1 lets
    // setenv() replace a value that is already there.
    explicit Setting(const char* text)
    {
        if (text)
            setenv(kName, text, 1);
        else
            unsetenv(kName);
    }
    // Unsets the variable, so no case leaves its text to the next.
    ~Setting() { unsetenv(kName); }
};

// The fallback is 1024 and the range 1 to 4096 with both ends included, so 4096 passes and 4097
// does not. Unset and empty both give the fallback silently. The entire text must be digits: a
// leading space, a plus sign or trailing letters are refused, and so is a number too long for 64
// bits.
TEST(EnvironmentSettingsTest, IntegersTakeWholeNumbersInRange)
{
    struct Case {
        const char* text;
        int64 expected;
        bool said;
    } cases[] = {
        {nullptr, 1024, false}, {"", 1024, false},
        {"64", 64, false},      {"1", 1, false},
        {"4096", 4096, false},  {"abc", 1024, true},
        {"-1", 1024, true},     {"0", 1024, true},
        {"64abc", 1024, true},  {"4097", 1024, true},
        {" 64", 1024, true},    {"6 4", 1024, true},
        {"+64", 1024, true},    {"99999999999999999999", 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        Setting setting(c.text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(get_setting_integer(kName, 1024, 1, 4096), c.expected);
        std::string said = testing::internal::GetCapturedStderr();
        if (c.said) {
            // The text is never null here, since the unset case expects no message. The whole line
            // is compared, so a change to its wording has to be made here too.
            EXPECT_EQ(said, std::string(kName) + "=\"" + c.text +
                                "\" makes no sense: a whole number from 1 to 4096 is wanted; "
                                "using 1024\n");
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

// The fallback is true, so a refused word gives the same value as "yes", and the message is what
// tells them apart. Case does not matter, but the word must match in full: "00" and "offf" are
// refused although they begin like "0" and "off".
TEST(EnvironmentSettingsTest, FlagsTakeTheUsualWords)
{
    struct Case {
        const char* text;
        bool expected;
        bool said;
    } cases[] = {
        {nullptr, true, false}, {"", true, false},     {"0", false, false},
        {"no", false, false},   {"OFF", false, false}, {"False", false, false},
        {"1", true, false},     {"yes", true, false},  {"On", true, false},
        {"TRUE", true, false},  {"maybe", true, true}, {"00", true, true},
        {"offf", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        Setting setting(c.text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(get_setting_flag(kName, true), c.expected);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("makes no sense") != std::string::npos, c.said) << said;
    }
}

TEST(EnvironmentSettingsTest, NonsenseIsSaidOncePerValue)
{
    // What has been said is remembered across tests in the same run. The text must therefore be
    // one that no other case uses, or its message would already be spent.
    Setting first("12abc");
    testing::internal::CaptureStderr();
    get_setting_integer(kName, 5, 1, 100);
    get_setting_integer(kName, 5, 1, 100);
    // Reading the same text as a flag adds no second message either.
    get_setting_flag(kName, false);
    std::string said = testing::internal::GetCapturedStderr();
    // Equal first and last positions mean at most one message. They are also equal when there is
    // none, which the next check rules out.
    EXPECT_EQ(said.find("makes no sense"), said.rfind("makes no sense")) << said;
    EXPECT_NE(said.find("makes no sense"), std::string::npos);

    // A new text under the same name is reported again, so the memory goes by value and not by
    // name alone.
    Setting second("13abc");
    testing::internal::CaptureStderr();
    EXPECT_EQ(get_setting_integer(kName, 5, 1, 100), 5);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("13abc"), std::string::npos);
}

// Unlike the readers above, this one answers with a status and prints nothing. Both sides must lie
// between 1 and the limit of 8192, so 0x10 and 9000x10 are refused, and nothing may follow the
// height.
TEST(EnvironmentSettingsTest, SizesAreWidthTimesHeight)
{
    struct Case {
        const char* text;
        status_t status;
        int32 width, height;
    } cases[] = {
        {nullptr, B_NAME_NOT_FOUND, 7, 7},
        {"640x480", B_OK, 640, 480},
        {"1x1", B_OK, 1, 1},
        {"wide", B_BAD_VALUE, 7, 7},
        {"0x10", B_BAD_VALUE, 7, 7},
        {"640x", B_BAD_VALUE, 7, 7},
        {"640x480x", B_BAD_VALUE, 7, 7},
        {"9000x10", B_BAD_VALUE, 7, 7},
        {"-4x10", B_BAD_VALUE, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        Setting setting(c.text);
        // The 7s are marks: they must still be there after an unset or refused text, even when one
        // half could be read, as in "640x".
        int32 width = 7, height = 7;
        testing::internal::CaptureStderr();
        EXPECT_EQ(get_setting_size(kName, 8192, &width, &height), c.status);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

} // namespace
