#pragma once
// The recorded calls of a BPicture: each replays itself on a view, moved by
// an offset.

#include <functional>
#include <vector>

#include "Point.h"

class BView;

namespace kit_private
{

typedef std::function<void(BView* view, BPoint offset)> picture_op;

struct PictureData {
    std::vector<picture_op> ops;
};

} // namespace kit_private
