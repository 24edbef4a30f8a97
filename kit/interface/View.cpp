#include "View.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "Message.h"
#include "Picture.h"
#include "Region.h"
#include "ScrollBar.h"
#include "Window.h"
#include "interface/private/PictureData.h"
#include "interface/private/Raster.h"
#include "interface/private/ViewHost.h"

using kit_private::DrawTarget;
using kit_private::intersect;
using kit_private::irect_for;
using kit_private::IRect;
using kit_private::Mask;
using kit_private::Paint;

namespace kit_private {

struct DrawingState {
    rgb_color high = {0, 0, 0, 255};
    rgb_color low = {255, 255, 255, 255};
    drawing_mode mode = B_OP_COPY;
    source_alpha srcAlpha = B_PIXEL_ALPHA;
    alpha_function alphaFunc = B_ALPHA_OVERLAY;
    float penSize = 1;
    BPoint pen;
    cap_mode cap = B_BUTT_CAP;
    join_mode join = B_MITER_JOIN;
    BFont font;
    std::shared_ptr<BRegion> clip;
};

struct ViewState {
    BView* self;
    BRect frame;
    BPoint origin;
    uint32 resizingMode;
    uint32 flags;
    BView* parent = nullptr;
    std::vector<BView*> children;
    ViewHost* host = nullptr;
    BWindow* window = nullptr;
    int32 hideLevel = 0;
    bool attachedNotified = false;
    bool allAttachedNotified = false;
    rgb_color viewColor = {255, 255, 255, 255};
    DrawingState draw;
    std::vector<DrawingState> stack;
    bool inUpdate = false;
    IRect updateClip = {0, 0, -1, -1};
    std::vector<BPicture*> recording;

    explicit ViewState(BView* view) : self(view) {}

    bool Recording() const { return !recording.empty(); }

    void Record(picture_op op)
    {
        BPicture* picture = recording.back();
        if (picture->fData.use_count() > 1)
            picture->fData = std::make_shared<PictureData>(*picture->fData);
        picture->fData->ops.push_back(std::move(op));
    }

    Paint MakePaint(const pattern& p) const
    {
        Paint paint;
        paint.mode = draw.mode;
        paint.srcAlpha = draw.srcAlpha;
        paint.alphaFunc = draw.alphaFunc;
        paint.high = draw.high;
        paint.low = draw.low;
        paint.pat = p;
        return paint;
    }

    // The target and the pixels this view may touch now.
    bool Prepare(DrawTarget* target, std::vector<IRect>* clip, IRect* bounds)
    {
        if (!host || self->IsHidden() || !host->GetDrawTarget(target))
            return false;
        IRect visible = irect_for(self->VisibleHostRect());
        visible = intersect(visible, {0, 0, target->width - 1, target->height - 1});
        if (inUpdate)
            visible = intersect(visible, updateClip);
        if (visible.IsEmpty())
            return false;
        clip->clear();
        if (draw.clip) {
            for (int32 i = 0; i < draw.clip->CountRects(); i++) {
                IRect r = intersect(irect_for(self->ConvertToHost(draw.clip->RectAt(i))), visible);
                if (!r.IsEmpty())
                    clip->push_back(r);
            }
            if (clip->empty())
                return false;
        } else {
            clip->push_back(visible);
        }
        IRect b = (*clip)[0];
        for (const IRect& r : *clip)
            b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
                 std::max(b.bottom, r.bottom)};
        *bounds = b;
        return true;
    }

    void Reported(IRect area, IRect bounds)
    {
        IRect r = intersect(area, bounds);
        if (!r.IsEmpty())
            host->Drew(BRect(r.left, r.top, r.right, r.bottom));
    }

    void FillArea(IRect area, const pattern& p)
    {
        DrawTarget target;
        std::vector<IRect> clip;
        IRect bounds;
        if (area.IsEmpty() || !Prepare(&target, &clip, &bounds))
            return;
        paint_area(target, clip, area, MakePaint(p), nullptr);
        Reported(area, bounds);
    }

    void FillAreas(const std::vector<IRect>& areas, const pattern& p)
    {
        DrawTarget target;
        std::vector<IRect> clip;
        IRect bounds;
        if (!Prepare(&target, &clip, &bounds))
            return;
        Paint paint = MakePaint(p);
        for (const IRect& a : areas) {
            if (a.IsEmpty())
                continue;
            paint_area(target, clip, a, paint, nullptr);
            Reported(a, bounds);
        }
    }

    void PaintShape(const Shape& shape, const pattern& p)
    {
        DrawTarget target;
        std::vector<IRect> clip;
        IRect bounds;
        if (!Prepare(&target, &clip, &bounds))
            return;
        Mask mask;
        if (!render_shape(shape, bounds, &mask))
            return;
        paint_area(target, clip, mask.box, MakePaint(p), &mask);
        Reported(mask.box, bounds);
    }

    BPoint HostPixel(BPoint p) const { return self->ConvertToHost(p); }
};

} // namespace kit_private

using kit_private::DrawingState;
using kit_private::ViewState;

namespace {

int32 pen_pixels(float size)
{
    return std::max(1, (int32)std::lround(size));
}

// An axis-aligned band of a pen of n pixels centred on pixel row or column c.
void band(int32 c, int32 n, int32* first, int32* last)
{
    *first = c - (n - 1) / 2;
    *last = *first + n - 1;
}

bool irect_contains(BRect rect, BPoint p)
{
    IRect r = kit_private::irect_for(rect);
    int32 x = (int32)std::floor(p.x), y = (int32)std::floor(p.y);
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

float follow(uint32 rule, float edge, float delta)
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

} // namespace

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name), fState(new ViewState(this))
{
    fState->frame = frame;
    fState->resizingMode = resizingMode;
    fState->flags = flags;
}

BView::~BView()
{
    if (fState->parent)
        fState->parent->RemoveChild(this);
    else if (fState->host)
        DetachSubtree();
    std::vector<BView*> children;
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
    BHandler::MessageReceived(message);
}

void BView::TargetedByScrollView(BScrollView*) {}

void BView::AddChild(BView* child, BView* before)
{
    if (!child || child == this || child->fState->parent || child->fState->host)
        return;
    auto& children = fState->children;
    auto at = std::find(children.begin(), children.end(), before);
    children.insert(at, child);
    child->fState->parent = this;
    if (fState->host) {
        child->AttachSubtree(fState->host, fState->window);
        child->CallAttached();
        child->CallAllAttached();
        child->Invalidate();
    }
}

bool BView::RemoveChild(BView* child)
{
    if (!child || child->fState->parent != this)
        return false;
    if (fState->host) {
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

BRect BView::Bounds() const
{
    BRect f = fState->frame;
    return f.OffsetToCopy(fState->origin);
}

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
    ResizeBy(width - fState->frame.Width(), height - fState->frame.Height());
}

void BView::ResizeBy(float dx, float dy)
{
    if (dx == 0 && dy == 0)
        return;
    BRect& f = fState->frame;
    if (fState->parent)
        fState->parent->InvalidateHost(f);
    else
        Invalidate();
    f.right += dx;
    f.bottom += dy;
    for (size_t i = 0; i < fState->children.size(); i++)
        fState->children[i]->ParentResized(dx, dy);
    if (fState->parent)
        fState->parent->InvalidateHost(f);
    else
        Invalidate();
    if (fState->host && (fState->flags & B_FRAME_EVENTS))
        FrameResized(f.Width(), f.Height());
}

void BView::ParentResized(float dx, float dy)
{
    uint32 mode = fState->resizingMode;
    BRect f = fState->frame;
    float left = follow(mode & 0xf, f.left, dx);
    float right = follow((mode >> 4) & 0xf, f.right, dx);
    float top = follow((mode >> 8) & 0xf, f.top, dy);
    float bottom = follow((mode >> 12) & 0xf, f.bottom, dy);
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
    if (fState->hideLevel <= 0)
        return;
    if (--fState->hideLevel == 0)
        Invalidate();
}

void BView::Hide()
{
    if (fState->hideLevel == 0 && fState->parent)
        fState->parent->InvalidateHost(fState->frame);
    fState->hideLevel++;
}

bool BView::IsHidden() const
{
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
        fState->Record([srcAlpha, alphaFunc](BView* v, BPoint) { v->SetBlendingMode(srcAlpha, alphaFunc); });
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
    if (fState->Recording())
        fState->Record([point](BView* v, BPoint o) { v->MovePenTo(point + o); });
}

void BView::MovePenTo(float x, float y)
{
    MovePenTo(BPoint(x, y));
}

void BView::MovePenBy(float dx, float dy)
{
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
        fState->Record([lineCap, lineJoin](BView* v, BPoint) { v->SetLineMode(lineCap, lineJoin); });
}

cap_mode BView::LineCapMode() const
{
    return fState->draw.cap;
}

join_mode BView::LineJoinMode() const
{
    return fState->draw.join;
}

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
    fState->draw.clip = region ? std::make_shared<BRegion>(*region) : nullptr;
}

void BView::GetClippingRegion(BRegion* region) const
{
    if (!region)
        return;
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
    if (fState->stack.empty())
        return;
    fState->draw = fState->stack.back();
    fState->stack.pop_back();
}

void BView::StrokeLine(BPoint toPoint, const pattern& p)
{
    StrokeLine(fState->draw.pen, toPoint, p);
}

void BView::StrokeLine(BPoint from, BPoint to, const pattern& p)
{
    ViewState& s = *fState;
    s.draw.pen = to;
    if (s.Recording()) {
        s.Record([from, to, p](BView* v, BPoint o) { v->StrokeLine(from + o, to + o, p); });
        return;
    }
    BPoint a = s.HostPixel(from), b = s.HostPixel(to);
    int32 x0 = (int32)std::floor(a.x), y0 = (int32)std::floor(a.y);
    int32 x1 = (int32)std::floor(b.x), y1 = (int32)std::floor(b.y);
    int32 n = pen_pixels(s.draw.penSize);
    if (x0 == x1 || y0 == y1) {
        IRect r;
        if (y0 == y1) {
            band(y0, n, &r.top, &r.bottom);
            r.left = std::min(x0, x1);
            r.right = std::max(x0, x1);
        } else {
            band(x0, n, &r.left, &r.right);
            r.top = std::min(y0, y1);
            r.bottom = std::max(y0, y1);
        }
        s.FillArea(r, p);
        return;
    }
    if (n == 1) {
        DrawTarget target;
        std::vector<IRect> clip;
        IRect bounds;
        if (!s.Prepare(&target, &clip, &bounds))
            return;
        Mask mask;
        if (!kit_private::render_thin_line(x0, y0, x1, y1, bounds, &mask))
            return;
        paint_area(target, clip, mask.box, s.MakePaint(p), &mask);
        s.Reported(mask.box, bounds);
        return;
    }
    kit_private::Shape shape;
    shape.kind = kit_private::SHAPE_LINE;
    shape.fill = false;
    shape.penSize = (float)n;
    shape.cap = s.draw.cap;
    shape.join = s.draw.join;
    shape.points = {BPoint(x0, y0), BPoint(x1, y1)};
    s.PaintShape(shape, p);
}

void BView::StrokeRect(BRect rect, const pattern& p)
{
    ViewState& s = *fState;
    if (s.Recording()) {
        s.Record([rect, p](BView* v, BPoint o) { v->StrokeRect(rect.OffsetByCopy(o), p); });
        return;
    }
    if (!rect.IsValid())
        return;
    IRect r = irect_for(ConvertToHost(rect));
    int32 n = pen_pixels(s.draw.penSize);
    IRect top, bottom, left, right;
    band(r.top, n, &top.top, &top.bottom);
    band(r.bottom, n, &bottom.top, &bottom.bottom);
    band(r.left, n, &left.left, &left.right);
    band(r.right, n, &right.left, &right.right);
    IRect outer = {left.left, top.top, right.right, bottom.bottom};
    // The four bands do not overlap, so modes that are not idempotent touch
    // every pixel once; a rectangle thinner than the pen is filled.
    if (bottom.top <= top.bottom + 1 || right.left <= left.right + 1) {
        s.FillArea(outer, p);
        return;
    }
    top.left = bottom.left = outer.left;
    top.right = bottom.right = outer.right;
    left.top = right.top = top.bottom + 1;
    left.bottom = right.bottom = bottom.top - 1;
    s.FillAreas({top, bottom, left, right}, p);
}

void BView::FillRect(BRect rect, const pattern& p)
{
    ViewState& s = *fState;
    if (s.Recording()) {
        s.Record([rect, p](BView* v, BPoint o) { v->FillRect(rect.OffsetByCopy(o), p); });
        return;
    }
    if (!rect.IsValid())
        return;
    s.FillArea(irect_for(ConvertToHost(rect)), p);
}

void BView::FillRegion(BRegion* region, const pattern& p)
{
    if (!region)
        return;
    ViewState& s = *fState;
    if (s.Recording()) {
        BRegion copy(*region);
        s.Record([copy, p](BView* v, BPoint o) {
            BRegion moved(copy);
            moved.OffsetBy((int32)std::floor(o.x), (int32)std::floor(o.y));
            v->FillRegion(&moved, p);
        });
        return;
    }
    std::vector<IRect> areas;
    for (int32 i = 0; i < region->CountRects(); i++)
        areas.push_back(irect_for(ConvertToHost(region->RectAt(i))));
    s.FillAreas(areas, p);
}

namespace {

kit_private::Shape box_shape(const BView* view, kit_private::shape_kind kind, BRect rect, bool fill,
                             float penSize)
{
    kit_private::Shape shape;
    shape.kind = kind;
    shape.fill = fill;
    shape.penSize = (float)pen_pixels(penSize);
    shape.box = irect_for(view->ConvertToHost(rect));
    return shape;
}

} // namespace

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p)
{
    ViewState& s = *fState;
    if (s.Recording()) {
        s.Record([=](BView* v, BPoint o) { v->StrokeRoundRect(rect.OffsetByCopy(o), xRadius, yRadius, p); });
        return;
    }
    if (!rect.IsValid())
        return;
    kit_private::Shape shape = box_shape(this, kit_private::SHAPE_ROUND_RECT, rect, false, s.draw.penSize);
    shape.xRadius = xRadius;
    shape.yRadius = yRadius;
    s.PaintShape(shape, p);
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p)
{
    ViewState& s = *fState;
    if (s.Recording()) {
        s.Record([=](BView* v, BPoint o) { v->FillRoundRect(rect.OffsetByCopy(o), xRadius, yRadius, p); });
        return;
    }
    if (!rect.IsValid())
        return;
    kit_private::Shape shape = box_shape(this, kit_private::SHAPE_ROUND_RECT, rect, true, s.draw.penSize);
    shape.xRadius = xRadius;
    shape.yRadius = yRadius;
    s.PaintShape(shape, p);
}

void BView::StrokeEllipse(BRect rect, const pattern& p)
{
    ViewState& s = *fState;
    if (s.Recording()) {
        s.Record([=](BView* v, BPoint o) { v->StrokeEllipse(rect.OffsetByCopy(o), p); });
        return;
    }
    if (rect.IsValid())
        s.PaintShape(box_shape(this, kit_private::SHAPE_ELLIPSE, rect, false, s.draw.penSize), p);
}

void BView::StrokeEllipse(BPoint center, float xRadius, float yRadius, const pattern& p)
{
    StrokeEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), p);
}

void BView::FillEllipse(BRect rect, const pattern& p)
{
    ViewState& s = *fState;
    if (s.Recording()) {
        s.Record([=](BView* v, BPoint o) { v->FillEllipse(rect.OffsetByCopy(o), p); });
        return;
    }
    if (rect.IsValid())
        s.PaintShape(box_shape(this, kit_private::SHAPE_ELLIPSE, rect, true, s.draw.penSize), p);
}

void BView::FillEllipse(BPoint center, float xRadius, float yRadius, const pattern& p)
{
    FillEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), p);
}

void BView::StrokeArc(BRect rect, float startAngle, float arcAngle, const pattern& p)
{
    ViewState& s = *fState;
    if (s.Recording()) {
        s.Record([=](BView* v, BPoint o) { v->StrokeArc(rect.OffsetByCopy(o), startAngle, arcAngle, p); });
        return;
    }
    if (!rect.IsValid())
        return;
    kit_private::Shape shape = box_shape(this, kit_private::SHAPE_ARC, rect, false, s.draw.penSize);
    shape.startAngle = startAngle;
    shape.arcAngle = arcAngle;
    s.PaintShape(shape, p);
}

void BView::FillArc(BRect rect, float startAngle, float arcAngle, const pattern& p)
{
    ViewState& s = *fState;
    if (s.Recording()) {
        s.Record([=](BView* v, BPoint o) { v->FillArc(rect.OffsetByCopy(o), startAngle, arcAngle, p); });
        return;
    }
    if (!rect.IsValid())
        return;
    kit_private::Shape shape = box_shape(this, kit_private::SHAPE_ARC, rect, true, s.draw.penSize);
    shape.startAngle = startAngle;
    shape.arcAngle = arcAngle;
    s.PaintShape(shape, p);
}

void BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p)
{
    ViewState& s = *fState;
    if (s.Recording()) {
        s.Record([=](BView* v, BPoint o) { v->StrokeTriangle(p1 + o, p2 + o, p3 + o, p); });
        return;
    }
    kit_private::Shape shape;
    shape.kind = kit_private::SHAPE_POLYGON;
    shape.fill = false;
    shape.penSize = (float)pen_pixels(s.draw.penSize);
    shape.join = s.draw.join;
    for (BPoint q : {p1, p2, p3}) {
        BPoint h = s.HostPixel(q);
        shape.points.push_back(BPoint(std::floor(h.x), std::floor(h.y)));
    }
    s.PaintShape(shape, p);
}

void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p)
{
    ViewState& s = *fState;
    if (s.Recording()) {
        s.Record([=](BView* v, BPoint o) { v->FillTriangle(p1 + o, p2 + o, p3 + o, p); });
        return;
    }
    kit_private::Shape shape;
    shape.kind = kit_private::SHAPE_POLYGON;
    shape.fill = true;
    for (BPoint q : {p1, p2, p3}) {
        BPoint h = s.HostPixel(q);
        shape.points.push_back(BPoint(std::floor(h.x), std::floor(h.y)));
    }
    s.PaintShape(shape, p);
}

void BView::InvertRect(BRect rect)
{
    drawing_mode old = fState->draw.mode;
    SetDrawingMode(B_OP_INVERT);
    FillRect(rect);
    SetDrawingMode(old);
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
    DrawBitmap(bitmap, fState->draw.pen);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
    if (bitmap)
        DrawBitmapCommon(bitmap, bitmap->Bounds(), bitmap->Bounds().OffsetToCopy(where));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect destRect)
{
    if (bitmap)
        DrawBitmapCommon(bitmap, bitmap->Bounds(), destRect);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect destRect)
{
    DrawBitmapCommon(bitmap, srcRect, destRect);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap)
{
    DrawBitmap(bitmap);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where)
{
    DrawBitmap(bitmap, where);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect destRect)
{
    DrawBitmap(bitmap, destRect);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect srcRect, BRect destRect)
{
    DrawBitmap(bitmap, srcRect, destRect);
}

void BView::DrawBitmapCommon(const BBitmap* bitmap, BRect srcRect, BRect destRect)
{
    ViewState& s = *fState;
    if (!bitmap || bitmap->InitCheck() != B_OK || !srcRect.IsValid() || !destRect.IsValid())
        return;
    if (s.Recording()) {
        // The picture keeps its own copy: callers may delete the bitmap after recording.
        std::shared_ptr<BBitmap> copy = std::make_shared<BBitmap>(bitmap);
        s.Record([copy, srcRect, destRect](BView* v, BPoint o) {
            v->DrawBitmap(copy.get(), srcRect, destRect.OffsetByCopy(o));
        });
        return;
    }
    DrawTarget target;
    std::vector<IRect> clip;
    IRect bounds;
    if (!bitmap->Bits() || !s.Prepare(&target, &clip, &bounds))
        return;
    BRect b = bitmap->Bounds();
    kit_private::SourceImage source;
    source.bits = bitmap->Bits();
    source.bytesPerRow = bitmap->BytesPerRow();
    source.width = (int32)(std::floor(b.right) - std::floor(b.left) + 1);
    source.height = (int32)(std::floor(b.bottom) - std::floor(b.top) + 1);
    source.space = bitmap->ColorSpace();
    IRect src = irect_for(srcRect.OffsetByCopy(-std::floor(b.left), -std::floor(b.top)));
    IRect dst = irect_for(ConvertToHost(destRect));
    kit_private::blit(target, clip, source, src, dst, s.MakePaint(B_SOLID_HIGH));
    s.Reported(dst, bounds);
}

void BView::DrawString(const char* string)
{
    DrawString(string, string ? (int32)std::strlen(string) : 0, fState->draw.pen);
}

void BView::DrawString(const char* string, BPoint where)
{
    DrawString(string, string ? (int32)std::strlen(string) : 0, where);
}

void BView::DrawString(const char* string, int32 length)
{
    DrawString(string, length, fState->draw.pen);
}

void BView::DrawString(const char* string, int32 length, BPoint where)
{
    ViewState& s = *fState;
    if (!string || length <= 0)
        return;
    int32 n = (int32)strnlen(string, length);
    s.draw.pen = BPoint(where.x + StringWidth(string, n), where.y);
    if (s.Recording()) {
        std::string text(string, n);
        s.Record([text, where](BView* v, BPoint o) { v->DrawString(text.c_str(), where + o); });
        return;
    }
    DrawTarget target;
    std::vector<IRect> clip;
    IRect bounds;
    if (!s.Prepare(&target, &clip, &bounds))
        return;
    kit_private::TextStyle style;
    style.size = s.draw.font.Size();
    style.bold = (s.draw.font.Face() & B_BOLD_FACE) != 0;
    style.fixed = s.draw.font.IsFixed();
    BPoint h = s.HostPixel(where);
    Mask mask;
    if (!kit_private::render_text(string, n, style, h.x, h.y, bounds, &mask))
        return;
    paint_area(target, clip, mask.box, s.MakePaint(B_SOLID_HIGH), &mask);
    s.Reported(mask.box, bounds);
}

void BView::DrawChar(char c)
{
    DrawString(&c, 1);
}

void BView::DrawChar(char c, BPoint where)
{
    DrawString(&c, 1, where);
}

void BView::BeginPicture(BPicture* picture)
{
    if (!picture)
        return;
    picture->fData = std::make_shared<kit_private::PictureData>();
    fState->recording.push_back(picture);
}

void BView::AppendToPicture(BPicture* picture)
{
    if (picture)
        fState->recording.push_back(picture);
}

BPicture* BView::EndPicture()
{
    if (fState->recording.empty())
        return nullptr;
    BPicture* picture = fState->recording.back();
    fState->recording.pop_back();
    return picture;
}

void BView::DrawPicture(const BPicture* picture)
{
    DrawPicture(picture, fState->draw.pen);
}

void BView::DrawPicture(const BPicture* picture, BPoint where)
{
    if (!picture)
        return;
    // Keep the calls alive even if replaying them records into the same picture.
    std::shared_ptr<kit_private::PictureData> data = picture->fData;
    PushState();
    for (const kit_private::picture_op& op : data->ops)
        op(this, where);
    PopState();
}

void BView::DrawPictureAsync(const BPicture* picture)
{
    DrawPicture(picture);
}

void BView::DrawPictureAsync(const BPicture* picture, BPoint where)
{
    DrawPicture(picture, where);
}

status_t BView::SetViewOverlay(const BBitmap* overlay, BRect srcRect, BRect destRect,
                               rgb_color* colorKey, uint32, uint32 options)
{
    if (!overlay || !colorKey)
        return B_BAD_VALUE;
    if (!fState->host)
        return B_NO_INIT;
    return fState->host->SetViewOverlay(this, overlay, srcRect, ConvertToHost(destRect), colorKey,
                                        options);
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
        outline->StrokeRect(frame);
        image->Unlock();
    }
    BPoint where;
    GetMouse(&where, nullptr, false);
    DragMessage(message, image, B_OP_ALPHA, where - dragRect.LeftTop(), replyTo);
}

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
    for (size_t i = 0; i < fState->children.size(); i++)
        fState->children[i]->CallAllAttached();
    if (!fState->allAttachedNotified) {
        fState->allAttachedNotified = true;
        AllAttached();
    }
}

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
    if (s.hideLevel > 0)
        return;
    BRect visible = VisibleHostRect() & updateRect;
    if (!visible.IsValid())
        return;
    IRect area = irect_for(visible);
    s.inUpdate = true;
    s.updateClip = area;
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
    for (size_t i = 0; i < s.children.size(); i++)
        s.children[i]->DrawSubtree(updateRect);
    if ((s.flags & B_WILL_DRAW) && (s.flags & B_DRAW_ON_CHILDREN)) {
        s.inUpdate = true;
        s.updateClip = area;
        DrawAfterChildren(local);
        s.inUpdate = false;
    }
}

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
