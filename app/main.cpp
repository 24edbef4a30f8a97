#include <cstdio>
#include <cstdlib>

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
    delete app;
    return 0;
}
