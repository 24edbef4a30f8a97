// D-Bus, which SDL opens for the X11 video driver, keeps its allocations until
// dbus_shutdown, which SDL 2.26 never calls; the leak checker is told so.
// Linked into the programs that start the SDL display.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
