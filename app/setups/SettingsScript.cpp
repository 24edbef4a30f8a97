/*
 * Reads the settings of a view or window through scripting and puts them back the same way. Read
 * asks for the target's own properties first and its named controls after them, and Apply sets a
 * list in the order given, noting what failed and going on. The looper is locked only while
 * control names are gathered; values travel through Ask, which waits for the target's thread, so
 * the caller has to be on another one.
 */
#include "SettingsScript.h"

#include <AppDefs.h>
#include <Control.h>
#include <Looper.h>
#include <MenuField.h>
#include <TextControl.h>
#include <View.h>
#include <Window.h>

#include "SetupValue.h"

namespace
{

// A window that does not answer in this time is stuck, and its settings are
// left out rather than holding the set-up up for ever.
constexpr bigtime_t kAnswerTimeoutUs = 10000000;

// Goes depth first, with the looper locked by the caller. root stays the same all the way down
// because names are looked up from it later; it may be a BWindow or a BView, which offer the same
// calls without a common base that declares them, hence the template.
template <typename Root, typename Parent>
void collect(Root* root, Parent* parent, std::vector<std::pair<std::string, const char*>>* found)
{
    for (int32 i = 0; i < parent->CountChildren(); i++) {
        BView* child = parent->ChildAt(i);
        const char* name = child->Name();
        // Only a name that leads to this view can set it again; a control
        // the user cannot operate now holds no setting.
        BControl* control = dynamic_cast<BControl*>(child);
        // BMenuField is not a BControl, so it needs its own cast.
        BMenuField* field = dynamic_cast<BMenuField*>(child);
        const bool enabled = (control != nullptr && control->IsEnabled()) ||
                             (field != nullptr && field->IsEnabled());
        if (name != nullptr && root->FindView(name) == child && enabled)
            found->emplace_back(name,
                                dynamic_cast<BTextControl*>(child) != nullptr ? "Text" : "Value");
        collect(root, child, found);
    }
}

bool is_kit_suite(const char* suite)
{
    // rfind from position 0 can match only at the start, so this tests the prefix.
    return std::string(suite).rfind("suite/x-vnd.kit-", 0) == 0;
}

bool has_int32(const BMessage& message, const char* field, int32 wanted)
{
    int32 value;
    for (int32 i = 0; message.FindInt32(field, i, &value) == B_OK; i++)
        if (value == wanted)
            return true;
    return false;
}

} // namespace

// Exactly one of fView and fWindow is set, and NamedControls walks whichever it is. The view must
// already be attached to a window, as Looper() is null before that.
SettingsScript::SettingsScript(BView* view, const std::string& setupFolder)
    : fView(view), fWindow(nullptr), fTarget(view, view->Looper()), fFolder(setupFolder)
{
}

SettingsScript::SettingsScript(BWindow* window, const std::string& setupFolder)
    : fView(nullptr), fWindow(window), fTarget(window), fFolder(setupFolder)
{
}

void SettingsScript::Address(BMessage* request, const std::string& view,
                             const std::string& property)
{
    // The last specifier added is resolved first, so the view is found before the property is
    // asked of it.
    request->AddSpecifier(property.c_str());
    if (!view.empty())
        request->AddSpecifier("View", view.c_str());
}

bool SettingsScript::Ask(BMessage* request, BMessage* reply, std::string* why)
{
    status_t status = fTarget.SendMessage(request, reply, kAnswerTimeoutUs, kAnswerTimeoutUs);
    if (status != B_OK) {
        *why = "its window did not answer";
        return false;
    }
    int32 error = B_OK;
    if (reply->FindInt32("error", &error) == B_OK && error != B_OK) {
        const char* message = nullptr;
        *why = reply->FindString("message", &message) == B_OK ? message : "it was refused";
        return false;
    }
    return true;
}

std::vector<SettingsScript::Control> SettingsScript::NamedControls()
{
    std::vector<std::pair<std::string, const char*>> found;
    if (fView != nullptr && fView->LockLooper()) {
        collect(fView, fView, &found);
        // Released before any value is asked for, since the window's thread needs this lock to
        // answer.
        fView->UnlockLooper();
    } else if (fWindow != nullptr && fWindow->Lock()) {
        collect(fWindow, fWindow, &found);
        fWindow->Unlock();
    }
    std::vector<Control> controls;
    for (auto& [name, property] : found)
        controls.push_back({name, property});
    return controls;
}

std::vector<std::string> SettingsScript::OwnProperties()
{
    std::vector<std::string> properties;
    if (fView == nullptr)
        return properties;
    BMessage request(B_GET_PROPERTY);
    request.AddSpecifier("Suites");
    BMessage reply;
    std::string why;
    if (!Ask(&request, &reply, &why))
        return properties;
    BMessage entry;
    for (int32 i = 0; reply.FindMessage("properties", i, &entry) == B_OK; i++) {
        const char* suite = nullptr;
        const char* name = nullptr;
        if (entry.FindString("suite", &suite) != B_OK || entry.FindString("name", &name) != B_OK ||
            is_kit_suite(suite))
            continue;
        // A setting must be readable to be saved and writable to be restored, and Address names
        // the property with a direct specifier, so all three are required.
        if (has_int32(entry, "commands", B_GET_PROPERTY) &&
            has_int32(entry, "commands", B_SET_PROPERTY) &&
            has_int32(entry, "specifiers", B_DIRECT_SPECIFIER))
            properties.push_back(name);
    }
    return properties;
}

std::vector<SetupSetting> SettingsScript::Read()
{
    std::vector<SetupSetting> settings;
    auto read = [&](const std::string& view, const std::string& property) {
        BMessage request(B_GET_PROPERTY);
        Address(&request, view, property);
        BMessage reply;
        std::string why;
        SetupSetting setting{view, property, {}};
        // A value that cannot be read or converted is left out without a note.
        if (Ask(&request, &reply, &why) && setup_value_of(reply, "result", fFolder, &setting.value))
            settings.push_back(std::move(setting));
    };
    for (const std::string& property : OwnProperties())
        read("", property);
    for (const Control& control : NamedControls())
        read(control.name, control.property);
    return settings;
}

void SettingsScript::Apply(const std::vector<SetupSetting>& settings, const std::string& owner,
                           std::vector<std::string>* skipped)
{
    for (const SetupSetting& setting : settings) {
        // Reads as Blur: "amount" Value for a control and Blur: Value for a property of the target
        // itself.
        const std::string what = owner + ": " +
                                 (setting.view.empty() ? "" : "\"" + setting.view + "\" ") +
                                 setting.property;
        BMessage set(B_SET_PROPERTY);
        std::string why;
        if (!add_setup_value(setting.value, fFolder, &set, "data", &why)) {
            skipped->push_back(what + " (" + why + ")");
            continue;
        }
        // A control already showing the value is left alone: setting a
        // radio button off would send its message, as a click would.
        if (!setting.view.empty()) {
            BMessage get(B_GET_PROPERTY);
            Address(&get, setting.view, setting.property);
            BMessage now;
            nlohmann::ordered_json current;
            // If the current value cannot be read, the set is tried anyway.
            if (Ask(&get, &now, &why) && setup_value_of(now, "result", fFolder, &current) &&
                current == setting.value)
                continue;
        }
        Address(&set, setting.view, setting.property);
        BMessage reply;
        if (!Ask(&set, &reply, &why)) {
            skipped->push_back(what + " (" + why + ")");
            continue;
        }
        // A set that was accepted may still list parts the target left out; they are passed on
        // under the owner's name.
        const char* note = nullptr;
        for (int32 i = 0; reply.FindString("skipped", i, &note) == B_OK; i++)
            skipped->push_back(owner + ": " + note);
    }
}
