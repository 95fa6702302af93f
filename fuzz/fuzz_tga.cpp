// Feeds arbitrary bytes to the TGA reader; what it decodes is cut into frames
// and read back pixel by pixel at its corners.
#include <cstdint>
#include <string_view>

#include "media/image_registry.h"
#include "media/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (std::optional<zorvik::Bitmap> picture = zorvik::DecodeTga(bytes)) {
        if (auto image = zorvik::MakeFramedImage(*picture, zorvik::FrameLayout{2, 1})) {
            image->GetPixel(0, 0, 1);
            image->GetPixel(image->PatternWidth() - 1, image->PatternHeight() - 1, 1);
        }
    }
    return 0;
}
