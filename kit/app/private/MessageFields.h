#pragma once
// The named fields of a message: each name holds an array of one type, and
// names keep the order in which they were first added.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Entry.h"
#include "Message.h"
#include "Messenger.h"

namespace kit_private
{

// A message inside a message, copied deeply with its parent.
struct NestedMessage {
    explicit NestedMessage(const BMessage& message) : message(std::make_unique<BMessage>(message))
    {
    }
    NestedMessage(const NestedMessage& other) : NestedMessage(*other.message) {}
    NestedMessage& operator=(const NestedMessage& other)
    {
        *message = *other.message;
        return *this;
    }
    std::unique_ptr<BMessage> message;
};

using FieldValue = std::variant<int32, int64, bool, float, std::string, const void*, BRect, BPoint,
                                entry_ref, NestedMessage, BMessenger>;

struct Field {
    std::string name;
    type_code type;
    std::vector<FieldValue> values;
};

struct MessageFields {
    std::vector<Field> fields;
    // The element of "specifiers" being resolved, -1 for none.
    int32 currentSpecifier = -1;

    Field* Find(const char* name);
    const Field* Find(const char* name) const;
};

} // namespace kit_private
