/*
 * Looks for the running instance's socket until it is found or time runs out, sends a single
 * launch message there, and folds a failed send and a refusal in the reply into one status and
 * reason.
 */
#include "private/LaunchHandOver.h"

#include <filesystem>

#include "AppDefs.h"
#include "Errors.h"
#include "Message.h"
#include "OS.h"
#include "RemoteMessenger.h"

namespace kit_private
{

namespace
{

// The running instance takes its lock before it listens: a start in between
// waits for it this long.
constexpr bigtime_t kListenWaitUs = 5000000;
constexpr bigtime_t kListenPollUs = 20000;
constexpr bigtime_t kReplyWaitUs = 10000000;

} // namespace

status_t hand_over_launch(const std::string& signature, const std::vector<std::string>& args,
                          std::string* why)
{
    BRemoteMessenger running;
    const bigtime_t deadline = system_time() + kListenWaitUs;
    status_t status;
    // Whatever the error, SetTo is tried again every 20 ms until five seconds are over; the first
    // try is made in any case.
    while ((status = running.SetTo(signature.c_str())) != B_OK && system_time() < deadline)
        snooze(kListenPollUs);
    if (status != B_OK) {
        *why = "it does not listen for other starts";
        return status;
    }

    BMessage launch(args.size() > 1 ? B_ARGV_RECEIVED : B_SILENT_RELAUNCH);
    if (launch.what == B_ARGV_RECEIVED) {
        launch.AddInt32("argc", static_cast<int32>(args.size()));
        for (const std::string& arg : args)
            launch.AddString("argv", arg.c_str());
        // With an error_code current_path does not throw; when it fails, "cwd" is sent empty.
        std::error_code error;
        launch.AddString("cwd", std::filesystem::current_path(error).c_str());
    }
    BMessage reply;
    status = running.SendMessage(&launch, &reply, kReplyWaitUs);
    // FindInt32 overwrites the status with the instance's own verdict; a reply without "error"
    // counts as taken.
    if (status == B_OK && reply.FindInt32("error", &status) != B_OK)
        status = B_OK;
    if (status != B_OK) {
        const char* message = nullptr;
        *why = reply.FindString("message", &message) == B_OK ? message : strerror_status(status);
    }
    return status;
}

} // namespace kit_private
