/*
 * Launches the mailer or the opener with the caller's arguments and reaps it when it ends. Launch
 * checks the arguments, chooses the program, builds a null-terminated argument vector and spawns
 * it; a detached thread then waits for the child. If the target is still valid by then, the thread
 * reports a failed exit to it, so a launch can return B_OK and still be followed by a failure
 * message.
 */
#include "Roster.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{

const BRoster sRoster;

bool is_mail_launch(const char* mimeType, int argc, const char* const* args)
{
    if (strcmp(mimeType, "text/x-email") == 0)
        return true;
    for (int i = 0; i < argc; i++)
        if (strncmp(args[i], "mailto:", 7) == 0)
            return true;
    return false;
}

const char* program_for(bool mail)
{
    const char* chosen = getenv(mail ? "TC_MAILER" : "TC_OPENER");
    // A variable that is set but empty counts as unset.
    if (chosen != nullptr && chosen[0] != '\0')
        return chosen;
    return mail ? "xdg-email" : "xdg-open";
}

// Mail programs are asked in the old single-dash style ("-subject"); the
// desktop's mailer takes the same options with two dashes and refuses the others.
const char* mail_option(const char* arg)
{
    static const char* const kOptions[][2] = {
        {"-subject", "--subject"}, {"-body", "--body"},     {"-cc", "--cc"},
        {"-bcc", "--bcc"},         {"-attach", "--attach"},
    };
    for (const auto& option : kOptions)
        if (strcmp(arg, option[0]) == 0)
            return option[1];
    return arg;
}

} // namespace

const BRoster* be_roster = &sRoster;

status_t BRoster::Launch(const char* mimeType, int argc, const char* const* args,
                         team_id* appTeam) const
{
    return Launch(mimeType, argc, args, BMessenger(), BMessage(), appTeam);
}

status_t BRoster::Launch(const char* mimeType, int argc, const char* const* args,
                         const BMessenger& target, const BMessage& failure, team_id* appTeam) const
{
    if (mimeType == nullptr || argc < 0 || (argc > 0 && args == nullptr))
        return B_BAD_VALUE;
    for (int i = 0; i < argc; i++)
        if (args[i] == nullptr)
            return B_BAD_VALUE;

    bool mail = is_mail_launch(mimeType, argc, args);
    const char* program = program_for(mail);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (int i = 0; i < argc; i++)
        argv.push_back(const_cast<char*>(mail ? mail_option(args[i]) : args[i]));
    argv.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawnp searches PATH for a bare program name and returns the error instead of setting
    // errno.
    int error = posix_spawnp(&pid, program, nullptr, nullptr, argv.data(), environ);
    if (error != 0)
        return error == ENOENT ? B_LAUNCH_FAILED_NO_PREFERRED_APP : B_LAUNCH_FAILED;
    // Nobody else waits for the launched program; reap it so it leaves no zombie.
    std::thread([pid, target, failure] {
        int status = 0;
        pid_t ended;
        // A signal can interrupt the wait; without the retry the child would be left unreaped.
        while ((ended = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (ended != pid || !target.IsValid())
            return;
        // A child killed by a signal has no exit code, so it gets 128 plus the signal number, as
        // in shells: signal 15 gives 143.
        const int32 code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (code == 0)
            return;
        BMessage told(failure);
        told.AddInt32("status", code);
        // The cast selects the overload that does not wait for a reply; a bare nullptr would fit
        // the BMessage* one as well.
        target.SendMessage(&told, static_cast<BHandler*>(nullptr), 1000000);
    }).detach();
    if (appTeam != nullptr)
        *appTeam = pid;
    return B_OK;
}
