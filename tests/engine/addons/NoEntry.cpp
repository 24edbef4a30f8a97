// "no_entry": a loadable library that lacks get_plugins.

#include <TCPlugin.h>

TC_EXPORT int32 tc_not_an_entry_point()
{
    return 0;
}
