#pragma once
// How set-up files are told from movies: by their file name's extension,
// as the desktop's MIME type for them (share/) matches them.

#include <strings.h>

#include <cstring>

inline constexpr const char* kSetUpExtension = ".tcsetup";
inline constexpr const char* kSetUpMimeType = "application/x-tapioca-circus-setup";

inline bool is_set_up_file_name(const char* name)
{
    const size_t length = strlen(name);
    const size_t extension = strlen(kSetUpExtension);
    return length > extension && strcasecmp(name + length - extension, kSetUpExtension) == 0;
}
