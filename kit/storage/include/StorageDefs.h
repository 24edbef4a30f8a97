#pragma once
// Limits of names and paths.

#define B_FILE_NAME_LENGTH 256
#define B_PATH_NAME_LENGTH 1024
