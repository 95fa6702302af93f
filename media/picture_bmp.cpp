// Windows bitmaps: 1, 4 and 8 bits with a palette (plain or run-length coded),
// 16, 24 and 32 bits direct (plain or with bit fields). Core (OS/2) headers and
// info headers of every version are read for the fields they share.
#include <algorithm>
#include <array>
#include <bit>

#include "media/byte_reader.h"
#include "media/picture.h"

namespace zorvik {

namespace {

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// A decoded bitmap before colours are applied: palette indices for depths up
// to 8 bits, ready A8R8G8B8 words for the others.
struct RawBmp {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bits = 0;
    bool indexed = false;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> palette;  // A8R8G8B8, alpha 255
    std::vector<uint32_t> pixels;
};

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(uint32_t m = 0) : mask(m) {
        if (m) {
            shift = std::countr_zero(m);
            bits = std::popcount(m >> shift);
        }
    }
    uint32_t Extract(uint32_t pixel) const {
        if (!mask) return 0;
        uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8) return v >> (bits - 8);
        // Widen by repeating the bits, so that the top value becomes 255.
        uint32_t out = 0;
        for (int filled = 0; filled < 8; filled += bits) out = (out << bits) | v;
        return out >> (((8 + bits - 1) / bits) * bits - 8);
    }
};

struct Header {
    int32_t width = 0;
    int32_t height = 0;  // negative: rows stored from the top
    uint16_t bits = 0;
    uint32_t compression = kRgb;
    uint32_t coloursUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    bool hasAlphaMask = false;
    bool core = false;
};

bool ReadHeader(ByteReader& in, Header& h, size_t& paletteOffset) {
    uint32_t headerSize;
    if (!in.U32(headerSize)) return false;
    const size_t headerStart = in.Offset() - 4;
    if (headerSize == 12) {
        uint16_t w, hgt, planes;
        if (!in.U16(w) || !in.U16(hgt) || !in.U16(planes) || !in.U16(h.bits)) return false;
        h.width = w;
        h.height = hgt;
        h.core = true;
        paletteOffset = headerStart + headerSize;
        return true;
    }
    if (headerSize < 40) return false;
    uint16_t planes;
    uint32_t imageSize;
    int32_t ppmX, ppmY;
    uint32_t important;
    if (!in.I32(h.width) || !in.I32(h.height) || !in.U16(planes) || !in.U16(h.bits) || !in.U32(h.compression) ||
        !in.U32(imageSize) || !in.I32(ppmX) || !in.I32(ppmY) || !in.U32(h.coloursUsed) || !in.U32(important))
        return false;
    paletteOffset = headerStart + headerSize;
    if (h.compression == kBitFields) {
        // A version 1 header keeps its three masks after the header; later
        // versions hold them (and an alpha mask) inside it.
        if (!in.U32(h.masks[0]) || !in.U32(h.masks[1]) || !in.U32(h.masks[2])) return false;
        if (headerSize == 40) paletteOffset += 12;
    }
    if (headerSize >= 56) {
        if (!in.Seek(headerStart + 52) || !in.U32(h.masks[3])) return false;
        h.hasAlphaMask = h.masks[3] != 0;
    }
    return true;
}

// Run-length coded rows (RLE8 or RLE4), bottom row first. Pixels the codes
// never reach keep index 0; codes that run past a row's end are clipped.
bool DecodeRle(ByteReader& in, bool fourBit, RawBmp& raw) {
    int64_t x = 0;  // wide enough that no run of codes can overflow it
    int32_t row = 0;  // counts from the bottom
    auto put = [&](uint8_t index) {
        if (x < raw.width && row < raw.height)
            raw.indices[static_cast<size_t>(raw.height - 1 - row) * raw.width + x] = index;
        ++x;
    };
    while (row < raw.height) {
        uint8_t count, value;
        if (!in.U8(count) || !in.U8(value)) return false;
        if (count > 0) {
            for (int i = 0; i < count; ++i) put(fourBit ? (i % 2 ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // move right and up
            uint8_t dx, dy;
            if (!in.U8(dx) || !in.U8(dy)) return false;
            x += dx;
            row += dy;
        } else {  // `value` literal pixels, padded to a whole 16-bit word
            size_t bytes = fourBit ? (value + 1u) / 2u : value;
            std::string_view literal;
            if (!in.Bytes(bytes, literal) || !in.Skip(bytes % 2)) return false;
            for (int i = 0; i < value; ++i) {
                uint8_t b = static_cast<uint8_t>(literal[fourBit ? i / 2 : i]);
                put(fourBit ? (i % 2 ? b & 0x0F : b >> 4) : b);
            }
        }
    }
    return true;
}

std::optional<RawBmp> DecodeRaw(std::string_view bytes) {
    ByteReader in(bytes);
    std::string_view magic;
    uint32_t fileSize, reserved, pixelOffset;
    if (!in.Bytes(2, magic) || magic != "BM" || !in.U32(fileSize) || !in.U32(reserved) || !in.U32(pixelOffset))
        return std::nullopt;
    Header h;
    size_t paletteOffset = 0;
    if (!ReadHeader(in, h, paletteOffset)) return std::nullopt;

    const bool topDown = h.height < 0;
    RawBmp raw;
    raw.bits = h.bits;
    raw.width = h.width;
    raw.height = topDown ? -static_cast<int64_t>(h.height) : h.height;
    if (h.height == INT32_MIN || !PictureSizeAllowed(raw.width, raw.height)) return std::nullopt;

    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    if (rle && (topDown || h.bits != (h.compression == kRle8 ? 8 : 4))) return std::nullopt;
    if (h.compression == kBitFields && h.bits != 16 && h.bits != 32) return std::nullopt;
    if (h.compression > kBitFields) return std::nullopt;
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32) return std::nullopt;

    const size_t width = static_cast<size_t>(raw.width), height = static_cast<size_t>(raw.height);
    raw.indexed = h.bits <= 8;
    if (raw.indexed) {
        // Palette entries lie between the header and the pixels; an index
        // beyond the palette shows black.
        size_t entrySize = h.core ? 3 : 4;
        size_t entries = h.coloursUsed ? std::min<size_t>(h.coloursUsed, 256) : size_t{1} << h.bits;
        if (pixelOffset > paletteOffset) entries = std::min(entries, (pixelOffset - paletteOffset) / entrySize);
        raw.palette.assign(256, 0xFF000000u);
        if (!in.Seek(paletteOffset)) return std::nullopt;
        for (size_t i = 0; i < entries; ++i) {
            std::string_view e;
            if (!in.Bytes(entrySize, e)) break;
            auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(e[k])); };
            raw.palette[i] = 0xFF000000u | byte(2) << 16 | byte(1) << 8 | byte(0);
        }
    }

    if (!in.Seek(pixelOffset)) return std::nullopt;
    if (rle) {
        raw.indices.assign(width * height, 0);
        if (!DecodeRle(in, h.compression == kRle4, raw)) return std::nullopt;
        return raw;
    }

    const size_t stride = (width * h.bits + 31) / 32 * 4;
    if (in.Remaining() / stride < height) return std::nullopt;
    std::string_view data;
    in.Bytes(stride * height, data);
    auto rowData = [&](size_t y) {  // y counts from the top
        size_t stored = topDown ? y : height - 1 - y;
        return reinterpret_cast<const uint8_t*>(data.data()) + stored * stride;
    };

    if (raw.indexed) {
        raw.indices.resize(width * height);
        for (size_t y = 0; y < height; ++y) {
            const uint8_t* p = rowData(y);
            uint8_t* out = &raw.indices[y * width];
            for (size_t x = 0; x < width; ++x) {
                size_t bit = x * h.bits;
                out[x] = static_cast<uint8_t>((p[bit / 8] >> (8 - h.bits - bit % 8)) & ((1u << h.bits) - 1));
            }
        }
        return raw;
    }

    uint32_t masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.hasAlphaMask ? h.masks[3] : 0};
    if (h.compression != kBitFields) {
        if (h.bits == 16) {
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        } else {
            masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
        }
        // Plain 32-bit pixels carry their fourth byte as alpha.
        if (h.bits == 32 && !h.hasAlphaMask) masks[3] = 0xFF000000u;
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    raw.pixels.resize(width * height);
    bool anyAlpha = false;
    const size_t bytesPerPixel = h.bits / 8u;
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* p = rowData(y);
        for (size_t x = 0; x < width; ++x, p += bytesPerPixel) {
            uint32_t v = 0;
            for (size_t k = 0; k < bytesPerPixel; ++k) v |= static_cast<uint32_t>(p[k]) << (8 * k);
            uint32_t a = alpha.Extract(v);
            anyAlpha = anyAlpha || a != 0;
            raw.pixels[y * width + x] = a << 24 | red.Extract(v) << 16 | green.Extract(v) << 8 | blue.Extract(v);
        }
    }
    // Many writers leave the fourth byte 0: an alpha channel that is zero
    // everywhere means an opaque picture, not an invisible one.
    if (!alpha.mask || !anyAlpha)
        for (uint32_t& pixel : raw.pixels) pixel |= 0xFF000000u;
    return raw;
}

}  // namespace

std::optional<Bitmap> DecodeBmp(std::string_view bytes) {
    std::optional<RawBmp> raw = DecodeRaw(bytes);
    if (!raw) return std::nullopt;
    Bitmap bitmap;
    bitmap.width = raw->width;
    bitmap.height = raw->height;
    if (raw->indexed) {
        bitmap.pixels.resize(raw->indices.size());
        for (size_t i = 0; i < raw->indices.size(); ++i) bitmap.pixels[i] = raw->palette[raw->indices[i]];
    } else {
        bitmap.pixels = std::move(raw->pixels);
    }
    return bitmap;
}

std::optional<ByteMap> DecodeBmpMask(std::string_view bytes) {
    std::optional<RawBmp> raw = DecodeRaw(bytes);
    if (!raw) return std::nullopt;
    ByteMap mask;
    mask.width = raw->width;
    mask.height = raw->height;
    auto grey = [](uint32_t p) {
        return static_cast<uint8_t>((((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3);
    };
    if (raw->indexed && raw->bits == 8) {
        mask.values = std::move(raw->indices);
    } else if (raw->indexed) {
        mask.values.resize(raw->indices.size());
        for (size_t i = 0; i < raw->indices.size(); ++i) mask.values[i] = grey(raw->palette[raw->indices[i]]);
    } else {
        mask.values.resize(raw->pixels.size());
        for (size_t i = 0; i < raw->pixels.size(); ++i) mask.values[i] = grey(raw->pixels[i]);
    }
    return mask;
}

}  // namespace zorvik
