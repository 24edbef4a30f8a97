/*
 * Keeps the list of registered resource tables and searches it for entries. One mutex guards the
 * list, and every function that touches the list holds it for its whole pass. Tables are kept by
 * pointer, not copied, and are searched in the order of registration, so the earliest match wins.
 */
#include "private/ResourceRegistry.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace
{

// The entries pointer is also the identity of the table: registering twice and unregistering both
// compare it.
struct Table {
    const resource_entry* entries;
    size_t count;
};

struct Registry {
    std::mutex lock;
    std::vector<Table> tables;
};

// Never destroyed: a table's own destructor may unregister it during exit,
// after other static objects are gone.
Registry& registry()
{
    static Registry* instance = new Registry;
    return *instance;
}

} // namespace

status_t register_resource_table(const resource_entry* entries, size_t count)
{
    // A null table without entries counts as success but is not stored, so unregistering it gives
    // B_NAME_NOT_FOUND.
    if (entries == nullptr)
        return count == 0 ? B_OK : B_BAD_VALUE;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (const Table& table : r.tables) {
        if (table.entries == entries)
            return B_NAME_IN_USE;
    }
    r.tables.push_back({entries, count});
    return B_OK;
}

status_t unregister_resource_table(const resource_entry* entries)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (auto it = r.tables.begin(); it != r.tables.end(); ++it) {
        if (it->entries == entries) {
            r.tables.erase(it);
            return B_OK;
        }
    }
    return B_NAME_NOT_FOUND;
}

namespace kit_private
{

bool find_resource(type_code type, int32 id, const char* name, resource_entry* found)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (const Table& table : r.tables) {
        for (size_t i = 0; i < table.count; i++) {
            const resource_entry& entry = table.entries[i];
            if (entry.type != type)
                continue;
            // An entry without a name can be found by id only; strcmp must not see its null
            // pointer.
            bool match = name == nullptr
                             ? entry.id == id
                             : entry.name != nullptr && std::strcmp(entry.name, name) == 0;
            // The copy is made under the lock, but its name and data still point to the table's
            // own memory.
            if (match) {
                *found = entry;
                return true;
            }
        }
    }
    return false;
}

bool resource_at(type_code type, int32 index, resource_entry* found)
{
    if (index < 0)
        return false;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (const Table& table : r.tables) {
        for (size_t i = 0; i < table.count; i++) {
            if (type != 0 && table.entries[i].type != type)
                continue;
            // Only entries that pass the type filter count down: with index 1 the first match
            // lowers it to 0 and the second is returned.
            if (index-- == 0) {
                *found = table.entries[i];
                return true;
            }
        }
    }
    return false;
}

} // namespace kit_private
