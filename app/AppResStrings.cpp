/*
 * Fills a list with one string per id, from the program's resources or else from the built-in
 * defaults, and hands them out by id.
 */
#include "AppResStrings.h"

#include <cstdlib>
#include <cstring>

#include <Application.h>
#include <ResourceStrings.h>
#include <String.h>

#include "TCApp.h"

namespace {

// In the order of the STR_ ids. An entry missing at the end would be a null pointer, which strdup
// cannot take.
const char* const kDefaults[STR_COUNT] = {
    "OK",
    "Cancel",
    "File",
    "About",
    "Quit",
    "Sources",
    "Mixers",
    "Filters",
    "Outputs",
    "Plugins",
    "Source 1 UI",
    "Source 2 UI",
    "Mixer UI",
    "Filter UI",
    "Output UI",
    "Source 1",
    "Source 2",
    "Default Output",
    "UI",
    "Mixer",
    "Output",
    "Email Author",
    "Options",
    "Disable Default Output",
};

} // namespace

AppResStrings::AppResStrings() : list(new BList(STR_COUNT))
{
    BResourceStrings resources;
    for (int32 id = 0; id < STR_COUNT; id++) {
        const BString* found = resources.FindString(id);
        const char* text = found != nullptr ? found->String() : kDefaults[id];
        // Copied because resources ends with the constructor.
        list->AddItem(strdup(text), id);
    }
}

AppResStrings::~AppResStrings()
{
    for (int32 i = 0; i < list->CountItems(); i++)
        std::free(list->ItemAt(i));
    delete list;
}

const char* AppResStrings::String(int32 id) const
{
    // ItemAt gives null for an id outside the list, which becomes an empty string.
    const char* text = static_cast<const char*>(list->ItemAt(id));
    return text != nullptr ? text : "";
}

const char* app_string(int32 id)
{
    // Needs be_app to be a TCApp already.
    return static_cast<TCApp*>(be_app)->resStrings.String(id);
}
