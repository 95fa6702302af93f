// JPEG through libjpeg-turbo, decoded straight to BGRA (the A8R8G8B8 word of
// a Bitmap, alpha 255).
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "media/picture.h"

namespace zorvik {

namespace {

// The libjpeg error block must be the first member: Fail casts the info->err pointer that libjpeg
// hands back into the whole ErrorManager to reach the jump buffer.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Replaces libjpeg's fatal-error exit and jumps back to the setjmp in DecodeJpeg with value 1, so
// control never returns into the library after an error.
void Fail(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
// Drops warnings and trace messages.
void Quiet(j_common_ptr, int) {}

}  // namespace

std::optional<Bitmap> DecodeJpeg(std::string_view bytes) {
    if (bytes.empty()) return std::nullopt;
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = &Fail;
    errors.base.emit_message = &Quiet;

    // Declared before setjmp so that a longjmp leaves it in a defined state.
    std::optional<Bitmap> result;
    // setjmp returns 0 on the first pass; a fatal error in any later libjpeg call lands here with
    // 1, and the decompressor is torn down before failing.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Checked after the header and before decompression starts, so no Bitmap is allocated for an
    // oversized picture.
    if (!PictureSizeAllowed(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    // BGRA output gives four bytes per pixel, the same layout as a Bitmap row, so scanlines can be
    // written straight into it.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    result.emplace(static_cast<int32_t>(info.output_width), static_cast<int32_t>(info.output_height));
    // Reads one scanline per call into its destination row; output_scanline advances by the rows
    // read.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(&result->At(0, static_cast<int32_t>(info.output_scanline)));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return result;
}

}  // namespace zorvik
