#pragma once
// The choice of background both stock mixers' settings views offer: a
// "Background:" label over two radio buttons, "Source 1" and "Source 2",
// that send 'setb' with "which" 0 or 1 to their view. The view holds one of
// these, hands it the messages and answers GetBackground from it.
// Header-only, so each add-on carries its own copy.

#include <atomic>

#include "Message.h"
#include "RadioButton.h"
#include "Rect.h"
#include "StringView.h"
#include "View.h"

class BackgroundChoice
{
public:
    static constexpr uint32 kSetBackground = 'setb';

    // Adds the label and the buttons to `view`, at its left, their right
    // edges at `right`; "Source 1" starts chosen.
    void AddTo(BView* view, float right)
    {
        view->AddChild(new BStringView(BRect(5, 5, right, 20), "string",
                                       "Background:", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW));
        fSource1 = new BRadioButton(BRect(5, 25, right, 40), "radio1", "Source 1", Message(0),
                                    B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
        view->AddChild(fSource1);
        fSource2 = new BRadioButton(BRect(5, 45, right, 60), "radio2", "Source 2", Message(1),
                                    B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
        view->AddChild(fSource2);
        fSource1->SetValue(1);
    }

    // From the view's AttachedToWindow.
    void Target(BView* view)
    {
        fSource1->SetTarget(view);
        fSource2->SetTarget(view);
    }

    // From the view's MessageReceived: true if the message was the choice
    // (one without "which" changes nothing).
    bool Handle(const BMessage* message)
    {
        if (message->what != kSetBackground)
            return false;
        int32 which;
        if (message->FindInt32("which", &which) == B_OK)
            fBackground.store(which, std::memory_order_relaxed);
        return true;
    }

    // 0 when "Source 1" is the background; read by the pipeline thread.
    int32 Background() const { return fBackground.load(std::memory_order_relaxed); }

private:
    static BMessage* Message(int32 which)
    {
        BMessage* message = new BMessage(kSetBackground);
        message->AddInt32("which", which);
        return message;
    }

    BRadioButton* fSource1 = nullptr;
    BRadioButton* fSource2 = nullptr;
    std::atomic<int32> fBackground{0};
};
