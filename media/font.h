// Bitmap fonts: archive records of type 3. A font is an image whose frames
// are the glyphs in character order, plus each glyph's advance width and
// height. This file reads and writes the records and measures text; drawing
// belongs to the renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/archive.h"
#include "media/image.h"

namespace zorvik {

// Texture pixel formats of font records, by their stored code. Code 9 is unused.
enum class FontPixelFormat : uint8_t {
    R3G3B2 = 0,
    R5G6B5 = 1,
    X8R8G8B8 = 2,
    X1R5G5B5 = 3,
    X4R4G4B4 = 4,
    A8R8G8B8 = 5,
    A1R5G5B5 = 6,
    A4R4G4B4 = 7,
    A8R3G3B2 = 8,
    A8 = 10,
};
// Bytes per pixel of a format code; 0 for a code that names no format.
int FontPixelBytes(uint8_t code);
// A stored pixel as an A8R8G8B8 word. Formats without alpha are opaque; A8
// is white with that alpha, the colour the vertex colours then tint.
uint32_t FontPixelToArgb(uint8_t code, uint32_t stored);

struct GlyphSize {
    int32_t width = 0;   // the advance, before spacing
    int32_t height = 0;
};

// A font record as stored (little-endian): first character, spacing, four
// unused bytes, glyph count and sizes, then the image block: format code,
// cell size, pattern size, pattern count, texture size, texture count and
// every texture's rows of stored pixels.
struct FontRecord {
    int32_t firstChar = 0;
    int32_t spacing = 0;
    std::vector<GlyphSize> glyphs;
    uint8_t format = static_cast<uint8_t>(FontPixelFormat::A8R8G8B8);
    int32_t cellWidth = 0, cellHeight = 0;
    int32_t patternWidth = 0, patternHeight = 0;
    int32_t patternCount = 0;
    int32_t textureWidth = 0, textureHeight = 0;
    int32_t textureCount = 0;
    std::string pixels;  // textureCount × textureHeight × textureWidth stored pixels
};
// Nothing when a field is missing or out of range; bytes after the last
// texture are ignored.
std::optional<FontRecord> ParseFontRecord(std::string_view bytes);
std::string WriteFontRecord(const FontRecord& record);

// A colour tag of texts drawn with tags on: "#$" (top colour), "&$" (bottom
// colour) or "0x" (both) and 8 hexadecimal digits of a colour word. A tag is
// seen only where more than 10 characters follow its first one.
struct ColorTag {
    enum class Part { Top, Bottom, Both };
    Part part = Part::Both;
    uint32_t color = 0;
};
constexpr size_t kColorTagLength = 10;
std::optional<ColorTag> ColorTagAt(std::string_view text, size_t index);

struct TextSize {
    double width = 0;
    double height = 0;
};

class TAsphyreFont {
public:
    // A font from a record's bytes, named by its record; nothing when they do not read.
    static std::unique_ptr<TAsphyreFont> FromRecord(std::string name, std::string_view bytes);

    std::string Name;
    TAsphyreImage Image;  // glyph frames, character order
    int32_t FirstChar = 0;
    std::vector<GlyphSize> Glyphs;
    int32_t Spacing = 0;
    int32_t Interleave = 0;
    double BlankSpacing = 0.3;  // advance of a character without glyph, times the frame width
    double Scale = 1.0;
    bool TextTags = true;

    bool HasGlyph(unsigned char c) const {
        return c >= FirstChar && static_cast<int64_t>(c) < int64_t{FirstChar} + static_cast<int64_t>(Glyphs.size());
    }
    // The pen advance of one character at `scale`.
    double Advance(unsigned char c, double scale) const;

    // Width: the sum of the advances; height: the tallest glyph. At `Scale`.
    TextSize TextExtent(std::string_view text) const { return Extent(text, Scale); }
    double TextWidth(std::string_view text) const { return TextExtent(text).width; }
    double TextHeight(std::string_view text) const { return TextExtent(text).height; }
    TextSize Extent(std::string_view text, double scale) const;
};

// TAsphyreFonts: the fonts of the resource archive.
class TAsphyreFonts {
public:
    // Adds every font record (type 3) of the archive that reads; the rest are skipped.
    void LoadFromArchive(TASDb& archive);
    // The first font of that name, ignoring letter case; none if absent.
    // Holders keep it as a weak_ptr: a font list emptied under them leaves
    // them with no font rather than a dangling one.
    std::shared_ptr<TAsphyreFont> Find(std::string_view name) const;
    void Clear() { fonts_.clear(); }
    // Frees every font image's GPU state, as ImageRegistry::ReleaseGpu does for pictures.
    void ReleaseGpu() {
        for (auto& font : fonts_) font->Image.ReleaseGpu();
    }
    size_t Count() const { return fonts_.size(); }
    TAsphyreFont& Font(size_t index) const { return *fonts_[index]; }
    void Add(std::unique_ptr<TAsphyreFont> font) { fonts_.push_back(std::move(font)); }

private:
    std::vector<std::shared_ptr<TAsphyreFont>> fonts_;
};

}  // namespace zorvik
