#pragma once
// One slot of the patch bay: takes drops of its kind of plug-in and lets the
// user drag the occupant out to unload it.

#include <memory>

#include <MessageRunner.h>
#include <View.h>

class BBitmap;
class BButton;

class DropView : public BView {
public:
    DropView(BRect frame, const char* name, BBitmap* icon, uint32 dropCode, int32 type,
             int32 which);
    ~DropView() override;

    void SetUIButton(BButton* button);
    void ToggleOccupant(bool occupied);
    void MakeDarkIcon(BBitmap* source);

    void MessageReceived(BMessage* message) override;
    void Draw(BRect update) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override;

    BBitmap* icon;
    BBitmap* darkIcon;
    BButton* uiButton;
    BRect hotRect;
    BPoint downPoint;
    uint32 dropCode;
    int32 which;
    int32 type;
    bool highlighted;
    bool occupied;
    bool loadPending;
    bool tracking;
    bool draggingOut;
    rgb_color highlightColor;
    // A failed load sends no notice: after this long a pending slot takes
    // drops again (the plug-in manager still makes no second instance).
    std::unique_ptr<BMessageRunner> loadTimer;
};

constexpr bigtime_t kLoadPendingTimeoutUs = 2000000;

constexpr float DRAG_THRESHOLD = 5.0f;
