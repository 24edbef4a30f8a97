#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <OS.h>

#include "TCApp.h"

int main()
{
    srand(static_cast<unsigned>(system_time() & 0xFFFFFFFF));
    status_t status = B_OK;
    TCApp* app = new TCApp(kAppSignature, B_SINGLE_LAUNCH, &status);
    if (status == B_ALREADY_RUNNING) {
        printf("Tapioca Circus is already running.\n");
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
