/*
 * Encodes packed RGB words as a PNG file and decodes them again, leaving compression and checksums
 * to zlib. Writing builds the filtered rows and then the whole file in memory before opening the
 * path. Reading takes in the whole file, walks its chunks, inflates the joined IDAT bodies in one
 * call and undoes the row filters from top to bottom, since a row may depend on the one above.
 */
#include "private/Png.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kit_private
{

namespace
{

void put32(std::string& s, uint32 v)
{
    s.push_back((char)(v >> 24));
    s.push_back((char)(v >> 16));
    s.push_back((char)(v >> 8));
    s.push_back((char)v);
}

uint32 get32(const uint8* p)
{
    return ((uint32)p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// The length counts the data alone, while the CRC covers type and data, so an empty IEND has
// length 0 but still a CRC over its four letters.
void chunk(std::string& out, const char* type, const std::string& data)
{
    put32(out, (uint32)data.size());
    std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, (uint32)crc32(0, (const Bytef*)body.data(), (uInt)body.size()));
}

constexpr uint8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

} // namespace

status_t write_png(const char* path, const uint32* pixels, int32 width, int32 height)
{
    if (!path || !pixels || width <= 0 || height <= 0)
        return B_BAD_VALUE;
    std::string raw;
    // One filter byte per row plus three bytes per pixel: a 2 x 2 image takes 2 * (1 + 6) = 14
    // bytes.
    raw.reserve((size_t)height * (1 + 3 * (size_t)width));
    for (int32 y = 0; y < height; y++) {
        // Filter type 0: the row's bytes are stored unchanged.
        raw.push_back(0);
        const uint32* row = pixels + (size_t)y * width;
        for (int32 x = 0; x < width; x++) {
            raw.push_back((char)(row[x] >> 16));
            raw.push_back((char)(row[x] >> 8));
            raw.push_back((char)row[x]);
        }
    }
    // compressBound gives the worst case; compress2 then replaces packedSize with the real length,
    // hence the resize below.
    uLongf packedSize = compressBound((uLong)raw.size());
    std::string packed(packedSize, '\0');
    if (compress2((Bytef*)packed.data(), &packedSize, (const Bytef*)raw.data(), (uLong)raw.size(),
                  6) != Z_OK)
        return B_NO_MEMORY;
    packed.resize(packedSize);

    std::string header;
    put32(header, (uint32)width);
    put32(header, (uint32)height);
    // Bit depth 8, colour type 2 (RGB), then compression, filter and interlace 0. The explicit 5
    // is needed because the literal holds zero bytes.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string file((const char*)kSignature, 8);
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", "");

    FILE* f = fopen(path, "wb");
    if (!f)
        return B_ENTRY_NOT_FOUND;
    bool ok = fwrite(file.data(), 1, file.size(), f) == file.size();
    // Closing flushes buffered bytes and can fail too, so its result counts, and it runs even
    // after a short write.
    ok = fclose(f) == 0 && ok;
    return ok ? B_OK : B_IO_ERROR;
}

status_t read_png(const char* path, std::vector<uint32>* pixels, int32* width, int32* height)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return B_ENTRY_NOT_FOUND;
    std::string data;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
        data.append(buffer, n);
    fclose(f);
    if (data.size() < 8 || memcmp(data.data(), kSignature, 8) != 0)
        return B_BAD_DATA;
    uint32 w = 0, h = 0;
    std::string packed;
    // A chunk takes 12 bytes besides its body: length, type and CRC.
    for (size_t pos = 8; pos + 12 <= data.size();) {
        const uint8* p = (const uint8*)data.data() + pos;
        uint32 length = get32(p);
        if (pos + 12 + (size_t)length > data.size())
            return B_BAD_DATA;
        std::string type(data, pos + 4, 4);
        const uint8* body = p + 8;
        if (type == "IHDR") {
            // The length is tested first, so the indexes after it stay inside the body.
            if (length != 13 || body[8] != 8 || body[9] != 2 || body[12] != 0)
                return B_BAD_DATA;
            w = get32(body);
            h = get32(body + 4);
        } else if (type == "IDAT") {
            // The zlib stream may be split over several IDAT chunks; it is one stream once joined.
            packed.append((const char*)body, length);
        }
        pos += 12 + length;
    }
    // A file without IHDR ends here as well, as both sizes start at 0.
    if (w == 0 || h == 0 || w > 16384 || h > 16384)
        return B_BAD_DATA;
    size_t stride = 1 + 3 * (size_t)w;
    std::vector<uint8> raw(stride * h);
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, (const Bytef*)packed.data(), (uLong)packed.size()) !=
            Z_OK ||
        rawSize != raw.size())
        return B_BAD_DATA;
    pixels->assign((size_t)w * h, 0);
    // The row above the first counts as zeros.
    std::vector<uint8> previous(3 * (size_t)w, 0);
    for (uint32 y = 0; y < h; y++) {
        uint8* row = &raw[y * stride];
        uint8 filter = row[0];
        uint8* line = row + 1;
        for (size_t i = 0; i < 3 * (size_t)w; i++) {
            int left = i >= 3 ? line[i - 3] : 0;
            int up = previous[i];
            int upLeft = i >= 3 ? previous[i - 3] : 0;
            int add = 0;
            switch (filter) {
            case 0:
                break;
            case 1:
                add = left;
                break;
            case 2:
                add = up;
                break;
            case 3:
                add = (left + up) / 2;
                break;
            case 4: {
                // Paeth picks the neighbour nearest to left + up - upLeft. With left 10, up 20,
                // upLeft 12 the distances are 8, 2 and 6, so up is taken; ties prefer left, then
                // up.
                int pa = std::abs(up - upLeft), pb = std::abs(left - upLeft),
                    pc = std::abs(left + up - 2 * upLeft);
                add = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
                break;
            }
            default:
                return B_BAD_DATA;
            }
            // The sum wraps at 256 (250 + 10 gives 4). Decoding in place lets later bytes of the
            // row read this one as their left.
            line[i] = (uint8)(line[i] + add);
        }
        for (uint32 x = 0; x < w; x++)
            (*pixels)[(size_t)y * w + x] =
                ((uint32)line[3 * x] << 16) | ((uint32)line[3 * x + 1] << 8) | line[3 * x + 2];
        memcpy(previous.data(), line, previous.size());
    }
    *width = (int32)w;
    *height = (int32)h;
    return B_OK;
}

} // namespace kit_private
