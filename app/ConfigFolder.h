#pragma once
// The program's own folder in the user's configuration: tapioca-circus in
// $XDG_CONFIG_HOME, or in ~/.config when that is unset (or not an absolute
// path). Made when it is missing; empty when there is no such place, and
// then nothing is remembered between runs.

#include <string>

std::string config_folder();
