#include "Picture.h"

#include "private/PictureData.h"

BPicture::BPicture() : fData(std::make_shared<kit_private::PictureData>()) {}

// Recorded pictures do not change, so copies share their calls until one is
// appended to (BView::AppendToPicture then makes its own copy).
BPicture::BPicture(const BPicture& picture) = default;
BPicture& BPicture::operator=(const BPicture& picture) = default;

BPicture::~BPicture() = default;

int32 BPicture::CountOps() const
{
    return (int32)fData->ops.size();
}
