#pragma once
// Reading a set-up's file, and writing one so that a crash or a full disk
// in the middle never loses the file that was there before.

#include <string>

#include <SupportDefs.h>

// The text of a regular file of at most `limit` bytes; anything else (a
// folder, a device, a pipe, a larger file) is refused with why, unread.
status_t read_setup_text(const std::string& path, size_t limit, std::string* text,
                         std::string* why);

// Writes `text` to a new file beside `path`, flushes it to the disk, then
// renames it over `path`. On failure `path` is as it was, with why.
status_t write_file_atomically(const std::string& path, const std::string& text, std::string* why);

// Whether the file is a set-up rather than something else handed to the
// program (a movie): its name ends in kSetupExtension, or its first bytes
// carry the set-up's format name. Reads at most a few kilobytes.
bool looks_like_setup(const std::string& path);

extern const char* const kSetupExtension;
