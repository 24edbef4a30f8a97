/*
 * Stores four float edges and does the geometry on them by value. No constructor or setter sorts
 * the edges, so a rectangle may be inverted; IsValid tells, and code that takes the result of an
 * intersection or an inset should ask it. The methods ending in Copy work on a copy, the others
 * change the rectangle and return it for chaining.
 */
#pragma once
// A rectangle with inclusive edges: (0, 0, 319, 239) covers 320 x 240 pixels.

#include <algorithm>
#include <cmath>

#include "Point.h"

class BRect {
public:
    float left;
    float top;
    float right;
    float bottom;

    // The default rectangle is invalid: (0, 0, -1, -1).
    constexpr BRect() : left(0), top(0), right(-1), bottom(-1) {}
    constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    constexpr BRect(BPoint leftTop, BPoint rightBottom)
        : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}
    // Width and height are distances between edges, not pixel counts: a width of 9 from left 0
    // gives right 9, which is ten columns.
    constexpr BRect(BPoint leftTop, float width, float height)
        : left(leftTop.x), top(leftTop.y), right(leftTop.x + width), bottom(leftTop.y + height) {}

    void Set(float l, float t, float r, float b) { left = l; top = t; right = r; bottom = b; }

    constexpr BPoint LeftTop() const { return BPoint(left, top); }
    constexpr BPoint RightBottom() const { return BPoint(right, bottom); }
    constexpr BPoint LeftBottom() const { return BPoint(left, bottom); }
    constexpr BPoint RightTop() const { return BPoint(right, top); }

    constexpr float Width() const { return right - left; }
    constexpr float Height() const { return bottom - top; }
    // Rounds a fractional distance up, so edges 0 and 9.5 give 10.
    int32 IntegerWidth() const { return (int32)std::ceil(right - left); }
    int32 IntegerHeight() const { return (int32)std::ceil(bottom - top); }
    // Equal edges are valid, since they still cover one pixel.
    constexpr bool IsValid() const { return left <= right && top <= bottom; }

    // Insetting by more than half the size inverts the rectangle; negative values enlarge it.
    BRect& InsetBy(float dx, float dy) { left += dx; right -= dx; top += dy; bottom -= dy; return *this; }
    BRect& InsetBy(BPoint d) { return InsetBy(d.x, d.y); }
    BRect& OffsetBy(float dx, float dy) { left += dx; right += dx; top += dy; bottom += dy; return *this; }
    BRect& OffsetBy(BPoint d) { return OffsetBy(d.x, d.y); }
    // The far edges move first because their shift is worked out from the old left and top.
    BRect& OffsetTo(float x, float y) { right += x - left; bottom += y - top; left = x; top = y; return *this; }
    BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
    BRect InsetByCopy(float dx, float dy) const { BRect r(*this); return r.InsetBy(dx, dy); }
    BRect OffsetByCopy(float dx, float dy) const { BRect r(*this); return r.OffsetBy(dx, dy); }
    BRect OffsetByCopy(BPoint d) const { return OffsetByCopy(d.x, d.y); }
    BRect OffsetToCopy(float x, float y) const { BRect r(*this); return r.OffsetTo(x, y); }
    BRect OffsetToCopy(BPoint p) const { return OffsetToCopy(p.x, p.y); }

    constexpr bool Contains(BPoint p) const {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
    constexpr bool Contains(BRect r) const {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    constexpr bool Intersects(BRect r) const {
        return IsValid() && r.IsValid() && std::max(left, r.left) <= std::min(right, r.right) &&
               std::max(top, r.top) <= std::min(bottom, r.bottom);
    }

    // Intersection.
    constexpr BRect operator&(BRect r) const {
        // Rectangles that don't meet give an invalid result: columns 0 to 9 and 20 to 29 give left
        // 20 and right 9.
        return BRect(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
                     std::min(bottom, r.bottom));
    }
    // Union.
    constexpr BRect operator|(BRect r) const {
        // Validity isn't checked, so the default rectangle joined with (5, 5, 9, 9) gives (0, 0,
        // 9, 9).
        return BRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
                     std::max(bottom, r.bottom));
    }
    constexpr bool operator==(BRect r) const {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    constexpr bool operator!=(BRect r) const { return !(*this == r); }

    void PrintToStream() const;
};
