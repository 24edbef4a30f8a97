#pragma once
// Where a program keeps what only its user may reach, such as the socket
// other processes reach it through: $XDG_RUNTIME_DIR when that is the user's
// own and private, otherwise a directory "kit-<uid>" of the user's in
// $TMPDIR (or /tmp), made with mode 0700. A directory that belongs to
// someone else, lets others in or is a link is never used, so no other user
// can listen in a program's place or steer where its files are made.

#include <string>

namespace kit_private
{

// The directory, or empty with `why` set to one line when there is none to
// use. Only with `create` is the fallback directory made when missing.
std::string runtime_directory(bool create, std::string* why);

// The start of the names of an application's files there: its signature,
// made safe for a file name.
std::string instance_file_stem(const std::string& signature);

} // namespace kit_private
