/*
 * Makes a uniquely named directory under the system's temporary path, lets a test fill it with
 * copied add-ons, plain text files and symbolic links, and deletes it with its contents when the
 * object is destroyed.
 */
#pragma once
// A throw-away add-ons directory, filled from the test add-ons the build made.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

class AddOnDirectory {
public:
    AddOnDirectory()
    {
        // The process id keeps test processes running at once apart, the counter keeps objects
        // within one process apart.
        static std::atomic<int> serial{0};
        path = (std::filesystem::temp_directory_path() /
                ("tc-engine-" + std::to_string(getpid()) + "-" + std::to_string(serial++)))
                   .string();
        // Clears what an earlier process with the same id may have left.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~AddOnDirectory() { std::filesystem::remove_all(path); }

    // Copies the built add-on `built` (for example "recorder_plugins") in as `name`.
    void Copy(const char* built, const std::string& name) const
    {
        std::filesystem::copy_file(std::string(TC_ENGINE_ADDONS_DIR) + "/" + built,
                                   path + "/" + name);
    }
    void Text(const std::string& name) const
    {
        std::ofstream(path + "/" + name) << "not a library\n";
    }
    void Link(const std::string& name, const std::string& target) const
    {
        std::filesystem::create_symlink(target, path + "/" + name);
    }
    std::string Path(const std::string& name) const { return path + "/" + name; }

    std::string path;
};
