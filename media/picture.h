// Pictures in memory and the decoders that make them. PNG and JPEG go through
// libpng and libjpeg-turbo; TGA and BMP have small readers of our own that
// check every offset against the buffer they read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zorvik {

// 32-bit A8R8G8B8 words (alpha in the top byte, blue in the lowest), rows
// from the top. This is the form textures are filled from.
struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    Bitmap() = default;
    Bitmap(int32_t w, int32_t h, uint32_t fill = 0)
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}
    uint32_t& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
    uint32_t At(int32_t x, int32_t y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
    }
};

// One 8-bit value per pixel, rows from the top: an alpha mask.
struct ByteMap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> values;
};

// Decoders refuse pictures beyond these sizes instead of allocating for them.
constexpr int64_t kMaxPictureSide = 32768;
constexpr int64_t kMaxPicturePixels = int64_t{32} << 20;
inline bool PictureSizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

// The engine picks the decoder by the name's extension, ignoring case:
// ".png", ".jpg"/".jpeg", ".tga", and the Windows bitmap reader for anything else.
enum class PictureKind { Png, Jpeg, Tga, Bmp };
PictureKind PictureKindFromName(std::string_view name);

std::optional<Bitmap> DecodePicture(PictureKind kind, std::string_view bytes);
std::optional<Bitmap> DecodePng(std::string_view bytes);
std::optional<Bitmap> DecodeJpeg(std::string_view bytes);
std::optional<Bitmap> DecodeTga(std::string_view bytes);
std::optional<Bitmap> DecodeBmp(std::string_view bytes);

// A BMP read as an alpha mask. Masks are 8-bit pictures whose raw index bytes
// are the alpha values, whatever their palette says; a mask of another depth
// gives the grey level (the mean of red, green and blue) of each pixel.
std::optional<ByteMap> DecodeBmpMask(std::string_view bytes);

// A texture pixel as the colour word that scripts see (red in the lowest byte).
inline uint32_t ArgbToColorWord(uint32_t argb) {
    return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

}  // namespace zorvik
