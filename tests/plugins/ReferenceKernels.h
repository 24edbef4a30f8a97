#pragma once
// The formulas as written, one pixel at a time, for checking the fast
// kernels. The mixers expect an output of the large frame's size and factors
// the output-size rule computed, the only case where they stay in bounds.

#include "TestFrames.h"

enum class ReferenceOp { Alpha, Add, Sub, Max, Min };

void reference_mix(ReferenceOp op, uint8 alpha, float scaleX, float scaleY, const TestFrame* back,
                   const TestFrame* over, TestFrame& output);
void reference_whack(float red, float green, float blue, TestFrame& frame);
void reference_invert(TestFrame& frame);
