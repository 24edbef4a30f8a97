/*
 * Lets the user choose the experimental mixer's background source and its operation. A menu choice
 * arrives as a message carrying the item's index, which the view passes to the worker. Messages go
 * to the background choice first, and only those it does not handle reach the view's own switch.
 */
#include "BlendlabUI.h"

#include "ExpMix.h"
#include "InterfaceDefs.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "Message.h"
#include "PopUpMenu.h"

namespace
{

enum : uint32 {
    kSetOperation = 'seto',
};

BMessage* which_message(uint32 what, int32 which)
{
    BMessage* message = new BMessage(what);
    message->AddInt32("which", which);
    return message;
}

} // namespace

BlendlabUI::BlendlabUI(BRect frame, const char* name, ExpMix* mixer)
    : BView(frame, name, B_FOLLOW_ALL, B_WILL_DRAW), fMixer(mixer)
{
    const float width = frame.right - frame.left;
    const float height = frame.bottom - frame.top;

    fBackground.AddTo(this, width * 0.5f);

    BPopUpMenu* menu = new BPopUpMenu("op menu", true, true, B_ITEMS_IN_COLUMN);
    const char* labels[] = {"add", "sub", "max", "min"};
    // The index is later cast to t_mix_op, so the labels must keep that enum's order: "max" at 2
    // is MIX_OP_MAX.
    for (int32 which = 0; which < 4; which++)
        menu->AddItem(new BMenuItem(labels[which], which_message(kSetOperation, which)));
    fOperation = new BMenuField(BRect(width * 0.5f + 20, 25, width - 10, 50), "menu", "Op: ", menu,
                                B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
    AddChild(fOperation);

    fPreferredWidth = width;
    fPreferredHeight = height;
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

BlendlabUI::~BlendlabUI() = default;

void BlendlabUI::MessageReceived(BMessage* message)
{
    if (fBackground.Handle(message))
        return;
    switch (message->what) {
    case kSetOperation: {
        int32 which;
        // A missing or out of range index falls back to add, so the cast below only sees a real
        // operation.
        if (message->FindInt32("which", &which) != B_OK || which < MIX_OP_ADD || which > MIX_OP_MIN)
            which = MIX_OP_ADD;
        fMixer->SetMixOp(static_cast<t_mix_op>(which));
        break;
    }
    default:
        BView::MessageReceived(message);
        break;
    }
}

void BlendlabUI::AttachedToWindow()
{
    BView::AttachedToWindow();
    // Targets are set here because a handler must belong to a looper before messages can be sent
    // to it.
    fBackground.Target(this);
    fOperation->Menu()->SetTargetForItems(this);
    // Marks "add", the operation a new ExpMix starts with. Marking sends no message.
    fOperation->Menu()->ItemAt(0)->SetMarked(true);
}

void BlendlabUI::DetachedFromWindow() {}

void BlendlabUI::GetPreferredSize(float* width, float* height)
{
    *width = fPreferredWidth;
    *height = fPreferredHeight;
}

int32 BlendlabUI::GetBackground() const
{
    return fBackground.Background();
}
