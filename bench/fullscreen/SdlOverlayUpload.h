#pragma once
// The SDL display's per-frame overlay copy, outside the display: a hidden
// window with the renderer overlay windows get, taking a bitmap the way a
// composed frame does.

#include <memory>
#include <string>

class BBitmap;

class SdlOverlayUpload
{
public:
    SdlOverlayUpload();
    ~SdlOverlayUpload();

    // False, with `error` set, without a display or an accelerated renderer.
    bool Open(std::string* error);
    // The render driver overlay windows use.
    std::string Driver() const;
    // Reads `overlay` (B_RGB32 or B_RGB16) into the renderer's texture.
    void Upload(const BBitmap* overlay);

private:
    struct Parts;
    std::unique_ptr<Parts> parts;
};
