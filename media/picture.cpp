/*
 * Maps a file name's extension to a decoder and passes the bytes to it. Upper-casing the extension
 * makes the match ignore case, and any unlisted or absent extension falls back to the BMP reader.
 */
#include "media/picture.h"

#include <array>
#include <string>

#include "base/cp1251.h"

namespace zorvik {

namespace {

struct PictureFormat {
    std::string_view extension;  // upper case, with the dot
    PictureKind kind;
};

constexpr std::array kFormats = {
    PictureFormat{".PNG", PictureKind::Png},
    PictureFormat{".JPG", PictureKind::Jpeg},
    PictureFormat{".JPEG", PictureKind::Jpeg},
    PictureFormat{".TGA", PictureKind::Tga},
};

}  // namespace

PictureKind PictureKindFromName(std::string_view name) {
    // Searching for separators as well means a dot inside a folder name, as in "A.B/PIC", finds
    // the separator instead and yields Bmp.
    size_t dot = name.find_last_of(".\\/");
    if (dot == std::string_view::npos || name[dot] != '.') return PictureKind::Bmp;
    std::string extension = UpperAscii(name.substr(dot));
    for (const PictureFormat& format : kFormats)
        if (format.extension == extension) return format.kind;
    return PictureKind::Bmp;
}

std::optional<Bitmap> DecodePicture(PictureKind kind, std::string_view bytes) {
    switch (kind) {
    case PictureKind::Png:
        return DecodePng(bytes);
    case PictureKind::Jpeg:
        return DecodeJpeg(bytes);
    case PictureKind::Tga:
        return DecodeTga(bytes);
    case PictureKind::Bmp:
        return DecodeBmp(bytes);
    }
    return std::nullopt;
}

}  // namespace zorvik
