#pragma once
// Type codes of message fields and resources.

#include "SupportDefs.h"

enum : type_code {
    B_ANY_TYPE = 'ANYT',
    B_BOOL_TYPE = 'BOOL',
    B_FLOAT_TYPE = 'FLOT',
    B_INT32_TYPE = 'LONG',
    B_INT64_TYPE = 'LLNG',
    B_MESSAGE_TYPE = 'MSGG',
    B_POINTER_TYPE = 'PNTR',
    B_POINT_TYPE = 'BPNT',
    B_RECT_TYPE = 'RECT',
    B_REF_TYPE = 'RREF',
    B_STRING_TYPE = 'CSTR',
    B_RAW_TYPE = 'RAWT',
    B_MESSENGER_TYPE = 'MSNG',
    B_MIME_TYPE = 'MIME',
};

// Resource types used by the program.
enum : type_code {
    B_CSTR_RESOURCE = 'CSTR',
    B_ICON_RESOURCE = 'ICON',
};
