/*
 * Prints a rectangle's edges to standard output with two decimals.
 */
#include "Rect.h"

#include <cstdio>

void BRect::PrintToStream() const
{
    std::printf("BRect(l:%.2f, t:%.2f, r:%.2f, b:%.2f)\n", left, top, right, bottom);
}
