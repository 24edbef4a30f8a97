/*
 * Turns string resources of the registered tables into BString objects, either cached by id or
 * handed out as fresh copies.
 */
#include "ResourceStrings.h"

#include <new>

#include "TypeConstants.h"
#include "private/ResourceRegistry.h"

using namespace kit_private;

namespace
{

bool load_string(int32 id, BString* string)
{
    resource_entry entry;
    if (!find_resource(B_CSTR_RESOURCE, id, nullptr, &entry) || entry.data == nullptr)
        return false;
    // The stored length counts the terminating NUL; stop at it either way.
    size_t length = entry.length > size_t(INT32_MAX) ? size_t(INT32_MAX) : entry.length;
    string->SetTo(static_cast<const char*>(entry.data), int32(length));
    return true;
}

} // namespace

BResourceStrings::BResourceStrings() = default;

BResourceStrings::~BResourceStrings() = default;

// A miss is not remembered, so a table registered later can still supply the id; a hit keeps its
// first text.
const BString* BResourceStrings::FindString(int32 id)
{
    std::lock_guard<std::mutex> guard(fLock);
    auto cached = fStrings.find(id);
    if (cached != fStrings.end())
        return cached->second.get();
    auto string = std::make_unique<BString>();
    if (!load_string(id, string.get()))
        return nullptr;
    // The map holds pointers, so the address returned stays the same while more strings are added.
    return (fStrings[id] = std::move(string)).get();
}

BString* BResourceStrings::NewString(int32 id)
{
    BString string;
    if (!load_string(id, &string))
        return nullptr;
    return new (std::nothrow) BString(string);
}
