/*
 * Checks the font record format and the fonts built from it. SmallFont makes one small A8 record,
 * and it feeds every test here. The record is written to bytes and parsed back, and corrupt copies
 * of it must be refused. The stored pixel formats are converted to ARGB. TAsphyreFont is built
 * from the bytes so that its glyph frames can be read and its text measured, with colour tags left
 * out of the widths. TAsphyreFonts loads the records of an archive and finds them by name in any
 * case.
 */
#include "media/font.h"

#include <gtest/gtest.h>

#include "media/archive_file.h"
#include "tests/media/media_fixtures.h"

namespace zorvik {
namespace {

// "A" (5 x 8) and "B" (6 x 9), spacing 1, frames of 4 x 4 in one 8 x 4 A8 texture.
FontRecord SmallFont() {
    FontRecord r;
    r.firstChar = 'A';
    r.spacing = 1;
    r.glyphs = {{5, 8}, {6, 9}};
    r.format = static_cast<uint8_t>(FontPixelFormat::A8);
    r.cellWidth = r.cellHeight = 4;
    r.patternWidth = r.patternHeight = 4;
    r.patternCount = 2;
    r.textureWidth = 8;
    r.textureHeight = 4;
    r.textureCount = 1;
    // Thirty-two bytes fill the 8 x 4 texture at one byte per A8 texel; texel i holds i * 8, so
    // texel 5 holds 40.
    for (int i = 0; i < 32; ++i) r.pixels += char(i * 8);
    return r;
}

TEST(FontRecordTest, WritesAndReadsBack) {
    FontRecord r = SmallFont();
    std::string bytes = WriteFontRecord(r);
    // The parts are a 16-byte header, two glyphs of two 4-byte fields each, the one-byte format,
    // eight 4-byte geometry fields and the 32 pixel bytes.
    EXPECT_EQ(bytes.size(), 16u + 16u + 1u + 32u + 32u);
    auto back = ParseFontRecord(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->firstChar, 'A');
    EXPECT_EQ(back->spacing, 1);
    ASSERT_EQ(back->glyphs.size(), 2u);
    EXPECT_EQ(back->glyphs[1].height, 9);
    EXPECT_EQ(back->pixels, r.pixels);
    EXPECT_EQ(back->textureWidth, 8);
}

TEST(FontRecordTest, RefusesRecordsThatDoNotAddUp) {
    const std::string good = WriteFontRecord(SmallFont());
    // Returns a copy of the good record with one four-byte field overwritten by v.
    auto patched = [&](size_t offset, int32_t v) {
        std::string b = good;
        std::memcpy(&b[offset], &v, 4);
        return b;
    };
    const size_t image = 16 + 16;  // the image block's format byte
    std::string unknownFormat = good;
    unknownFormat[image] = 9;
    // Offset 12 is taken as the glyph count. From image + 1 the eight geometry fields follow in
    // SmallFont's order, so + 20 is the texture width and + 28 the texture count.
    const std::pair<const char*, std::string> cases[] = {
        {"cut in the pixels", good.substr(0, good.size() - 1)},
        {"cut in the glyphs", good.substr(0, 20)},
        {"negative glyph count", patched(12, -1)},
        {"huge glyph count", patched(12, 0x7FFFFFFF)},
        {"unknown format", unknownFormat},
        {"zero texture width", patched(image + 1 + 20, 0)},
        {"huge texture count", patched(image + 1 + 28, 0x7FFFFFFF)},
        {"zero cell width", patched(image + 1, 0)},
    };
    for (const auto& [what, bytes] : cases) EXPECT_FALSE(ParseFontRecord(bytes)) << what;
}

TEST(FontRecordTest, StoredPixelsBecomeArgb) {
    using F = FontPixelFormat;
    // Each narrower channel is widened to eight bits; A4R4G4B4 0x8421 repeats each nibble to give
    // 0x88442211, and A8 adds white to its stored alpha.
    const std::tuple<F, uint32_t, uint32_t> cases[] = {
        {F::R3G3B2, 0xE0, 0xFFFF0000},        {F::R3G3B2, 0x03, 0xFF0000FF},
        {F::R5G6B5, 0xF800, 0xFFFF0000},      {F::R5G6B5, 0x07E0, 0xFF00FF00},
        {F::X8R8G8B8, 0x00123456, 0xFF123456}, {F::X1R5G5B5, 0x7C00, 0xFFFF0000},
        {F::X4R4G4B4, 0x0F00, 0xFFFF0000},    {F::A8R8G8B8, 0x12345678, 0x12345678},
        {F::A1R5G5B5, 0x801F, 0xFF0000FF},    {F::A1R5G5B5, 0x001F, 0x000000FF},
        {F::A4R4G4B4, 0xF0F0, 0xFF00FF00},    {F::A4R4G4B4, 0x8421, 0x88442211},
        {F::A8R3G3B2, 0x8003, 0x800000FF},    {F::A8, 0x80, 0x80FFFFFF},
    };
    for (const auto& [format, stored, argb] : cases)
        EXPECT_EQ(FontPixelToArgb(static_cast<uint8_t>(format), stored), argb)
            << int(format) << " " << std::hex << stored;
    // Format code 9, which the parser refuses above, and code 200 report zero bytes per pixel, and
    // A8 (10) reports one.
    EXPECT_EQ(FontPixelBytes(9), 0);
    EXPECT_EQ(FontPixelBytes(10), 1);
    EXPECT_EQ(FontPixelBytes(200), 0);
}

TEST(FontTest, ImageHoldsTheGlyphFrames) {
    auto font = TAsphyreFont::FromRecord("Main", WriteFontRecord(SmallFont()));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->Image.PatternCount(), 2);
    EXPECT_EQ(font->Image.AlphaLevel, TAlphaLevel::alFull);
    // Frame 1 starts at texel 4; A8 is white with the stored alpha.
    EXPECT_EQ(font->Image.GetPixel(1, 0, 1), uint32_t(5 * 8) << 24 | 0xFFFFFF);
}

TEST(FontTest, MeasuresAdvancesBlanksAndTags) {
    auto font = TAsphyreFont::FromRecord("Main", WriteFontRecord(SmallFont()));
    ASSERT_TRUE(font);
    struct Case {
        std::string text;
        double scale;
        double width;
        double height;
    };
    // "AB" measures A's 5 plus spacing 1, then B's 6 plus 1, which gives 13; its height is the
    // taller glyph, 9. Scale 2 doubles both values. A character with no glyph adds 0.3 of the
    // 4-pixel frame width but no height.
    const Case cases[] = {
        {"", 1, 0, 0},
        {"AB", 1, 6 + 7, 9},
        {"AB", 2, 26, 18},
        {"A?A", 1, 6 + 4 * 0.3 + 6, 8},  // "?" has no glyph: 0.3 of the frame width
        {"\xC0", 1, 1.2, 0},             // above the last glyph
        {"#$FF00FF00AB", 1, 13, 9},      // a top-colour tag is not measured
        {"&$FF00FF00AB", 1, 13, 9},
        {"0xFF00FF00AB", 1, 13, 9},
        {"#$FF00FF00A", 1, 10 * 1.2 + 6, 8},    // too short to be a tag
        {"#$FF00FG00AB", 1, 10 * 1.2 + 13, 9},  // not hexadecimal
    };
    // TextExtent, TextWidth and TextHeight must agree on every case.
    for (const Case& c : cases) {
        font->Scale = c.scale;
        TextSize size = font->TextExtent(c.text);
        EXPECT_DOUBLE_EQ(size.width, c.width) << c.text;
        EXPECT_DOUBLE_EQ(size.height, c.height) << c.text;
        EXPECT_DOUBLE_EQ(font->TextWidth(c.text), c.width) << c.text;
        EXPECT_DOUBLE_EQ(font->TextHeight(c.text), c.height) << c.text;
    }

    // With tags off, the ten tag characters are measured as ten characters without glyphs, at 1.2
    // each.
    font->TextTags = false;
    font->Scale = 1;
    EXPECT_DOUBLE_EQ(font->TextWidth("#$FF00FF00AB"), 10 * 1.2 + 13);
}

TEST(FontTest, ColourTagsNameTheirPartAndColour) {
    // A tag is "#$", "&$" or lower-case "0x" followed by eight hexadecimal digits of either case
    // and at least two more characters. It is recognised only at the index that is asked for.
    auto top = ColorTagAt("#$12345678..", 0);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->part, ColorTag::Part::Top);
    EXPECT_EQ(top->color, 0x12345678u);
    EXPECT_EQ(ColorTagAt("&$abcdef01..", 0)->part, ColorTag::Part::Bottom);
    EXPECT_EQ(ColorTagAt("&$abcdef01..", 0)->color, 0xABCDEF01u);
    EXPECT_EQ(ColorTagAt("x0xFFFFFFFF..", 1)->part, ColorTag::Part::Both);
    EXPECT_FALSE(ColorTagAt("#$12345678.", 0));
    EXPECT_FALSE(ColorTagAt("0X12345678..", 0));
    EXPECT_FALSE(ColorTagAt("#$12345678..", 1));
}

TEST(FontListTest, LoadsTheFontRecordsOfAnArchive) {
    test::TempFolder folder;
    std::string font = WriteFontRecord(SmallFont());
    // Only the two well-formed records of the font type become fonts; the record of type 1 and the
    // one holding "garbage" are skipped.
    test::WriteFile(folder / "fonts.dat",
                    WriteArchive({PackRecord("Main", kFontRecordType, font), PackRecord("picture", 1, font),
                                  PackRecord("broken", kFontRecordType, "garbage"),
                                  PackRecord("\xCC\xE5\xED\xFE", kFontRecordType, font)}));
    TASDb archive;
    archive.SetFileName(folder / "fonts.dat");
    ASSERT_TRUE(archive.Open());

    TAsphyreFonts fonts;
    fonts.LoadFromArchive(archive);
    ASSERT_EQ(fonts.Count(), 2u);
    // Find ignores case and hands out the same object that Font(i) returns.
    EXPECT_EQ(fonts.Find("MAIN").get(), &fonts.Font(0));
    EXPECT_EQ(fonts.Find("main")->Name, "Main");
    EXPECT_EQ(fonts.Find("\xEC\xE5\xED\xFE").get(), &fonts.Font(1));  // the Cyrillic name in small letters
    EXPECT_EQ(fonts.Find("picture"), nullptr);
    EXPECT_EQ(fonts.Find("broken"), nullptr);
    // After Clear the weak pointer expires, so the list held the font's last owner.
    std::weak_ptr<TAsphyreFont> held = fonts.Find("main");
    fonts.Clear();
    EXPECT_EQ(fonts.Count(), 0u);
    EXPECT_TRUE(held.expired());
}

}  // namespace
}  // namespace zorvik
