#pragma once
// How a fault a guarded call came back from is put to a person:
// "SIGSEGV, a bad memory access at 0x10" or "an exception: <what it said>".

#include <string>

#include <FaultGuard.h>

std::string describe_fault(const fault_info& fault);
