// Small pictures, fonts and archives made by the tests themselves: TGA and
// BMP bytes laid out field by field, PNG and JPEG through their libraries.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "media/byte_reader.h"
#include "media/picture.h"
#include "tests/base/temp_folder.h"

namespace zorvik::test {

using testing::TempFolder;

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A bitmap whose every pixel differs: A8R8G8B8 with red = x, green = y,
// blue = x + y and the given alpha.
inline Bitmap Gradient(int w, int h, uint32_t alpha = 0xFF) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.At(x, y) = alpha << 24 | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t((x + y) & 0xFF);
    return b;
}

// TGA of type 2 (or 10 with `rle`, one raw packet per row), pixels stored in
// the order the descriptor says: `pixels` is what the picture must look like.
inline std::string TgaBytes(const Bitmap& picture, int bits, uint8_t descriptor, bool rle = false,
                            const std::string& imageId = "") {
    std::string out;
    out += char(imageId.size());
    out += char(0);
    out += char(rle ? 10 : 2);
    out.append(5, '\0');
    AppendLittleEndian<uint16_t>(out, 0);
    AppendLittleEndian<uint16_t>(out, 0);
    AppendLittleEndian<uint16_t>(out, uint16_t(picture.width));
    AppendLittleEndian<uint16_t>(out, uint16_t(picture.height));
    out += char(bits);
    out += char(descriptor);
    out += imageId;
    for (int row = 0; row < picture.height; ++row) {
        int y = descriptor & 0x20 ? row : picture.height - 1 - row;
        if (rle) out += char(picture.width - 1);  // one raw packet (widths up to 128)
        for (int col = 0; col < picture.width; ++col) {
            int x = descriptor & 0x10 ? picture.width - 1 - col : col;
            uint32_t p = picture.At(x, y);
            out += char(p & 0xFF);
            out += char(p >> 8 & 0xFF);
            out += char(p >> 16 & 0xFF);
            if (bits == 32) out += char(p >> 24);
        }
    }
    return out;
}

// An uncompressed BMP with an info header. `bits` 8 takes `indices` and a
// palette; 24 and 32 take `picture`. Rows bottom first unless `topDown`.
struct BmpSpec {
    int width = 0;
    int height = 0;
    int bits = 24;
    bool topDown = false;
    Bitmap picture;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
};

inline std::string BmpBytes(const BmpSpec& s) {
    const size_t stride = (size_t(s.width) * s.bits + 31) / 32 * 4;
    const size_t paletteBytes = s.bits <= 8 ? s.palette.size() * 4 : 0;
    const uint32_t pixelOffset = uint32_t(14 + 40 + paletteBytes);
    std::string out = "BM";
    AppendLittleEndian<uint32_t>(out, uint32_t(pixelOffset + stride * s.height));
    AppendLittleEndian<uint32_t>(out, 0);
    AppendLittleEndian<uint32_t>(out, pixelOffset);
    AppendLittleEndian<uint32_t>(out, 40);
    AppendLittleEndian<int32_t>(out, s.width);
    AppendLittleEndian<int32_t>(out, s.topDown ? -s.height : s.height);
    AppendLittleEndian<uint16_t>(out, 1);
    AppendLittleEndian<uint16_t>(out, uint16_t(s.bits));
    AppendLittleEndian<uint32_t>(out, 0);
    AppendLittleEndian<uint32_t>(out, uint32_t(stride * s.height));
    AppendLittleEndian<int32_t>(out, 2835);
    AppendLittleEndian<int32_t>(out, 2835);
    AppendLittleEndian<uint32_t>(out, s.bits <= 8 ? uint32_t(s.palette.size()) : 0);
    AppendLittleEndian<uint32_t>(out, 0);
    if (s.bits <= 8)
        for (uint32_t c : s.palette) AppendLittleEndian<uint32_t>(out, c);
    for (int row = 0; row < s.height; ++row) {
        int y = s.topDown ? row : s.height - 1 - row;
        std::string line;
        for (int x = 0; x < s.width; ++x) {
            if (s.bits == 8) {
                line += char(s.indices[size_t(y) * s.width + x]);
                continue;
            }
            uint32_t p = s.picture.At(x, y);
            line += char(p & 0xFF);
            line += char(p >> 8 & 0xFF);
            line += char(p >> 16 & 0xFF);
            if (s.bits == 32) line += char(p >> 24);
        }
        line.resize(stride, '\0');
        out += line;
    }
    return out;
}

// An 8-bit BMP whose indices are the given mask values, with a palette that
// maps every index to red, so that only the raw bytes can give the right alpha.
inline std::string MaskBmp(int w, int h, const std::vector<uint8_t>& values) {
    BmpSpec s;
    s.width = w;
    s.height = h;
    s.bits = 8;
    s.indices = values;
    s.palette.assign(256, 0x00FF0000);
    return BmpBytes(s);
}

inline std::string PngBytes(const Bitmap& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(picture.width);
    image.height = uint32_t(picture.height);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error("png size");
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error("png write");
    out.resize(size);
    return out;
}

// A JPEG of the picture's colours at the best quality.
inline std::string JpegBytes(const Bitmap& picture) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(picture.width);
    info.image_height = JDIMENSION(picture.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = (JSAMPROW)&picture.pixels[size_t(info.next_scanline) * picture.width];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::string out(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

}  // namespace zorvik::test
