// iconmaker <resources.tcres> <size> <out.png>
// Draws the program's icon for the desktop from its own slot icons: the four
// 32 x 32 palette icons of the resources, two by two as in the patch bay, at
// `size` pixels (a multiple of 32), written as an RGBA PNG.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <GraphicsDefs.h>

#include "ResourceParser.h"

namespace
{

constexpr uint32_t kIconType = 'ICON';
constexpr int kIconSide = 32;
// Resource ids by [row][column]: 1 and 2 on top, 3 and 4 below.
constexpr int kTiles[2][2] = {{1, 2}, {3, 4}};

// The order of the fields matters: write_png() copies these structs as raw bytes, and the PNG's
// RGBA format expects exactly r, g, b, a.
struct Rgba {
    uint8_t r, g, b, a;
};

// The 64 x 64 picture: each slot icon in its quarter.
std::vector<Rgba> tiled(const std::vector<rescomp::Resource>& resources, std::string* why)
{
    const int side = 2 * kIconSide;
    std::vector<Rgba> picture(side * side, Rgba{0, 0, 0, 0});
    for (int row = 0; row < 2; row++)
        for (int column = 0; column < 2; column++) {
            const rescomp::Resource* icon = nullptr;
            // The search does not stop at a match, so with duplicate ids the last one is used.
            for (const rescomp::Resource& resource : resources)
                if (resource.type == kIconType && resource.id == kTiles[row][column])
                    icon = &resource;
            // An icon has one byte per pixel, 32 * 32 = 1024 in all. The test also keeps the index
            // into `data` below within range.
            if (icon == nullptr || icon->data.size() != size_t(kIconSide * kIconSide)) {
                *why = "no 32 x 32 icon " + std::to_string(kTiles[row][column]);
                return {};
            }
            for (int y = 0; y < kIconSide; y++)
                for (int x = 0; x < kIconSide; x++) {
                    const uint8_t index = icon->data[y * kIconSide + x];
                    // The picture starts out fully transparent, so these pixels are simply left
                    // alone.
                    if (index == B_TRANSPARENT_MAGIC_CMAP8)
                        continue;
                    const rgb_color c = color_for_index(index);
                    // For row 1, column 0, y 2 and x 5 the index is (32 + 2) * 64 + 0 + 5 = 2181.
                    picture[(row * kIconSide + y) * side + column * kIconSide + x] =
                        Rgba{c.red, c.green, c.blue, 255};
                }
        }
    return picture;
}

// Nearest-neighbour up, a box average of premultiplied pixels down, so the
// small icon keeps every line as a shade rather than dropping it.
std::vector<Rgba> scaled(const std::vector<Rgba>& picture, int from, int to)
{
    std::vector<Rgba> out(to * to);
    if (to >= from) {
        const int factor = to / from;
        for (int y = 0; y < to; y++)
            for (int x = 0; x < to; x++)
                out[y * to + x] = picture[(y / factor) * from + x / factor];
        return out;
    }
    // For a side of 32 the factor is 2, and each output pixel gathers a block of 2 by 2.
    const int factor = from / to;
    for (int y = 0; y < to; y++)
        for (int x = 0; x < to; x++) {
            unsigned r = 0, g = 0, b = 0, a = 0;
            for (int dy = 0; dy < factor; dy++)
                for (int dx = 0; dx < factor; dx++) {
                    const Rgba& p = picture[(y * factor + dy) * from + x * factor + dx];
                    // Weighting by alpha keeps transparent pixels, which are stored as black, from
                    // darkening the edges.
                    r += p.r * p.a;
                    g += p.g * p.a;
                    b += p.b * p.a;
                    a += p.a;
                }
            const unsigned n = unsigned(factor * factor);
            // Colour is divided by the alpha sum and alpha by the pixel count. One opaque pixel
            // with red 200 among three transparent ones gives 200 * 255 / 255 = 200 and an alpha
            // of 255 / 4 = 63. A block without any alpha is handled apart, as it would divide by
            // zero.
            out[y * to + x] =
                a == 0 ? Rgba{0, 0, 0, 0}
                       : Rgba{uint8_t(r / a), uint8_t(g / a), uint8_t(b / a), uint8_t(a / n)};
        }
    return out;
}

// PNG stores its numbers with the high byte first: 64 becomes 0, 0, 0, 64.
void put32(std::string* out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(char((value >> shift) & 0xFF));
}

// The length counts the data alone, while the checksum covers the type and the data; hence the
// joined `body`. `type` must have four characters.
void chunk(std::string* png, const char* type, const std::string& data)
{
    put32(png, uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    png->append(body);
    put32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

bool write_png(const char* path, const std::vector<Rgba>& pixels, int side)
{
    std::string raw;
    for (int y = 0; y < side; y++) {
        // Every PNG row starts with a filter byte, so a row of 64 pixels takes 1 + 256 bytes.
        raw.push_back(0); // no filter
        raw.append(reinterpret_cast<const char*>(&pixels[y * side]), size_t(side) * 4);
    }
    // Room for the worst case; compress2() replaces the value with the size really used, and the
    // string is cut to that afterwards.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::string header;
    put32(&header, uint32_t(side));
    put32(&header, uint32_t(side));
    // The explicit length is needed because the text holds zero bytes, at the first of which the
    // string would otherwise end.
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(&png, "IHDR", header);
    chunk(&png, "IDAT", packed);
    chunk(&png, "IEND", std::string());
    std::ofstream file(path, std::ios::binary);
    file.write(png.data(), std::streamsize(png.size()));
    return bool(file);
}

} // namespace

int main(int argc, char** argv)
{
    // A wrong number of arguments becomes size 0, as does text that atoi() cannot read, so both
    // end in the usage message.
    const int side = argc == 4 ? atoi(argv[2]) : 0;
    if (side < kIconSide || side > 1024 || side % kIconSide != 0) {
        fprintf(stderr, "usage: iconmaker <resources.tcres> <size: 32, 64, ... 1024> <out.png>\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        fprintf(stderr, "iconmaker: %s cannot be read\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::vector<rescomp::Resource> resources;
    rescomp::ParseError error;
    if (!rescomp::parse_resources(text.str(), argv[1], &resources, &error)) {
        fprintf(stderr, "iconmaker: %s\n", error.Text().c_str());
        return 1;
    }
    std::string why;
    std::vector<Rgba> picture = tiled(resources, &why);
    if (picture.empty()) {
        fprintf(stderr, "iconmaker: %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    if (!write_png(argv[3], scaled(picture, 2 * kIconSide, side), side)) {
        fprintf(stderr, "iconmaker: %s cannot be written\n", argv[3]);
        return 1;
    }
    return 0;
}
