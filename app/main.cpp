#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <OS.h>

#include "CommandLine.h"
#include "TCApp.h"

int main(int argc, char** argv)
{
    CommandLine line = CommandLine::Parse(argc, argv);
    switch (line.action) {
    case CommandLine::HELP:
        fputs(CommandLine::Usage(argv[0]).c_str(), stdout);
        return 0;
    case CommandLine::VERSION:
        fputs(CommandLine::Version().c_str(), stdout);
        return 0;
    case CommandLine::REFUSE:
        fprintf(stderr, "%s: %s\n", argv[0], line.error.c_str());
        return 2;
    case CommandLine::RUN:
        break;
    }

    srand(static_cast<unsigned>(system_time() & 0xFFFFFFFF));
    status_t status = B_OK;
    // The kit hands the arguments on: to this program's ArgvReceived, or to
    // the copy already running on this display.
    TCApp* app = new TCApp(kAppSignature, B_SINGLE_LAUNCH, &status);
    if (status == B_ALREADY_RUNNING) {
        printf("Tapioca Circus is already running; it takes this start's files and comes to "
               "the front.\n");
        delete app;
        return 0;
    }
    if (status != B_OK) {
        // The kit has already said why (no display, for one).
        delete app;
        return 1;
    }
    app->Run();
    // A plug-in that hangs may hold what the shut-down waits for: past this,
    // the process ends without it.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        fprintf(stderr, "TapiocaCircus: quitting took too long; ending now\n");
        _exit(0);
    }).detach();
    delete app;
    return 0;
}
