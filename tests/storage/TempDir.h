/*
 * Makes a uniquely named folder under /tmp, fills it through helpers that return the full path of
 * what they made, and deletes the tree when the object goes.
 */
#pragma once
// A scratch directory for one test, removed with everything in it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempDir
{
public:
    TempDir()
    {
        // mkdtemp() writes the chosen name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/tc-storage-XXXXXX";
        char* made = mkdtemp(pattern);
        // realpath: /tmp itself may be a link.
        fPath = std::filesystem::canonical(made != nullptr ? made : "/tmp").string();
    }
    ~TempDir() { std::filesystem::remove_all(fPath); }

    const std::string& Path() const { return fPath; }
    std::string operator/(const std::string& name) const { return fPath + "/" + name; }

    // The parent folder must exist already. The temporary stream closes at the end of its
    // statement, so the text is written before the path is returned.
    std::string File(const std::string& name, const std::string& text = "x") const
    {
        std::string path = *this / name;
        std::ofstream(path) << text;
        return path;
    }
    std::string Dir(const std::string& name) const
    {
        std::string path = *this / name;
        std::filesystem::create_directories(path);
        return path;
    }
    // The target is stored as given and may be missing.
    std::string Link(const std::string& name, const std::string& target) const
    {
        std::string path = *this / name;
        std::filesystem::create_symlink(target, path);
        return path;
    }

private:
    std::string fPath;
};
