// "hostile_table": one library for every way an add-on goes wrong before
// the host has made any instance of it, at load time or in get_plugins. It
// does what the file name it is loaded under says (the tests copy it under
// each name); under any other name it is a sound library with one filter.
//
//   crash_at_load, exit_at_load, hang_at_load       its constructor does that
//   crash_in_get_plugins, throw_in_get_plugins,
//   abort_in_get_plugins, exit_in_get_plugins,
//   hang_in_get_plugins                              get_plugins does that
//   unreadable_table     get_plugins returns a pointer to nothing
//   garbage_table        a table of pointers to nothing
//   bad_name             a descriptor whose name points to nothing
//   long_name            a name of 300 bytes
//   control_name         a name with a control character in it
//   broken_utf8_name     a name that is not UTF-8
//   no_terminator        more than the host reads, and no end
//   million_entries      a million valid descriptors, then the end

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <TCPlugin.h>

#include "FaultMakers.h"

namespace
{

void* instantiate_nothing(void*)
{
    return nullptr;
}

tc_plugin gSound = {TC_FILTER_PLUGIN, "Sound Filter", instantiate_nothing};
tc_plugin* gSoundTable[] = {&gSound, nullptr};

const std::string& behaviour()
{
    static const std::string name = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&instantiate_nothing), &info) == 0 ||
            info.dli_fname == nullptr)
            return std::string();
        const char* slash = std::strrchr(info.dli_fname, '/');
        return std::string(slash != nullptr ? slash + 1 : info.dli_fname);
    }();
    return name;
}

bool is(const char* name)
{
    return behaviour() == name;
}

void hang()
{
    for (;;)
        pause();
}

__attribute__((constructor)) void on_load()
{
    if (is("crash_at_load"))
        fault_makers::write_to_null_page();
    if (is("exit_at_load"))
        exit(5);
    if (is("hang_at_load"))
        hang();
}

tc_plugin** table_of(std::vector<tc_plugin*>& table, size_t count, bool terminated)
{
    table.assign(count, &gSound);
    if (terminated)
        table.push_back(nullptr);
    return table.data();
}

} // namespace

TC_EXPORT tc_plugin** get_plugins()
{
    static std::vector<tc_plugin*> table;
    static tc_plugin descriptor = {TC_FILTER_PLUGIN, nullptr, instantiate_nothing};
    static tc_plugin* single[] = {&descriptor, nullptr};
    static std::string name;

    if (is("crash_in_get_plugins"))
        fault_makers::write_to_null_page();
    if (is("throw_in_get_plugins"))
        throw std::runtime_error("no table today");
    if (is("abort_in_get_plugins"))
        abort();
    if (is("exit_in_get_plugins"))
        exit(7);
    if (is("hang_in_get_plugins"))
        hang();
    if (is("unreadable_table"))
        return reinterpret_cast<tc_plugin**>(16);
    if (is("garbage_table")) {
        static uintptr_t garbage[] = {24, 32, 0};
        return reinterpret_cast<tc_plugin**>(garbage);
    }
    if (is("bad_name")) {
        descriptor.name = reinterpret_cast<const char*>(40);
        return single;
    }
    if (is("long_name")) {
        name.assign(300, 'n');
        descriptor.name = name.c_str();
        return single;
    }
    if (is("control_name")) {
        descriptor.name = "Tab\tFilter";
        return single;
    }
    if (is("broken_utf8_name")) {
        descriptor.name = "Caf\xC3 Filter";
        return single;
    }
    // The no-end table: its last entry is followed by whatever lies in
    // memory after it, never read because the host stops at its bound.
    if (is("no_terminator"))
        return table_of(table, 5000, false);
    if (is("million_entries"))
        return table_of(table, 1000000, true);
    return gSoundTable;
}
