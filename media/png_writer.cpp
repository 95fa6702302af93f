/*
 * Encodes 8-bit RGB pixels to PNG in memory with libpng's simplified API and hands the finished
 * bytes to WriteFileAtomically.
 */
#include "media/png_writer.h"

#include <png.h>

#include "base/files.h"

namespace zorvik {

bool WritePngRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    // The buffer must hold exactly three bytes per pixel; a 2 by 2 picture needs 12.
    if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With a null buffer the call only stores the needed size; the second call writes, and the
    // resize trims to the size actually produced.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return false;
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr)) return false;
    bytes.resize(size);
    return WriteFileAtomically(path, bytes);
}

}  // namespace zorvik
