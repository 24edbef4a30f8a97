#pragma once
// The inside of a BWindow: its place on the display, its back buffer and the
// input state that decides which view gets an event.

#include <memory>
#include <string>
#include <vector>

#include "Display.h"
#include "Message.h"
#include "Window.h"
#include "private/ViewHost.h"

class BMenuBar;

namespace kit_private
{

// The colour an overlay shows through; a view with an overlay takes it as
// its view colour.
inline constexpr rgb_color kOverlayKey = {1, 0, 1, 255};

// Posted to itself by a window with invalid parts; handled by drawing them.
enum : uint32 { kWindowUpdate = '_UPD' };

struct WindowShortcut {
    // Letters match in either case; modifiers match by command, shift and option.
    bool Matches(uint32 otherKey, uint32 otherModifiers) const;

    uint32 key;
    uint32 modifiers;
    std::unique_ptr<BMessage> message;
    BHandler* target;
};

struct WindowState : public ViewHost {
    explicit WindowState(BWindow* window) : window(window) {}

    // The display's handle of a window, for kit code beside BWindow (full screen).
    static display_window_id IdOf(const BWindow* window) { return window->fWindowState->id; }

    bool GetDrawTarget(DrawTarget* target) override;
    void Drew(BRect hostRect) override;
    void InvalidateRect(BRect hostRect) override;
    void FlushHost() override;
    BPoint ScreenOrigin() const override;
    void ViewAdded(BView* view) override;
    void ViewRemoved(BView* view) override;
    void SetFocusView(BView* view, bool focused) override;
    BView* FocusView() const override { return focus; }
    void SetMouseEventMask(BView* view, uint32 mask, uint32 options) override;
    void GetMouse(BPoint* hostWhere, uint32* buttons, bool checkQueue) override;
    void StartDrag(BView* view, const BMessage& message, BBitmap* image, drawing_mode mode,
                   BPoint offset, BHandler* replyTo) override;
    status_t SetViewOverlay(BView* view, const BBitmap* overlay, BRect srcRect, BRect hostDestRect,
                            rgb_color* colorKey, uint32 followFlags) override;
    void ClearViewOverlay(BView* view) override;
    // Moves the overlay after its view, as the view's children would move.
    void FollowOverlay();

    int32 Width() const;
    int32 Height() const;
    // Keeps the back buffer at the frame's size, keeping what fits.
    void ResizeBuffer();
    void Update();
    void Present();
    void SetFrame(BRect newFrame, bool tellDisplay);

    // Reads the event's point (window coordinates) and buttons, remembered for GetMouse.
    BPoint TakePointer(const BMessage* message);
    void MouseDown(BMessage* message);
    void MouseUp(BMessage* message);
    void MouseMoved(BMessage* message);
    void KeyDown(BMessage* message);
    void KeyUp(BMessage* message);
    bool Shortcut(uint32 key, uint32 modifiers);
    void Navigate(bool backwards);
    // Tells the window and then its views, once per change.
    void Activated(bool isActive);
    void Dropped(BMessage* message);
    // Calls a view's hook unless the view left the window meanwhile.
    bool StillHere(BView* view) const;

    BWindow* window;
    display_window_id id = 0;
    BRect frame;
    std::string title;
    window_look look = B_TITLED_WINDOW_LOOK;
    window_feel feel = B_NORMAL_WINDOW_FEEL;
    window_type type = B_TITLED_WINDOW;
    uint32 flags = 0;
    uint32 workspaces = B_CURRENT_WORKSPACE;

    int32 hideLevel = 1;
    bool started = false;
    bool active = false;
    bool quitting = false;

    BView* top = nullptr;
    std::vector<BView*> views;
    BView* focus = nullptr;
    BView* underPointer = nullptr;
    BView* pointerTarget = nullptr;
    BView* pressed = nullptr;
    // A move that carries a drag came since the last one without. The first
    // such move enters the view under the pointer afresh (the drag is new to
    // it, from here or from outside), and tells a source the pointer had
    // already left that the drag left it, as a slower hand would have.
    bool dragSeen = false;
    BView* dragLeftBehind = nullptr;
    BView* overlayView = nullptr;
    // The overlay of overlayView: its destination for the view's bounds at
    // the time (view coordinates), and where the display shows it now.
    struct {
        const BBitmap* bitmap = nullptr;
        BRect source;
        BRect dest;
        BRect bounds;
        uint32 followFlags = 0;
        BRect shown;
    } overlay;

    std::vector<uint32> buffer;
    int32 bufferWidth = 0;
    int32 bufferHeight = 0;
    std::vector<BRect> dirty;
    std::vector<BRect> drawn;
    bool updateQueued = false;
    int32 updatesDisabled = 0;

    BPoint lastWhere{-1, -1};
    uint32 lastButtons = 0;

    std::vector<WindowShortcut> shortcuts;
    BMenuBar* keyMenuBar = nullptr;
};

} // namespace kit_private
