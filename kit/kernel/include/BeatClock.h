#pragma once
// The program's musical time: one tempo and the moment a beat fell, shared
// by every thread and add-on of the process (a tap in the program's window,
// a loop in a source plug-in following it). Beat b falls at
// anchor + b * 60 000 000 / bpm microseconds of system_time, for every b.

#include "SupportDefs.h"

namespace BBeatClock
{

constexpr double kMinBpm = 20.0;
constexpr double kMaxBpm = 400.0;

// B_BAD_VALUE (and nothing changed) for a tempo outside kMinBpm to kMaxBpm.
status_t Set(double bpm, bigtime_t anchorUs);
// The tempo, keeping the beats where they are at nowUs: the beat in
// progress then goes on at the new pace.
status_t ChangeTempo(double bpm, bigtime_t nowUs);
// False while no tempo has been set.
bool Get(double* bpm, bigtime_t* anchorUs);
// Forgets the tempo (for tests, and for a show that no longer keeps time).
void Clear();

} // namespace BBeatClock
