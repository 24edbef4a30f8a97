#pragma once
// The resident memory and the threads of this process, as the system counts them.

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The number after `key` (with its colon) in /proc/self/status; 0 where the
// system does not tell.
inline double process_status_number(const char* key)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    double value = 0;
    const size_t length = std::strlen(key);
    while (status && std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, key, length) == 0)
            value = std::atof(line + length);
    }
    if (status)
        std::fclose(status);
    return value;
}

// In megabytes.
inline double resident_megabytes()
{
    return process_status_number("VmRSS:") / 1024;
}

// The most the process has held, in megabytes.
inline double peak_resident_megabytes()
{
    return process_status_number("VmHWM:") / 1024;
}

inline int thread_count()
{
    return static_cast<int>(process_status_number("Threads:"));
}
