/*
 * Shows the background choice on the left and an alpha slider beside it, and passes the slider's
 * value to the SuperMix. The value gets there in two ways: at once through the slider's SetValue,
 * and again when its modification message reaches MessageReceived.
 */
#include "AlphaMixerUI.h"

#include "InterfaceDefs.h"
#include "Message.h"
#include "SuperMix.h"

namespace
{

enum : uint32 {
    kSetAlpha = 'seta',
};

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
    : BView(frame, name, B_FOLLOW_ALL, B_WILL_DRAW), fMixer(mixer)
{
    const float width = frame.right - frame.left;
    const float height = frame.bottom - frame.top;

    fBackground.AddTo(this, width / 3);
    // In a view 199 wide the slider runs from about 76 to 194.
    fAlpha = new FUCKING_BSlider(BRect(width / 3 + 10, 10, width - 5, height - 10), "alpha", mixer);
    fAlpha->SetLimitLabels("0", "1");
    // Goes through the override, so the mixer starts at alpha 127 as well.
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
    // The background choice sees a message first; what it handles goes no further.
    if (fBackground.Handle(message))
        return;
    switch (message->what) {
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
    // A view can be a target only once it belongs to a window, so this cannot be done in the
    // constructor.
    fBackground.Target(this);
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
    return fBackground.Background();
}
