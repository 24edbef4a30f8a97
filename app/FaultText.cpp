/*
 * Puts a fault into words: signal 0 marks an exception, and an address is added only when one is
 * known.
 */
#include "FaultText.h"

#include <cstdio>

std::string describe_fault(const fault_info& fault)
{
    if (fault.signal == 0)
        return std::string("an exception: ") + fault.what;
    std::string text = fault.what;
    if (fault.address != nullptr) {
        char at[32];
        snprintf(at, sizeof(at), " at %p", fault.address);
        text += at;
    }
    return text;
}
