#pragma once
// The program's user-interface strings, by id.

#include <List.h>

enum {
    STR_OK = 0,
    STR_CANCEL,
    STR_FILE,
    STR_ABOUT,
    STR_QUIT,
    STR_SOURCES,
    STR_MIXERS,
    STR_FILTERS,
    STR_OUTPUTS,
    STR_PLUGINS,
    STR_SOURCE1_UI,
    STR_SOURCE2_UI,
    STR_MIXER_UI,
    STR_FILTER_UI,
    STR_OUTPUT_UI,
    STR_SOURCE1,
    STR_SOURCE2,
    STR_DEFAULT_OUTPUT,
    STR_UI,
    STR_MIXER,
    STR_OUTPUT,
    STR_EMAIL_AUTHOR,
    STR_OPTIONS,
    STR_DISABLE_DEFAULT_OUTPUT,
    STR_COUNT
};

class AppResStrings {
public:
    AppResStrings();
    ~AppResStrings();

    // The string with that id; never null for ids 0 to STR_COUNT - 1.
    const char* String(int32 id) const;

    // Copies made with malloc, indexed by id.
    BList* list;

    AppResStrings(const AppResStrings&) = delete;
    AppResStrings& operator=(const AppResStrings&) = delete;
};

// The application's table (the program's only one).
const char* app_string(int32 id);
