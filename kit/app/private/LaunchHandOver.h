#pragma once
// What a second start of a single-launch application does instead of
// running: it gives the running instance its arguments and ends.

#include <string>
#include <vector>

#include "SupportDefs.h"

namespace kit_private
{

// Sends the instance of `signature` on this process's display, through the
// socket it listens on, B_ARGV_RECEIVED with `args` and the working
// directory ("cwd", so it can find relative paths) when there are arguments
// beyond the program's name, B_SILENT_RELAUNCH otherwise, and waits until it
// has taken them. An instance that has the lock but does not listen yet is
// waited for a few seconds. B_OK once taken; otherwise the error, with `why`
// one line for the user.
status_t hand_over_launch(const std::string& signature, const std::vector<std::string>& args,
                          std::string* why);

} // namespace kit_private
