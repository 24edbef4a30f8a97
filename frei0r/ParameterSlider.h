#pragma once
// A slider over a frei0r value from 0 to 1, in thousandths, whose label
// shows the parameter's name and the value.

#include <string>

#include "Slider.h"

class ParameterSlider : public BSlider
{
public:
    static constexpr int32 kSteps = 1000;

    // The slider sends `message` when released and a copy while it moves.
    ParameterSlider(BRect frame, const char* name, const std::string& label, BMessage* message);

    void SetValue(int32 value) override;

    double Fraction() const { return double(Value()) / kSteps; }
    void SetFraction(double fraction);

private:
    std::string fLabel;
};
