/*
 * Keeps the label in step with the slider by rebuilding it from the stored name whenever the value
 * is set.
 */
#include "ParameterSlider.h"

#include <cmath>
#include <cstdio>

#include "Message.h"

ParameterSlider::ParameterSlider(BRect frame, const char* name, const std::string& label,
                                 BMessage* message)
    : BSlider(frame, name, label.c_str(), message, 0, kSteps, B_BLOCK_THUMB), fLabel(label)
{
    SetModificationMessage(new BMessage(*message));
    SetKeyIncrementValue(kSteps / 100);
}

void ParameterSlider::SetValue(int32 value)
{
    BSlider::SetValue(value);
    char text[32];
    std::snprintf(text, sizeof text, ": %.3f", Fraction());
    SetLabel((fLabel + text).c_str());
}

void ParameterSlider::SetFraction(double fraction)
{
    // Negated so that NaN also becomes 0; 1.7 is capped at 1.0, and 0.4567 rounds to step 457.
    if (!(fraction >= 0))
        fraction = 0;
    SetValue(int32(std::lround(std::fmin(fraction, 1.0) * kSteps)));
}
