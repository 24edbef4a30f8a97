/*
 * Clamps a point into a rectangle, edges included, and prints a point.
 */
#include "Point.h"

#include <cstdio>

#include "Rect.h"

void BPoint::ConstrainTo(BRect rect)
{
    x = std::max(rect.left, std::min(x, rect.right));
    y = std::max(rect.top, std::min(y, rect.bottom));
}

void BPoint::PrintToStream() const
{
    std::printf("BPoint(x:%.2f, y:%.2f)\n", x, y);
}
