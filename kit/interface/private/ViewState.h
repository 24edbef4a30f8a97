/*
 * Holds a view's place in the tree and its drawing state, and turns drawing calls into painted
 * pixels. Each painting helper first has Prepare find the target and the clip in host pixels, then
 * paints with a Paint made from the current state, and last reports the touched area to the host.
 * When Prepare fails, nothing is painted or reported. None of the painting helpers looks at
 * Recording(), so choosing between recording and painting is up to the caller.
 */
#pragma once
// What a BView keeps: its place in the tree, its drawing state, and the
// helpers its drawing calls share.

#include <algorithm>
#include <memory>
#include <vector>

#include "Font.h"
#include "Picture.h"
#include "Region.h"
#include "View.h"
#include "private/PictureData.h"
#include "private/Raster.h"
#include "private/ViewHost.h"

namespace kit_private
{

// Where an edge goes when what it follows grows by `delta`, by one nibble of
// a resizing mode (B_FOLLOW_*).
float follow_edge(uint32 rule, float edge, float delta);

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
    // Null means no clipping, while an empty region lets nothing through. Copies of the state
    // share the region, so changing it in place shows in all of them.
    std::shared_ptr<BRegion> clip;
};

struct ViewState {
    BView* self;
    BRect frame;
    BPoint origin;
    // This and flags have no default and the constructor sets only self, so they must be assigned
    // before they are read.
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
    // In host pixels with inclusive edges, and looked at only while inUpdate is set.
    IRect updateClip = {0, 0, -1, -1};
    std::vector<BPicture*> recording;

    explicit ViewState(BView* view) : self(view) {}

    bool Recording() const { return !recording.empty(); }

    // Needs a picture in recording, so check Recording() first; the last one in the list gets the
    // operation.
    void Record(picture_op op)
    {
        BPicture* picture = recording.back();
        // Other pictures may share this data. Copying it before the change keeps the new operation
        // out of theirs.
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
        // The host is tested first because the later steps call it. No host, a hidden view or no
        // pixels all mean that the drawing is dropped.
        if (!host || self->IsHidden() || !host->GetDrawTarget(target))
            return false;
        IRect visible = irect_for(self->VisibleHostRect());
        // Edges are inclusive, so a target 640 pixels wide runs from 0 to 639.
        visible = intersect(visible, {0, 0, target->width - 1, target->height - 1});
        if (inUpdate)
            visible = intersect(visible, updateClip);
        if (visible.IsEmpty())
            return false;
        clip->clear();
        if (draw.clip) {
            for (int32 i = 0; i < draw.clip->CountRects(); i++) {
                // The region is in the view's coordinates, so each rectangle is converted before
                // it is cut to what is visible.
                IRect r = intersect(irect_for(self->ConvertToHost(draw.clip->RectAt(i))), visible);
                if (!r.IsEmpty())
                    clip->push_back(r);
            }
            if (clip->empty())
                return false;
        } else {
            clip->push_back(visible);
        }
        // The clip has at least one rectangle here. Bounds is the box around them all: 0 to 9 and
        // 20 to 29 across give 0 to 29, including the gap between.
        IRect b = (*clip)[0];
        for (const IRect& r : *clip)
            b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
                 std::max(b.bottom, r.bottom)};
        *bounds = b;
        return true;
    }

    // Call it only after Prepare succeeded, as it uses host unchecked. The area is cut to the
    // bounds and not to each clip rectangle, so it may cover more than was painted.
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
        // An empty area returns before the host is asked for its pixels.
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
        // One Prepare and one Paint serve all the areas, while each is reported by itself, so the
        // gaps between them are not.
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
        // The mask is made for the clip's bounds; when there is none, nothing is painted or
        // reported.
        if (!render_shape(shape, bounds, &mask))
            return;
        paint_area(target, clip, mask.box, MakePaint(p), &mask);
        Reported(mask.box, bounds);
    }

    BPoint HostPixel(BPoint p) const { return self->ConvertToHost(p); }
};

} // namespace kit_private
