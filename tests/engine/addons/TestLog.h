#pragma once
// A process-wide log the recording test add-ons write their calls into and
// the tests read back. It lives in a shared library of its own so that every
// add-on and the test program see the same one, across loads and unloads.

#include <string>
#include <vector>

#define TC_TESTLOG_API __attribute__((visibility("default")))

TC_TESTLOG_API void testlog_write(const std::string& line);
// Returns and forgets everything written so far.
TC_TESTLOG_API std::vector<std::string> testlog_take();
// While off, writes are dropped (benchmarks run the recorders at full rate).
TC_TESTLOG_API void testlog_enable(bool on);
