#pragma once
// The live input's settings view in a window of the headless screen, used
// as a person does: menus walked with the keyboard, texts read back.

#include <memory>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "LivePluginHost.h"

class LiveViewTest : public ControlsTest
{
protected:
    void SetUp() override;
    // Takes the view out of its window before the window goes, as the host does.
    void TearDown() override;

    // A Live Input instance, made on first use, freed after its view has
    // left the window.
    LivePluginHost& Plugin();
    // A window of the view's preferred size, shown. An owned view is
    // deleted once it is out of the window again.
    void Host(BView* settings, bool owned = false);
    std::vector<std::string> Labels(const char* field);
    // With the keyboard: opens the menu, walks down to the first item whose
    // label starts with prefix, and takes it.
    void Pick(const char* field, const std::string& prefix);
    std::string Text(const char* name);
    // The view tells the state four times a second.
    bool WaitForText(const char* name, const std::string& text);

    BWindow* window = nullptr;
    BView* view = nullptr;

private:
    std::unique_ptr<LivePluginHost> fPlugin;
    std::unique_ptr<BView> fOwned;
};
