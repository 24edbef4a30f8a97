/*
 * Keeps an area of whole pixels as a list of boxes with inclusive edges that never overlap.
 * Include first cuts the new box out of the old ones and then appends it, so ExcludeBox does the
 * work for adding, removing and comparing alike. How an area is split depends on the order of the
 * calls.
 */
#include "Region.h"

#include <cmath>
#include <cstdio>

BRegion::BRegion() = default;

BRegion::BRegion(BRect rect)
{
    Set(rect);
}

BRegion::Box BRegion::BoxFor(BRect rect)
{
    // Floor rather than a cast, so that negative edges go down too: -0.5 becomes -1, not 0.
    return {(int32)std::floor(rect.left), (int32)std::floor(rect.top),
            (int32)std::floor(rect.right), (int32)std::floor(rect.bottom)};
}

void BRegion::Set(BRect rect)
{
    fBoxes.clear();
    Include(rect);
}

void BRegion::MakeEmpty()
{
    fBoxes.clear();
}

// The smallest rectangle around all the boxes, or a default BRect for an empty region.
BRect BRegion::Frame() const
{
    if (fBoxes.empty())
        return BRect();
    Box f = fBoxes[0];
    for (const Box& b : fBoxes) {
        f.left = std::min(f.left, b.left);
        f.top = std::min(f.top, b.top);
        f.right = std::max(f.right, b.right);
        f.bottom = std::max(f.bottom, b.bottom);
    }
    return BRect(f.left, f.top, f.right, f.bottom);
}

int32 BRegion::CountRects() const
{
    return (int32)fBoxes.size();
}

BRect BRegion::RectAt(int32 index) const
{
    if (index < 0 || index >= (int32)fBoxes.size())
        return BRect();
    const Box& b = fBoxes[index];
    return BRect(b.left, b.top, b.right, b.bottom);
}

bool BRegion::Intersects(BRect rect) const
{
    if (!rect.IsValid())
        return false;
    Box r = BoxFor(rect);
    for (const Box& b : fBoxes)
        if (b.left <= r.right && r.left <= b.right && b.top <= r.bottom && r.top <= b.bottom)
            return true;
    return false;
}

bool BRegion::Contains(BPoint point) const
{
    int32 x = (int32)std::floor(point.x), y = (int32)std::floor(point.y);
    for (const Box& b : fBoxes)
        if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom)
            return true;
    return false;
}

// Cuts 3,3,5,5 out of 0,0,9,9 into 0,0,9,2 above, 0,6,9,9 below, 0,3,2,5 left and 6,3,9,5 right.
// The side pieces are limited to the rows of the cut, so the pieces don't overlap.
void BRegion::ExcludeBox(const Box& cut)
{
    std::vector<Box> out;
    out.reserve(fBoxes.size() + 4);
    for (const Box& b : fBoxes) {
        if (b.left > cut.right || cut.left > b.right || b.top > cut.bottom || cut.top > b.bottom) {
            out.push_back(b);
            continue;
        }
        // Up to four pieces: the bands above and below, then left and right of the cut.
        if (b.top < cut.top)
            out.push_back({b.left, b.top, b.right, cut.top - 1});
        if (b.bottom > cut.bottom)
            out.push_back({b.left, cut.bottom + 1, b.right, b.bottom});
        int32 top = std::max(b.top, cut.top), bottom = std::min(b.bottom, cut.bottom);
        if (b.left < cut.left)
            out.push_back({b.left, top, cut.left - 1, bottom});
        if (b.right > cut.right)
            out.push_back({cut.right + 1, top, b.right, bottom});
    }
    fBoxes.swap(out);
}

void BRegion::Include(BRect rect)
{
    if (!rect.IsValid())
        return;
    Box box = BoxFor(rect);
    ExcludeBox(box);
    fBoxes.push_back(box);
}

void BRegion::Include(const BRegion* region)
{
    // Including itself would change nothing, and the loop would walk a list that ExcludeBox
    // replaces.
    if (!region || region == this)
        return;
    for (const Box& b : region->fBoxes) {
        ExcludeBox(b);
        fBoxes.push_back(b);
    }
}

void BRegion::Exclude(BRect rect)
{
    if (rect.IsValid())
        ExcludeBox(BoxFor(rect));
}

void BRegion::Exclude(const BRegion* region)
{
    if (!region)
        return;
    // Handled apart for the same reason: the loop below must not walk its own list.
    if (region == this) {
        fBoxes.clear();
        return;
    }
    for (const Box& b : region->fBoxes)
        ExcludeBox(b);
}

void BRegion::IntersectWith(const BRegion* region)
{
    if (!region || region == this)
        return;
    std::vector<Box> out;
    for (const Box& a : fBoxes)
        for (const Box& b : region->fBoxes) {
            // Overlaps of boxes from two lists that are each free of overlap don't overlap either,
            // so the results need no cutting.
            Box i = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
            if (i.left <= i.right && i.top <= i.bottom)
                out.push_back(i);
        }
    fBoxes.swap(out);
}

void BRegion::OffsetBy(int32 dx, int32 dy)
{
    for (Box& b : fBoxes) {
        b.left += dx;
        b.right += dx;
        b.top += dy;
        b.bottom += dy;
    }
}

// Compares areas, not lists, as equal areas may be split differently. Both differences must be
// empty; one alone would also accept a region that lies inside the other.
bool BRegion::operator==(const BRegion& region) const
{
    BRegion a(*this), b(region);
    a.Exclude(&region);
    b.Exclude(this);
    return a.fBoxes.empty() && b.fBoxes.empty();
}

void BRegion::PrintToStream() const
{
    std::printf("BRegion(%d rects)\n", (int)fBoxes.size());
    for (const Box& b : fBoxes)
        std::printf("  (%d, %d, %d, %d)\n", (int)b.left, (int)b.top, (int)b.right, (int)b.bottom);
}
