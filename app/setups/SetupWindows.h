#pragma once
// The program's windows whose settings belong to a set-up, by title: their
// named controls are saved and set again like a plug-in's. A window joins
// with one line in SetupWindows.cpp.

#include <vector>

const std::vector<const char*>& setup_window_titles();
