/*
 * Builds a column layout of controls from an effect's parameter list and turns their messages back
 * into parameter values. The constructor places the controls through Layout and takes the view's
 * size from the result. Once the view is in a window, AttachedToWindow directs the controls'
 * messages to it, and MessageReceived passes them to the parameters or, for frame rate and size,
 * to the source. Nothing here calls the effect itself.
 */
#include "Frei0rSettingsView.h"

#include <algorithm>
#include <cstdio>

#include <frei0r.h>

#include "CheckBox.h"
#include "Font.h"
#include "Frei0rEffectInfo.h"
#include "Frei0rParameters.h"
#include "Frei0rSource.h"
#include "InterfaceDefs.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "Message.h"
#include "ParameterSlider.h"
#include "PopUpMenu.h"
#include "StringView.h"
#include "TextControl.h"

namespace
{

enum : uint32 {
    kParameterChanged = 'f0pm', // "index", "part" (0 x, 1 y, 2 z)
    kSetFrameRate = 'f0fr',     // "rate" frames a second
    kSetFrameSize = 'f0fs',     // "width", "height"
};

constexpr float kMargin = 8;
constexpr float kColumnWidth = 280;
// Compared with a block's bottom coordinate, which includes the top margin, so a column holds 520
// - 8 = 512 pixels of controls.
constexpr float kMaxColumnHeight = 520;
constexpr float kLineHeight = 16;
constexpr float kSliderHeight = 34;
constexpr float kCheckBoxHeight = 20;
constexpr float kTextFieldHeight = 24;
constexpr float kMenuHeight = 24;
constexpr float kGap = 6;

const int32 kRates[] = {10, 12, 15, 24, 25, 30, 50, 60};
const int32 kSizes[][2] = {{160, 120},  {320, 240},  {640, 480},  {800, 600},
                           {1024, 768}, {1280, 720}, {1920, 1080}};

BMessage* parameter_message(int32 index, int32 part)
{
    // Each control needs a message of its own, because a BControl owns the one it is given and
    // deletes it.
    BMessage* message = new BMessage(kParameterChanged);
    message->AddInt32("index", index);
    message->AddInt32("part", part);
    return message;
}

// Splits text into lines that fit width, at spaces; the last line ends in
// an ellipsis when the text does not fit in maxLines.
std::vector<std::string> wrapped(const std::string& text, float width, int32 maxLines)
{
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(at, end - at);
        // Steps over the space. After the last word this lands one past the end of the text, which
        // ends the loop.
        at = end + 1;
        const std::string longer = line.empty() ? word : line + " " + word;
        // An empty line takes the word whatever its width, so a word wider than the column gets a
        // line to itself instead of being split or looping for ever.
        if (be_plain_font->StringWidth(longer.c_str()) <= width || line.empty()) {
            line = longer;
            continue;
        }
        lines.push_back(line);
        line = word;
        if (int32(lines.size()) == maxLines)
            break;
    }
    // Words left when the text ran out become the last line. After a break the list is already
    // full, so line keeps the word that found no room and the test below sees that text was cut.
    if (!line.empty() && int32(lines.size()) < maxLines) {
        lines.push_back(line);
        line.clear();
    }
    if ((!line.empty() || at < text.size()) && !lines.empty()) {
        std::string& last = lines.back();
        // Makes room for the ellipsis. If seven characters fit, "aaa bbb ccc" with maxLines 1
        // first gives "aaa bbb", with "ccc" left over; characters then go from the end until the
        // rest and the ellipsis fit together.
        while (!last.empty() && be_plain_font->StringWidth((last + "…").c_str()) > width)
            last.pop_back();
        last += "…";
    }
    return lines;
}

} // namespace

// Places blocks of controls top to bottom, starting a new column when a
// block would make the column too tall.
class Frei0rSettingsView::Layout
{
public:
    BRect Place(float height)
    {
        // The first test keeps a block taller than a whole column at the top of the current one
        // instead of leaving that column empty. With fY at 500, a slider of 34 would end at 534,
        // past 520, so fX goes from 8 to 296 and fY back to 8.
        if (fY > kMargin && fY + height > kMaxColumnHeight) {
            fX += kColumnWidth + kMargin;
            fY = kMargin;
        }
        // BRect's right and bottom edges are inclusive, hence the - 1: the first column spans 8 to
        // 287, which is 280 pixels.
        const BRect frame(fX, fY, fX + kColumnWidth - 1, fY + height - 1);
        fY += height;
        fBottom = std::max(fBottom, fY);
        return frame;
    }
    // Keeps a block (a parameter's controls) in one column.
    void Reserve(float height)
    {
        // Only moves to a new column when needed; the space itself is taken by the Place calls
        // that follow. Those then stay together, because their sum has been checked here.
        if (fY > kMargin && fY + height > kMaxColumnHeight) {
            fX += kColumnWidth + kMargin;
            fY = kMargin;
        }
    }
    // Leaves fBottom alone, so a gap after the last control does not add to the view's height.
    void Skip(float height) { fY += height; }
    float Right() const { return fX + kColumnWidth + kMargin; }
    float Bottom() const { return fBottom + kMargin; }

private:
    float fX = kMargin;
    float fY = kMargin;
    // The lowest edge in any column, kept apart from fY because fY starts again at the top with
    // each new column.
    float fBottom = kMargin;
};

Frei0rSettingsView::Frei0rSettingsView(const Frei0rEffectInfo& info, Frei0rParameters* parameters,
                                       Frei0rSource* source)
    : BView(BRect(0, 0, 99, 99), "ui", B_FOLLOW_ALL, B_WILL_DRAW), fParameters(parameters),
      fSource(source)
{
    // The frame passed to BView is a placeholder, as the size is known only after all controls are
    // placed. parameters and source are borrowed and must outlive the view; info is read only
    // during construction.
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    Layout layout;
    AddChild(new BStringView(layout.Place(kLineHeight), "name", info.name.c_str()));
    if (!info.explanation.empty())
        AddText(layout, info.explanation, 3);
    layout.Skip(kGap);
    if (fSource != nullptr)
        AddFormatControls(layout);
    for (int32 i = 0; i < fParameters->Count(); i++)
        AddParameter(layout, i);
    fPreferredWidth = layout.Right();
    fPreferredHeight = layout.Bottom();
    ResizeTo(fPreferredWidth, fPreferredHeight);
}

Frei0rSettingsView::~Frei0rSettingsView() = default;

void Frei0rSettingsView::AddText(Layout& layout, const std::string& text, int32 maxLines)
{
    for (const std::string& line : wrapped(text, kColumnWidth - 4, maxLines))
        AddChild(new BStringView(layout.Place(kLineHeight), "explanation", line.c_str()));
}

void Frei0rSettingsView::AddFormatControls(Layout& layout)
{
    // The two flags make this a radio menu whose field shows the marked item. A current rate that
    // is not in kRates leaves every item unmarked.
    BPopUpMenu* rates = new BPopUpMenu("rates", true, true, B_ITEMS_IN_COLUMN);
    for (int32 rate : kRates) {
        BMessage* message = new BMessage(kSetFrameRate);
        message->AddInt32("rate", rate);
        char label[32];
        std::snprintf(label, sizeof label, "%d frames a second", int(rate));
        BMenuItem* item = new BMenuItem(label, message);
        item->SetMarked(rate == fSource->FrameRate());
        rates->AddItem(item);
    }
    AddChild(new BMenuField(layout.Place(kMenuHeight), "rate", "Rate:", rates));
    BPopUpMenu* sizes = new BPopUpMenu("sizes", true, true, B_ITEMS_IN_COLUMN);
    for (const int32* size : kSizes) {
        BMessage* message = new BMessage(kSetFrameSize);
        message->AddInt32("width", size[0]);
        message->AddInt32("height", size[1]);
        char label[32];
        std::snprintf(label, sizeof label, "%d × %d", int(size[0]), int(size[1]));
        BMenuItem* item = new BMenuItem(label, message);
        // Both sides must match, since different sizes could share a width or a height.
        item->SetMarked(size[0] == fSource->FrameWidth() && size[1] == fSource->FrameHeight());
        sizes->AddItem(item);
    }
    AddChild(new BMenuField(layout.Place(kMenuHeight), "size", "Size:", sizes));
    layout.Skip(kGap);
}

void Frei0rSettingsView::AddParameter(Layout& layout, int32 index)
{
    const Frei0rParamInfo& param = fParameters->Info(index);
    const Frei0rValue value = fParameters->Value(index);
    const bool explained = !param.explanation.empty() && param.explanation != param.name;
    // Wrapped before anything is placed, because the number of lines goes into the height to
    // reserve. An explanation that only repeats the name is dropped.
    const std::vector<std::string> explanation =
        explained ? wrapped(param.explanation, kColumnWidth - 4, 2) : std::vector<std::string>();
    const float textHeight = kLineHeight * float(explanation.size());

    // Controls are named after the parameter, a part's after both.
    auto slider = [&](const std::string& label, int32 part, double fraction) {
        const std::string name =
            param.type == F0R_PARAM_DOUBLE ? param.name : param.name + ":" + label;
        ParameterSlider* control = new ParameterSlider(layout.Place(kSliderHeight), name.c_str(),
                                                       label, parameter_message(index, part));
        control->SetFraction(fraction);
        AddChild(control);
    };
    switch (param.type) {
    case F0R_PARAM_DOUBLE:
        layout.Reserve(kSliderHeight + textHeight);
        // frei0r numbers run from 0 to 1, so the value serves as the slider's fraction without
        // scaling.
        slider(param.name, 0, value.x);
        break;
    case F0R_PARAM_BOOL: {
        layout.Reserve(kCheckBoxHeight + textHeight);
        BCheckBox* box = new BCheckBox(layout.Place(kCheckBoxHeight), param.name.c_str(),
                                       param.name.c_str(), parameter_message(index, 0));
        // frei0r passes a switch as a double; 0.5 and above counts as on.
        box->SetValue(value.x >= 0.5 ? B_CONTROL_ON : B_CONTROL_OFF);
        AddChild(box);
        break;
    }
    case F0R_PARAM_COLOR:
        // Heading, three sliders and up to two lines of explanation: at most 16 + 3 * 34 + 32 =
        // 150 pixels, which fits in an empty column.
        layout.Reserve(kLineHeight + 3 * kSliderHeight + textHeight);
        AddChild(new BStringView(layout.Place(kLineHeight), "heading", param.name.c_str()));
        slider("Red", 0, value.x);
        slider("Green", 1, value.y);
        slider("Blue", 2, value.z);
        break;
    case F0R_PARAM_POSITION:
        layout.Reserve(kLineHeight + 2 * kSliderHeight + textHeight);
        AddChild(new BStringView(layout.Place(kLineHeight), "heading", param.name.c_str()));
        slider("X", 0, value.x);
        slider("Y", 1, value.y);
        break;
    case F0R_PARAM_STRING: {
        layout.Reserve(kTextFieldHeight + textHeight);
        BTextControl* field =
            new BTextControl(layout.Place(kTextFieldHeight), param.name.c_str(), param.name.c_str(),
                             value.text.c_str(), parameter_message(index, 0));
        AddChild(field);
        break;
    }
    }
    for (const std::string& line : explanation)
        AddChild(new BStringView(layout.Place(kLineHeight), "explanation", line.c_str()));
    layout.Skip(kGap);
}

void Frei0rSettingsView::AttachedToWindow()
{
    // Targets are set here and not in the constructor because SetTarget needs a handler that
    // already belongs to a looper, and the view joins one by being attached to a window.
    BView::AttachedToWindow();
    for (int32 i = 0; BView* child = ChildAt(i); i++) {
        if (BControl* control = dynamic_cast<BControl*>(child))
            control->SetTarget(this);
        else if (BMenuField* field = dynamic_cast<BMenuField*>(child))
            field->Menu()->SetTargetForItems(this);
    }
}

void Frei0rSettingsView::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kParameterChanged:
        ParameterChanged(message);
        break;
    case kSetFrameRate: {
        int32 rate;
        // The rate is used only if the message really holds one. Filters and mixers have no
        // source, and for them the message does nothing.
        if (fSource != nullptr && message->FindInt32("rate", &rate) == B_OK)
            fSource->SetFrameRate(rate);
        break;
    }
    case kSetFrameSize: {
        int32 width, height;
        if (fSource != nullptr && message->FindInt32("width", &width) == B_OK &&
            message->FindInt32("height", &height) == B_OK)
            fSource->SetFrameSize(width, height);
        break;
    }
    default:
        BView::MessageReceived(message);
        break;
    }
}

void Frei0rSettingsView::ParameterChanged(BMessage* message)
{
    int32 index, part;
    void* source;
    // BControl adds itself to the message as "source" when it is invoked. A message without all
    // three fields, or with an index outside the list, is dropped.
    if (message->FindInt32("index", &index) != B_OK || message->FindInt32("part", &part) != B_OK ||
        message->FindPointer("source", &source) != B_OK || index < 0 ||
        index >= fParameters->Count())
        return;
    BControl* control = static_cast<BControl*>(source);
    // Starts from the whole stored value, so changing one part keeps the others: green moved to
    // 0.4 on a colour of (1, 0, 0) gives (1, 0.4, 0).
    Frei0rValue value = fParameters->Value(index);
    if (BTextControl* field = dynamic_cast<BTextControl*>(control)) {
        value.text = field->Text();
        fParameters->SetValue(index, value);
        return;
    }
    double fraction;
    if (ParameterSlider* slider = dynamic_cast<ParameterSlider*>(control))
        fraction = slider->Fraction();
    else
        fraction = control->Value() == B_CONTROL_ON ? 1.0 : 0.0;
    (part == 0 ? value.x : part == 1 ? value.y : value.z) = fraction;
    fParameters->SetValue(index, value);
}

// Reports the size the constructor measured, not the current bounds, so resizing the view does not
// change the answer.
void Frei0rSettingsView::GetPreferredSize(float* width, float* height)
{
    *width = fPreferredWidth;
    *height = fPreferredHeight;
}
