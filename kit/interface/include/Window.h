#pragma once
// A window on screen: a looper with a view hierarchy drawn into a back buffer.

#include <memory>

#include "Looper.h"
#include "Rect.h"

class BMenuBar;
class BMessage;
class BView;

enum window_type {
    B_UNTYPED_WINDOW = 0,
    B_TITLED_WINDOW = 1,
    B_MODAL_WINDOW = 3,
    B_DOCUMENT_WINDOW = 11,
    B_BORDERED_WINDOW = 20,
    B_FLOATING_WINDOW = 21,
    B_NO_BORDER_WINDOW = 19,
};

enum window_look {
    B_BORDERED_WINDOW_LOOK = 20,
    B_NO_BORDER_WINDOW_LOOK = 19,
    B_TITLED_WINDOW_LOOK = 1,
    B_DOCUMENT_WINDOW_LOOK = 11,
    B_MODAL_WINDOW_LOOK = 3,
    B_FLOATING_WINDOW_LOOK = 7,
};

enum window_feel {
    B_NORMAL_WINDOW_FEEL = 0,
    B_MODAL_SUBSET_WINDOW_FEEL = 2,
    B_MODAL_APP_WINDOW_FEEL = 1,
    B_MODAL_ALL_WINDOW_FEEL = 3,
    B_FLOATING_SUBSET_WINDOW_FEEL = 5,
    B_FLOATING_APP_WINDOW_FEEL = 4,
    B_FLOATING_ALL_WINDOW_FEEL = 6,
};

enum {
    B_NOT_MOVABLE = 0x00000001,
    B_NOT_CLOSABLE = 0x00000020,
    B_NOT_ZOOMABLE = 0x00000040,
    B_NOT_MINIMIZABLE = 0x00004000,
    B_NOT_RESIZABLE = 0x00000002,
    B_NOT_H_RESIZABLE = 0x00000004,
    B_NOT_V_RESIZABLE = 0x00000008,
    B_AVOID_FRONT = 0x00000080,
    B_AVOID_FOCUS = 0x00002000,
    B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
    B_OUTLINE_RESIZE = 0x00001000,
    B_NO_WORKSPACE_ACTIVATION = 0x00000100,
    B_ASYNCHRONOUS_CONTROLS = 0x00080000,
    B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
};

#define B_CURRENT_WORKSPACE 0
#define B_ALL_WORKSPACES 0xffffffff

class BWindow;

namespace kit_private
{
struct WindowState;
// The display's id of the window (a display_window_id), for kit code beside
// BWindow such as full screen.
int32 display_window_of(const BWindow* window);
} // namespace kit_private

class BWindow : public BLooper
{
public:
    BWindow(BRect frame, const char* title, window_type type, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    ~BWindow() override;

    // Removes the window from the screen, ends its thread and deletes it.
    void Quit() override;
    bool QuitRequested() override;
    thread_id Run() override;

    void DispatchMessage(BMessage* message, BHandler* handler) override;
    void MessageReceived(BMessage* message) override;

    // Scripting: "Title" (string), "Frame" (rect, screen coordinates) and
    // "Hidden" (bool) to get and set, and "View" (ViewScripting.h).
    BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 form,
                               const char* property) override;
    status_t GetSupportedSuites(BMessage* data) override;

    // Show and Hide nest: a new window is hidden once; the first Show starts
    // the window's thread.
    virtual void Show();
    virtual void Hide();
    bool IsHidden() const;

    void Activate(bool active = true);
    bool IsActive() const;
    virtual void WindowActivated(bool active);
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);

    void MoveTo(BPoint leftTop);
    void MoveTo(float x, float y);
    void MoveBy(float dx, float dy);
    void ResizeTo(float width, float height);
    void ResizeBy(float dx, float dy);
    // The content area in screen coordinates.
    BRect Frame() const;
    // The content area in window coordinates: (0, 0, width, height).
    BRect Bounds() const;

    void SetTitle(const char* title);
    const char* Title() const;

    window_look Look() const;
    window_feel Feel() const;
    window_type Type() const;
    uint32 Flags() const;
    status_t SetFlags(uint32 flags);
    uint32 Workspaces() const;

    // The view hierarchy hangs below a top view that fills the window.
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;
    BView* FindView(BPoint point) const;

    BView* CurrentFocus() const;
    BView* LastMouseMovedView() const;

    // Ctrl+key shortcuts: the window's own first, then the key menu bar's.
    void SetKeyMenuBar(BMenuBar* bar);
    BMenuBar* KeyMenuBar() const;
    void AddShortcut(uint32 key, uint32 modifiers, BMessage* message);
    void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target);
    void RemoveShortcut(uint32 key, uint32 modifiers);
    bool HasShortcut(uint32 key, uint32 modifiers);

    void ConvertToScreen(BPoint* point) const;
    BPoint ConvertToScreen(BPoint point) const;
    void ConvertFromScreen(BPoint* point) const;
    BPoint ConvertFromScreen(BPoint point) const;
    void ConvertToScreen(BRect* rect) const;
    BRect ConvertToScreen(BRect rect) const;
    void ConvertFromScreen(BRect* rect) const;
    BRect ConvertFromScreen(BRect rect) const;

    // Draws what is invalid now instead of waiting for the update message.
    void UpdateIfNeeded();
    bool NeedsUpdate() const;
    void DisableUpdates();
    void EnableUpdates();
    // Sends what was drawn to the screen now (also done after every message).
    void Flush() const;
    void Sync() const;

protected:
    void DispatchFinished() override;

private:
    friend struct kit_private::WindowState;
    void Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
              uint32 workspace);
    // Answers a scripting request about the window's own properties.
    bool AnswerScript(BMessage* message);

    std::unique_ptr<kit_private::WindowState> fWindowState;
};
