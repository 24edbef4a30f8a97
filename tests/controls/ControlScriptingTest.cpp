// Controls, lists and menu fields answering scripting: what they tell, and
// that setting a value sends what the user's hand would.

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Button.h"
#include "CheckBox.h"
#include "ControlsTestSupport.h"
#include "ListItem.h"
#include "ListView.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "RadioButton.h"
#include "Slider.h"
#include "TextControl.h"

#include "ScriptReplyChecks.h"

namespace
{

// Tests add named controls to the window's panel, show the window and then address the controls by
// name. Requests go through the window's messenger as they would from another program, and what
// the controls send in turn is read from the log.
class ControlScriptingTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        // The base class installs the display, which has to exist before a window is made.
        ControlsTest::SetUp();
        window = MakeWindow(BRect(20, 20, 419, 319));
    }

    // Sends one scripting request and waits for the reply. Call it without holding the window's
    // lock, since the window's thread has to handle the request. The callback fills in "data", and
    // a null one leaves the field out, as a get needs.
    BMessage Ask(uint32 what, const char* property, const char* view,
                 const std::function<void(BMessage&)>& data = nullptr)
    {
        BMessage request(what);
        request.AddSpecifier(property);
        // Specifiers are resolved from the last one added, so the window first finds the view by
        // name and the view then handles the property.
        request.AddSpecifier("View", view);
        if (data)
            data(request);
        BMessage reply;
        EXPECT_EQ(BMessenger(window).SendMessage(&request, &reply), B_OK);
        // A refusal is a B_REPLY as well: it differs in "error" and "message", not in its code.
        EXPECT_EQ(reply.what, B_REPLY);
        // Messages that the request caused are given time to arrive, so callers can test for an
        // empty log right after this returns.
        Sync();
        return reply;
    }
    BMessage Set(const char* property, const char* view, const std::function<void(BMessage&)>& data)
    {
        return Ask(B_SET_PROPERTY, property, view, data);
    }

    int32 IntResult(const char* property, const char* view)
    {
        BMessage reply = Ask(B_GET_PROPERTY, property, view);
        // A value no test expects marks a missing result. -1 would not do, as it is the valid
        // answer for a list with no selection.
        int32 result = -99;
        EXPECT_EQ(reply.FindInt32("result", &result), B_OK) << reply_text(reply);
        return result;
    }
    // One message arrived, with this code and "index".
    void ExpectSentOne(uint32 what, int32 index)
    {
        ASSERT_TRUE(log.WaitFor(1));
        std::vector<BMessage> sent = log.Take();
        // The size is checked exactly, and Take leaves the log empty, so the next call judges the
        // next action alone.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].what, what);
        int32 sentIndex = -1;
        EXPECT_EQ(sent[0].FindInt32("index", &sentIndex), B_OK);
        EXPECT_EQ(sentIndex, index);
    }
    // Gives the codes in order of arrival and empties the log, so a second call in a row does not
    // repeat them.
    std::vector<uint32> Codes()
    {
        std::vector<uint32> codes;
        for (const BMessage& m : log.Take())
            codes.push_back(m.what);
        return codes;
    }

    RecordingWindow* window = nullptr;
};

// Gives null if the message has no "source" field.
void* source_of(const BMessage& m)
{
    void* source = nullptr;
    m.FindPointer("source", &source);
    return source;
}

} // namespace

// A real click comes first and serves as the model. The scripted change must then match it in code
// and source, while "when" only has to be present, because the two times differ.
TEST_F(ControlScriptingTest, SettingACheckBoxSendsWhatAClickSends)
{
    auto* box =
        new BCheckBox(BRect(10, 10, 150, 30), "overlay", "Use Overlay", new BMessage('ovly'));
    Panel(window)->AddChild(box);
    Show(window);

    Click(OnScreen(box));
    ASSERT_TRUE(log.WaitFor(1));
    std::vector<BMessage> clicked = log.Take();
    EXPECT_EQ(IntResult("Value", "overlay"), B_CONTROL_ON);

    // The click left the box on, so 0 is a real change and a message is due.
    EXPECT_EQ(reply_error(Set("Value", "overlay", [](BMessage& m) { m.AddInt32("data", 0); })),
              B_OK);
    ASSERT_TRUE(log.WaitFor(1));
    std::vector<BMessage> scripted = log.Take();
    ASSERT_EQ(clicked.size(), 1u);
    ASSERT_EQ(scripted.size(), 1u);
    EXPECT_EQ(scripted[0].what, clicked[0].what);
    EXPECT_EQ(source_of(scripted[0]), source_of(clicked[0]));
    EXPECT_TRUE(scripted[0].HasField("when", B_INT64_TYPE));
    EXPECT_EQ(IntResult("Value", "overlay"), B_CONTROL_OFF);

    // The text "on" is the wrong type for a value. The refusal has to name the property, the
    // quoted view name and the type wanted, and it must send nothing.
    BMessage reply = Set("Value", "overlay", [](BMessage& m) { m.AddString("data", "on"); });
    EXPECT_EQ(reply_error(reply), B_BAD_TYPE);
    EXPECT_TRUE(names(reply, {"Value", "\"overlay\"", "number"}));
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(ControlScriptingTest, SettingAButtonClicksItAndARadioButtonTurnsItsSiblingsOff)
{
    auto* start = new BButton(BRect(10, 10, 100, 35), "start", "Start", new BMessage('strt'));
    auto* first =
        new BRadioButton(BRect(10, 50, 150, 70), "radio1", "Source 1", new BMessage('rad1'));
    auto* second =
        new BRadioButton(BRect(10, 75, 150, 95), "radio2", "Source 2", new BMessage('rad2'));
    // The first radio starts on, so that turning on the second has something to turn off.
    first->SetValue(B_CONTROL_ON);
    Panel(window)->AddChild(start);
    Panel(window)->AddChild(first);
    Panel(window)->AddChild(second);
    Show(window);

    EXPECT_EQ(reply_error(Set("Value", "start", [](BMessage& m) { m.AddInt32("data", 1); })), B_OK);
    // A bool is accepted here as well as a number.
    EXPECT_EQ(reply_error(Set("Value", "radio2", [](BMessage& m) { m.AddBool("data", true); })),
              B_OK);
    ASSERT_TRUE(log.WaitFor(2));
    // The comparison is exact, so it also shows that 'rad1' is not sent when the first radio is
    // turned off by its sibling.
    EXPECT_EQ(Codes(), (std::vector<uint32>{'strt', 'rad2'}));
    // A click leaves a button up.
    EXPECT_EQ(IntResult("Value", "start"), B_CONTROL_OFF);
    EXPECT_EQ(IntResult("Value", "radio1"), B_CONTROL_OFF);
    EXPECT_EQ(IntResult("Value", "radio2"), B_CONTROL_ON);
}

// A whole number is taken as a value in the slider's range, a float as a position from 0 to 1
// along it. Either way the modification message comes first and the final message after it, as at
// the end of a drag.
TEST_F(ControlScriptingTest, SlidersTakeValuesAndPositionsAsADragEndingThere)
{
    auto* slider =
        new BSlider(BRect(10, 10, 270, 60), "alpha", "Alpha", new BMessage('done'), 0, 255);
    slider->SetModificationMessage(new BMessage('move'));
    Panel(window)->AddChild(slider);
    Show(window);

    EXPECT_EQ(reply_error(Set("Value", "alpha", [](BMessage& m) { m.AddInt32("data", 200); })),
              B_OK);
    ASSERT_TRUE(log.WaitFor(2));
    EXPECT_EQ(Codes(), (std::vector<uint32>{'move', 'done'}));
    EXPECT_EQ(IntResult("Value", "alpha"), 200);

    struct Case {
        float position;
        int32 value;
    };
    // With a range of 0 to 255, position 0.5 is 127.5 and is rounded to 128. Positions outside 0
    // to 1 are held at the ends, so 2.5 gives 255 and -1 gives 0.
    const Case positions[] = {{0.5f, 128}, {0, 0}, {1, 255}, {2.5f, 255}, {-1, 0}};
    for (const Case& c : positions) {
        EXPECT_EQ(reply_error(
                      Set("Value", "alpha", [&](BMessage& m) { m.AddFloat("data", c.position); })),
                  B_OK);
        EXPECT_EQ(IntResult("Value", "alpha"), c.value) << c.position;
    }
    // Numbers past the limits are held at them, as the thumb is.
    EXPECT_EQ(reply_error(Set("Value", "alpha", [](BMessage& m) { m.AddInt64("data", 999); })),
              B_OK);
    EXPECT_EQ(IntResult("Value", "alpha"), 255);
    // The messages from the positions and from 999 are dropped, so the empty log checked below
    // speaks for the last request alone.
    log.Take();

    BMessage reply = Set("Value", "alpha", [](BMessage& m) {
        // NaN compares false with any number, so it cannot be held at a limit like 999. It has to
        // be refused, and the slider stays at 255.
        m.AddFloat("data", std::numeric_limits<float>::quiet_NaN());
    });
    EXPECT_EQ(reply_error(reply), B_BAD_VALUE);
    EXPECT_TRUE(names(reply, {"Value", "\"alpha\""}));
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(IntResult("Value", "alpha"), 255);
}

// Disabling blocks what a user's hand could change, the value, and leaves the label and the
// enabled state open. A script can therefore enable the control and then set it, as the last steps
// do.
TEST_F(ControlScriptingTest, ADisabledControlRefusesAValueButTakesItsLabelAndEnabled)
{
    auto* slider = new BSlider(BRect(10, 10, 270, 60), "red", "Red", new BMessage('chch'), 0, 255);
    slider->SetEnabled(false);
    Panel(window)->AddChild(slider);
    Show(window);

    BMessage reply = Set("Value", "red", [](BMessage& m) { m.AddInt32("data", 10); });
    EXPECT_EQ(reply_error(reply), B_NOT_ALLOWED);
    EXPECT_TRUE(names(reply, {"\"red\"", "disabled"}));
    // A position is refused in the same way as a plain number, so neither form gets round the
    // disabled state.
    EXPECT_EQ(reply_error(Set("Value", "red", [](BMessage& m) { m.AddFloat("data", 0.5f); })),
              B_NOT_ALLOWED);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(IntResult("Value", "red"), 0);

    EXPECT_EQ(reply_error(Set("Label", "red", [](BMessage& m) { m.AddString("data", "Rot"); })),
              B_OK);
    BMessage labelled = Ask(B_GET_PROPERTY, "Label", "red");
    const char* label = nullptr;
    ASSERT_EQ(labelled.FindString("result", &label), B_OK);
    EXPECT_STREQ(label, "Rot");
    // The label is copied into a string while the window is locked, so no pointer into the slider
    // is read after the lock is released.
    EXPECT_STREQ(with_lock(window, [&] { return std::string(slider->Label()); }).c_str(), "Rot");

    EXPECT_EQ(reply_error(Set("Enabled", "red", [](BMessage& m) { m.AddBool("data", true); })),
              B_OK);
    bool enabled = false;
    ASSERT_EQ(Ask(B_GET_PROPERTY, "Enabled", "red").FindBool("result", &enabled), B_OK);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(reply_error(Set("Value", "red", [](BMessage& m) { m.AddInt32("data", 10); })), B_OK);
    EXPECT_EQ(IntResult("Value", "red"), 10);
}

// The selection is read as row numbers, with -1 for none. Setting it sends the selection message
// with "index", as a click does. How many rows are allowed depends on the list's type.
TEST_F(ControlScriptingTest, ListSelectionIsReadAndSetAsAClickWould)
{
    auto* list = new BListView(BRect(10, 10, 150, 150), "clips");
    list->SetSelectionMessage(new BMessage('lcli'));
    for (const char* name : {"one.mp4", "two.mp4", "three.mp4"})
        list->AddItem(new BStringItem(name));
    auto* many = new BListView(BRect(200, 10, 350, 150), "many", B_MULTIPLE_SELECTION_LIST);
    for (const char* name : {"a", "b", "c", "d"})
        many->AddItem(new BStringItem(name));
    Panel(window)->AddChild(list);
    Panel(window)->AddChild(many);
    Show(window);

    EXPECT_EQ(IntResult("Selection", "clips"), -1);
    EXPECT_EQ(reply_error(Set("Selection", "clips", [](BMessage& m) { m.AddInt32("data", 1); })),
              B_OK);
    ExpectSentOne('lcli', 1);
    EXPECT_EQ(IntResult("Selection", "clips"), 1);

    // The three rows are 0 to 2, so 3 is the first index past the end.
    BMessage reply = Set("Selection", "clips", [](BMessage& m) { m.AddInt32("data", 3); });
    EXPECT_EQ(reply_error(reply), B_BAD_INDEX);
    EXPECT_TRUE(names(reply, {"\"clips\"", "3"}));
    // Two "data" entries ask for two rows, which a single-selection list refuses. Row 1 stays
    // selected, so the request is not carried out in part.
    reply = Set("Selection", "clips", [](BMessage& m) {
        m.AddInt32("data", 0);
        m.AddInt32("data", 2);
    });
    EXPECT_EQ(reply_error(reply), B_BAD_VALUE);
    EXPECT_TRUE(names(reply, {"\"clips\"", "one"}));
    EXPECT_EQ(IntResult("Selection", "clips"), 1);
    // Here -1 is not a bad index: it clears the selection.
    EXPECT_EQ(reply_error(Set("Selection", "clips", [](BMessage& m) { m.AddInt32("data", -1); })),
              B_OK);
    EXPECT_EQ(IntResult("Selection", "clips"), -1);

    EXPECT_EQ(reply_error(Set("Selection", "many",
                              [](BMessage& m) {
                                  // Several rows are given as repeated entries under one name, and
                                  // the reply lists them the same way, one "result" for each row.
                                  m.AddInt32("data", 0);
                                  m.AddInt32("data", 2);
                              })),
              B_OK);
    BMessage both = Ask(B_GET_PROPERTY, "Selection", "many");
    int32 first = -1, second = -1;
    EXPECT_EQ(both.FindInt32("result", 0, &first), B_OK);
    EXPECT_EQ(both.FindInt32("result", 1, &second), B_OK);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);

    // The rows are the test's, not the lists'.
    with_lock(window, [&] {
        for (BListView* each : {list, many})
            while (BListItem* item = each->RemoveItem(int32(0)))
                delete item;
    });
}

TEST_F(ControlScriptingTest, AMenuFieldIsChosenByIndexOrLabelAsAUserChooses)
{
    // The two flags turn on radio mode and take the field's label from the marked item. Choosing
    // by script must therefore move the mark and change the text shown.
    auto* menu = new BPopUpMenu("op menu", true, true);
    for (const char* label : {"Add", "Subtract", "Maximum"})
        menu->AddItem(new BMenuItem(label, new BMessage('oper')));
    menu->ItemAt(0)->SetMarked(true);
    auto* field = new BMenuField(BRect(10, 10, 250, 40), "menu", "Op: ", menu);
    Panel(window)->AddChild(field);
    Show(window);

    EXPECT_EQ(IntResult("Value", "menu"), 0);
    EXPECT_EQ(reply_error(Set("Value", "menu", [](BMessage& m) { m.AddInt32("data", 2); })), B_OK);
    ExpectSentOne('oper', 2);
    EXPECT_EQ(IntResult("Value", "menu"), 2);
    EXPECT_EQ(with_lock(window, [&] { return std::string(field->MenuLabel()); }), "Maximum");

    EXPECT_EQ(
        reply_error(Set("Value", "menu", [](BMessage& m) { m.AddString("data", "Subtract"); })),
        B_OK);
    EXPECT_EQ(IntResult("Value", "menu"), 1);
    // The message from choosing "Subtract" is dropped, so the count at the end covers the refusals
    // alone.
    log.Take();

    // Three refusals follow, each with its own error: an unknown label, an index one past the last
    // item, and a disabled field. None may send a message or move the mark from item 1.
    BMessage reply = Set("Value", "menu", [](BMessage& m) { m.AddString("data", "Divide"); });
    EXPECT_EQ(reply_error(reply), B_NAME_NOT_FOUND);
    EXPECT_TRUE(names(reply, {"\"menu\"", "\"Divide\""}));
    reply = Set("Value", "menu", [](BMessage& m) { m.AddInt32("data", 3); });
    EXPECT_EQ(reply_error(reply), B_BAD_INDEX);
    EXPECT_TRUE(names(reply, {"\"menu\"", "3"}));
    EXPECT_EQ(reply_error(Set("Enabled", "menu", [](BMessage& m) { m.AddBool("data", false); })),
              B_OK);
    // Index 0 is valid, so the refusal can only come from the field being disabled.
    reply = Set("Value", "menu", [](BMessage& m) { m.AddInt32("data", 0); });
    EXPECT_EQ(reply_error(reply), B_NOT_ALLOWED);
    EXPECT_EQ(IntResult("Value", "menu"), 1);
    EXPECT_EQ(log.Count(), 0u);
}

// Each class adds its own suite before those it inherits, so the order runs from the slider
// through control and view to handler. Both the order and the number of suites are checked.
TEST_F(ControlScriptingTest, ASliderListsItsSuitesMostSpecialFirst)
{
    Panel(window)->AddChild(new BSlider(BRect(10, 10, 270, 60), "alpha", "Alpha", nullptr, 0, 255));
    Show(window);
    BMessage reply = Ask(B_GET_PROPERTY, "Suites", "alpha");
    std::vector<std::string> suites;
    const char* suite = nullptr;
    // FindString fails at the first index past the last entry, which ends the loop. Each name is
    // copied into a string, as the pointer leads into the reply.
    for (int32 i = 0; reply.FindString("suites", i, &suite) == B_OK; i++)
        suites.push_back(suite);
    EXPECT_EQ(suites,
              (std::vector<std::string>{"suite/x-vnd.kit-slider", "suite/x-vnd.kit-control",
                                        "suite/x-vnd.kit-views", "suite/x-vnd.kit-handler"}));
}

// Setting the text must send the field's message once, as pressing Enter after typing would. The
// accented letter takes two bytes in UTF-8 and must come back unchanged.
TEST_F(ControlScriptingTest, ATextFieldsTextIsReadAndSetAsTypingAndEnterWould)
{
    auto* field =
        new BTextControl(BRect(10, 10, 250, 30), "url", "URL", "rtmp://a", new BMessage('urlc'));
    Panel(window)->AddChild(field);
    Show(window);

    BMessage got = Ask(B_GET_PROPERTY, "Text", "url");
    const char* text = nullptr;
    ASSERT_EQ(got.FindString("result", &text), B_OK) << reply_text(got);
    EXPECT_STREQ(text, "rtmp://a");

    EXPECT_EQ(
        reply_error(Set("Text", "url", [](BMessage& m) { m.AddString("data", "srt://b é"); })),
        B_OK);
    ASSERT_TRUE(log.WaitFor(1));
    std::vector<BMessage> sent = log.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].what, uint32('urlc'));
    EXPECT_EQ(source_of(sent[0]), field);
    // Assigning a new reply ends the life of the old one's data, which text still points into, so
    // the field is looked up again before it is compared.
    got = Ask(B_GET_PROPERTY, "Text", "url");
    ASSERT_EQ(got.FindString("result", &text), B_OK);
    EXPECT_STREQ(text, "srt://b é");

    EXPECT_EQ(reply_error(Set("Text", "url", [](BMessage& m) { m.AddInt32("data", 3); })),
              B_BAD_TYPE);
    // Text is refused for a disabled field just as a value is. The count below covers this refusal
    // and the one for the wrong type.
    with_lock(window, [&] { field->SetEnabled(false); });
    EXPECT_EQ(reply_error(Set("Text", "url", [](BMessage& m) { m.AddString("data", "x"); })),
              B_NOT_ALLOWED);
    EXPECT_EQ(log.Count(), 0u);
}
