#pragma once
// Reads and sets what a view holds through the scripting protocol, as a
// script or a remote control would: the "Value" of every named control
// inside it that the user may operate (the "Text" of a text field), and
// every property the view
// answers of its own (those of its suites that are not the kit's). Setting
// a control's value acts as the user's hand, so the plug-in hears it.
//
// Runs on a thread of its own, never on the view's window's thread, which
// answers the requests.

#include <string>
#include <vector>

#include <Messenger.h>

#include "Setup.h"

class BView;
class BWindow;

class SettingsScript
{
public:
    // `view` is in a window. Files are kept relative to `setupFolder`.
    SettingsScript(BView* view, const std::string& setupFolder);
    // The named controls of a whole window.
    SettingsScript(BWindow* window, const std::string& setupFolder);

    std::vector<SetupSetting> Read();
    // Each setting that cannot be set is told in `skipped`, after `owner`.
    void Apply(const std::vector<SetupSetting>& settings, const std::string& owner,
               std::vector<std::string>* skipped);

private:
    struct Control {
        std::string name;
        const char* property;
    };

    std::vector<Control> NamedControls();
    std::vector<std::string> OwnProperties();
    // The request's reply; false with why when it failed.
    bool Ask(BMessage* request, BMessage* reply, std::string* why);
    static void Address(BMessage* request, const std::string& view, const std::string& property);

    BView* fView;
    BWindow* fWindow;
    BMessenger fTarget;
    std::string fFolder;
};
