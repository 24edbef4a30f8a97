#pragma once
// Where a single-launch application keeps what only its user may reach (its
// launch lock, the socket other processes reach it through), and how those
// files are named.
//
// The directory is $XDG_RUNTIME_DIR when that is the user's own and private,
// otherwise a directory "kit-<uid>" of the user's in $TMPDIR (or /tmp), made
// with mode 0700. A directory that belongs to someone else, lets others in or
// is a link is never used, so no other user can hold a lock or listen in a
// program's place, or steer where its files are made.

#include <string>

namespace kit_private
{

// Opens the directory without following a link and returns the descriptor,
// which the caller closes, with its path in `path`. Only with `create` is the
// fallback directory made when missing. -1 when there is none to use, with
// `path` naming the one tried last and `why` saying what is wrong with it.
int open_runtime_directory(bool create, std::string* path, std::string* why);

// What tells an instance's files apart: its signature and the display it
// runs on (none: one for every display), made safe for a file name.
std::string instance_name(const std::string& signature, const std::string& displayName);

// The file name of the socket an instance listens on (MessageListener.h),
// and whether a file name is one of `signature`'s on any display.
std::string instance_socket_name(const std::string& signature, const std::string& displayName);
bool names_instance_socket(const std::string& fileName, const std::string& signature);

// The name of the display this process's arguments choose, as single launch
// names it (ApplicationDisplay::Name); defined with the application.
std::string process_display_name();

} // namespace kit_private
