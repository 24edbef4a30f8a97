/*
 * Holds a pair of float coordinates with value arithmetic: the plain operators return new points
 * and can run at compile time, while Set and the compound forms change the point in place.
 */
#pragma once

#include "SupportDefs.h"

/* Only declared here, because Rect.h includes this header. */
class BRect;

class BPoint {
public:
    float x;
    float y;

    constexpr BPoint() : x(0), y(0) {}
    constexpr BPoint(float x, float y) : x(x), y(y) {}

    void Set(float newX, float newY) { x = newX; y = newY; }
    void ConstrainTo(BRect rect);
    void PrintToStream() const;

    constexpr BPoint operator+(const BPoint& p) const { return BPoint(x + p.x, y + p.y); }
    constexpr BPoint operator-(const BPoint& p) const { return BPoint(x - p.x, y - p.y); }
    constexpr BPoint operator-() const { return BPoint(-x, -y); }
    BPoint& operator+=(const BPoint& p) { x += p.x; y += p.y; return *this; }
    BPoint& operator-=(const BPoint& p) { x -= p.x; y -= p.y; return *this; }
    /* Compares the floats exactly, with no tolerance for rounding. */
    constexpr bool operator==(const BPoint& p) const { return x == p.x && y == p.y; }
    constexpr bool operator!=(const BPoint& p) const { return !(*this == p); }
};

constexpr BPoint B_ORIGIN(0, 0);
