#pragma once
// Writes a set-up as the text of its file, in the current format version.

#include <string>

#include "Setup.h"

std::string write_setup(const Setup& setup);

// The "format" every set-up file carries, which tells it from other JSON.
extern const char* const kSetupFormatName;
