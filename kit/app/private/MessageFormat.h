#pragma once
// The flattened form of a message, version 1. Every number is little-endian.
//
//   message: "kmsg", uint32 version, uint32 what, int32 current specifier
//            (-1 for none), uint32 field count, the fields
//   field:   uint32 name length, the name (no NUL), uint32 type code,
//            uint32 value count (at least 1), the values
//   values:  int32, float: 4 bytes; int64: 8; bool: 1 byte, 0 or 1;
//            point: x, y floats; rect: left, top, right, bottom floats;
//            string: uint32 length and the bytes (no NUL);
//            entry_ref: the directory (empty or absolute) and the leaf name
//            (no '/') as two strings;
//            message: uint32 length and a whole flattened message;
//            data, of any type code but these and the pointer, messenger and
//            any-type codes: uint32 length and the bytes
//
// Names are unique within a message, and a current specifier names an
// element of "specifiers". Nesting is limited so that reading never runs out
// of stack.

#include <sys/types.h>

#include <memory>

#include "Message.h"

namespace kit_private
{

struct MessageFormat {
    static constexpr uint32 kVersion = 1;
    static constexpr int32 kMaxDepth = 32;

    static ssize_t FlattenedSize(const BMessage& message);
    static status_t Flatten(const BMessage& message, char* buffer, ssize_t size);
    static status_t Unflatten(const char* buffer, ssize_t size, BMessage* message);

    // The reading and writing code reaches the fields through these.
    static const MessageFields* FieldsOf(const BMessage& message) { return message.fFields.get(); }
    static void SetContent(BMessage* message, uint32 what, std::unique_ptr<MessageFields> fields)
    {
        message->what = what;
        message->fFields = std::move(fields);
    }
};

} // namespace kit_private
