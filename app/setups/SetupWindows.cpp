/*
 * Keeps one fixed list of window titles, built on first use.
 */
#include "SetupWindows.h"

const std::vector<const char*>& setup_window_titles()
{
    static const std::vector<const char*> titles = {
        "Remote Control",
    };
    return titles;
}
