/*
 * Carries out remote commands: sets the tempo, moves controls, and loads and unloads plug-ins.
 * Perform chooses the handler by address; the fixed addresses are tried first, and what remains is
 * taken as a control's, /tc/ with a window and a view. Controls are set by scripting through
 * fLink, slots are changed by asking the patch bay, and the tempo goes to BBeatClock. A slot's
 * settings window can stand empty, so FindControl and Source have the patch bay fill it before
 * they rely on its views. Handlers answer with a status and use why for the reason.
 */
#include "RemoteActions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <AppDefs.h>
#include <BeatClock.h>
#include <OS.h>
#include <TCMessages.h>
#include <TCPlugin.h>

#include "AppResStrings.h"
#include "RemoteMessages.h"

namespace
{

constexpr const char kPrefix[] = "/tc/";

// The alpha mixer's slider, which the arrow keys and /tc/mixer/step move:
// 32 steps from one source to the other.
constexpr const char kMixerSlider[] = "/tc/Mixer_UI/alpha";
// In units of the slider's value: three steps move it by 24.
constexpr int32 kMixerStep = 8;

// A flood of unknown addresses walks the windows at most this often.
constexpr bigtime_t kDirectoryMissAgeUs = 250000;

// The settings windows of the slots, by the slot they belong to.
struct SettingsWindow {
    int32 titleId;
    int32 type;
    int32 which;
};

// Filter slots have no row, so an address in a filter's window never makes FindControl ask for
// that window.
constexpr SettingsWindow kSettingsWindows[] = {
    {STR_SOURCE1_UI, TC_SOURCE_PLUGIN, 0},
    {STR_SOURCE2_UI, TC_SOURCE_PLUGIN, 1},
    {STR_MIXER_UI, TC_MIXER_PLUGIN, 0},
    {STR_OUTPUT_UI, TC_OUTPUT_PLUGIN, 0},
};

// The address is /tc/ followed by two parts: a window's and a view's.
bool split_control_address(const std::string& path, std::string* window, std::string* view)
{
    // sizeof counts the terminating null, hence the -1. The path must already be known to begin
    // with the prefix, since substr throws when it starts past the end.
    const std::string rest = path.substr(sizeof(kPrefix) - 1);
    const size_t slash = rest.find('/');
    // Exactly one slash with text on both sides: "/tc/Mixer_UI/alpha" gives "Mixer_UI" and
    // "alpha", while "/tc/a/" and "/tc/a/b/c" are refused.
    if (slash == std::string::npos || slash == 0 || slash + 1 >= rest.size() ||
        rest.find('/', slash + 1) != std::string::npos)
        return false;
    *window = rest.substr(0, slash);
    *view = rest.substr(slash + 1);
    return true;
}

// An int, or a float that holds a whole number (tablets send floats).
bool whole_number(const RemoteArgument& argument, int32* number)
{
    if (const int32_t* value = std::get_if<int32_t>(&argument)) {
        *number = *value;
        return true;
    }
    // The bound lies below the largest int32, 2147483647, so the cast cannot overflow. 3.0 passes
    // as 3, 3.5 does not.
    if (const float* value = std::get_if<float>(&argument);
        value != nullptr && std::isfinite(*value) && std::fabs(*value) < 2.0e9f &&
        *value == std::floor(*value)) {
        *number = int32(*value);
        return true;
    }
    return false;
}

// The result is B_BAD_TYPE whatever was sent, so a handler can return this call directly.
status_t wrong_arguments(const RemoteCommand& command, const char* wanted, std::string* why)
{
    *why = command.path + " takes " + wanted + ", not \"" + remote_type_tags(command) + "\"";
    return B_BAD_TYPE;
}

// source1 source2 mixer output filter, or filter<n> from 1.
bool parse_slot(const std::string& text, bool load, int32* type, int32* which)
{
    if (text == "source1" || text == "source2") {
        *type = TC_SOURCE_PLUGIN;
        *which = text == "source1" ? 0 : 1;
        return true;
    }
    if (text == "mixer" || text == "output") {
        *type = text == "mixer" ? TC_MIXER_PLUGIN : TC_OUTPUT_PLUGIN;
        *which = 0;
        return true;
    }
    // rfind from position 0 can match only at the start, which makes this a test for the prefix.
    if (text.rfind("filter", 0) != 0)
        return false;
    *type = TC_FILTER_PLUGIN;
    const std::string number = text.substr(6);
    // A bare "filter" names no particular filter, and -1 says so to the patch bay.
    if (number.empty()) {
        *which = -1;
        return true;
    }
    // A numbered filter can be unloaded but not loaded into. Four digits at most keep atoi in
    // range; "filter3" gives 2, and "filter0" gives -1, which is refused below.
    if (load || number.size() > 4 || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *which = std::atoi(number.c_str()) - 1;
    return *which >= 0;
}

} // namespace

// An fWalkedAt of 0 means that no walk counts as recent, so the first RefreshDirectory walks
// whatever age it is given.
RemoteActions::RemoteActions(const ScriptLink& link, ControlDirectory& directory,
                             BMessenger patchBay)
    : fLink(link), fDirectory(directory), fPatchBay(patchBay), fWalkedAt(0)
{
}

// Tells whether a command merely sets a control that is already known. It looks at the directory
// as it stands, without a walk or a message to a window. Addresses under patch, source and mixer
// are left out even if a control has such a name, because Perform can give them to its other
// handlers, as with /tc/mixer/step.
bool RemoteActions::IsControlSet(const RemoteCommand& command) const
{
    if (fDirectory.Find(command.path) == nullptr)
        return false;
    std::string windowPart;
    std::string viewPart;
    if (command.path.rfind(kPrefix, 0) != 0 ||
        !split_control_address(command.path, &windowPart, &viewPart) || windowPart == "patch" ||
        windowPart == "source" || windowPart == "mixer" || command.arguments.size() != 1)
        return false;
    const RemoteArgument& argument = command.arguments[0];
    if (const float* value = std::get_if<float>(&argument))
        return std::isfinite(*value);
    return std::holds_alternative<int32_t>(argument);
}

void RemoteActions::RefreshDirectory(bigtime_t minAgeUs)
{
    const bigtime_t now = system_time();
    if (fWalkedAt != 0 && now - fWalkedAt < minAgeUs)
        return;
    fDirectory.Refresh();
    // The time is taken again after the walk, so that the walk's own length does not count towards
    // its age. Otherwise a walk of 300 ms would already be too old for a limit of 250 ms when it
    // ends.
    fWalkedAt = system_time();
}

status_t RemoteActions::Perform(const RemoteCommand& command, std::string* why)
{
    const std::string& path = command.path;
    if (path.rfind(kPrefix, 0) != 0) {
        *why = "unknown address " + path + ": addresses begin with /tc/";
        return B_NAME_NOT_FOUND;
    }
    const std::string rest = path.substr(sizeof(kPrefix) - 1);
    if (rest == "tempo")
        return Tempo(command, why);
    if (rest == "tap")
        return Tap(command, why);
    if (rest == "mixer/step")
        return StepMixer(command, why);
    // Dropping the six characters of "patch/" leaves "load" or "unload".
    if (rest == "patch/load" || rest == "patch/unload")
        return Patch(rest.substr(6), command, why);
    // In "source/1/clip" the slot's digit is at index 7 and the verb starts at 9; asking for more
    // than 9 characters keeps both indexes valid and the verb not empty. "source/3/clip" falls
    // through to SetControl, which finds no control because the address has three parts.
    if (rest.rfind("source/", 0) == 0 && rest.size() > 9 && (rest[7] == '1' || rest[7] == '2') &&
        rest[8] == '/')
        return Source(rest[7] - '1', rest.substr(9), command, why);
    return SetControl(command, why);
}

// Tries the directory as it stands, and only on a miss opens settings windows and walks again. The
// pointer leads into the directory's own entries, so it is good only until the next refresh.
const RemoteControlEntry* RemoteActions::FindControl(const std::string& address)
{
    std::string windowPart;
    std::string viewPart;
    // An address that does not have two parts cannot be a control's, and costs no walk.
    if (!split_control_address(address, &windowPart, &viewPart))
        return nullptr;
    if (const RemoteControlEntry* entry = fDirectory.Find(address))
        return entry;
    // A slot's settings window holds its view only once asked to show it.
    for (const SettingsWindow& window : kSettingsWindows) {
        // Titles are compared in their address form, since windowPart already has '_' for spaces.
        // The scripting path below needs the title unchanged.
        if (osc_address_part(app_string(window.titleId)) != windowPart)
            continue;
        int32 views = 0;
        std::string ignored;
        ViewPath path;
        path.window = app_string(window.titleId);
        // No views means that the window stands empty. Once its view is shown, fWalkedAt is
        // cleared so that the refresh below walks even if the last walk was a moment ago;
        // otherwise the new controls would stay unknown.
        if (fLink.CountViews(path, &views, &ignored) == B_OK && views == 0 &&
            ShowSettings(window.type, window.which, &ignored) == B_OK)
            fWalkedAt = 0;
    }
    RefreshDirectory(kDirectoryMissAgeUs);
    return fDirectory.Find(address);
}

status_t RemoteActions::SetControl(const RemoteCommand& command, std::string* why)
{
    // The control is looked up before the arguments are checked, so an unknown address is reported
    // as such whatever came with it.
    const RemoteControlEntry* entry = FindControl(command.path);
    if (entry == nullptr) {
        *why = "unknown address " + command.path + ": no control of that name is loaded";
        return B_NAME_NOT_FOUND;
    }
    if (command.arguments.size() != 1)
        return wrong_arguments(command, "one int or float", why);
    const RemoteArgument& argument = command.arguments[0];
    if (const int32_t* value = std::get_if<int32_t>(&argument))
        return fLink.SetInt32(entry->path, "Value", *value, why);
    if (const float* value = std::get_if<float>(&argument)) {
        if (!std::isfinite(*value))
            return wrong_arguments(command, "a finite float", why);
        return fLink.SetFloat(entry->path, "Value", *value, why);
    }
    return wrong_arguments(command, "one int or float", why);
}

status_t RemoteActions::Tempo(const RemoteCommand& command, std::string* why)
{
    double bpm = 0;
    if (command.arguments.size() == 1) {
        if (const float* value = std::get_if<float>(&command.arguments[0]))
            bpm = *value;
        else if (const int32_t* value = std::get_if<int32_t>(&command.arguments[0]))
            bpm = *value;
        else
            return wrong_arguments(command, "one float or int", why);
    } else {
        return wrong_arguments(command, "one float or int", why);
    }
    // The range is left to BBeatClock, and any refusal is reported as a tempo outside it.
    if (BBeatClock::ChangeTempo(bpm, system_time()) != B_OK) {
        *why = "a tempo of " + std::to_string(bpm) + " is outside " +
               std::to_string(int(BBeatClock::kMinBpm)) + " to " +
               std::to_string(int(BBeatClock::kMaxBpm)) + " beats per minute";
        return B_BAD_VALUE;
    }
    return B_OK;
}

status_t RemoteActions::Tap(const RemoteCommand& command, std::string* why)
{
    if (!command.arguments.empty())
        return wrong_arguments(command, "no arguments", why);
    // 0 means that the command brought no time of its own. Commands from keys bring the key's
    // time, so a wait before they are handled does not shift the beat.
    const bigtime_t whenUs = command.whenUs != 0 ? command.whenUs : system_time();
    // The beat falls on the tap; the tempo, once there is one, is the taps'.
    if (std::optional<double> bpm = fTaps.Tap(whenUs)) {
        // The reason gives the gap instead of the tempo: 120 beats per minute would be 500 ms.
        if (BBeatClock::Set(*bpm, whenUs) != B_OK) {
            *why = "taps " + std::to_string(int(60e6 / *bpm / 1000)) + " ms apart make no tempo";
            return B_BAD_VALUE;
        }
        return B_OK;
    }
    double bpm = 0;
    bigtime_t anchorUs = 0;
    // The taps give no tempo yet. If the clock has one, it is kept and only the beat moves to this
    // tap; if not, the tap just waits for the next ones. Either way the command succeeds.
    if (BBeatClock::Get(&bpm, &anchorUs))
        BBeatClock::Set(bpm, whenUs);
    return B_OK;
}

status_t RemoteActions::StepMixer(const RemoteCommand& command, std::string* why)
{
    int32 steps = 0;
    if (command.arguments.size() != 1 || !whole_number(command.arguments[0], &steps))
        return wrong_arguments(command, "one whole number", why);
    const RemoteControlEntry* entry = FindControl(kMixerSlider);
    if (entry == nullptr) {
        *why = "the mixer has no slider";
        return B_NAME_NOT_FOUND;
    }
    int32 value = 0;
    // A step is relative, so the slider is asked for its value now; the one kept in the directory
    // entry dates from an earlier read.
    status_t status = fLink.GetValue(entry->path, &value, why);
    if (status != B_OK)
        return status;
    // Worked out in 64 bits, because steps can be any int32 and eight times that may not fit in
    // one. From 100, -2 steps give 84. The clamp only brings the result back into int32; the
    // slider's own range is not applied here.
    const int64 wanted = int64(value) + int64(steps) * kMixerStep;
    return fLink.SetInt32(entry->path, "Value",
                          int32(std::clamp<int64>(wanted, INT32_MIN, INT32_MAX)), why);
}

status_t RemoteActions::Patch(const std::string& verb, const RemoteCommand& command,
                              std::string* why)
{
    const bool load = verb == "load";
    const size_t wanted = load ? 3 : 1;
    if (command.arguments.size() != wanted)
        return wrong_arguments(command, load ? "three strings" : "one string", why);
    // All arguments are checked before any is used, because std::get throws on an argument of
    // another type.
    for (const RemoteArgument& argument : command.arguments) {
        if (!std::holds_alternative<std::string>(argument))
            return wrong_arguments(command, load ? "three strings" : "one string", why);
    }
    const std::string& slot = std::get<std::string>(command.arguments[0]);
    int32 type = 0;
    int32 which = 0;
    if (!parse_slot(slot, load, &type, &which)) {
        *why = "no slot \"" + slot + "\": source1, source2, mixer, output or " +
               (load ? "filter" : "filter<n>");
        return B_BAD_VALUE;
    }
    if (!load) {
        BMessage request(TC_REMOTE_UNLOAD);
        request.AddInt32("type", type);
        request.AddInt32("which", which);
        return AskPatchBay(request, why);
    }
    const std::string& addOn = std::get<std::string>(command.arguments[1]);
    const std::string& name = std::get<std::string>(command.arguments[2]);
    int32 index = 0;
    // The catalogue is searched first, since the request needs the plug-in's index, and a wrong
    // name then fails without the patch bay being asked.
    status_t status = FindInCatalogue(type, addOn, name, &index, why);
    if (status != B_OK)
        return status;
    BMessage request(TC_REMOTE_LOAD);
    request.AddInt32("type", type);
    request.AddInt32("which", which);
    request.AddString("name", addOn.c_str());
    request.AddString("desc", name.c_str());
    request.AddInt32("index", index);
    return AskPatchBay(request, why);
}

status_t RemoteActions::FindInCatalogue(int32 type, const std::string& addOn,
                                        const std::string& name, int32* index,
                                        std::string* why) const
{
    BMessage request(TC_GET_ALL_PLUGINS);
    BMessage reply;
    // The reply carries the address of a BMessage and not a copy, so it can be read only within
    // the same address space as the one who answers.
    status_t status = fLink.Ask(request, &reply, why);
    if (status != B_OK)
        return status;
    // Indexed by type - TC_SOURCE_PLUGIN, as is kind below, so both must keep the order of the
    // plug-in constants. The range is tested before either is used.
    const char* kinds[] = {"sources", "mixers", "filters", "outputs"};
    void* pointer = nullptr;
    if (type < TC_SOURCE_PLUGIN || type > TC_OUTPUT_PLUGIN ||
        reply.FindPointer(kinds[type - TC_SOURCE_PLUGIN], &pointer) != B_OK || pointer == nullptr) {
        *why = "the catalogue cannot be read";
        return B_ERROR;
    }
    // The catalogue is made once, before the program takes requests, and
    // only read after.
    const BMessage* catalogue = static_cast<const BMessage*>(pointer);
    const char* file = nullptr;
    const char* desc = nullptr;
    // The name and desc at the same position belong to one plug-in, and both must match exactly.
    // The search ends at the first position that lacks either.
    for (int32 i = 0; catalogue->FindString("name", i, &file) == B_OK &&
                      catalogue->FindString("desc", i, &desc) == B_OK;
         i++) {
        if (addOn == file && name == desc)
            return catalogue->FindInt32("index", i, index);
    }
    const char* kind[] = {"source", "mixer", "filter", "output"};
    *why = std::string("no ") + kind[type - TC_SOURCE_PLUGIN] + " \"" + name + "\" in add-on \"" +
           addOn + "\"";
    return B_NAME_NOT_FOUND;
}

status_t RemoteActions::AskPatchBay(BMessage& request, std::string* why) const
{
    BMessage reply;
    // Sending and waiting for the reply have a limit each, so a patch bay that hangs holds up the
    // caller for about twice kRemoteTimeoutUs at most.
    status_t status = fPatchBay.SendMessage(&request, &reply, kRemoteTimeoutUs, kRemoteTimeoutUs);
    if (status != B_OK) {
        *why = "the patch bay did not answer";
        return status;
    }
    int32 error = B_ERROR;
    reply.FindInt32("error", &error);
    // Two answers get a wording of their own; the error itself is passed on unchanged in each
    // case.
    if (error == B_BUSY)
        *why = "that slot is taken or loading: unload it first";
    else if (error == B_ENTRY_NOT_FOUND)
        *why = "that slot is empty";
    else if (error != B_OK)
        *why = "the patch bay refused";
    return error;
}

// Returns only when the patch bay has dealt with the request, so that the caller can script the
// views straight after.
status_t RemoteActions::ShowSettings(int32 type, int32 which, std::string* why) const
{
    BMessage show(TC_GET_UI);
    show.AddInt32("type", type);
    show.AddInt32("which", which);
    // The typed null picks the overload with a reply handler and a delivery timeout, which returns
    // once the message is delivered and waits for no answer.
    if (fPatchBay.SendMessage(&show, static_cast<BHandler*>(nullptr), kRemoteTimeoutUs) != B_OK) {
        *why = "the patch bay did not answer";
        return B_TIMED_OUT;
    }
    // Once the patch bay answers this, it has handed the view to its
    // window, ahead of any request that follows.
    BMessage fence(B_GET_PROPERTY);
    // The title itself is not used. A looper takes its messages in order, so an answer to this one
    // shows that TC_GET_UI has been handled.
    fence.AddSpecifier("Title");
    return AskPatchBay(fence, why);
}

status_t RemoteActions::Source(int32 slot, const std::string& verb, const RemoteCommand& command,
                               std::string* why)
{
    ViewPath path;
    path.window = app_string(slot == 0 ? STR_SOURCE1_UI : STR_SOURCE2_UI);
    int32 number = 0;
    // The verb is checked before the arguments, so that a wrong address is not reported as a wrong
    // argument. It also lets the last branch below take start, end and beats without another test.
    if (verb != "clip" && verb != "direction" && verb != "start" && verb != "end" &&
        verb != "beats") {
        *why = "unknown address " + command.path;
        return B_NAME_NOT_FOUND;
    }
    if (command.arguments.size() != 1 || !whole_number(command.arguments[0], &number))
        return wrong_arguments(command, "one whole number", why);
    if (verb == "direction" && (number < 0 || number > 2)) {
        *why =
            "direction " + std::to_string(number) + ": 0 forwards, 1 backwards, 2 back and forth";
        return B_BAD_VALUE;
    }
    if (verb == "clip" && number < 1) {
        *why = "clip " + std::to_string(number) + ": clips are counted from 1";
        return B_BAD_VALUE;
    }
    int32 views = 0;
    // An empty settings window is filled first. If its views cannot be counted, the change below
    // is tried all the same and gives its own status.
    if (fLink.CountViews(path, &views, why) == B_OK && views == 0 &&
        ShowSettings(TC_SOURCE_PLUGIN, slot, why) != B_OK)
        return B_ERROR;
    status_t status;
    if (verb == "clip") {
        // Addresses count clips from 1 and the list counts from 0: clip 3 selects item 2.
        path.view = "cliplist";
        status = fLink.SetInt32(path, "Selection", number - 1, why);
    } else if (verb == "direction") {
        // Each direction has its own radio button, counted from 1, so direction 2 switches on
        // "radio3".
        path.view = "radio" + std::to_string(number + 1);
        status = fLink.SetInt32(path, "Value", 1, why);
    } else {
        // The number is passed on as it is; unlike clip and direction, these three have no range
        // check here.
        path.view = "uiview";
        const char* property = verb == "start" ? "Start" : verb == "end" ? "End" : "Beats";
        status = fLink.SetInt32(path, property, number, why);
    }
    // A name that is not found is taken to mean a source whose settings lack these views; the
    // reason from scripting follows after the colon.
    if (status == B_NAME_NOT_FOUND)
        *why = "Source " + std::to_string(slot + 1) + " plays no movies: " + *why;
    return status;
}
