// Writing pictures as PNG files (screenshots).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvik {

// 8-bit RGB pixels, rows from the top, written so that a failure never
// leaves a half-written file; false when the file cannot be written.
bool WritePngRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace zorvik
