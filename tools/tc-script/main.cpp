// tc-script: sends one scripting request to the running Tapioca Circus and
// prints the reply.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <AppDefs.h>
#include <Message.h>
#include <RemoteMessenger.h>

#include "ScriptCommand.h"

namespace
{

// The program's signature (app/TCApp.cpp), under which it listens.
constexpr const char* kProgramSignature = "application/x-vnd.ozmo-tapioca-circus";

// Scripts can rely on these values; they are the ones listed at the end of the help text.
enum exit_status {
    kDone = 0,
    kRefused = 1,
    kUsage = 2,
    kUnreachable = 3,
};

// The raw string needs its own delimiter, because the rect example contains a parenthesis followed
// by a quote, which would end a plain one.
const char* const kHelp = R"help(usage: tc-script [--pid=PID] [--timeout=SECONDS] COMMAND ...

Sends one request to the running Tapioca Circus and prints the reply.

  tc-script get PROPERTY [of SPECIFIER]...
  tc-script set PROPERTY [of SPECIFIER]... to VALUE [VALUE]...
  tc-script count PROPERTY [of SPECIFIER]...
  tc-script suites [of SPECIFIER]...

A SPECIFIER is a property and what picks it, from the inside out: a whole
number picks by place (0 is the first, -1 the last), any other word by name;
"name:WORD" names what looks like a number or like "of" and "to". A VALUE is
true or false, a whole number, a number with a point (a float), a string,
rect(LEFT,TOP,RIGHT,BOTTOM) or point(X,Y); "string:", "int32:", "int64:",
"float:" and "bool:" before a value choose its type.

The program answers "Window" (by title or place; count them too) and each
window "Title", "Frame", "Hidden" and "View" (by name anywhere inside, or by
place among the children). Controls answer "Value", "Label" and "Enabled";
a slider's "Value" also takes a float from 0 to 1; lists answer "Selection";
menu fields "Value" (the chosen item, by place or label). Setting "Value"
acts as a performer's hand would. Every handler answers "Name" and "Suites";
"suites" lists what the handler the specifiers lead to answers. Properties
may be written in any case, titles and names of windows and views only as
they are.

  tc-script get Value of View alpha of Window "Mixer UI"
  tc-script set Value of View alpha of Window "Mixer UI" to 0.5
  tc-script set Frame of Window Plugins to "rect(510,375,689,554)"
  tc-script count View of Window "Tapioca Circus!"
  tc-script suites of View alpha of Window "Mixer UI"

Options:
  --pid=PID          the program running in that process, on any display;
                     without it, the program on this display
  --timeout=SECONDS  how long to wait for the program (default 15)
  --help             this text

Exit status: 0 done, 1 the program refused (the reason on standard error),
2 the command line is wrong, 3 no program answered.
)help";

// The name must be followed directly by "=", so "--pid" and "--pids=3" both fail. Once strncmp has
// matched, arg[length] is at worst the closing zero. value may be changed even when the result is
// false.
bool number_option(const char* arg, const char* name, double* value)
{
    size_t length = strlen(name);
    if (strncmp(arg, name, length) != 0 || arg[length] != '=')
        return false;
    errno = 0;
    char* end = nullptr;
    *value = strtod(arg + length + 1, &end);
    return errno == 0 && end != arg + length + 1 && *end == '\0';
}

} // namespace

int main(int argc, char** argv)
{
    long pid = -1;
    double timeoutSeconds = 15;
    std::vector<std::string> words;
    // Options are recognised anywhere among the words, not just before the command.
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        double value = 0;
        if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
            fputs(kHelp, stdout);
            return kDone;
        } else if (strncmp(arg, "--pid", 5) == 0) {
            // Only the prefix is compared here, so a malformed form such as "--pid 12" gets the
            // message about --pid and not "unknown option". Comparing with the long refuses
            // fractions such as 12.5.
            if (!number_option(arg, "--pid", &value) || value < 1 || value != long(value)) {
                fprintf(stderr, "tc-script: --pid=PID takes a process number\n");
                return kUsage;
            }
            pid = long(value);
        } else if (strncmp(arg, "--timeout", 9) == 0) {
            // The range is written as a negated test so that "nan", which strtod accepts, is
            // refused as well: its comparisons are false.
            if (!number_option(arg, "--timeout", &value) || !(value > 0 && value <= 3600)) {
                fprintf(stderr, "tc-script: --timeout=SECONDS takes up to 3600 seconds\n");
                return kUsage;
            }
            // Fractions are kept, so 0.5 waits half a second.
            timeoutSeconds = value;
        } else if (strncmp(arg, "--", 2) == 0 && arg[2] != '\0') {
            // A single dash passes on as a word, which lets -1 pick the last item. A string value
            // that starts with two dashes can be given as "string:--x".
            fprintf(stderr, "tc-script: unknown option %s; try --help\n", arg);
            return kUsage;
        } else {
            words.push_back(arg);
        }
    }

    BMessage request;
    std::string error;
    // Parsing comes before any contact with the program, so a wrong command line returns kUsage
    // even if nothing is running.
    if (!tcscript::parse_request(words, &request, &error)) {
        fprintf(stderr, "tc-script: %s\n", error.c_str());
        return kUsage;
    }
    BRemoteMessenger program;
    // pid stays -1 without the option, which asks for the program on this display.
    status_t status = program.SetTo(kProgramSignature, pid > 0 ? team_id(pid) : -1);
    if (status != B_OK) {
        if (pid > 0)
            fprintf(stderr, "tc-script: no Tapioca Circus is running in process %ld\n", pid);
        else
            fprintf(stderr, "tc-script: no Tapioca Circus of yours runs on this display\n");
        return kUnreachable;
    }
    BMessage reply;
    // The timeout is in microseconds: 15 seconds become 15000000. A failure here means that no
    // reply came, unlike a refusal, which arrives inside the reply.
    status = program.SendMessage(&request, &reply, bigtime_t(timeoutSeconds * 1e6));
    if (status != B_OK) {
        fprintf(stderr, "tc-script: the program did not answer (%s)\n", strerror_status(status));
        return kUnreachable;
    }
    // Starts as an error, so a reply without an "error" field counts as refused; success has to be
    // stated.
    int32 result = B_ERROR;
    reply.FindInt32("error", &result);
    if (result != B_OK) {
        const char* why = nullptr;
        // The program's own reason is preferred, with the general text for the status code when it
        // gives none.
        if (reply.FindString("message", &why) != B_OK)
            why = strerror_status(result);
        fprintf(stderr, "tc-script: %s\n", why);
        return kRefused;
    }
    // fputs adds no newline, and format_reply ends each line itself, so a reply without a result
    // prints nothing at all.
    fputs(tcscript::format_reply(reply).c_str(), stdout);
    return kDone;
}
