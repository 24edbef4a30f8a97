/*
 * Words the counters of a recording for display, in whole seconds and in decimal units, where 1 MB
 * is 1000000 bytes.
 */
#include "RecordingStatus.h"

#include <cstdio>

std::string elapsed_text(bigtime_t us)
{
    const int64 seconds = us < 0 ? 0 : us / 1000000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", (long long)(seconds / 3600),
                  (long long)(seconds / 60 % 60), (long long)(seconds % 60));
    return text;
}

std::string size_text(int64 bytes)
{
    char text[32];
    // Rounded up to whole KB, so that a single byte already shows as "1 KB".
    if (bytes < 1000000)
        std::snprintf(text, sizeof text, "%lld KB", (long long)((bytes + 999) / 1000));
    else if (bytes < 1000000000)
        std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
    else
        std::snprintf(text, sizeof text, "%.2f GB", double(bytes) / 1e9);
    return text;
}
