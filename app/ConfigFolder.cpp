/*
 * Picks the base folder from the environment, creates the program's folder in it and returns its
 * path, or an empty string.
 */
#include "ConfigFolder.h"

#include <cstdlib>
#include <filesystem>

std::string config_folder()
{
    std::filesystem::path base;
    const char* config = getenv("XDG_CONFIG_HOME");
    const char* home = getenv("HOME");
    if (config != nullptr && config[0] == '/')
        base = config;
    else if (home != nullptr && home[0] == '/')
        base = std::filesystem::path(home) / ".config";
    else
        return std::string();
    const std::filesystem::path folder = base / "tapioca-circus";
    std::error_code error;
    // The error is not looked at, because the check that follows decides: whatever went wrong,
    // only an existing folder is returned.
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error))
        return std::string();
    return folder.string();
}
