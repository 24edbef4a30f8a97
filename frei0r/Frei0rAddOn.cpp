// The frei0r add-on's one entry point.

#include "Frei0rTable.h"

TC_EXPORT tc_plugin** get_plugins()
{
    return Frei0rTable::Rows();
}
