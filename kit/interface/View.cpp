/*
 * Keeps a tree of views and ties it to a host, which supplies the screen position, focus, mouse
 * and repainting. A view owns its children, and its host pointer is set exactly while it is
 * attached; most requests to the host do nothing without it. Changes to place, size or visibility
 * mark areas in host coordinates, and the host's repaint comes back through DrawTree, parent
 * before children. Hosts are set on a whole subtree before its hooks run. Drawing settings live in
 * one state that can be pushed and popped, and many setters also record themselves for replay.
 */
#include "View.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "Message.h"
#include "Region.h"
#include "ScrollBar.h"
#include "Window.h"
#include "private/ViewScripting.h"
#include "private/ViewState.h"

using kit_private::DrawingState;
using kit_private::IRect;
using kit_private::irect_for;
using kit_private::ViewState;

namespace
{

// The edges are inclusive and the point is rounded down to its pixel, so with a right edge of 10 a
// point at 10.7 is inside and one at 11 is not.
bool irect_contains(BRect rect, BPoint p)
{
    IRect r = kit_private::irect_for(rect);
    int32 x = (int32)std::floor(p.x), y = (int32)std::floor(p.y);
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

} // namespace

// Tells where one edge of a child goes when its parent grows by delta. For an edge at 100 and a
// delta of 20, rule 2 gives 120, rule 3 gives 110 and any other rule leaves 100.
float kit_private::follow_edge(uint32 rule, float edge, float delta)
{
    switch (rule) {
    case 2:
        return edge + delta;
    case 3:
        return edge + delta / 2;
    default:
        return edge;
    }
}

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name), fState(new ViewState(this))
{
    fState->frame = frame;
    fState->resizingMode = resizingMode;
    fState->flags = flags;
}

// Deletes the children along with the view. Detaching comes first, while the children are still
// whole, so their own detach hooks run; for this view the derived part is already gone, so BView's
// versions run.
BView::~BView()
{
    if (fState->parent)
        fState->parent->RemoveChild(this);
    else if (fState->host)
        DetachSubtree();
    std::vector<BView*> children;
    // The list is emptied and each parent pointer cleared before the delete. Otherwise the child's
    // destructor would call RemoveChild on this half-destroyed view and change the list during the
    // loop.
    children.swap(fState->children);
    for (BView* child : children) {
        child->fState->parent = nullptr;
        delete child;
    }
}

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect) {}
void BView::DrawAfterChildren(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}

// A key that a view does not use climbs to its parent, and is dropped at the top of the tree.
// Overriding views call this version for the keys they leave alone.
void BView::KeyDown(const char* bytes, int32 numBytes)
{
    if (fState->parent)
        fState->parent->KeyDown(bytes, numBytes);
}

void BView::KeyUp(const char* bytes, int32 numBytes)
{
    if (fState->parent)
        fState->parent->KeyUp(bytes, numBytes);
}

void BView::WindowActivated(bool) {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::Pulse() {}

void BView::MessageReceived(BMessage* message)
{
    if (kit_private::answer_view_count(message, this))
        return;
    BHandler::MessageReceived(message);
}

BHandler* BView::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 form,
                                  const char* property)
{
    BHandler* next = nullptr;
    // A true result ends the search with whatever next then holds, which is null if it was not
    // set.
    if (kit_private::resolve_view_property(message, index, specifier, form, property, this, this,
                                           &next))
        return next;
    return BHandler::ResolveSpecifier(message, index, specifier, form, property);
}

status_t BView::GetSupportedSuites(BMessage* data)
{
    if (data == nullptr)
        return B_BAD_VALUE;
    status_t status = kit_private::add_view_suite(data);
    return status == B_OK ? BHandler::GetSupportedSuites(data) : status;
}

void BView::TargetedByScrollView(BScrollView*) {}

void BView::AddChild(BView* child, BView* before)
{
    // A child that already has a parent or a host is refused without notice, and the caller still
    // owns it. Remove it from its old place first.
    if (!child || child == this || child->fState->parent || child->fState->host)
        return;
    auto& children = fState->children;
    // A null before, or one that is not a child here, is not found, so the new child goes to the
    // end, which is the front when drawing.
    auto at = std::find(children.begin(), children.end(), before);
    children.insert(at, child);
    child->fState->parent = this;
    if (fState->host) {
        // The order matters: the whole subtree gets its host first, then AttachedToWindow runs
        // from the top down, then AllAttached from the bottom up. Each hook can thus count on the
        // host being set throughout the subtree.
        child->AttachSubtree(fState->host, fState->window);
        child->CallAttached();
        child->CallAllAttached();
        child->Invalidate();
    }
}

// Unlinks the child without deleting it, so ownership goes back to the caller. It returns false
// for null or for a view that is not a direct child.
bool BView::RemoveChild(BView* child)
{
    if (!child || child->fState->parent != this)
        return false;
    if (fState->host) {
        // The area must be marked while the child still has its host and parent; after detaching,
        // Invalidate would do nothing.
        child->Invalidate();
        child->DetachSubtree();
    }
    auto& children = fState->children;
    children.erase(std::find(children.begin(), children.end(), child));
    child->fState->parent = nullptr;
    return true;
}

bool BView::RemoveSelf()
{
    return fState->parent ? fState->parent->RemoveChild(this) : false;
}

int32 BView::CountChildren() const
{
    return (int32)fState->children.size();
}

BView* BView::ChildAt(int32 index) const
{
    if (index < 0 || index >= (int32)fState->children.size())
        return nullptr;
    return fState->children[index];
}

BView* BView::NextSibling() const
{
    BView* parent = fState->parent;
    if (!parent)
        return nullptr;
    auto& siblings = parent->fState->children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() || it + 1 == siblings.end() ? nullptr : *(it + 1);
}

BView* BView::PreviousSibling() const
{
    BView* parent = fState->parent;
    if (!parent)
        return nullptr;
    auto& siblings = parent->fState->children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.begin() || it == siblings.end() ? nullptr : *(it - 1);
}

BView* BView::Parent() const
{
    return fState->parent;
}

// Searches depth first and returns the first match. A child is tested before its own descendants,
// and those before the next sibling; the view itself is not tested.
BView* BView::FindView(const char* name) const
{
    if (!name)
        return nullptr;
    for (BView* child : fState->children) {
        if (child->Name() && std::strcmp(child->Name(), name) == 0)
            return child;
        if (BView* found = child->FindView(name))
            return found;
    }
    return nullptr;
}

BWindow* BView::Window() const
{
    return fState->window;
}

BRect BView::Frame() const
{
    return fState->frame;
}

// The bounds are the frame's size placed at the scroll origin. A frame of (10, 10, 110, 60) with
// origin (0, 20) gives (0, 20, 100, 70).
BRect BView::Bounds() const
{
    BRect f = fState->frame;
    return f.OffsetToCopy(fState->origin);
}

// Unlike ScrollTo, this leaves the scroll bars where they are.
void BView::SetOrigin(BPoint origin)
{
    if (origin == fState->origin)
        return;
    fState->origin = origin;
    Invalidate();
}

void BView::SetOrigin(float x, float y)
{
    SetOrigin(BPoint(x, y));
}

BPoint BView::Origin() const
{
    return fState->origin;
}

void BView::ScrollTo(BPoint where)
{
    // This test also ends the round trip if a scroll bar, told of the new position below, scrolls
    // the view there again.
    if (where == fState->origin)
        return;
    fState->origin = where;
    Invalidate();
    // Scroll bars that target this view follow it.
    if (BView* parent = fState->parent) {
        for (BView* sibling : parent->fState->children) {
            BScrollBar* bar = dynamic_cast<BScrollBar*>(sibling);
            if (bar && bar->Target() == this)
                bar->TargetScrolledTo(bar->Orientation() == B_HORIZONTAL ? where.x : where.y);
        }
    }
}

void BView::ScrollTo(float x, float y)
{
    ScrollTo(BPoint(x, y));
}

void BView::ScrollBy(float dx, float dy)
{
    ScrollTo(BPoint(fState->origin.x + dx, fState->origin.y + dy));
}

void BView::MoveTo(BPoint where)
{
    // f refers to the stored frame, so the first InvalidateHost marks the old place and the one
    // after OffsetTo marks the new one.
    BRect& f = fState->frame;
    if (where == f.LeftTop())
        return;
    if (fState->parent)
        fState->parent->InvalidateHost(f);
    f.OffsetTo(where);
    if (fState->parent)
        fState->parent->InvalidateHost(f);
    if (fState->host && (fState->flags & B_FRAME_EVENTS))
        FrameMoved(where);
}

void BView::MoveTo(float x, float y)
{
    MoveTo(BPoint(x, y));
}

void BView::MoveBy(float dx, float dy)
{
    MoveTo(BPoint(fState->frame.left + dx, fState->frame.top + dy));
}

void BView::ResizeTo(float width, float height)
{
    // Goes through the difference because the children need it: a width going from 100 to 150
    // reaches them as 50.
    ResizeBy(width - fState->frame.Width(), height - fState->frame.Height());
}

void BView::ResizeBy(float dx, float dy)
{
    if (dx == 0 && dy == 0)
        return;
    BRect& f = fState->frame;
    // The area is marked before and after the change, so that shrinking repaints what is uncovered
    // and growing what is gained.
    if (fState->parent)
        fState->parent->InvalidateHost(f);
    else
        Invalidate();
    f.right += dx;
    f.bottom += dy;
    // Children are adjusted before FrameResized is called, so the hook sees them in their new
    // places. The index loop rereads the size because hooks run inside it and may change the list.
    for (size_t i = 0; i < fState->children.size(); i++)
        fState->children[i]->ParentResized(dx, dy);
    if (fState->parent)
        fState->parent->InvalidateHost(f);
    else
        Invalidate();
    if (fState->host && (fState->flags & B_FRAME_EVENTS))
        FrameResized(f.Width(), f.Height());
}

// Applies the resizing mode, which holds a four-bit rule for each edge: left in the lowest bits,
// then right, top and bottom. With a low byte of 0x21, a child from 10 to 50 whose parent widens
// by 20 keeps its left edge and ends at 70, so it stretches. With 0x33 it runs from 20 to 60: it
// moves by 10 and keeps its width.
void BView::ParentResized(float dx, float dy)
{
    uint32 mode = fState->resizingMode;
    // This is a copy, since MoveTo below changes the stored frame while the old edges are still
    // needed for the size.
    BRect f = fState->frame;
    float left = kit_private::follow_edge(mode & 0xf, f.left, dx);
    float right = kit_private::follow_edge((mode >> 4) & 0xf, f.right, dx);
    float top = kit_private::follow_edge((mode >> 8) & 0xf, f.top, dy);
    float bottom = kit_private::follow_edge((mode >> 12) & 0xf, f.bottom, dy);
    if (left != f.left || top != f.top)
        MoveTo(left, top);
    float newWidth = right - left, newHeight = bottom - top;
    if (newWidth != f.Width() || newHeight != f.Height())
        ResizeBy(newWidth - f.Width(), newHeight - f.Height());
}

void BView::GetPreferredSize(float* width, float* height)
{
    if (width)
        *width = fState->frame.Width();
    if (height)
        *height = fState->frame.Height();
}

void BView::ResizeToPreferred()
{
    float width = 0, height = 0;
    GetPreferredSize(&width, &height);
    ResizeTo(width, height);
}

uint32 BView::ResizingMode() const
{
    return fState->resizingMode;
}

void BView::SetResizingMode(uint32 mode)
{
    fState->resizingMode = mode;
}

uint32 BView::Flags() const
{
    return fState->flags;
}

void BView::SetFlags(uint32 flags)
{
    fState->flags = flags;
}

void BView::Show()
{
    // Hide and Show are counted, so two calls of Hide need two of Show. An extra Show is ignored
    // and the level does not fall below 0.
    if (fState->hideLevel <= 0)
        return;
    if (--fState->hideLevel == 0)
        Invalidate();
}

void BView::Hide()
{
    // The parent's area is marked, since it is the parent that has to paint over the gap. Only the
    // first Hide changes anything on screen.
    if (fState->hideLevel == 0 && fState->parent)
        fState->parent->InvalidateHost(fState->frame);
    fState->hideLevel++;
}

bool BView::IsHidden() const
{
    // A view counts as hidden when it or any ancestor is, whatever its own level.
    for (const BView* v = this; v; v = v->fState->parent)
        if (v->fState->hideLevel > 0)
            return true;
    return false;
}

void BView::ConvertToParent(BPoint* point) const
{
    *point = ConvertToParent(*point);
}

BPoint BView::ConvertToParent(BPoint point) const
{
    // Takes off the scroll origin and adds the frame's corner. With origin (0, 20) and the frame
    // at (10, 10), the point (5, 25) becomes (15, 15).
    return point - fState->origin + fState->frame.LeftTop();
}

void BView::ConvertFromParent(BPoint* point) const
{
    *point = ConvertFromParent(*point);
}

BPoint BView::ConvertFromParent(BPoint point) const
{
    return point - fState->frame.LeftTop() + fState->origin;
}

void BView::ConvertToParent(BRect* rect) const
{
    *rect = ConvertToParent(*rect);
}

BRect BView::ConvertToParent(BRect rect) const
{
    BPoint d = fState->frame.LeftTop() - fState->origin;
    return rect.OffsetByCopy(d.x, d.y);
}

void BView::ConvertFromParent(BRect* rect) const
{
    *rect = ConvertFromParent(*rect);
}

BRect BView::ConvertFromParent(BRect rect) const
{
    BPoint d = fState->origin - fState->frame.LeftTop();
    return rect.OffsetByCopy(d.x, d.y);
}

void BView::ConvertToScreen(BPoint* point) const
{
    *point = ConvertToScreen(*point);
}

BPoint BView::ConvertToScreen(BPoint point) const
{
    // Without a host the base is zero, so the result is relative to the top of the tree instead of
    // the screen.
    BPoint base = fState->host ? fState->host->ScreenOrigin() : B_ORIGIN;
    return ConvertToHost(point) + base;
}

void BView::ConvertFromScreen(BPoint* point) const
{
    *point = ConvertFromScreen(*point);
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
    BPoint base = fState->host ? fState->host->ScreenOrigin() : B_ORIGIN;
    return ConvertFromHost(point - base);
}

void BView::ConvertToScreen(BRect* rect) const
{
    *rect = ConvertToScreen(*rect);
}

BRect BView::ConvertToScreen(BRect rect) const
{
    // The conversion only shifts, with no scaling, so where the zero point lands is the offset for
    // the whole rectangle.
    BPoint d = ConvertToScreen(B_ORIGIN);
    return rect.OffsetByCopy(d.x, d.y);
}

void BView::ConvertFromScreen(BRect* rect) const
{
    *rect = ConvertFromScreen(*rect);
}

BRect BView::ConvertFromScreen(BRect rect) const
{
    BPoint d = ConvertFromScreen(B_ORIGIN);
    return rect.OffsetByCopy(d.x, d.y);
}

void BView::SetViewColor(rgb_color color)
{
    // Only stores the colour, without marking the view for repainting. It lies outside the drawing
    // state, so PushState and PopState do not touch it.
    fState->viewColor = color;
}

void BView::SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    SetViewColor(make_color(red, green, blue, alpha));
}

rgb_color BView::ViewColor() const
{
    return fState->viewColor;
}

void BView::SetHighColor(rgb_color color)
{
    fState->draw.high = color;
    // While recording, the change is also kept as a function to run later on another view. The
    // value is captured by copy, as the caller's may be gone by then; the setters below follow the
    // same pattern.
    if (fState->Recording())
        fState->Record([color](BView* v, BPoint) { v->SetHighColor(color); });
}

void BView::SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    SetHighColor(make_color(red, green, blue, alpha));
}

rgb_color BView::HighColor() const
{
    return fState->draw.high;
}

void BView::SetLowColor(rgb_color color)
{
    fState->draw.low = color;
    if (fState->Recording())
        fState->Record([color](BView* v, BPoint) { v->SetLowColor(color); });
}

void BView::SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    SetLowColor(make_color(red, green, blue, alpha));
}

rgb_color BView::LowColor() const
{
    return fState->draw.low;
}

void BView::SetDrawingMode(drawing_mode mode)
{
    fState->draw.mode = mode;
    if (fState->Recording())
        fState->Record([mode](BView* v, BPoint) { v->SetDrawingMode(mode); });
}

drawing_mode BView::DrawingMode() const
{
    return fState->draw.mode;
}

void BView::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
{
    fState->draw.srcAlpha = srcAlpha;
    fState->draw.alphaFunc = alphaFunc;
    if (fState->Recording())
        fState->Record(
            [srcAlpha, alphaFunc](BView* v, BPoint) { v->SetBlendingMode(srcAlpha, alphaFunc); });
}

void BView::GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const
{
    if (srcAlpha)
        *srcAlpha = fState->draw.srcAlpha;
    if (alphaFunc)
        *alphaFunc = fState->draw.alphaFunc;
}

void BView::SetPenSize(float size)
{
    fState->draw.penSize = size;
    if (fState->Recording())
        fState->Record([size](BView* v, BPoint) { v->SetPenSize(size); });
}

float BView::PenSize() const
{
    return fState->draw.penSize;
}

void BView::MovePenTo(BPoint point)
{
    fState->draw.pen = point;
    // A position, unlike a colour, depends on where the recording is replayed, so the offset given
    // then is added.
    if (fState->Recording())
        fState->Record([point](BView* v, BPoint o) { v->MovePenTo(point + o); });
}

void BView::MovePenTo(float x, float y)
{
    MovePenTo(BPoint(x, y));
}

void BView::MovePenBy(float dx, float dy)
{
    // Goes through MovePenTo, so a relative move is recorded as the absolute position it led to.
    MovePenTo(fState->draw.pen + BPoint(dx, dy));
}

BPoint BView::PenLocation() const
{
    return fState->draw.pen;
}

void BView::SetLineMode(cap_mode lineCap, join_mode lineJoin, float)
{
    fState->draw.cap = lineCap;
    fState->draw.join = lineJoin;
    if (fState->Recording())
        fState->Record(
            [lineCap, lineJoin](BView* v, BPoint) { v->SetLineMode(lineCap, lineJoin); });
}

cap_mode BView::LineCapMode() const
{
    return fState->draw.cap;
}

join_mode BView::LineJoinMode() const
{
    return fState->draw.join;
}

// Takes over only the parts of the font that the mask names; a null font changes nothing.
void BView::SetFont(const BFont* font, uint32 mask)
{
    if (!font)
        return;
    BFont& f = fState->draw.font;
    if (mask & B_FONT_FAMILY_AND_STYLE) {
        f.SetFamilyAndStyle(font->Family(), nullptr);
        f.SetFace(font->Face());
    }
    if (mask & B_FONT_FACE)
        f.SetFace(font->Face());
    if (mask & B_FONT_SIZE)
        f.SetSize(font->Size());
    if (fState->Recording()) {
        // The font is copied into the recording because the caller's pointer need not last until
        // the replay.
        BFont copy(*font);
        fState->Record([copy, mask](BView* v, BPoint) { v->SetFont(&copy, mask); });
    }
}

void BView::GetFont(BFont* font) const
{
    if (font)
        *font = fState->draw.font;
}

void BView::SetFontSize(float size)
{
    BFont font(fState->draw.font);
    font.SetSize(size);
    SetFont(&font, B_FONT_SIZE);
}

float BView::StringWidth(const char* string) const
{
    return fState->draw.font.StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
    return fState->draw.font.StringWidth(string, length);
}

void BView::GetFontHeight(font_height* height) const
{
    fState->draw.font.GetHeight(height);
}

void BView::ConstrainClippingRegion(BRegion* region)
{
    // The region is copied, so the caller keeps its own, and null lifts the limit. A new object is
    // made each time, so states saved by PushState go on holding the region they had.
    fState->draw.clip = region ? std::make_shared<BRegion>(*region) : nullptr;
}

void BView::GetClippingRegion(BRegion* region) const
{
    if (!region)
        return;
    // The visible part is brought back to view coordinates, the ones the clip region is kept in,
    // before the two are intersected.
    region->Set(ConvertFromHost(VisibleHostRect()));
    if (fState->draw.clip)
        region->IntersectWith(fState->draw.clip.get());
}

void BView::PushState()
{
    fState->stack.push_back(fState->draw);
}

void BView::PopState()
{
    // A PopState with nothing pushed leaves the current state as it is.
    if (fState->stack.empty())
        return;
    fState->draw = fState->stack.back();
    fState->stack.pop_back();
}

// The display scales overlays by nearest neighbour: the filter options change nothing.
status_t BView::SetViewOverlay(const BBitmap* overlay, BRect srcRect, BRect destRect,
                               rgb_color* colorKey, uint32 followFlags, uint32)
{
    if (!overlay || !colorKey)
        return B_BAD_VALUE;
    if (!fState->host)
        return B_NO_INIT;
    // Only the destination is a place in this view, so only it is converted to host coordinates.
    return fState->host->SetViewOverlay(this, overlay, srcRect, ConvertToHost(destRect), colorKey,
                                        followFlags);
}

void BView::ClearViewOverlay()
{
    if (fState->host)
        fState->host->ClearViewOverlay(this);
}

void BView::Invalidate()
{
    Invalidate(Bounds());
}

void BView::Invalidate(BRect rect)
{
    if (!fState->host || IsHidden())
        return;
    // Cutting to the visible part keeps areas scrolled or clipped away by an ancestor from causing
    // a repaint.
    BRect r = ConvertToHost(rect) & VisibleHostRect();
    if (r.IsValid())
        fState->host->InvalidateRect(r);
}

void BView::Invalidate(const BRegion* region)
{
    if (!region)
        return;
    for (int32 i = 0; i < region->CountRects(); i++)
        Invalidate(region->RectAt(i));
}

// Takes a rectangle in this view's coordinates. A child's frame is given in its parent's, which is
// why children pass their frames to the parent's InvalidateHost.
void BView::InvalidateHost(BRect viewRect)
{
    if (!fState->host || IsHidden())
        return;
    // Frames of children reach a little beyond the parent's bounds sometimes;
    // the host clips to its own area.
    BRect r = ConvertToHost(viewRect) & VisibleHostRect();
    if (r.IsValid())
        fState->host->InvalidateRect(r);
}

void BView::Flush() const
{
    if (fState->host)
        fState->host->FlushHost();
}

void BView::Sync() const
{
    Flush();
}

// Only asks the host, so callers that depend on the outcome must check IsFocus afterwards, as
// BTextControl does.
void BView::MakeFocus(bool focused)
{
    if (fState->host)
        fState->host->SetFocusView(this, focused);
}

bool BView::IsFocus() const
{
    return fState->host && fState->host->FocusView() == this;
}

status_t BView::SetMouseEventMask(uint32 mask, uint32 options)
{
    if (!fState->host)
        return B_NO_INIT;
    fState->host->SetMouseEventMask(this, mask, options);
    return B_OK;
}

void BView::GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue)
{
    BPoint where;
    uint32 pressed = 0;
    if (fState->host)
        fState->host->GetMouse(&where, &pressed, checkMessageQueue);
    if (location)
        *location = ConvertFromHost(where);
    if (buttons)
        *buttons = pressed;
}

void BView::DragMessage(BMessage* message, BBitmap* image, drawing_mode dragMode, BPoint offset,
                        BHandler* replyTo)
{
    if (!message || !fState->host) {
        // The image is given up by the caller in either case: it is deleted here if no drag can
        // start, and handed to the host otherwise.
        delete image;
        return;
    }
    fState->host->StartDrag(this, *message, image, dragMode, offset, replyTo);
}

void BView::DragMessage(BMessage* message, BBitmap* image, BPoint offset, BHandler* replyTo)
{
    DragMessage(message, image, B_OP_COPY, offset, replyTo);
}

void BView::DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo)
{
    if (!message || !fState->host || !dragRect.IsValid())
        return;
    // An outline of the rectangle is the drag image.
    BRect frame = dragRect.OffsetToCopy(0, 0);
    BBitmap* image = new BBitmap(frame, B_RGBA32, true);
    if (image->InitCheck() == B_OK) {
        BView* outline = new BView(frame, "outline", B_FOLLOW_NONE, 0);
        image->AddChild(outline);
        image->Lock();
        outline->SetHighColor(0, 0, 0, 255);
        // The bitmap has its own coordinates, so the outline is drawn in the rectangle moved to
        // (0, 0).
        outline->StrokeRect(frame);
        image->Unlock();
    }
    BPoint where;
    GetMouse(&where, nullptr, false);
    // The offset is where the pointer sits within the image: a pointer at (25, 32) in a rectangle
    // starting at (20, 30) gives (5, 2).
    DragMessage(message, image, B_OP_ALPHA, where - dragRect.LeftTop(), replyTo);
}

// Attaches a whole tree at its top view. Any earlier host is left first, with its detach hooks,
// and a null host stops after that.
void BView::SetHost(kit_private::ViewHost* host, BWindow* window)
{
    if (fState->host)
        DetachSubtree();
    if (!host)
        return;
    AttachSubtree(host, window);
    CallAttached();
    CallAllAttached();
    Invalidate();
}

kit_private::ViewHost* BView::Host() const
{
    return fState->host;
}

// Sets the host on every view of the subtree and reports each to the host, parent first. It calls
// no hooks; CallAttached and CallAllAttached must follow.
void BView::AttachSubtree(kit_private::ViewHost* host, BWindow* window)
{
    fState->host = host;
    fState->window = window;
    host->ViewAdded(this);
    for (size_t i = 0; i < fState->children.size(); i++)
        fState->children[i]->AttachSubtree(host, window);
}

void BView::CallAttached()
{
    if (!fState->host)
        return;
    if (!fState->attachedNotified) {
        // The flag is set before the hook so that it runs once per attachment. A child added
        // inside the hook is notified by AddChild at once, and the loop below then finds its flag
        // set and does not call its hook again.
        fState->attachedNotified = true;
        AttachedToWindow();
    }
    for (size_t i = 0; i < fState->children.size(); i++)
        fState->children[i]->CallAttached();
}

void BView::CallAllAttached()
{
    if (!fState->host)
        return;
    // Children go first, so when AllAttached runs the views below have already had theirs.
    for (size_t i = 0; i < fState->children.size(); i++)
        fState->children[i]->CallAllAttached();
    if (!fState->allAttachedNotified) {
        fState->allAttachedNotified = true;
        AllAttached();
    }
}

// Mirrors attaching: DetachedFromWindow runs from the top down and AllDetached from the bottom up,
// each only if its counterpart was called. The host is cleared last so that both hooks can still
// use it, and the flags are reset so that a later attachment notifies again.
void BView::DetachSubtree()
{
    kit_private::ViewHost* host = fState->host;
    if (!host)
        return;
    if (fState->attachedNotified)
        DetachedFromWindow();
    for (size_t i = 0; i < fState->children.size(); i++)
        fState->children[i]->DetachSubtree();
    if (fState->allAttachedNotified)
        AllDetached();
    host->ViewRemoved(this);
    fState->host = nullptr;
    fState->window = nullptr;
    fState->attachedNotified = false;
    fState->allAttachedNotified = false;
}

BPoint BView::HostOffset() const
{
    // Adds up the frame corner minus the scroll origin for this view and each ancestor. A child at
    // (10, 10) in a top view at (5, 5) scrolled to (0, 20) gets (15, -5).
    BPoint offset = fState->frame.LeftTop() - fState->origin;
    for (const BView* v = fState->parent; v; v = v->fState->parent)
        offset += v->fState->frame.LeftTop() - v->fState->origin;
    return offset;
}

BPoint BView::ConvertToHost(BPoint point) const
{
    return point + HostOffset();
}

BPoint BView::ConvertFromHost(BPoint point) const
{
    return point - HostOffset();
}

BRect BView::ConvertToHost(BRect rect) const
{
    BPoint d = HostOffset();
    return rect.OffsetByCopy(d.x, d.y);
}

BRect BView::ConvertFromHost(BRect rect) const
{
    BPoint d = HostOffset();
    return rect.OffsetByCopy(-d.x, -d.y);
}

BRect BView::VisibleHostRect() const
{
    // Starts with the view's whole bounds and cuts them by each ancestor's in turn, stopping once
    // nothing is left. An empty result comes back as a default BRect, so callers must test
    // IsValid.
    BRect r = ConvertToHost(Bounds());
    for (const BView* v = fState->parent; v && r.IsValid(); v = v->fState->parent)
        r = r & v->ConvertToHost(v->Bounds());
    return r.IsValid() ? r : BRect();
}

void BView::DrawTree(BRect updateRect)
{
    if (!fState->host || !updateRect.IsValid())
        return;
    DrawSubtree(updateRect);
}

void BView::DrawSubtree(BRect updateRect)
{
    ViewState& s = *fState;
    // Returning here skips the children too, so a hidden view hides its whole subtree.
    if (s.hideLevel > 0)
        return;
    BRect visible = VisibleHostRect() & updateRect;
    if (!visible.IsValid())
        return;
    IRect area = irect_for(visible);
    // Drawing is limited to this area while inUpdate is set, which is why the flag goes off again
    // before the children draw.
    s.inUpdate = true;
    s.updateClip = area;
    // A transparent view skips the fill and leaves what its parent has painted. The fill borrows
    // the drawing state, so that is saved and put back, and Draw finds the colours, mode and clip
    // it had set.
    if (s.viewColor != B_TRANSPARENT_COLOR) {
        DrawingState saved = s.draw;
        s.draw.mode = B_OP_COPY;
        s.draw.high = s.viewColor;
        s.draw.clip = nullptr;
        s.FillArea(area, B_SOLID_HIGH);
        s.draw = saved;
    }
    BRect local = ConvertFromHost(visible);
    if (s.flags & B_WILL_DRAW)
        Draw(local);
    s.inUpdate = false;
    // Each child gets the full updateRect and cuts it to its own visible part. Later children are
    // painted over earlier ones.
    for (size_t i = 0; i < s.children.size(); i++)
        s.children[i]->DrawSubtree(updateRect);
    // The second pass needs both flags, and the update area must be set again because it was
    // closed before the children drew.
    if ((s.flags & B_WILL_DRAW) && (s.flags & B_DRAW_ON_CHILDREN)) {
        s.inUpdate = true;
        s.updateClip = area;
        DrawAfterChildren(local);
        s.inUpdate = false;
    }
}

// Finds the deepest visible view under a point in host coordinates. Children are tried from last
// to first, the reverse of the drawing order, so the one painted on top wins; the view itself is
// the answer when no child takes the point.
BView* BView::ViewAt(BPoint hostPoint)
{
    if (fState->hideLevel > 0)
        return nullptr;
    BRect visible = VisibleHostRect();
    if (!visible.IsValid() || !irect_contains(visible, hostPoint))
        return nullptr;
    for (auto it = fState->children.rbegin(); it != fState->children.rend(); ++it)
        if (BView* found = (*it)->ViewAt(hostPoint))
            return found;
    return this;
}
