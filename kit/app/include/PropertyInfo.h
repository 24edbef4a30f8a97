#pragma once
// A table of the properties a handler answers to scripting, for its
// ResolveSpecifier (which property a specifier names) and its
// GetSupportedSuites (what it tells a client).

#include "SupportDefs.h"

class BMessage;

// One property, or one group of commands on it. Lists end at the first 0.
// Without commands the property leads on to another handler (a window's
// "View"); with commands it is answered by the handler itself.
struct property_info {
    const char* name;
    uint32 commands[10];
    // Specifier forms; an empty list means B_DIRECT_SPECIFIER.
    uint32 specifiers[10];
    const char* usage;
    // The owner's own tag, for a switch over the matches.
    uint32 extra_data;
    // Type codes of the values a set takes or a get returns.
    uint32 types[10];
};

class BPropertyInfo
{
public:
    // `properties` ends with an entry whose name is null; it is not copied.
    explicit BPropertyInfo(const property_info* properties);

    // The position of the entry that answers the current specifier, or -1.
    // Names match without regard to case. A specifier that is not the
    // property itself (`index` above 0) matches only entries without
    // commands; the property itself matches entries whose commands hold the
    // message's code, and entries without commands.
    int32 FindMatch(const BMessage* message, int32 index, int32 form, const char* property) const;

    const property_info* Properties() const { return fProperties; }
    int32 CountProperties() const;

    // Adds `suite` to "suites" and one message per property to
    // "properties": "suite", "name", "commands", "specifiers", "types" and
    // "usage".
    status_t AddSuite(BMessage* data, const char* suite) const;

private:
    const property_info* fProperties;
};
