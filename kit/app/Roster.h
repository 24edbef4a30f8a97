#pragma once
// Starting other programs.

#include "OS.h"
#include "SupportDefs.h"

class BRoster {
public:
    // Starts the preferred program for a MIME type with an argument vector
    // (never through a shell). "text/x-email" reaches the desktop's mailer.
    status_t Launch(const char* mimeType, int argc, const char* const* args,
                    team_id* appTeam = nullptr) const;
};

extern const BRoster* be_roster;
