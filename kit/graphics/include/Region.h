#pragma once
// A set of pixels, kept as non-overlapping rectangles with inclusive integer
// edges. A BRect joins a region as the pixels it covers: columns floor(left)
// to floor(right), rows floor(top) to floor(bottom).

#include <vector>

#include "Rect.h"

class BRegion
{
public:
    BRegion();
    BRegion(const BRegion& region) = default;
    explicit BRegion(BRect rect);
    BRegion& operator=(const BRegion& region) = default;

    void Set(BRect rect);
    void MakeEmpty();

    // The bounding rectangle; invalid when the region is empty.
    BRect Frame() const;
    int32 CountRects() const;
    BRect RectAt(int32 index) const;

    bool Intersects(BRect rect) const;
    bool Contains(BPoint point) const;

    void Include(BRect rect);
    void Include(const BRegion* region);
    void Exclude(BRect rect);
    void Exclude(const BRegion* region);
    void IntersectWith(const BRegion* region);
    void OffsetBy(int32 dx, int32 dy);

    bool operator==(const BRegion& region) const;

    void PrintToStream() const;

private:
    struct Box {
        int32 left, top, right, bottom;
    };
    static Box BoxFor(BRect rect);
    void ExcludeBox(const Box& cut);

    std::vector<Box> fBoxes;
};
