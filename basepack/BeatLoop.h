#pragma once
// A loop that follows the program's tempo: its range, start to end, lasts
// a whole number of beats, however many frames it holds. The frame shown at
// any moment comes from the time alone, so the loop never drifts from the
// beat; frames are repeated or skipped evenly to fit.

#include "SupportDefs.h"
#include "VideoReader.h"

// The beat counts a loop can be set to follow.
bool is_loop_beats(int32 beats);

// The frame of [start, end) to show at nowUs for a range lasting `beats`
// beats at bpm, whose beats fall at anchorUs + n * 60e6 / bpm. Forwards the
// range starts over on every beats-th beat; backwards it runs end to start;
// back and forth takes `beats` beats each way.
int64 beat_loop_frame(int64 start, int64 end, clip_direction direction, int32 beats, double bpm,
                      bigtime_t anchorUs, bigtime_t nowUs);
