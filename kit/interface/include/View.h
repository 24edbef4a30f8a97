#pragma once
// A rectangle of a window (or of a bitmap) that draws itself and takes input.
//
// Coordinates: a view's frame is in its parent's coordinates; its bounds are
// the frame moved to the view's origin (the point of its own coordinates at
// its top-left pixel). Drawing lands in the target of the window or bitmap the
// view belongs to, translated and clipped to the view. A pixel (x, y) covers
// the square from (x, y) to (x + 1, y + 1); a rectangle covers the pixels from
// floor(left) to floor(right) and floor(top) to floor(bottom), edges included.
// Patterns repeat every 8 pixels of the target: bit 7 - (x % 8) of row y % 8
// chooses the high colour.
//
// In a B_RGB32 target the fourth byte of every pixel a drawing call computes
// is 0xFF (as cairo writes it); B_OP_COPY and B_OP_OVER blits of a B_RGB32
// bitmap move its words unchanged; B_OP_ALPHA with B_ALPHA_COMPOSITE writes the
// composed alpha there.

#include <memory>

#include "Font.h"
#include "GraphicsDefs.h"
#include "Handler.h"
#include "InterfaceDefs.h"
#include "Rect.h"

class BBitmap;
class BMessage;
class BPicture;
class BRegion;
class BScrollView;
class BWindow;

namespace kit_private
{
class ViewHost;
struct DrawTarget;
struct ViewState;
} // namespace kit_private

// Resizing modes: how the left and right (top and bottom) edges follow the
// parent when it is resized.
enum : uint32 {
    B_FOLLOW_NONE = 0,
    B_FOLLOW_LEFT = 0x0011,
    B_FOLLOW_RIGHT = 0x0022,
    B_FOLLOW_LEFT_RIGHT = 0x0021,
    B_FOLLOW_H_CENTER = 0x0033,
    B_FOLLOW_TOP = 0x1100,
    B_FOLLOW_BOTTOM = 0x2200,
    B_FOLLOW_TOP_BOTTOM = 0x2100,
    B_FOLLOW_V_CENTER = 0x3300,
    B_FOLLOW_ALL_SIDES = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM,
    B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES,
};

// View flags.
enum : uint32 {
    B_FULL_UPDATE_ON_RESIZE = 0x80000000u,
    B_WILL_DRAW = 0x20000000u,
    B_PULSE_NEEDED = 0x10000000u,
    B_NAVIGABLE_JUMP = 0x08000000u,
    B_FRAME_EVENTS = 0x04000000u,
    B_NAVIGABLE = 0x02000000u,
    B_SUBPIXEL_PRECISE = 0x01000000u,
    B_DRAW_ON_CHILDREN = 0x00800000u,
    B_INPUT_METHOD_AWARE = 0x00400000u,
};

// Transit codes of MouseMoved.
enum {
    B_ENTERED_VIEW = 0,
    B_INSIDE_VIEW,
    B_EXITED_VIEW,
    B_OUTSIDE_VIEW,
};

// Mouse buttons.
enum {
    B_PRIMARY_MOUSE_BUTTON = 0x01,
    B_SECONDARY_MOUSE_BUTTON = 0x02,
    B_TERTIARY_MOUSE_BUTTON = 0x04,
};

// SetMouseEventMask: the events and the options.
enum {
    B_POINTER_EVENTS = 0x00000001,
    B_KEYBOARD_EVENTS = 0x00000002,
};
enum {
    B_LOCK_WINDOW_FOCUS = 0x00000001,
    B_SUSPEND_VIEW_FOCUS = 0x00000002,
    B_NO_POINTER_HISTORY = 0x00000004,
};

// Overlays (SetViewOverlay options).
enum {
    B_OVERLAY_FILTER_HORIZONTAL = 0x00010000,
    B_OVERLAY_FILTER_VERTICAL = 0x00020000,
    B_OVERLAY_MIRROR = 0x00040000,
    B_OVERLAY_TRANSFER_CHANNEL = 0x00080000,
};

class BView : public BHandler
{
public:
    BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    ~BView() override;

    BView(const BView&) = delete;
    BView& operator=(const BView&) = delete;

    // Hooks the window calls.
    virtual void AttachedToWindow();
    virtual void AllAttached();
    virtual void DetachedFromWindow();
    virtual void AllDetached();
    virtual void Draw(BRect updateRect);
    virtual void DrawAfterChildren(BRect updateRect);
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
    // The default passes the key to the parent view.
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void KeyUp(const char* bytes, int32 numBytes);
    virtual void WindowActivated(bool active);
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);
    virtual void Pulse();
    void MessageReceived(BMessage* message) override;
    virtual void TargetedByScrollView(BScrollView* scrollView);

    // Scripting: "View", a child by its place or any view inside by its name
    // (Handler.h). A view answers properties of its own by overriding these
    // and MessageReceived, asking this class about what it does not know.
    BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 form,
                               const char* property) override;
    status_t GetSupportedSuites(BMessage* data) override;

    // The hierarchy.
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    bool RemoveSelf();
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* NextSibling() const;
    BView* PreviousSibling() const;
    BView* Parent() const;
    // Searches this view's descendants (not the view itself).
    BView* FindView(const char* name) const;
    BWindow* Window() const;

    // Geometry.
    BRect Frame() const;
    BRect Bounds() const;
    virtual void SetOrigin(BPoint origin);
    void SetOrigin(float x, float y);
    BPoint Origin() const;
    virtual void ScrollTo(BPoint where);
    void ScrollTo(float x, float y);
    void ScrollBy(float dx, float dy);
    void MoveTo(BPoint where);
    void MoveTo(float x, float y);
    void MoveBy(float dx, float dy);
    void ResizeTo(float width, float height);
    void ResizeBy(float dx, float dy);
    virtual void GetPreferredSize(float* width, float* height);
    virtual void ResizeToPreferred();
    uint32 ResizingMode() const;
    void SetResizingMode(uint32 mode);
    uint32 Flags() const;
    virtual void SetFlags(uint32 flags);
    virtual void Show();
    virtual void Hide();
    bool IsHidden() const;

    void ConvertToParent(BPoint* point) const;
    BPoint ConvertToParent(BPoint point) const;
    void ConvertFromParent(BPoint* point) const;
    BPoint ConvertFromParent(BPoint point) const;
    void ConvertToParent(BRect* rect) const;
    BRect ConvertToParent(BRect rect) const;
    void ConvertFromParent(BRect* rect) const;
    BRect ConvertFromParent(BRect rect) const;
    void ConvertToScreen(BPoint* point) const;
    BPoint ConvertToScreen(BPoint point) const;
    void ConvertFromScreen(BPoint* point) const;
    BPoint ConvertFromScreen(BPoint point) const;
    void ConvertToScreen(BRect* rect) const;
    BRect ConvertToScreen(BRect rect) const;
    void ConvertFromScreen(BRect* rect) const;
    BRect ConvertFromScreen(BRect rect) const;

    // Colours. A view colour of B_TRANSPARENT_COLOR means: not erased before Draw.
    virtual void SetViewColor(rgb_color color);
    void SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
    rgb_color ViewColor() const;
    virtual void SetHighColor(rgb_color color);
    void SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
    rgb_color HighColor() const;
    virtual void SetLowColor(rgb_color color);
    void SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
    rgb_color LowColor() const;

    // Drawing state.
    virtual void SetDrawingMode(drawing_mode mode);
    drawing_mode DrawingMode() const;
    void SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc);
    void GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const;
    virtual void SetPenSize(float size);
    float PenSize() const;
    void MovePenTo(BPoint point);
    void MovePenTo(float x, float y);
    void MovePenBy(float dx, float dy);
    BPoint PenLocation() const;
    void SetLineMode(cap_mode lineCap, join_mode lineJoin, float miterLimit = 10.0f);
    cap_mode LineCapMode() const;
    join_mode LineJoinMode() const;
    virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
    void GetFont(BFont* font) const;
    void SetFontSize(float size);
    float StringWidth(const char* string) const;
    float StringWidth(const char* string, int32 length) const;
    void GetFontHeight(font_height* height) const;
    // Drawing is further clipped to `region` (view coordinates); null removes it.
    void ConstrainClippingRegion(BRegion* region);
    void GetClippingRegion(BRegion* region) const;
    void PushState();
    void PopState();

    // Shapes. Strokes cover the pixels under a pen of PenSize centred on the
    // outline; a 1-pixel StrokeRect covers its edges, inclusive.
    void StrokeLine(BPoint toPoint, const pattern& p = B_SOLID_HIGH);
    void StrokeLine(BPoint from, BPoint to, const pattern& p = B_SOLID_HIGH);
    void StrokeRect(BRect rect, const pattern& p = B_SOLID_HIGH);
    void FillRect(BRect rect, const pattern& p = B_SOLID_HIGH);
    void FillRegion(BRegion* region, const pattern& p = B_SOLID_HIGH);
    void StrokeRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p = B_SOLID_HIGH);
    void FillRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p = B_SOLID_HIGH);
    void StrokeEllipse(BRect rect, const pattern& p = B_SOLID_HIGH);
    void StrokeEllipse(BPoint center, float xRadius, float yRadius,
                       const pattern& p = B_SOLID_HIGH);
    void FillEllipse(BRect rect, const pattern& p = B_SOLID_HIGH);
    void FillEllipse(BPoint center, float xRadius, float yRadius, const pattern& p = B_SOLID_HIGH);
    void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p = B_SOLID_HIGH);
    void FillTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p = B_SOLID_HIGH);
    void StrokeArc(BRect rect, float startAngle, float arcAngle, const pattern& p = B_SOLID_HIGH);
    void FillArc(BRect rect, float startAngle, float arcAngle, const pattern& p = B_SOLID_HIGH);
    void InvertRect(BRect rect);

    // Bitmaps. With a destination rectangle the bitmap is scaled by nearest
    // neighbour: destination pixel column i of w (0-based, from the
    // destination's left pixel) takes source column srcLeft + floor((2i + 1) *
    // sw / (2w)) for a source of sw columns, computed exactly in integers;
    // rows likewise. Equal sizes therefore copy, and halving takes every other
    // pixel starting with the second.
    void DrawBitmap(const BBitmap* bitmap);
    void DrawBitmap(const BBitmap* bitmap, BPoint where);
    void DrawBitmap(const BBitmap* bitmap, BRect destRect);
    void DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect destRect);
    void DrawBitmapAsync(const BBitmap* bitmap);
    void DrawBitmapAsync(const BBitmap* bitmap, BPoint where);
    void DrawBitmapAsync(const BBitmap* bitmap, BRect destRect);
    void DrawBitmapAsync(const BBitmap* bitmap, BRect srcRect, BRect destRect);

    // Text, from the pen position on the baseline; the pen moves past the text.
    void DrawString(const char* string);
    void DrawString(const char* string, BPoint where);
    void DrawString(const char* string, int32 length);
    void DrawString(const char* string, int32 length, BPoint where);
    void DrawChar(char c);
    void DrawChar(char c, BPoint where);

    // Pictures: while recording, drawing calls are kept instead of drawn.
    void BeginPicture(BPicture* picture);
    void AppendToPicture(BPicture* picture);
    BPicture* EndPicture();
    void DrawPicture(const BPicture* picture);
    void DrawPicture(const BPicture* picture, BPoint where);
    void DrawPictureAsync(const BPicture* picture);
    void DrawPictureAsync(const BPicture* picture, BPoint where);

    // Overlays: the bitmap shown scaled in hardware where the view has `colorKey`.
    status_t SetViewOverlay(const BBitmap* overlay, BRect srcRect, BRect destRect,
                            rgb_color* colorKey, uint32 followFlags = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                            uint32 options = 0);
    void ClearViewOverlay();

    // Updates.
    void Invalidate();
    void Invalidate(BRect rect);
    void Invalidate(const BRegion* region);
    // Drawing in this kit is done when the call returns; Flush and Sync
    // have the window show what was drawn.
    void Flush() const;
    void Sync() const;

    // Input.
    virtual void MakeFocus(bool focused = true);
    bool IsFocus() const;
    status_t SetMouseEventMask(uint32 mask, uint32 options = 0);
    void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
    // The host takes the image (deleted when the drag ends) and copies the message.
    void DragMessage(BMessage* message, BBitmap* image, drawing_mode dragMode, BPoint offset,
                     BHandler* replyTo = nullptr);
    void DragMessage(BMessage* message, BBitmap* image, BPoint offset, BHandler* replyTo = nullptr);
    void DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo = nullptr);

public:
    // Kit-internal: used by BWindow and BBitmap, which host view trees.

    // Attaches a top-level view (no parent) and its subtree to a host, calling
    // AttachedToWindow parents first, then AllAttached children first; null
    // detaches (DetachedFromWindow, then AllDetached). `window` may be null.
    void SetHost(kit_private::ViewHost* host, BWindow* window);
    kit_private::ViewHost* Host() const;
    // Position of the view's top-left pixel in host coordinates.
    BPoint HostOffset() const;
    BPoint ConvertToHost(BPoint point) const;
    BPoint ConvertFromHost(BPoint point) const;
    BRect ConvertToHost(BRect rect) const;
    BRect ConvertFromHost(BRect rect) const;
    // The part of the host the view may draw in: its bounds clipped by its
    // ancestors' (host coordinates); invalid when nothing is visible.
    BRect VisibleHostRect() const;
    // Draws the subtree into `target`, clipped to `updateRect` (host
    // coordinates): erases each visible B_WILL_DRAW view with its view colour
    // (unless transparent), calls Draw, the children, then DrawAfterChildren.
    void DrawTree(BRect updateRect);
    // The deepest shown view of the subtree under `point` (host coordinates).
    BView* ViewAt(BPoint hostPoint);

private:
    friend struct kit_private::ViewState;
    void DrawBitmapCommon(const BBitmap* bitmap, BRect srcRect, BRect destRect);
    void ParentResized(float dx, float dy);
    void AttachSubtree(kit_private::ViewHost* host, BWindow* window);
    void CallAttached();
    void CallAllAttached();
    void DetachSubtree();
    void DrawSubtree(BRect updateRect);
    void InvalidateHost(BRect viewRect);

    std::unique_ptr<kit_private::ViewState> fState;
};
