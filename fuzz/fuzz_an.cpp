// Feeds arbitrary bytes to the ".an" frame-layout reader and cuts a picture
// by the layout it gives, as the image registry does.
#include <cstdint>
#include <string_view>

#include "media/image_registry.h"
#include "media/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    zorvik::FrameLayout layout = zorvik::ParseFrameLayout(text);
    static const zorvik::Bitmap picture(48, 32, 0xFF102030);
    if (auto image = zorvik::MakeFramedImage(picture, layout)) {
        int last = image->PatternCount() - 1;
        image->GetPixel(image->PatternWidth() - 1, image->PatternHeight() - 1, last);
        image->Coords(last + 1);
    }
    return 0;
}
