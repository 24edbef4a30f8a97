#include <cstdio>
#include <cstdlib>

#include <OS.h>

#include "TCApp.h"

int main()
{
    srand(static_cast<unsigned>(system_time() & 0xFFFFFFFF));
    TCApp* app = new TCApp(kAppSignature);
    app->Run();
    delete app;
    return 0;
}
