#pragma once
// The kit's status code for a POSIX errno value.

#include "SupportDefs.h"

namespace kit_private
{

status_t status_for_errno(int error);

}
