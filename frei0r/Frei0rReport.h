#pragma once
// The bridge's one line on standard error about a library: what is wrong
// with it, or what the bridge does about it.

#include <string>

void frei0r_report(const std::string& path, const std::string& what);
