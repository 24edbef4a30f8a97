// What a set-up reads of a window or a view through scripting, and how it
// sets it again: as the user's hand would, control by control.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <AppDefs.h>
#include <CheckBox.h>
#include <PropertyInfo.h>
#include <RadioButton.h>
#include <ScriptReplies.h>
#include <Slider.h>
#include <StringView.h>
#include <TextControl.h>

#include "ControlsTestSupport.h"
#include "SettingsScript.h"

using nlohmann::ordered_json;

namespace
{

// A view answering a property of its own, as a plug-in's settings view may.
class TintView : public BView
{
public:
    TintView() : BView(BRect(0, 0, 99, 99), "tint", B_FOLLOW_NONE, 0) {}
    // A script message that names Colour or Mood stops here, so this view's MessageReceived
    // answers it. A name outside the table goes on to BView.
    BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 form,
                               const char* property) override
    {
        if (BPropertyInfo(kProperties).FindMatch(message, index, form, property) >= 0)
            return this;
        return BView::ResolveSpecifier(message, index, specifier, form, property);
    }
    status_t GetSupportedSuites(BMessage* data) override
    {
        BPropertyInfo(kProperties).AddSuite(data, "suite/x-vnd.test-tint");
        return BView::GetSupportedSuites(data);
    }
    // Answers a get or a set that matches the table and leaves the rest to BView. The table is
    // matched against the command too, so a set of Mood does not pass the condition, and the else
    // branch below is reached for Colour alone.
    void MessageReceived(BMessage* message) override
    {
        int32 form;
        const char* property;
        if (kit_private::current_property(message, &form, &property) &&
            BPropertyInfo(kProperties).FindMatch(message, 0, form, property) >= 0) {
            BMessage reply;
            if (message->what == B_GET_PROPERTY) {
                reply.AddString("result", colour.c_str());
            } else {
                // A set without a string under data leaves this null. A std::string must not be
                // built from null, so the colour becomes empty instead.
                const char* text = nullptr;
                message->FindString("data", &text);
                colour = text != nullptr ? text : "";
            }
            kit_private::reply_script(message, &reply);
            return;
        }
        BView::MessageReceived(message);
    }
    std::string colour = "amber";

private:
    // The entry without a name ends the table, since BPropertyInfo is given no length. An entry
    // with no specifier kinds accepts whichever kind the message uses.
    static constexpr property_info kProperties[] = {
        {"Colour", {B_GET_PROPERTY, B_SET_PROPERTY}, {}, "string", 0, {B_STRING_TYPE}},
        {"Mood", {B_GET_PROPERTY}, {}, "string: read only, so not kept", 0, {B_STRING_TYPE}},
        {},
    };
};

// Puts one window together from the cases the tests ask about: plain controls, a radio group, a
// disabled control, two sharing a name, one nested in another view, and a label.
class SettingsScriptTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        window = MakeWindow(BRect(20, 20, 419, 319));
        BView* panel = Panel(window);
        panel->AddChild(
            new BCheckBox(BRect(10, 10, 150, 30), "overlay", "Overlay", new BMessage('ovly')));
        const char* radios[] = {"r1", "r2", "r3"};
        for (int32 i = 0; i < 3; i++) {
            BMessage* message = new BMessage('radi');
            message->AddInt32("dir", i);
            auto* radio = new BRadioButton(BRect(10, 40 + 20 * i, 150, 55 + 20 * i), radios[i],
                                           radios[i], message);
            radio->SetValue(i == 0 ? B_CONTROL_ON : B_CONTROL_OFF);
            panel->AddChild(radio);
        }
        panel->AddChild(
            new BSlider(BRect(10, 110, 200, 140), "level", "Level", new BMessage('levl'), 0, 100));
        panel->AddChild(new BTextControl(BRect(10, 150, 300, 170), "title", "Title", "first",
                                         new BMessage('titl')));
        auto* locked = new BTextControl(BRect(10, 175, 300, 195), "locked", "Locked", "no",
                                        new BMessage('lock'));
        locked->SetEnabled(false);
        panel->AddChild(locked);
        panel->AddChild(new BCheckBox(BRect(160, 10, 250, 30), "twin", "A", new BMessage('twn1')));
        panel->AddChild(new BCheckBox(BRect(260, 10, 350, 30), "twin", "B", new BMessage('twn2')));
        panel->AddChild(new BStringView(BRect(10, 200, 150, 215), "note", "a label"));
        BView* box = new BView(BRect(200, 40, 390, 100), "box", B_FOLLOW_NONE, 0);
        box->AddChild(new BCheckBox(BRect(5, 5, 150, 25), "deep", "Deep", new BMessage('deep')));
        panel->AddChild(box);
        Show(window);
    }

    // Joins view and property with a space, so one comparison covers which settings were read and
    // in what order. A setting of the target view itself has an empty view name and comes out with
    // a leading space.
    std::vector<std::string> Names(const std::vector<SetupSetting>& settings)
    {
        std::vector<std::string> names;
        for (const SetupSetting& s : settings)
            names.push_back(s.view + " " + s.property);
        return names;
    }

    RecordingWindow* window = nullptr;
};

TEST_F(SettingsScriptTest, EveryNamedControlAUserMayOperateIsReadByItsValue)
{
    std::vector<SetupSetting> settings;
    std::thread reader([&] { settings = SettingsScript(window, "").Read(); });
    reader.join();
    // Missing from the list are locked, which is disabled, the second twin, and note and box,
    // which are no controls. The nested deep comes last, as it was added last.
    EXPECT_EQ(Names(settings),
              (std::vector<std::string>{"overlay Value", "r1 Value", "r2 Value", "r3 Value",
                                        "level Value", "title Text", "twin Value", "deep Value"}))
        << "the first of two with one name is the one the name finds, and the only one read";
    EXPECT_EQ(settings[1].value, (ordered_json{{"int32", 1}}));
    EXPECT_EQ(settings[5].value, (ordered_json{{"string", "first"}}));
}

TEST_F(SettingsScriptTest, SettingThemAgainSendsOnlyWhatChangedAsAUserWould)
{
    // The state to be saved: r2 on, level 70, title show. SetValue and SetText send no message, so
    // the log later holds what Apply caused and not these steps.
    with_lock(window, [&] {
        static_cast<BControl*>(window->FindView("r2"))->SetValue(B_CONTROL_ON);
        static_cast<BControl*>(window->FindView("level"))->SetValue(70);
        static_cast<BTextControl*>(window->FindView("title"))->SetText("show");
    });
    std::vector<SetupSetting> saved;
    std::thread([&] { saved = SettingsScript(window, "").Read(); }).join();

    // Moves the three away from the saved state, so that Apply has something to put back; overlay
    // and deep stay as they were saved.
    with_lock(window, [&] {
        static_cast<BControl*>(window->FindView("r3"))->SetValue(B_CONTROL_ON);
        static_cast<BControl*>(window->FindView("level"))->SetValue(5);
        static_cast<BTextControl*>(window->FindView("title"))->SetText("other");
    });
    // Two entries that cannot be applied: no view has the first name, and a checkbox takes a
    // number, not a string. Both should be reported in skipped without stopping the others.
    saved.push_back({"missing", "Value", {{"int32", 1}}});
    saved.push_back({"overlay", "Value", {{"string", "on"}}});
    std::vector<std::string> skipped;
    std::thread([&] { SettingsScript(window, "").Apply(saved, "Test", &skipped); }).join();
    Sync();

    EXPECT_EQ(
        with_lock(window, [&] { return static_cast<BControl*>(window->FindView("r2"))->Value(); }),
        B_CONTROL_ON);
    EXPECT_EQ(
        with_lock(window, [&] { return static_cast<BControl*>(window->FindView("r3"))->Value(); }),
        B_CONTROL_OFF);
    EXPECT_EQ(with_lock(window,
                        [&] { return static_cast<BControl*>(window->FindView("level"))->Value(); }),
              70);
    EXPECT_STREQ(
        with_lock(window,
                  [&] { return static_cast<BTextControl*>(window->FindView("title"))->Text(); }),
        "show");
    std::vector<uint32> codes;
    for (const BMessage& m : log.Take())
        codes.push_back(m.what);
    // The radio button turned on alone speaks for its group; the level's
    // slider sends its message; the text goes as with Enter.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), uint32('radi')), 1);
    // At least one, not exactly one: how many messages the slider sends on its way to 70 is left
    // open.
    EXPECT_GE(std::count(codes.begin(), codes.end(), uint32('levl')), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), uint32('titl')), 1);
    // The checkbox already had its saved value and its second entry was refused, so its message
    // must not appear.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), uint32('ovly')), 0);
    // Stops here on a wrong count, as the lines below index the list. The order is that of the
    // saved entries: missing first, then overlay.
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_NE(skipped[0].find("\"missing\""), std::string::npos) << skipped[0];
    EXPECT_NE(skipped[1].find("\"overlay\""), std::string::npos) << skipped[1];
}

TEST_F(SettingsScriptTest, AViewsOwnPropertiesAreKeptWhenTheyCanBeSet)
{
    auto* tint = new TintView;
    with_lock(window, [&] { Panel(window)->AddChild(tint); });
    std::vector<SetupSetting> settings;
    std::thread([&] { settings = SettingsScript(tint, "").Read(); }).join();
    // Mood is absent, since its table entry offers a get without a set. The script is aimed at the
    // view itself, so the view name is empty.
    ASSERT_EQ(Names(settings), std::vector<std::string>{" Colour"});
    settings[0].value = {{"string", "teal"}};
    std::vector<std::string> skipped;
    std::thread([&] { SettingsScript(tint, "").Apply(settings, "Tint", &skipped); }).join();
    EXPECT_TRUE(skipped.empty());
    EXPECT_EQ(with_lock(window, [&] { return tint->colour; }), "teal");
}

} // namespace
