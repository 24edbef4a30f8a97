#pragma once
// Starting other programs.

#include "Message.h"
#include "Messenger.h"
#include "OS.h"
#include "SupportDefs.h"

// Launch modes (app_info::flags).
enum : uint32 {
    B_MULTIPLE_LAUNCH = 0x0,
    B_SINGLE_LAUNCH = 0x1,
    B_EXCLUSIVE_LAUNCH = 0x2,
    B_LAUNCH_MASK = 0x3,
};

class BRoster
{
public:
    // Starts the preferred program for a MIME type with an argument vector
    // (never through a shell) and does not wait for it. "text/x-email", or any
    // "mailto:" argument, runs the desktop's mailer (xdg-email, or the program
    // named by TC_MAILER), with the mail options "-subject", "-body", "-cc",
    // "-bcc" and "-attach" passed as xdg-email spells them ("--subject", ...);
    // every other type runs xdg-open (or TC_OPENER) with the arguments as given.
    // A missing program gives B_LAUNCH_FAILED_NO_PREFERRED_APP, any other
    // failure to start it B_LAUNCH_FAILED. `appTeam` gets the process id.
    status_t Launch(const char* mimeType, int argc, const char* const* args,
                    team_id* appTeam = nullptr) const;
    // As above; when the program started but ends with a failure (a status
    // other than 0, or a signal), `failure` is posted to `target` with
    // "status" int32, the exit status (or 128 plus the signal). The desktop's
    // mailer, for one, starts and then fails when no mail program is set up.
    status_t Launch(const char* mimeType, int argc, const char* const* args,
                    const BMessenger& target, const BMessage& failure,
                    team_id* appTeam = nullptr) const;
};

extern const BRoster* be_roster;
