/*
 * Shows the remote control's state in a window and passes the performer's changes on to it. Edits
 * go through Apply and ApplyFeedback; tempo, taps and beats are posted as the same commands a
 * datagram would bring. A runner's tick calls ShowStatus four times a second, which copies the
 * thread's status and updates only what differs. Scripts reach the same text fields through
 * AnswerScript, which MessageReceived tries before its own messages. Closing only hides the
 * window, so it goes on answering scripts.
 */
#include "RemoteWindow.h"

#include <cstdlib>

#include <cstdio>

#include <AppDefs.h>
#include <BeatClock.h>
#include <Button.h>
#include <InterfaceDefs.h>
#include <ListItem.h>
#include <ListView.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <PropertyInfo.h>
#include <ScriptReplies.h>
#include <ScrollView.h>
#include <StringView.h>
#include <TextControl.h>

#include "RemoteControl.h"
#include "RemoteMessages.h"
#include "UdpEndpoint.h"

namespace
{

enum : uint32 {
    kApply = 'rcap',
    kFeedback = 'rcfb',
    kTick = 'rctk',
    kTempo = 'rctp',
    kTap = 'rcta',
    kBeats = 'rcbt',
};

// Each item carries its source and its beats, so one kBeats case serves both menus. The labels run
// "own rate" for 0, "1 beat", then "2 beats" and so on; 0 is marked as the starting choice.
BMenuField* beats_field(BRect frame, int32 source)
{
    BPopUpMenu* menu = new BPopUpMenu("beats");
    const int32 choices[] = {0, 1, 2, 4, 8, 16};
    for (int32 beats : choices) {
        BMessage* message = new BMessage(kBeats);
        message->AddInt32("source", source);
        message->AddInt32("beats", beats);
        const std::string label = beats == 0   ? std::string("own rate")
                                  : beats == 1 ? std::string("1 beat")
                                               : std::to_string(beats) + " beats";
        BMenuItem* item = new BMenuItem(label.c_str(), message);
        menu->AddItem(item);
        if (beats == 0)
            item->SetMarked(true);
    }
    const std::string name = "source" + std::to_string(source) + "beats";
    const std::string label = "Source " + std::to_string(source) + " loop:";
    return new BMenuField(frame, name.c_str(), label.c_str(), menu);
}

constexpr bigtime_t kTickUs = 250000;

// These codes travel as extra_data in the table below. AnswerScript decides by the code, not by
// the row, so rows can be reordered freely.
enum { kAddress = 1, kPort, kFeedbackTo, kMessages, kErrors, kAddresses, kTempoBpm };

// The commands listed in a row decide what matches: Messages, Errors and Addresses can only be
// read. The empty row at the end stops the search and must stay last.
const property_info kRemoteProperties[] = {
    {"Address",
     {B_GET_PROPERTY, B_SET_PROPERTY},
     {},
     "string: the IPv4 address listened on",
     kAddress,
     {B_STRING_TYPE}},
    {"Port",
     {B_GET_PROPERTY, B_SET_PROPERTY},
     {},
     "string: the UDP port listened on",
     kPort,
     {B_STRING_TYPE}},
    {"Feedback",
     {B_GET_PROPERTY, B_SET_PROPERTY},
     {},
     "string: host:port told of changes, or empty",
     kFeedbackTo,
     {B_STRING_TYPE}},
    {"Messages", {B_GET_PROPERTY}, {}, "int64: OSC messages received", kMessages, {B_INT64_TYPE}},
    {"Errors", {B_GET_PROPERTY}, {}, "int64: messages refused", kErrors, {B_INT64_TYPE}},
    {"Addresses",
     {B_GET_PROPERTY},
     {},
     "strings: the address of every control loaded",
     kAddresses,
     {B_STRING_TYPE}},
    {"Tempo",
     {B_GET_PROPERTY, B_SET_PROPERTY},
     {},
     "float: the tempo in beats per minute; setting keeps the beat in progress",
     kTempoBpm,
     {B_FLOAT_TYPE}},
    {},
};

std::string host_of(const std::string& endpoint)
{
    return endpoint.substr(0, endpoint.rfind(':'));
}

std::string port_of(const std::string& endpoint)
{
    const size_t colon = endpoint.rfind(':');
    return colon == std::string::npos ? "" : endpoint.substr(colon + 1);
}

} // namespace

RemoteWindow::RemoteWindow(BRect frame, std::shared_ptr<RemoteControl> remote)
    : BWindow(frame, "Remote Control", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
              B_NOT_ZOOMABLE | B_NOT_RESIZABLE, B_CURRENT_WORKSPACE),
      fRemote(std::move(remote))
{
    BView* panel = new BView(Bounds(), "panel", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    panel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    AddChild(panel);
    const float width = Bounds().Width();
    const uint32 follow = B_FOLLOW_LEFT | B_FOLLOW_TOP;
    const RemoteControl::Status status = fRemote->CurrentStatus();
    // listening is empty until the thread has bound its socket, so the fields start from the
    // defaults; ShowStatus puts the real place in once it is known.
    const std::string listening = status.listening.empty() ? std::string(kDefaultRemoteHost) + ":" +
                                                                 std::to_string(kDefaultRemotePort)
                                                           : status.listening;

    fAddress =
        new BTextControl(BRect(10, 10, width - 110, 28), "address",
                         "Address:", host_of(listening).c_str(), new BMessage(kApply), follow);
    fPort = new BTextControl(BRect(width - 100, 10, width - 10, 28), "port",
                             "Port:", port_of(listening).c_str(), new BMessage(kApply), follow);
    fFeedback =
        new BTextControl(BRect(10, 38, width - 80, 56), "feedback",
                         "Feedback to:", status.feedback.c_str(), new BMessage(kFeedback), follow);
    // Sends the same message as the address and port fields, so pressing it and committing either
    // field both apply the two together.
    BButton* listen = new BButton(BRect(width - 70, 36, width - 10, 58), "listen", "Listen",
                                  new BMessage(kApply), follow);
    fState = new BStringView(BRect(10, 66, width - 10, 80), "state", "", follow);
    const float third = (width - 20) / 3;
    fMessages = new BStringView(BRect(10, 86, 10 + third, 100), "messages", "", follow);
    fErrors = new BStringView(BRect(10 + third, 86, 10 + 2 * third, 100), "errors", "", follow);
    fDropped = new BStringView(BRect(10 + 2 * third, 86, width - 10, 100), "dropped", "", follow);
    fTempo = new BTextControl(BRect(10, 110, width - 80, 128), "tempo", "Tempo (BPM):", "",
                              new BMessage(kTempo), follow);
    BButton* tap = new BButton(BRect(width - 70, 108, width - 10, 130), "tap", "Tap",
                               new BMessage(kTap), follow);
    BMenuField* beats1 = beats_field(BRect(10, 138, width / 2 - 5, 156), 1);
    BMenuField* beats2 = beats_field(BRect(width / 2 + 5, 138, width - 10, 156), 2);
    BStringView* heading =
        new BStringView(BRect(10, 166, width - 10, 180), "heading", "Addresses:", follow);
    // Narrower by the width of a scroll bar, as the scroll view adds its bar outside the list it
    // wraps.
    fAddresses =
        new BListView(BRect(10, 186, width - 10 - B_V_SCROLL_BAR_WIDTH, Bounds().bottom - 10),
                      "addresses", B_SINGLE_SELECTION_LIST, follow);
    // Puts each text box 6 pixels after its own label instead of at the default divider.
    for (BTextControl* text : {fAddress, fPort, fFeedback, fTempo})
        text->SetDivider(text->StringWidth(text->Label()) + 6);
    for (BView* view :
         std::initializer_list<BView*>{fAddress, fPort, fFeedback, listen, fState, fMessages,
                                       fErrors, fDropped, fTempo, tap, beats1, beats2, heading})
        panel->AddChild(view);
    // The scroll view takes the list as its child, so the list is left out of the loop above and
    // must not be added to the panel itself.
    panel->AddChild(new BScrollView("addressscroll", fAddresses, follow, 0, false, true));

    // Fills the fields at once; otherwise they would stay blank until the first tick, a quarter of
    // a second later.
    ShowStatus();
    BMessage tick(kTick);
    fTicker = std::make_unique<BMessageRunner>(BMessenger(this), &tick, kTickUs);
}

RemoteWindow::~RemoteWindow()
{
    // The list view does not delete its items, so they are freed here, from the end so that no
    // others have to move up.
    fTicker.reset();
    while (fAddresses->CountItems() > 0)
        delete fAddresses->RemoveItem(fAddresses->CountItems() - 1);
}

bool RemoteWindow::QuitRequested()
{
    // Hide calls on a window are counted, so a second one would need two Shows to undo;
    // TC_SHOW_REMOTE_CONTROL makes only one.
    if (!IsHidden())
        Hide();
    return false;
}

BHandler* RemoteWindow::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
                                         int32 form, const char* property)
{
    // Claims the message for this window when both property and command are in the table; the
    // rest, such as a window's standard properties, goes to BWindow.
    if (BPropertyInfo(kRemoteProperties).FindMatch(message, index, form, property) >= 0)
        return this;
    return BWindow::ResolveSpecifier(message, index, specifier, form, property);
}

status_t RemoteWindow::GetSupportedSuites(BMessage* data)
{
    if (data == nullptr)
        return B_BAD_VALUE;
    status_t status = BPropertyInfo(kRemoteProperties).AddSuite(data, "suite/x-vnd.tc-remote");
    return status == B_OK ? BWindow::GetSupportedSuites(data) : status;
}

// Every path sends a reply and returns true, so the caller has nothing left to answer. The clock
// is set here directly instead of through Post, because a posted command could not report a
// refused tempo to the script. The remote thread finds the new tempo at its next poll and tells
// its listeners.
bool RemoteWindow::AnswerTempo(BMessage* message, const char* property)
{
    double bpm = 0;
    bigtime_t anchorUs = 0;
    if (message->what == B_GET_PROPERTY) {
        if (!BBeatClock::Get(&bpm, &anchorUs)) {
            kit_private::reply_script_error(message, B_NAME_NOT_FOUND, "no tempo is set");
            return true;
        }
        BMessage reply;
        reply.AddFloat("result", float(bpm));
        kit_private::reply_script(message, &reply);
        return true;
    }
    float wanted = 0;
    type_code type = 0;
    // The type is checked before the value is read, so an int32 or a missing "data" is answered as
    // a bad type instead of being taken for a tempo.
    if (message->GetInfo("data", &type) != B_OK || type != B_FLOAT_TYPE ||
        message->FindFloat("data", &wanted) != B_OK) {
        kit_private::reply_bad_data(message, B_BAD_TYPE, property, this, "a float");
        return true;
    }
    if (BBeatClock::ChangeTempo(wanted, system_time()) != B_OK) {
        kit_private::reply_script_error(message, B_BAD_VALUE,
                                        "a tempo is 20 to 400 beats per minute");
        return true;
    }
    kit_private::reply_script_done(message);
    return true;
}

// False means the message is not one of these properties and nothing was sent; true means it has
// been answered, even if with an error.
bool RemoteWindow::AnswerScript(BMessage* message)
{
    int32 form = 0;
    const char* property = nullptr;
    int32 match = -1;
    if (kit_private::current_property(message, &form, &property))
        match = BPropertyInfo(kRemoteProperties).FindMatch(message, 0, form, property);
    if (match < 0)
        return false;
    const uint32 which = kRemoteProperties[match].extra_data;
    if (which == kTempoBpm)
        return AnswerTempo(message, property);
    // For the read-only properties this picks fFeedback, which does no harm: they match no
    // B_SET_PROPERTY, and their own branches below answer without it.
    BTextControl* text = which == kAddress ? fAddress : which == kPort ? fPort : fFeedback;
    if (message->what == B_SET_PROPERTY) {
        const char* value = nullptr;
        status_t status = kit_private::find_script_string(message, &value);
        if (status != B_OK) {
            kit_private::reply_bad_data(message, status, property, this, "a string");
            return true;
        }
        text->SetText(value);
        const std::string problem = text == fFeedback ? ApplyFeedback() : Apply();
        if (problem.empty())
            kit_private::reply_script_done(message);
        else
            kit_private::reply_script_error(message, B_BAD_VALUE, problem);
        return true;
    }
    const RemoteControl::Status status = fRemote->CurrentStatus();
    BMessage reply;
    if (which == kMessages || which == kErrors) {
        reply.AddInt64("result", int64(which == kMessages ? status.messages : status.errors));
    } else if (which == kAddresses) {
        // One "result" for each address, so with no controls loaded the reply has none.
        for (const std::string& address : status.addresses)
            reply.AddString("result", address.c_str());
    } else {
        // Address, Port and Feedback are answered from the fields. After port 0 is set, Port reads
        // "0" until ShowStatus has put in the port the system chose.
        reply.AddString("result", text->Text());
    }
    kit_private::reply_script(message, &reply);
    return true;
}

void RemoteWindow::MessageReceived(BMessage* message)
{
    if (AnswerScript(message))
        return;
    switch (message->what) {
    case kApply:
        Apply();
        break;
    case kFeedback:
        ApplyFeedback();
        break;
    case kTick:
        ShowStatus();
        break;
    case kTempo:
        // strtod stops at the first character it cannot use: "128 bpm" posts 128, and text without
        // a leading number posts 0. Nothing comes back from Post.
        fRemote->Post(RemoteCommand{"/tc/tempo", {float(std::strtod(fTempo->Text(), nullptr))}});
        break;
    case kTap: {
        RemoteCommand tap{"/tc/tap", {}};
        // The button's message carries the time of the click, which keeps the thread's delay out
        // of the tap. Without it whenUs stays 0, meaning the time the tap is performed.
        message->FindInt64("when", &tap.whenUs);
        fRemote->Post(std::move(tap));
        break;
    }
    case kBeats: {
        int32 source = 1;
        int32 beats = 0;
        message->FindInt32("source", &source);
        message->FindInt32("beats", &beats);
        // Source 2 with 4 beats becomes "/tc/source/2/beats" with the integer 4.
        fRemote->Post(
            RemoteCommand{"/tc/source/" + std::to_string(source) + "/beats", {int32_t(beats)}});
        break;
    }
    case TC_SHOW_REMOTE_CONTROL:
        if (IsHidden())
            Show();
        Activate();
        break;
    default:
        BWindow::MessageReceived(message);
    }
}

// Returns an empty string once the request is passed on, or the problem, which is also shown. Both
// fields are checked before Listen is called, so a bad one leaves the remote control as it was.
std::string RemoteWindow::Apply()
{
    const std::string port = fPort->Text();
    char* end = nullptr;
    const long number = std::strtol(port.c_str(), &end, 10);
    // The empty text needs its own test, as strtol would read it as 0, a valid port. The range is
    // checked on the long, because the cast to uint16 below would turn 65536 into 0.
    if (port.empty() || *end != '\0' || number < 0 || number > 65535) {
        const std::string problem = "\"" + port + "\" is not a port: 0 to 65535";
        fState->SetText(problem.c_str());
        return problem;
    }
    sockaddr_in ignored;
    // Only the host is tested here, so any valid port will do and the parsed result is dropped.
    if (!parse_ipv4(fAddress->Text(), 0, &ignored)) {
        const std::string problem =
            std::string("\"") + fAddress->Text() + "\" is not a numeric IPv4 address";
        fState->SetText(problem.c_str());
        return problem;
    }
    fRemote->Listen(fAddress->Text(), uint16(number));
    return "";
}

std::string RemoteWindow::ApplyFeedback()
{
    // The problem is kept in a member because ShowStatus rebuilds the state line on each tick; it
    // stays on show until the next attempt. A refused text leaves the former feedback address in
    // force.
    fFeedbackProblem.clear();
    if (!fRemote->SetFeedback(fFeedback->Text()))
        fFeedbackProblem = std::string("feedback \"") + fFeedback->Text() +
                           "\" is not host:port (a numeric IPv4 host)";
    ShowStatus();
    return fFeedbackProblem;
}

void RemoteWindow::ShowStatus()
{
    const RemoteControl::Status status = fRemote->CurrentStatus();
    // Where it listens once it does, the port the system chose among it,
    // unless the performer is typing there.
    if (!status.listening.empty() && status.listening != fShownListening &&
        CurrentFocus() != fAddress && CurrentFocus() != fPort) {
        fShownListening = status.listening;
        fAddress->SetText(host_of(status.listening).c_str());
        fPort->SetText(port_of(status.listening).c_str());
    }
    std::string state;
    if (!status.listening.empty())
        state = "Listening on " + status.listening;
    // Both parts can appear: a host refused by Listen sets the problem but leaves the old place
    // listening, and the two are joined by "; ".
    if (!status.problem.empty())
        state += (state.empty() ? "Not listening: " : "; ") + status.problem;
    if (!fFeedbackProblem.empty())
        state += (state.empty() ? "" : "; ") + fFeedbackProblem;
    // Set only when different, here and below, to spare a redraw four times a second.
    if (state != fState->Text())
        fState->SetText(state.c_str());
    const std::string messages = "Messages: " + std::to_string(status.messages);
    const std::string errors = "Errors: " + std::to_string(status.errors);
    const std::string dropped = "Dropped: " + std::to_string(status.dropped);
    if (messages != fMessages->Text())
        fMessages->SetText(messages.c_str());
    if (errors != fErrors->Text())
        fErrors->SetText(errors.c_str());
    if (dropped != fDropped->Text())
        fDropped->SetText(dropped.c_str());
    double bpm = 0;
    bigtime_t anchorUs = 0;
    // Left alone while the performer types there, or a tick would replace the half-typed number.
    // One decimal is shown, so 127.96 reads "128.0".
    if (CurrentFocus() != fTempo && BBeatClock::Get(&bpm, &anchorUs)) {
        char text[16];
        std::snprintf(text, sizeof(text), "%.1f", bpm);
        if (std::string(text) != fTempo->Text())
            fTempo->SetText(text);
    }
    // The list is rebuilt only when the addresses change, since rebuilding loses the selection. As
    // this returns early, anything to be refreshed on every tick belongs above it.
    if (status.addresses == fShown)
        return;
    fShown = status.addresses;
    while (fAddresses->CountItems() > 0)
        delete fAddresses->RemoveItem(fAddresses->CountItems() - 1);
    for (const std::string& address : fShown)
        fAddresses->AddItem(new BStringItem(address.c_str()));
}
