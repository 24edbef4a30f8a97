#include "AlphaMixerUI.h"

#include "InterfaceDefs.h"
#include "Message.h"
#include "RadioButton.h"
#include "StringView.h"
#include "SuperMix.h"

namespace
{

enum : uint32 {
    kSetBackground = 'setb',
    kSetAlpha = 'seta',
};

BMessage* background_message(int32 which)
{
    BMessage* message = new BMessage(kSetBackground);
    message->AddInt32("which", which);
    return message;
}

} // namespace

AlphaMixerUI::FUCKING_BSlider::FUCKING_BSlider(BRect frame, const char* name, SuperMix* mixer)
    : BSlider(frame, name, "Alpha", nullptr, 0, 255, B_BLOCK_THUMB, B_FOLLOW_LEFT | B_FOLLOW_TOP,
              B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS),
      fMixer(mixer)
{
}

void AlphaMixerUI::FUCKING_BSlider::SetValue(int32 value)
{
    BSlider::SetValue(value);
    fMixer->SetAlpha(static_cast<uint8>(value & 0xff));
}

AlphaMixerUI::AlphaMixerUI(BRect frame, const char* name, SuperMix* mixer)
    : BView(frame, name, B_FOLLOW_ALL, B_WILL_DRAW), fMixer(mixer), fBackground(0)
{
    const float width = frame.right - frame.left;
    const float height = frame.bottom - frame.top;

    AddChild(new BStringView(BRect(5, 5, width / 3, 20), "string",
                             "Background:", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW));
    fSource1 =
        new BRadioButton(BRect(5, 25, width / 3, 40), "radio1", "Source 1", background_message(0),
                         B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
    AddChild(fSource1);
    fSource2 =
        new BRadioButton(BRect(5, 45, width / 3, 60), "radio2", "Source 2", background_message(1),
                         B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
    AddChild(fSource2);
    fSource1->SetValue(1);

    fAlpha = new FUCKING_BSlider(BRect(width / 3 + 10, 10, width - 5, height - 10), "alpha", mixer);
    fAlpha->SetLimitLabels("0", "1");
    fAlpha->SetValue(127);
    fAlpha->SetHashMarks(B_HASH_MARKS_BOTH);
    fAlpha->SetHashMarkCount(3);
    fAlpha->SetSnoozeAmount(33000);
    fAlpha->SetModificationMessage(new BMessage(kSetAlpha));
    AddChild(fAlpha);

    fPreferredWidth = width;
    fPreferredHeight = height;
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

AlphaMixerUI::~AlphaMixerUI() = default;

void AlphaMixerUI::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kSetBackground: {
        int32 which;
        if (message->FindInt32("which", &which) == B_OK)
            fBackground.store(which, std::memory_order_relaxed);
        break;
    }
    case kSetAlpha:
        fMixer->SetAlpha(static_cast<uint8>(fAlpha->Value() & 0xff));
        break;
    default:
        BView::MessageReceived(message);
        break;
    }
}

void AlphaMixerUI::AttachedToWindow()
{
    BView::AttachedToWindow();
    fSource1->SetTarget(this);
    fSource2->SetTarget(this);
    fAlpha->SetTarget(this);
}

void AlphaMixerUI::DetachedFromWindow() {}

void AlphaMixerUI::GetPreferredSize(float* width, float* height)
{
    *width = fPreferredWidth;
    *height = fPreferredHeight;
}

int32 AlphaMixerUI::GetBackground() const
{
    return fBackground.load(std::memory_order_relaxed);
}
