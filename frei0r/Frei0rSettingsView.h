#pragma once
// The settings view of a frei0r instance, made from its parameter list: a
// slider for a number, a check box for a switch, red, green and blue
// sliders for a colour, two sliders for a position, each under the
// parameter's name and over its explanation, a text field for a text.
// A source's view starts with its frame rate and size. Tall lists flow
// into further columns.

#include <string>

#include "View.h"

class BMessage;
class Frei0rParameters;
class Frei0rSource;
struct Frei0rEffectInfo;

class Frei0rSettingsView : public BView
{
public:
    // source: the source whose frame rate and size the view also sets;
    // null for filters and mixers.
    Frei0rSettingsView(const Frei0rEffectInfo& info, Frei0rParameters* parameters,
                       Frei0rSource* source);
    ~Frei0rSettingsView() override;

    void AttachedToWindow() override;
    void MessageReceived(BMessage* message) override;
    void GetPreferredSize(float* width, float* height) override;

private:
    class Layout;

    void AddFormatControls(Layout& layout);
    void AddParameter(Layout& layout, int32 index);
    void AddText(Layout& layout, const std::string& text, int32 maxLines);
    void ParameterChanged(BMessage* message);

    Frei0rParameters* fParameters;
    Frei0rSource* fSource;
    float fPreferredWidth;
    float fPreferredHeight;
};
