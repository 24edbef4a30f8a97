#pragma once
// Settings given in the environment: TC_MEDIA_CACHE_MB=512, TC_OVERLAYS=0,
// TC_HEADLESS_SIZE=1024x768. Every numeric and yes-or-no setting of the kit
// is read here, so they all take the same spellings and complain alike.
//
// An unset or empty setting quietly gives the caller's default. A value that
// makes no sense (abc, -1, 64abc, a number out of range) is said on standard
// error, once per setting and value in a process, and the default is used.
// Safe from any thread.

#include "SupportDefs.h"

// A whole number from minimum to maximum, in decimal.
int64 get_setting_integer(const char* name, int64 defaultValue, int64 minimum, int64 maximum);

// 1, yes, true or on, and 0, no, false or off, in any case.
bool get_setting_flag(const char* name, bool defaultValue);

// WIDTHxHEIGHT, each from 1 to maximum. Unlike the two above it says
// nothing itself: B_OK with the size, B_NAME_NOT_FOUND when unset or empty,
// B_BAD_VALUE for anything else, and the caller decides what to say and do.
status_t get_setting_size(const char* name, int32 maximum, int32* width, int32* height);
