#pragma once
// A recorded sequence of drawing calls (BView::BeginPicture / EndPicture),
// replayed with BView::DrawPicture at the pen position.

#include <memory>

#include "SupportDefs.h"

class BView;

namespace kit_private
{
struct PictureData;
struct ViewState;
} // namespace kit_private

class BPicture
{
public:
    BPicture();
    BPicture(const BPicture& picture);
    BPicture& operator=(const BPicture& picture);
    virtual ~BPicture();

    // Number of recorded calls.
    int32 CountOps() const;

private:
    friend class BView;
    friend struct kit_private::ViewState;
    std::shared_ptr<kit_private::PictureData> fData;
};
