#pragma once
// A bench's round in a process of its own: started fresh, its standard
// output read, the CPU time it used taken when it ends.

#include <string>
#include <vector>

// Runs arguments (arguments[0] looked up on PATH) with an empty standard
// input; true when it exits with 0. Its standard output in *output, its
// CPU seconds (user and system) in *cpuSeconds.
bool run_child(const std::vector<std::string>& arguments, std::string* output, double* cpuSeconds);
