// BView's drawing calls: each is recorded into the picture being made, or
// rasterised into the host's target clipped to the view.

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Picture.h"
#include "Region.h"
#include "View.h"
#include "private/ViewState.h"

using kit_private::DrawTarget;
using kit_private::IRect;
using kit_private::irect_for;
using kit_private::Mask;
using kit_private::ViewState;

namespace
{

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

} // namespace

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

namespace
{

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
        s.Record([=](BView* v, BPoint o) {
            v->StrokeRoundRect(rect.OffsetByCopy(o), xRadius, yRadius, p);
        });
        return;
    }
    if (!rect.IsValid())
        return;
    kit_private::Shape shape =
        box_shape(this, kit_private::SHAPE_ROUND_RECT, rect, false, s.draw.penSize);
    shape.xRadius = xRadius;
    shape.yRadius = yRadius;
    s.PaintShape(shape, p);
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p)
{
    ViewState& s = *fState;
    if (s.Recording()) {
        s.Record([=](BView* v, BPoint o) {
            v->FillRoundRect(rect.OffsetByCopy(o), xRadius, yRadius, p);
        });
        return;
    }
    if (!rect.IsValid())
        return;
    kit_private::Shape shape =
        box_shape(this, kit_private::SHAPE_ROUND_RECT, rect, true, s.draw.penSize);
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
    StrokeEllipse(
        BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), p);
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
    FillEllipse(
        BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), p);
}

void BView::StrokeArc(BRect rect, float startAngle, float arcAngle, const pattern& p)
{
    ViewState& s = *fState;
    if (s.Recording()) {
        s.Record([=](BView* v, BPoint o) {
            v->StrokeArc(rect.OffsetByCopy(o), startAngle, arcAngle, p);
        });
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
        s.Record(
            [=](BView* v, BPoint o) { v->FillArc(rect.OffsetByCopy(o), startAngle, arcAngle, p); });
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
    source.width = kit_private::pixel_width(bitmap);
    source.height = kit_private::pixel_height(bitmap);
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
