#pragma once
// The resident memory and the threads of this process, as the system counts them.

#include <cstdio>
#include <cstdlib>
#include <cstring>

// In megabytes; 0 where the system does not tell.
inline double resident_megabytes()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    double kb = 0;
    while (status && std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kb = std::atof(line + 6);
    }
    if (status)
        std::fclose(status);
    return kb / 1024;
}

// The threads of this process; 0 where the system does not tell.
inline int thread_count()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    int threads = 0;
    while (status && std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "Threads:", 8) == 0)
            threads = std::atoi(line + 8);
    }
    if (status)
        std::fclose(status);
    return threads;
}
