/*
 * Puts a settings view into a shown window and drives it from the test, reading it back under the
 * window's lock. Host has to run before the other view helpers, which find their fields by name in
 * what it set up. Pick builds on Labels, WaitForText on Text.
 */
#include "LiveViewTest.h"

#include <algorithm>

#include "MenuField.h"
#include "MenuItem.h"
#include "OS.h"
#include "StringView.h"

void LiveViewTest::SetUp()
{
    ControlsTest::SetUp();
}

void LiveViewTest::TearDown()
{
    if (window != nullptr)
        with_lock(window, [&] { return view->RemoveSelf(); });
    ControlsTest::TearDown();
    fPlugin.reset();
    // Only after RemoveSelf, so that an owned view is not deleted while its window still holds it.
    fOwned.reset();
}

LivePluginHost& LiveViewTest::Plugin()
{
    if (!fPlugin)
        fPlugin = std::make_unique<LivePluginHost>();
    return *fPlugin;
}

void LiveViewTest::Host(BView* settings, bool owned)
{
    view = settings;
    if (owned)
        fOwned.reset(settings);
    float width = 0, height = 0;
    view->GetPreferredSize(&width, &height);
    // A BRect's width is right minus left, so a preferred width of 300 gives 40 to 340.
    window = MakeWindow(BRect(40, 40, 40 + width, 40 + height), "Live Input");
    with_lock(window, [&] {
        window->AddChild(view);
        return 0;
    });
    Show(window);
}

std::vector<std::string> LiveViewTest::Labels(const char* field)
{
    return with_lock(window, [&] {
        std::vector<std::string> labels;
        BMenu* menu = dynamic_cast<BMenuField*>(view->FindView(field))->Menu();
        for (int32 i = 0; i < menu->CountItems(); i++)
            labels.push_back(menu->ItemAt(i)->Label());
        return labels;
    });
}

void LiveViewTest::Pick(const char* field, const std::string& prefix)
{
    std::vector<std::string> labels = Labels(field);
    auto wanted = std::find_if(labels.begin(), labels.end(), [&](const std::string& label) {
        return label.rfind(prefix, 0) == 0;
    });
    // A failure returns from Pick only; the calling test runs on.
    ASSERT_NE(wanted, labels.end()) << prefix;
    auto* menuField = dynamic_cast<BMenuField*>(view->FindView(field));
    with_lock(window, [&] {
        menuField->MakeFocus(true);
        return 0;
    });
    // Opened from the keyboard, a menu highlights its first item.
    Type(" ");
    // One key press for each label above the wanted one: the third item takes two.
    for (auto i = labels.begin(); i != wanted; i++)
        Type("\x1f");
    Type("\n");
}

std::string LiveViewTest::Text(const char* name)
{
    return with_lock(window, [&] {
        return std::string(dynamic_cast<BStringView*>(view->FindView(name))->Text());
    });
}

bool LiveViewTest::WaitForText(const char* name, const std::string& text)
{
    // In microseconds: ten seconds in all, with a look about every 20 ms.
    bigtime_t deadline = system_time() + 10000000;
    while (system_time() < deadline) {
        Sync();
        if (Text(name) == text)
            return true;
        snooze(20000);
    }
    return false;
}
