/*
 * Tests the picture decoders. Each one takes raw bytes and returns a Bitmap of A8R8G8B8 pixels, or
 * nothing when it refuses the input. PictureKindFromName picks the decoder from a name's
 * extension. TGA and BMP input is built byte by byte here or by the fixtures. The tests cover
 * every row order, depth and compression, and corrupt or truncated headers must be refused.
 * DecodeBmpMask reads a BMP as one byte per pixel for use as alpha. PNG and JPEG are checked round
 * trip through their libraries.
 */
#include "media/picture.h"

#include <gtest/gtest.h>

#include "tests/media/media_fixtures.h"

namespace zorvik {
namespace {

using test::BmpBytes;
using test::BmpSpec;
using test::Gradient;
using test::TgaBytes;

// ASSERT stops at the first size mismatch, before the pixel vectors of different lengths are
// compared.
void ExpectSame(const std::optional<Bitmap>& got, const Bitmap& want, const std::string& what) {
    ASSERT_TRUE(got) << what;
    ASSERT_EQ(got->width, want.width) << what;
    ASSERT_EQ(got->height, want.height) << what;
    EXPECT_EQ(got->pixels, want.pixels) << what;
}

TEST(PictureKindTest, ExtensionDecidesIgnoringCase) {
    EXPECT_EQ(PictureKindFromName("a.png"), PictureKind::Png);
    EXPECT_EQ(PictureKindFromName("DIR\\A.PNG"), PictureKind::Png);
    EXPECT_EQ(PictureKindFromName("a.JpG"), PictureKind::Jpeg);
    EXPECT_EQ(PictureKindFromName("a.jpeg"), PictureKind::Jpeg);
    EXPECT_EQ(PictureKindFromName("a.tga"), PictureKind::Tga);
    EXPECT_EQ(PictureKindFromName("a.bmp"), PictureKind::Bmp);
    EXPECT_EQ(PictureKindFromName("a.dib"), PictureKind::Bmp);
    // A name with no dot, or with the dot only in a folder name, falls back to Bmp.
    EXPECT_EQ(PictureKindFromName("png"), PictureKind::Bmp);
    EXPECT_EQ(PictureKindFromName("x.png\\name"), PictureKind::Bmp);
}

// Every combination of depth, compression and row and column order must come
// out as the same picture.
TEST(TgaTest, DecodesEveryLayoutToTheSamePicture) {
    // A 24-bit TGA carries no alpha, so the opaque copy is what it must decode to.
    const Bitmap translucent = Gradient(5, 3, 0x80);
    Bitmap opaque = translucent;
    for (uint32_t& p : opaque.pixels) p |= 0xFF000000u;
    for (int bits : {24, 32})
        for (uint8_t descriptor : {0x00, 0x10, 0x20, 0x30})
            for (bool rle : {false, true}) {
                std::string what = std::to_string(bits) + " bits, descriptor " + std::to_string(descriptor) +
                                   (rle ? ", rle" : "");
                // The fixture stores rows and columns in the order the descriptor bits say (0x20
                // top first, 0x10 right to left). It also adds a two-byte image id, which the
                // decoder must skip.
                ExpectSame(DecodeTga(TgaBytes(translucent, bits, descriptor, rle, "id")),
                           bits == 32 ? translucent : opaque, what);
            }
}

TEST(TgaTest, BottomFirstRowsAreFlipped) {
    // Stored rows: first red, then blue; descriptor 0 puts the first stored row at the bottom.
    std::string bytes(18, '\0');
    // These are the standard TGA header fields: type 2 (uncompressed true colour) at offset 2,
    // width 1 at 12, height 2 at 14, and 24 bits at 16.
    bytes[2] = 2;
    bytes[12] = 1;
    bytes[14] = 2;
    bytes[16] = 24;
    bytes += std::string("\x00\x00\xFF", 3) + std::string("\xFF\x00\x00", 3);
    auto picture = DecodeTga(bytes);
    ASSERT_TRUE(picture);
    // Pixels are stored blue, green, red. The second stored row, blue, lands at the top.
    EXPECT_EQ(picture->At(0, 0), 0xFF0000FFu);
    EXPECT_EQ(picture->At(0, 1), 0xFFFF0000u);
}

TEST(TgaTest, RunPacketsRepeatAcrossRows) {
    std::string bytes(18, '\0');
    // Type 10 is run-length; a 3 x 2 picture with descriptor 0x20 has its rows top first.
    bytes[2] = 10;
    bytes[12] = 3;
    bytes[14] = 2;
    bytes[16] = 24;
    bytes[17] = 0x20;
    bytes += "\x85\x01\x02\x03";  // one pixel six times: two whole rows
    auto picture = DecodeTga(bytes);
    ASSERT_TRUE(picture);
    // Stored bytes 01 02 03 read as blue, green, red, which gives 0xFF030201.
    for (uint32_t p : picture->pixels) EXPECT_EQ(p, 0xFF030201u);
}

TEST(TgaTest, RefusesWhatItCannotRead) {
    const std::string good = TgaBytes(Gradient(4, 4), 24, 0x20);
    auto patched = [&](size_t offset, char value) {
        std::string b = good;
        b[offset] = value;
        return b;
    };
    // A run-length header for a 2 x 1 picture.
    std::string overrun(18, '\0');
    overrun[2] = 10, overrun[12] = 2, overrun[14] = 1, overrun[16] = 24;
    overrun += "\x82\x01\x02\x03";  // three pixels for a picture of two

    // Each case changes one thing: truncation, a colour-mapped (1) or grey (3) type, a 16-bit
    // depth, zero width, a run past the pixel count, or an id length beyond the data.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 18)},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"colour-mapped type", patched(2, 1)},
        {"grey type", patched(2, 3)},
        {"16 bits", patched(16, 16)},
        {"zero width", patched(12, 0)},
        {"run past the end", overrun},
        {"id longer than the file", patched(0, char(200))},
    };
    for (const auto& [what, bytes] : cases) EXPECT_FALSE(DecodeTga(bytes)) << what;
}

TEST(BmpTest, DecodesDirectColourInBothRowOrders) {
    // 5 pixels at 24 bits are 15 bytes, padded to a 16-byte row, which tests that the decoder
    // skips the padding.
    const Bitmap picture = Gradient(5, 3);  // width 5 makes 24-bit rows need padding
    for (int bits : {24, 32})
        for (bool topDown : {false, true}) {
            BmpSpec s;
            s.width = 5, s.height = 3, s.bits = bits, s.topDown = topDown, s.picture = picture;
            ExpectSame(DecodeBmp(BmpBytes(s)), picture, std::to_string(bits) + (topDown ? " top-down" : ""));
        }
}

TEST(BmpTest, ThirtyTwoBitAlphaIsKeptUnlessItIsZeroEverywhere) {
    BmpSpec s;
    s.width = 2, s.height = 1, s.bits = 32;
    s.picture = Bitmap(2, 1);
    s.picture.At(0, 0) = 0x40102030;
    s.picture.At(1, 0) = 0x00405060;
    auto withAlpha = DecodeBmp(BmpBytes(s));
    ASSERT_TRUE(withAlpha);
    EXPECT_EQ(withAlpha->At(0, 0), 0x40102030u);
    EXPECT_EQ(withAlpha->At(1, 0), 0x00405060u);

    // Once every alpha byte is zero, the decoder treats the alpha as absent and makes each pixel
    // opaque.
    s.picture.At(0, 0) = 0x00102030;
    auto noAlpha = DecodeBmp(BmpBytes(s));
    ASSERT_TRUE(noAlpha);
    EXPECT_EQ(noAlpha->At(0, 0), 0xFF102030u);
    EXPECT_EQ(noAlpha->At(1, 0), 0xFF405060u);
}

TEST(BmpTest, PalettedPicturesShowTheirColoursAndMasksTheirIndices) {
    BmpSpec s;
    s.width = 3, s.height = 2, s.bits = 8;
    s.indices = {0, 1, 2, 2, 1, 7};  // 7 lies beyond the palette
    s.palette = {0x112233, 0x445566, 0x778899};
    std::string bytes = BmpBytes(s);

    auto picture = DecodeBmp(bytes);
    ASSERT_TRUE(picture);
    // Index 7 has no palette entry and decodes as opaque black.
    EXPECT_EQ(picture->pixels, (std::vector<uint32_t>{0xFF112233, 0xFF445566, 0xFF778899, 0xFF778899, 0xFF445566,
                                                      0xFF000000}));
    // The mask keeps the raw indices and ignores the palette.
    auto mask = DecodeBmpMask(bytes);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->values, s.indices);
}

TEST(BmpTest, MasksOfOtherDepthsGiveGreyLevels) {
    BmpSpec s;
    s.width = 2, s.height = 1, s.bits = 24;
    s.picture = Bitmap(2, 1);
    s.picture.At(0, 0) = 0xFF808080;
    s.picture.At(1, 0) = 0xFF0000FF;
    auto mask = DecodeBmpMask(BmpBytes(s));
    ASSERT_TRUE(mask);
    // Direct-colour masks use the channel average: (0x80 * 3) / 3 = 0x80, and (0 + 0 + 255) / 3 =
    // 85 = 0x55.
    EXPECT_EQ(mask->values, (std::vector<uint8_t>{0x80, 0x55}));
}

// A hand-made 1-bit, a 4-bit RLE and an 8-bit RLE picture of the same indices.
std::string SmallBmp(uint16_t bits, uint32_t compression, const std::string& data, uint32_t colours) {
    // A bottom-up 4 x 2 BMP. Its palette entry i is i * 0x111111, and the image-size field holds
    // the length of data.
    std::string out = "BM";
    const uint32_t offset = 14 + 40 + colours * 4;
    AppendLittleEndian<uint32_t>(out, uint32_t(offset + data.size()));
    AppendLittleEndian<uint32_t>(out, 0);
    AppendLittleEndian<uint32_t>(out, offset);
    AppendLittleEndian<uint32_t>(out, 40);
    AppendLittleEndian<int32_t>(out, 4);
    AppendLittleEndian<int32_t>(out, 2);
    AppendLittleEndian<uint16_t>(out, 1);
    AppendLittleEndian<uint16_t>(out, bits);
    AppendLittleEndian<uint32_t>(out, compression);
    AppendLittleEndian<uint32_t>(out, uint32_t(data.size()));
    // The two pixels-per-metre fields, left at zero.
    out.append(8, '\0');
    AppendLittleEndian<uint32_t>(out, colours);
    AppendLittleEndian<uint32_t>(out, 0);
    for (uint32_t i = 0; i < colours; ++i) AppendLittleEndian<uint32_t>(out, i * 0x111111);
    return out + data;
}

TEST(BmpTest, PackedAndRunLengthIndicesDecodeAlike) {
    // Top row 1 0 1 1, bottom row 0 0 0 1 (bottom row stored first).
    const std::vector<uint32_t> want = {0xFF111111, 0xFF000000, 0xFF111111, 0xFF111111,
                                        0xFF000000, 0xFF000000, 0xFF000000, 0xFF111111};
    // Compression 0 is plain, 1 is RLE8 and 2 is RLE4. All three encode the same indices and must
    // give the same pixels.
    const std::pair<const char*, std::string> cases[] = {
        {"1 bit", SmallBmp(1, 0, std::string("\x10\0\0\0\xB0\0\0\0", 8), 2)},
        {"rle8", SmallBmp(8, 1, std::string("\x03\x00\x01\x01\x00\x00\x00\x04\x01\x00\x01\x01\x00\x01", 14), 2)},
        {"rle4", SmallBmp(4, 2, std::string("\x03\x00\x01\x10\x00\x00\x00\x04\x10\x11\x00\x01", 12), 2)},
    };
    for (const auto& [what, bytes] : cases) {
        auto picture = DecodeBmp(bytes);
        ASSERT_TRUE(picture) << what;
        EXPECT_EQ(picture->pixels, want) << what;
    }
}

TEST(BmpTest, RefusesWhatItCannotRead) {
    BmpSpec s;
    s.width = 4, s.height = 4, s.bits = 24, s.picture = Gradient(4, 4);
    const std::string good = BmpBytes(s);
    // Overwrites one four-byte header field of a copy of the good file.
    auto patched32 = [&](size_t offset, int32_t v) {
        std::string b = good;
        std::memcpy(&b[offset], &v, 4);
        return b;
    };
    // The offsets are the standard BMP fields: pixel offset 10, header size 14, width 18, height
    // 22 and compression 30. INT32_MIN has no positive counterpart, so it cannot be turned into a
    // top-down height.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"no magic", "XX" + good.substr(2)},
        {"cut short", good.substr(0, good.size() - 1)},
        {"pixels past the end", patched32(10, int32_t(good.size()))},
        {"small header", patched32(14, 20)},
        {"zero width", patched32(18, 0)},
        {"huge height", patched32(22, 1 << 30)},
        {"most negative height", patched32(22, INT32_MIN)},
        {"unknown compression", patched32(30, 9)},
        {"run-length with 24 bits", patched32(30, 1)},
    };
    // Both readers share the header checks and must refuse every case.
    for (const auto& [what, bytes] : cases) {
        EXPECT_FALSE(DecodeBmp(bytes)) << what;
        EXPECT_FALSE(DecodeBmpMask(bytes)) << what;
    }
}

TEST(PngJpegTest, DecodeThroughTheirLibraries) {
    Bitmap picture = Gradient(6, 4, 0x7F);
    // PNG is lossless, so pixels with alpha 0x7F must come back exactly.
    ExpectSame(DecodePng(test::PngBytes(picture)), picture, "png");

    Bitmap grey(8, 8, 0xFF808080);
    auto jpeg = DecodeJpeg(test::JpegBytes(grey));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->width, 8);
    EXPECT_EQ(jpeg->height, 8);
    for (uint32_t p : jpeg->pixels) {
        EXPECT_EQ(p >> 24, 0xFFu);
        // JPEG has no alpha and is lossy: pixels come back opaque and the grey level is only
        // within 2.
        EXPECT_NEAR(int(p & 0xFF), 0x80, 2);
    }

    EXPECT_FALSE(DecodePng("not a png"));
    // A PNG cut after 40 bytes must be refused.
    EXPECT_FALSE(DecodePng(test::PngBytes(picture).substr(0, 40)));
    EXPECT_FALSE(DecodeJpeg("not a jpeg"));
    EXPECT_FALSE(DecodeJpeg(""));
}

}  // namespace
}  // namespace zorvik
