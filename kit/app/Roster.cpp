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

namespace {

const BRoster sRoster;

const char* program_for(const char* mimeType, int argc, const char* const* args)
{
    bool mail = strcmp(mimeType, "text/x-email") == 0;
    for (int i = 0; i < argc && !mail; i++)
        mail = args[i] != nullptr && strncmp(args[i], "mailto:", 7) == 0;
    const char* variable = mail ? "TC_MAILER" : "TC_OPENER";
    const char* chosen = getenv(variable);
    if (chosen != nullptr && chosen[0] != '\0')
        return chosen;
    return mail ? "xdg-email" : "xdg-open";
}

} // namespace

const BRoster* be_roster = &sRoster;

status_t BRoster::Launch(const char* mimeType, int argc, const char* const* args,
                         team_id* appTeam) const
{
    if (mimeType == nullptr || argc < 0 || (argc > 0 && args == nullptr))
        return B_BAD_VALUE;
    for (int i = 0; i < argc; i++)
        if (args[i] == nullptr)
            return B_BAD_VALUE;

    const char* program = program_for(mimeType, argc, args);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (int i = 0; i < argc; i++)
        argv.push_back(const_cast<char*>(args[i]));
    argv.push_back(nullptr);

    pid_t pid = -1;
    int error = posix_spawnp(&pid, program, nullptr, nullptr, argv.data(), environ);
    if (error != 0)
        return error == ENOENT ? B_LAUNCH_FAILED_NO_PREFERRED_APP : B_LAUNCH_FAILED;
    // Nobody else waits for the launched program; reap it so it leaves no zombie.
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    if (appTeam != nullptr)
        *appTeam = pid;
    return B_OK;
}
