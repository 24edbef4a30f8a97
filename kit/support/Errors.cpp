#include "Errors.h"

#include <cstring>

const char* strerror_status(int status)
{
    switch (status) {
    case B_OK: return "No error";
    case B_ERROR: return "General error";
    case B_NO_MEMORY: return "Out of memory";
    case B_BAD_VALUE: return "Invalid argument";
    case B_BAD_TYPE: return "Bad type";
    case B_BAD_INDEX: return "Index out of range";
    case B_NAME_NOT_FOUND: return "Name not found";
    case B_TIMED_OUT: return "Operation timed out";
    case B_WOULD_BLOCK: return "Operation would block";
    case B_BAD_PORT_ID: return "Bad port ID";
    case B_ENTRY_NOT_FOUND: return "No such file or directory";
    case B_UNSUPPORTED: return "Operation not supported";
    }
    if (status > 0)
        return std::strerror(status);
    return "Unknown error";
}
