/*
 * Shows one slider each for red, green and blue and writes their positions into the WhackerFilt as
 * scales. All three send the same message, so MessageReceived tells them apart by the sender's
 * address.
 */
#include "ChannelWhackerUI.h"

#include "InterfaceDefs.h"
#include "Message.h"
#include "Slider.h"
#include "StringView.h"
#include "WhackerFilt.h"
#include "Window.h"

namespace
{

enum : uint32 { kChannelChanged = 'chch' };

BSlider* channel_slider(float top, float right, const char* name, const char* label)
{
    BSlider* slider = new BSlider(
        BRect(5, top, right, top + 30), name, label, new BMessage(kChannelChanged), 0, 255,
        B_BLOCK_THUMB, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
    slider->SetPosition(1.0f);
    return slider;
}

} // namespace

ChannelWhackerUI::ChannelWhackerUI(BRect frame, const char* name, WhackerFilt* whacker)
    : BView(frame, name, B_FOLLOW_ALL, B_WILL_DRAW), fWhacker(whacker)
{
    const float width = frame.right - frame.left;
    fPreferredWidth = width;
    fPreferredHeight = frame.bottom - frame.top;
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));

    AddChild(new BStringView(BRect(5, 5, width * 0.5f, 20), "str",
                             "Channels:", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW));
    // Sliders are 30 high and start 35 apart, which leaves a gap of 5.
    fRed = channel_slider(25, width - 5, "red", "Red");
    AddChild(fRed);
    fGreen = channel_slider(60, width - 5, "green", "Green");
    AddChild(fGreen);
    fBlue = channel_slider(95, width - 5, "blue", "Blue");
    AddChild(fBlue);

    for (BSlider* slider : {fRed, fGreen, fBlue})
        slider->SetSnoozeAmount(33000);
    // The same message is sent while the knob moves as when it is let go, so the scale follows the
    // drag.
    for (BSlider* slider : {fRed, fGreen, fBlue})
        slider->SetModificationMessage(new BMessage(kChannelChanged));
}

ChannelWhackerUI::~ChannelWhackerUI() = default;

void ChannelWhackerUI::MessageReceived(BMessage* message)
{
    if (message->what != kChannelChanged) {
        BView::MessageReceived(message);
        return;
    }
    void* source;
    if (message->FindPointer("source", &source) != B_OK)
        return;
    // The message carries a bare address, so each slider is converted to BHandler* before
    // comparing. Position runs from 0 to 1: a value of 51 of 255 stores 0.2. Relaxed order is
    // enough because each scale stands alone, though a new red may be seen before a new green.
    if (source == static_cast<BHandler*>(fRed))
        fWhacker->redScale.store(fRed->Position(), std::memory_order_relaxed);
    else if (source == static_cast<BHandler*>(fGreen))
        fWhacker->greenScale.store(fGreen->Position(), std::memory_order_relaxed);
    else if (source == static_cast<BHandler*>(fBlue))
        fWhacker->blueScale.store(fBlue->Position(), std::memory_order_relaxed);
}

void ChannelWhackerUI::AttachedToWindow()
{
    BView::AttachedToWindow();
    // Lets the sliders track the mouse through messages instead of holding up the window's thread;
    // the window's other flags are kept.
    if (BWindow* window = Window())
        window->SetFlags(window->Flags() | B_ASYNCHRONOUS_CONTROLS);
    // Needs the window's looper, so the targets are set here and not in the constructor.
    fRed->SetTarget(this);
    fGreen->SetTarget(this);
    fBlue->SetTarget(this);
}

void ChannelWhackerUI::GetPreferredSize(float* width, float* height)
{
    *width = fPreferredWidth;
    *height = fPreferredHeight;
}
