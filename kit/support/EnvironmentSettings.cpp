/*
 * Reads settings from environment variables as integers, flags or sizes. SettingText treats an
 * empty variable like an unset one, and the parsers accept only text that matches completely. For
 * integers and flags, text that does not fit is reported on stderr and the default is used;
 * get_setting_size returns a status instead.
 */
#include "EnvironmentSettings.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

namespace
{

std::mutex sSaidLock;
std::set<std::string> sSaid;

// The text of a setting, or null when it is unset or empty.
const char* SettingText(const char* name)
{
    const char* text = name ? std::getenv(name) : nullptr;
    return text && *text ? text : nullptr;
}

void SayIgnored(const char* name, const char* text, const std::string& wanted,
                const std::string& used)
{
    {
        std::lock_guard<std::mutex> guard(sSaidLock);
        // insert fails for a pair seen before, so the same bad value is reported once per process,
        // while a changed value is reported again.
        if (!sSaid.insert(std::string(name) + "=" + text).second)
            return;
    }
    std::fprintf(stderr, "%s=\"%s\" makes no sense: %s is wanted; using %s\n", name, text,
                 wanted.c_str(), used.c_str());
}

// The whole text as a decimal number, without sign tricks or trailing bytes.
bool ParseInteger(const char* text, int64 minimum, int64 maximum, int64* value)
{
    // strtoll would skip leading spaces and accept a plus sign; this check refuses both, and empty
    // text too.
    if (!std::isdigit((unsigned char)text[0]) &&
        !(text[0] == '-' && std::isdigit((unsigned char)text[1])))
        return false;
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(text, &end, 10);
    // errno catches numbers too large for long long; the end pointer catches trailing text such as
    // "12px".
    if (errno != 0 || *end != '\0' || parsed < minimum || parsed > maximum)
        return false;
    *value = parsed;
    return true;
}

// Ignores case in text only, so word must be given in lower case.
bool SameWord(const char* text, const char* word)
{
    for (; *text && *word; text++, word++) {
        if (std::tolower((unsigned char)*text) != *word)
            return false;
    }
    return *text == '\0' && *word == '\0';
}

} // namespace

int64 get_setting_integer(const char* name, int64 defaultValue, int64 minimum, int64 maximum)
{
    const char* text = SettingText(name);
    int64 value = defaultValue;
    if (!text || ParseInteger(text, minimum, maximum, &value))
        return value;
    SayIgnored(name, text,
               "a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum),
               std::to_string(defaultValue));
    return defaultValue;
}

bool get_setting_flag(const char* name, bool defaultValue)
{
    const char* text = SettingText(name);
    if (!text)
        return defaultValue;
    for (const char* yes : {"1", "yes", "true", "on"}) {
        if (SameWord(text, yes))
            return true;
    }
    for (const char* no : {"0", "no", "false", "off"}) {
        if (SameWord(text, no))
            return false;
    }
    SayIgnored(name, text, "1, yes, true or on, or 0, no, false or off", defaultValue ? "1" : "0");
    return defaultValue;
}

status_t get_setting_size(const char* name, int32 maximum, int32* width, int32* height)
{
    const char* text = SettingText(name);
    if (!text)
        return B_NAME_NOT_FOUND;
    std::string all(text);
    // "800x600" splits at index 3 into 800 and 600. In "1x2x3" the second part is "2x3", which
    // ParseInteger refuses.
    size_t cross = all.find('x');
    int64 w = 0, h = 0;
    if (cross == std::string::npos || !ParseInteger(all.substr(0, cross).c_str(), 1, maximum, &w) ||
        !ParseInteger(all.substr(cross + 1).c_str(), 1, maximum, &h))
        return B_BAD_VALUE;
    *width = (int32)w;
    *height = (int32)h;
    // Both outputs are written only after both halves have parsed, so a failure leaves them as
    // they were.
    return B_OK;
}
