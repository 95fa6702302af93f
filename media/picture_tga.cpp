// TGA: only true-colour pictures, uncompressed (type 2) or run-length coded
// (type 10), with 24 or 32 bits per pixel; the kinds the engine accepts.
#include "media/byte_reader.h"
#include "media/picture.h"

namespace zorvik {

namespace {

constexpr uint8_t kTypeTrueColour = 2;
constexpr uint8_t kTypeTrueColourRle = 10;
constexpr uint8_t kMirrored = 0x10;  // pixels stored right to left
constexpr uint8_t kTopFirst = 0x20;  // rows stored top to bottom; otherwise bottom first

struct TgaHeader {
    uint8_t idLength = 0;
    uint8_t colourMapType = 0;
    uint8_t imageType = 0;
    uint16_t colourMapLength = 0;
    uint8_t colourMapEntryBits = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t bitsPerPixel = 0;
    uint8_t descriptor = 0;
};

bool ReadHeader(ByteReader& in, TgaHeader& h) {
    uint16_t firstEntry, originX, originY;
    return in.U8(h.idLength) && in.U8(h.colourMapType) && in.U8(h.imageType) && in.U16(firstEntry) &&
           in.U16(h.colourMapLength) && in.U8(h.colourMapEntryBits) && in.U16(originX) && in.U16(originY) &&
           in.U16(h.width) && in.U16(h.height) && in.U8(h.bitsPerPixel) && in.U8(h.descriptor);
}

uint32_t PixelFrom(const char* p, size_t bytesPerPixel) {
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(p[i])); };
    uint32_t alpha = bytesPerPixel == 4 ? byte(3) : 0xFFu;
    return alpha << 24 | byte(2) << 16 | byte(1) << 8 | byte(0);
}

}  // namespace

std::optional<Bitmap> DecodeTga(std::string_view bytes) {
    ByteReader in(bytes);
    TgaHeader h;
    if (!ReadHeader(in, h)) return std::nullopt;
    if (h.imageType != kTypeTrueColour && h.imageType != kTypeTrueColourRle) return std::nullopt;
    if (h.bitsPerPixel != 24 && h.bitsPerPixel != 32) return std::nullopt;
    if (!PictureSizeAllowed(h.width, h.height)) return std::nullopt;
    // A colour map is meaningless for true colour, but when one is present
    // the pixels only start after it.
    size_t colourMapBytes = h.colourMapType == 1 ? size_t{h.colourMapLength} * ((h.colourMapEntryBits + 7u) / 8u) : 0;
    if (!in.Skip(h.idLength) || !in.Skip(colourMapBytes)) return std::nullopt;

    const size_t bytesPerPixel = h.bitsPerPixel / 8u;
    const size_t count = size_t{h.width} * h.height;
    // Refuse data too short to describe the picture before allocating it: a
    // run-length packet covers at most 128 pixels.
    size_t minimum = h.imageType == kTypeTrueColour ? count * bytesPerPixel : (count + 127) / 128 * (1 + bytesPerPixel);
    if (in.Remaining() < minimum) return std::nullopt;

    std::vector<uint32_t> stored(count);
    std::string_view chunk;
    if (h.imageType == kTypeTrueColour) {
        in.Bytes(count * bytesPerPixel, chunk);
        for (size_t i = 0; i < count; ++i) stored[i] = PixelFrom(chunk.data() + i * bytesPerPixel, bytesPerPixel);
    } else {
        // Packets may run across row ends; the last one may not overrun the picture.
        size_t filled = 0;
        while (filled < count) {
            uint8_t packet;
            if (!in.U8(packet)) return std::nullopt;
            size_t run = (packet & 0x7Fu) + 1u;
            if (run > count - filled) return std::nullopt;
            if (packet & 0x80u) {
                if (!in.Bytes(bytesPerPixel, chunk)) return std::nullopt;
                uint32_t pixel = PixelFrom(chunk.data(), bytesPerPixel);
                for (size_t i = 0; i < run; ++i) stored[filled++] = pixel;
            } else {
                if (!in.Bytes(run * bytesPerPixel, chunk)) return std::nullopt;
                for (size_t i = 0; i < run; ++i) stored[filled++] = PixelFrom(chunk.data() + i * bytesPerPixel, bytesPerPixel);
            }
        }
    }

    Bitmap bitmap(h.width, h.height);
    const bool mirrored = h.descriptor & kMirrored;
    const bool topFirst = h.descriptor & kTopFirst;
    for (int32_t row = 0; row < bitmap.height; ++row) {
        int32_t y = topFirst ? row : bitmap.height - 1 - row;
        for (int32_t col = 0; col < bitmap.width; ++col) {
            int32_t x = mirrored ? bitmap.width - 1 - col : col;
            bitmap.At(x, y) = stored[static_cast<size_t>(row) * bitmap.width + col];
        }
    }
    return bitmap;
}

}  // namespace zorvik
