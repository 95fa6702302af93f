/*
 * Decodes and encodes bitmap-font archive records and measures text drawn with them.
 * ParseFontRecord checks each field and the pixel block's size, and WriteFontRecord emits the same
 * layout back. TAsphyreFont::FromRecord turns a parsed record into a font: it copies the glyph
 * table and sets up the image's geometry. It then widens every stored pixel to an A8R8G8B8 word
 * through FontPixelBytes and FontPixelToArgb before handing them to the image. Extent walks text
 * with Advance and skips colour tags found by ColorTagAt, and TAsphyreFonts fills a shared list
 * from an archive and finds fonts by name.
 */
#include "media/font.h"

#include <algorithm>
#include <iterator>

#include "base/cp1251.h"
#include "media/byte_reader.h"

namespace zorvik {

namespace {

// A channel of `bits` bits widened to 8 by repeating its bits, so that the
// largest value becomes 255.
uint32_t Widen(uint32_t v, int bits) {
    // Copies of v are shifted in until at least 8 bits are filled, then the surplus low bits are
    // dropped. For bits 5 and v 31: 31, then 1023, shifted right by 2 gives 255; v 16 gives 528 >>
    // 2 = 132. bits must be at least 1, or the loop never ends.
    uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
        out = out << bits | v;
        filled += bits;
    }
    return out >> (filled - 8);
}

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Red is the top 3 bits of the byte, green the next 3, blue the low 2.
uint32_t FromR3G3B2(uint32_t v, uint32_t alpha) {
    return Argb(alpha, Widen(v >> 5 & 7, 3), Widen(v >> 2 & 7, 3), Widen(v & 3, 2));
}

uint32_t From555(uint32_t v, uint32_t alpha) {
    return Argb(alpha, Widen(v >> 10 & 31, 5), Widen(v >> 5 & 31, 5), Widen(v & 31, 5));
}

uint32_t From444(uint32_t v, uint32_t alpha) {
    return Argb(alpha, Widen(v >> 8 & 15, 4), Widen(v >> 4 & 15, 4), Widen(v & 15, 4));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

int FontPixelBytes(uint8_t code) {
    // Indexed by format code, so code 9 and any code past 10 give 0, which ParseFontRecord treats
    // as an unknown format.
    static constexpr int kBytes[] = {1, 2, 4, 2, 2, 4, 2, 2, 2, 0, 1};
    return code < std::size(kBytes) ? kBytes[code] : 0;
}

uint32_t FontPixelToArgb(uint8_t code, uint32_t v) {
    // Code 9 and codes past 10 match no case and fall through to the transparent black 0.
    switch (static_cast<FontPixelFormat>(code)) {
    case FontPixelFormat::R3G3B2:
        return FromR3G3B2(v, 0xFF);
    case FontPixelFormat::R5G6B5:
        return Argb(0xFF, Widen(v >> 11 & 31, 5), Widen(v >> 5 & 63, 6), Widen(v & 31, 5));
    case FontPixelFormat::X8R8G8B8:
        return v | 0xFF000000u;
    case FontPixelFormat::X1R5G5B5:
        return From555(v, 0xFF);
    case FontPixelFormat::X4R4G4B4:
        return From444(v, 0xFF);
    case FontPixelFormat::A8R8G8B8:
        return v;
    case FontPixelFormat::A1R5G5B5:
        // The top bit is the whole alpha: set is opaque, clear is fully transparent.
        return From555(v, v & 0x8000 ? 0xFF : 0);
    case FontPixelFormat::A4R4G4B4:
        return From444(v, Widen(v >> 12 & 15, 4));
    case FontPixelFormat::A8R3G3B2:
        // The low byte holds the colour and the next byte the alpha.
        return FromR3G3B2(v & 0xFF, v >> 8 & 0xFF);
    case FontPixelFormat::A8:
        return Argb(v & 0xFF, 0xFF, 0xFF, 0xFF);
    }
    return 0;
}

std::optional<FontRecord> ParseFontRecord(std::string_view bytes) {
    ByteReader in(bytes);
    FontRecord r;
    int32_t unused, count;
    // count is read before the glyph sizes it counts, and a negative count is refused.
    if (!in.I32(r.firstChar) || !in.I32(r.spacing) || !in.I32(unused) || !in.I32(count) || count < 0)
        return std::nullopt;
    // Each glyph takes 8 bytes, so an impossible count is refused before resize allocates for it.
    // For example, a count of 1000 with 4000 bytes left is refused.
    if (static_cast<size_t>(count) > in.Remaining() / 8) return std::nullopt;
    r.glyphs.resize(static_cast<size_t>(count));
    for (GlyphSize& g : r.glyphs)
        if (!in.I32(g.width) || !in.I32(g.height)) return std::nullopt;

    if (!in.U8(r.format) || !in.I32(r.cellWidth) || !in.I32(r.cellHeight) || !in.I32(r.patternWidth) ||
        !in.I32(r.patternHeight) || !in.I32(r.patternCount) || !in.I32(r.textureWidth) || !in.I32(r.textureHeight) ||
        !in.I32(r.textureCount))
        return std::nullopt;
    const int bytesPerPixel = FontPixelBytes(r.format);
    if (bytesPerPixel == 0 || !PictureSizeAllowed(r.textureWidth, r.textureHeight) || r.textureCount < 1 ||
        r.cellWidth < 1 || r.cellHeight < 1 || r.patternWidth < 1 || r.patternHeight < 1 || r.patternCount < 1)
        return std::nullopt;
    // The product is taken in 64 bits. For example, 256 × 256 texels × 2 textures × 4 bytes gives
    // 524288 bytes.
    const uint64_t size = uint64_t{static_cast<uint32_t>(r.textureWidth)} * static_cast<uint32_t>(r.textureHeight) *
                          static_cast<uint32_t>(r.textureCount) * static_cast<uint32_t>(bytesPerPixel);
    std::string_view pixels;
    // Comparing with Remaining first keeps the later narrowing to size_t exact.
    if (size > in.Remaining() || !in.Bytes(static_cast<size_t>(size), pixels)) return std::nullopt;
    r.pixels = std::string(pixels);
    return r;
}

std::string WriteFontRecord(const FontRecord& r) {
    std::string out;
    AppendLittleEndian(out, r.firstChar);
    AppendLittleEndian(out, r.spacing);
    // The unused field is written back as zero, whatever the record held when it was read.
    AppendLittleEndian<int32_t>(out, 0);
    AppendLittleEndian(out, static_cast<int32_t>(r.glyphs.size()));
    for (const GlyphSize& g : r.glyphs) {
        AppendLittleEndian(out, g.width);
        AppendLittleEndian(out, g.height);
    }
    AppendLittleEndian(out, r.format);
    for (int32_t v : {r.cellWidth, r.cellHeight, r.patternWidth, r.patternHeight, r.patternCount, r.textureWidth,
                      r.textureHeight, r.textureCount})
        AppendLittleEndian(out, v);
    out += r.pixels;
    return out;
}

std::optional<ColorTag> ColorTagAt(std::string_view text, size_t index) {
    // Twelve characters from index must exist, although only ten are read. In a 12-character text,
    // a tag is seen at index 0 but not at index 1.
    if (index + kColorTagLength + 2 > text.size()) return std::nullopt;
    ColorTag tag;
    std::string_view prefix = text.substr(index, 2);
    if (prefix == "#$") {
        tag.part = ColorTag::Part::Top;
    } else if (prefix == "&$") {
        tag.part = ColorTag::Part::Bottom;
    } else if (prefix == "0x") {
        tag.part = ColorTag::Part::Both;
    } else {
        return std::nullopt;
    }
    // The eight digits are shifted in most significant first, so "0xFF0000FF" gives the word
    // 0xFF0000FF and fills all 32 bits.
    for (size_t i = index + 2; i < index + kColorTagLength; ++i) {
        int digit = HexDigit(text[i]);
        if (digit < 0) return std::nullopt;
        tag.color = tag.color << 4 | static_cast<uint32_t>(digit);
    }
    return tag;
}

// --- fonts ----------------------------------------------------------------------

std::unique_ptr<TAsphyreFont> TAsphyreFont::FromRecord(std::string name, std::string_view bytes) {
    std::optional<FontRecord> record = ParseFontRecord(bytes);
    if (!record) return nullptr;
    auto font = std::make_unique<TAsphyreFont>();
    font->Name = std::move(name);
    font->FirstChar = record->firstChar;
    font->Spacing = record->spacing;
    font->Glyphs = std::move(record->glyphs);

    TAsphyreImage& image = font->Image;
    image.Name = font->Name;
    image.Quality = TAsphyreQuality::aqHigh;
    image.AlphaLevel = TAlphaLevel::alFull;
    // Any setter that refuses its value makes the whole font unreadable.
    if (!image.SetTextureSize(record->textureWidth, record->textureHeight) ||
        !image.SetTextureCount(record->textureCount) || !image.SetCellSize(record->cellWidth, record->cellHeight) ||
        !image.SetPatternSize(record->patternWidth, record->patternHeight) ||
        !image.SetPatternCount(record->patternCount))
        return nullptr;

    const int bytesPerPixel = FontPixelBytes(record->format);
    // ParseFontRecord has already ensured a nonzero pixel size and a byte count that is an exact
    // multiple of it.
    std::vector<uint32_t> pixels(record->pixels.size() / static_cast<size_t>(bytesPerPixel));
    const auto* p = reinterpret_cast<const uint8_t*>(record->pixels.data());
    for (uint32_t& pixel : pixels) {
        uint32_t stored = 0;
        // Stored pixels are little-endian: the bytes 0x34, 0x12 give 0x1234.
        for (int k = 0; k < bytesPerPixel; ++k) stored |= static_cast<uint32_t>(*p++) << (8 * k);
        pixel = FontPixelToArgb(record->format, stored);
    }
    if (!image.LoadTextures(std::move(pixels))) return nullptr;
    return font;
}

double TAsphyreFont::Advance(unsigned char c, double scale) const {
    // Glyphs are indexed from FirstChar. With FirstChar 32, 'A' (65) is glyph 33; with width 10,
    // Spacing 1, Interleave 0 and scale 2 the advance is 22.
    if (HasGlyph(c)) return (Glyphs[c - FirstChar].width + Spacing + Interleave) * scale;
    // With no glyph, a 16-wide frame and BlankSpacing 0.3 give 4.8 plus Interleave, times scale.
    return (Image.PatternWidth() * BlankSpacing + Interleave) * scale;
}

TextSize TAsphyreFont::Extent(std::string_view text, double scale) const {
    TextSize size;
    for (size_t i = 0; i < text.size(); ++i) {
        if (TextTags && ColorTagAt(text, i)) {
            // Together with the loop's ++i this steps over all 10 tag characters, and a skipped
            // tag adds neither width nor height.
            i += kColorTagLength - 1;
            continue;
        }
        auto c = static_cast<unsigned char>(text[i]);
        size.width += Advance(c, scale);
        // Only characters with glyphs set the height, so a text with none of them measures 0 high.
        if (HasGlyph(c)) size.height = std::max(size.height, Glyphs[c - FirstChar].height * scale);
    }
    return size;
}

void TAsphyreFonts::LoadFromArchive(TASDb& archive) {
    for (int i = 0; i < archive.RecordCount(); ++i) {
        if (archive.RecordType(i) != kFontRecordType) continue;
        std::string name = archive.RecordName(i);
        std::optional<std::string> bytes = archive.ReadRecord(name);
        if (!bytes) continue;
        // A record that does not read is dropped without notice. Add turns the unique_ptr into one
        // of the list's shared pointers.
        if (std::unique_ptr<TAsphyreFont> font = TAsphyreFont::FromRecord(name, *bytes)) Add(std::move(font));
    }
}

std::shared_ptr<TAsphyreFont> TAsphyreFonts::Find(std::string_view name) const {
    // A linear search, so with two fonts whose names match, the one added first wins.
    for (const auto& font : fonts_)
        if (EqualsIgnoreCaseCp1251(font->Name, name)) return font;
    return nullptr;
}

}  // namespace zorvik
