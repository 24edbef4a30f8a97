#pragma once
// Path arithmetic shared by BEntry, BPath and BDirectory.

#include <string>

#include "SupportDefs.h"

namespace kit_private
{

// The path made absolute against the working directory, with empty and "."
// components and trailing slashes removed. ".." is kept: only the file system
// can say what it means once links are involved.
std::string absolute_path(const std::string& path);
bool has_dot_dot(const std::string& absolute);

// "/" for "/" and for names directly below it.
std::string parent_of(const std::string& absolute);
std::string leaf_of(const std::string& absolute);
std::string join_path(const std::string& directory, const std::string& leaf);

// Resolves the directory part of an absolute path through the file system;
// the leaf itself need not exist and is not followed if it is a link.
status_t normalize_entry(const std::string& absolute, std::string* normalized);
// Follows the leaf while it is a symbolic link. A missing target is still a
// valid (abstract) entry as long as its directory exists.
status_t traverse_links(std::string* path);

} // namespace kit_private
