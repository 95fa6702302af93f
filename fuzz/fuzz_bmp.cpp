// Feeds arbitrary bytes to the BMP reader, as a picture and as a mask, and
// lays the mask over the picture as the image registry does.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "media/image_registry.h"
#include "media/picture.h"

namespace {

// The pixel count a header declares. Run-length data can legitimately paint
// a picture of the largest allowed size from a few bytes; such inputs are
// left to the unit tests, since decoding them would slow the fuzzer a
// thousandfold without reaching new code.
int64_t DeclaredPixels(const uint8_t* data, size_t size) {
    if (size < 26) return 0;
    uint32_t header;
    std::memcpy(&header, data + 14, 4);
    if (header == 12) {
        uint16_t w, h;
        std::memcpy(&w, data + 18, 2);
        std::memcpy(&h, data + 20, 2);
        return int64_t{w} * h;
    }
    int32_t w, h;
    std::memcpy(&w, data + 18, 4);
    std::memcpy(&h, data + 22, 4);
    return std::llabs(int64_t{w}) * std::llabs(int64_t{h});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (DeclaredPixels(data, size) > (int64_t{1} << 16)) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<zorvik::Bitmap> picture = zorvik::DecodeBmp(bytes);
    std::optional<zorvik::ByteMap> mask = zorvik::DecodeBmpMask(bytes);
    if (picture && mask) {
        zorvik::Bitmap masked = zorvik::ApplyMask(*picture, *mask);
        zorvik::MakeFramedImage(masked, zorvik::FrameLayout{1, 2});
    }
    return 0;
}
