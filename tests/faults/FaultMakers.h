#pragma once
// The ways foreign code goes wrong, for the tests of guarded calls and the
// hostile test add-ons. Each is built without sanitizer checks, so that it
// really faults, as foreign code built without them does.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#define TC_FOREIGN_CODE __attribute__((noinline, no_sanitize("address", "undefined")))

namespace fault_makers
{

TC_FOREIGN_CODE inline void write_to_null_page()
{
    // Through a volatile pointer, so that the compiler cannot see where it goes.
    volatile int* volatile nowhere = reinterpret_cast<int*>(16);
    *nowhere = 1;
}

TC_FOREIGN_CODE inline int divide_by_zero()
{
    volatile int dividend = 7;
    volatile int zero = 0;
    volatile int quotient = dividend / zero;
    return quotient;
}

TC_FOREIGN_CODE inline void illegal_instruction()
{
    __builtin_trap();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
TC_FOREIGN_CODE inline int overflow_stack(int depth)
{
    volatile char pad[4096];
    pad[0] = char(depth);
    return overflow_stack(depth + 1) + pad[0];
}
#pragma GCC diagnostic pop

// Reads a page of a file mapping whose file has shrunk under it.
TC_FOREIGN_CODE inline int bus_error()
{
    // Plain memory only: nothing here is cleaned up after the fault.
    char path[] = "/tmp/tc-bus-error-XXXXXX";
    const int file = mkstemp(path);
    unlink(path);
    const long page = sysconf(_SC_PAGESIZE);
    if (file < 0 || ftruncate(file, page) != 0)
        std::abort();
    void* mapped = mmap(nullptr, size_t(page), PROT_READ, MAP_SHARED, file, 0);
    if (mapped == MAP_FAILED || ftruncate(file, 0) != 0)
        std::abort();
    return *static_cast<volatile const char*>(mapped);
}

// Writes just past the end of a block that ends at a guard page.
TC_FOREIGN_CODE inline void write_past(void* end)
{
    *static_cast<volatile char*>(end) = 1;
}

} // namespace fault_makers
