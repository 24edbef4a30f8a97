#pragma once
// The whole text of a file, for tests that compare what was written.

#include <fstream>
#include <sstream>
#include <string>

inline std::string file_text(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
