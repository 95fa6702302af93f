// zorvik-tool font: bakes a bitmap font record from a TrueType font with
// FreeType and stores it in an archive.
//
// Every glyph frame has the same size: wide enough for the widest glyph,
// and as tall as the font's line (ascender to descender, widened for glyphs
// that reach beyond). A glyph sits in its frame where the pen puts it: the
// frame's top-left is the pen position at the top of the line. The stored
// width of a glyph is its advance; its height is the frame height, so every
// line of a text is as tall as the font. Pixels are white with the glyph's
// coverage as alpha (A8R8G8B8), so the text colours tint them.
#include <algorithm>
#include <iostream>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/cp1251.h"
#include "media/font.h"
#include "media/image.h"
#include "tools/commands.h"

namespace zorvik {

namespace {

struct FontArgs {
    std::string ttf;
    int size = 0;
    std::string name;
    int first = 32;
    int last = 255;
    int codepage = 1251;
    std::string archive;
};

using Library = std::unique_ptr<FT_LibraryRec_, FT_Error (*)(FT_Library)>;
using Face = std::unique_ptr<FT_FaceRec_, FT_Error (*)(FT_Face)>;

// The Unicode code point of a code page 1251 byte.
char32_t CodePoint(unsigned char c) {
    std::string utf8 = Cp1251ToUtf8(std::string(1, static_cast<char>(c)));
    auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(utf8[i])); };
    if (utf8.size() == 1) return byte(0);
    if (utf8.size() == 2) return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
}

int Pixels(FT_Pos v26dot6) { return static_cast<int>((v26dot6 + 32) >> 6); }

struct Glyph {
    int advance = 0;
    int left = 0;  // bitmap position: left of the pen, above the baseline
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;  // width x rows
};

// The glyph of a character; a character the font lacks is blank, with the
// advance of a space.
Glyph Render(FT_Face face, unsigned char c, int blankAdvance) {
    Glyph glyph;
    glyph.advance = blankAdvance;
    FT_UInt index = FT_Get_Char_Index(face, CodePoint(c));
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return glyph;
    FT_GlyphSlot slot = face->glyph;
    glyph.advance = Pixels(slot->advance.x);
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
    for (int y = 0; y < glyph.rows; ++y)
        for (int x = 0; x < glyph.width; ++x) {
            const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
            uint8_t value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0)
                            : bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ? row[x]
                                                                      : 0;
            glyph.coverage[static_cast<size_t>(y) * glyph.width + x] = value;
        }
    return glyph;
}

int PowerOfTwoAtLeast(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

// A frame dimension plus a border of at least one pixel, rounded up to even.
int PaddedSize(int frameSize) { return (frameSize + 2 + 1) / 2 * 2; }

int Bake(const FontArgs& args) {
    if (args.codepage != 1251) return ToolFail("only code page 1251 is supported", 2);
    if (args.first > args.last) return ToolFail("--first must not be greater than --last", 2);
    std::optional<std::string> recordName = Utf8ToCp1251(args.name);
    if (!recordName || recordName->empty())
        return ToolFail("font name \"" + args.name + "\" is empty or has characters that code page 1251 lacks", 2);

    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) return ToolFail("cannot start FreeType");
    Library library(rawLibrary, &FT_Done_FreeType);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), args.ttf.c_str(), 0, &rawFace) != 0)
        return ToolFail("cannot read " + args.ttf + ": not a font that FreeType can open");
    Face face(rawFace, &FT_Done_Face);
    if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(args.size)) != 0)
        return ToolFail(args.ttf + " has no size of " + std::to_string(args.size) + " pixels");

    int blankAdvance = std::max(1, args.size / 3);
    if (FT_UInt space = FT_Get_Char_Index(face.get(), ' '); space && FT_Load_Glyph(face.get(), space, FT_LOAD_DEFAULT) == 0)
        blankAdvance = Pixels(face->glyph->advance.x);

    std::vector<Glyph> glyphs;
    for (int c = args.first; c <= args.last; ++c)
        glyphs.push_back(Render(face.get(), static_cast<unsigned char>(c), blankAdvance));

    // The frame: from the leftmost ink (or the pen) to the rightmost, from
    // the highest ink (or the ascender) to the lowest (or the descender).
    int originX = 0, right = 1;
    int ascent = Pixels(face->size->metrics.ascender), descent = -Pixels(face->size->metrics.descender);
    for (const Glyph& g : glyphs) {
        if (g.coverage.empty()) continue;
        originX = std::max(originX, -g.left);
        ascent = std::max(ascent, g.top);
        descent = std::max(descent, g.rows - g.top);
    }
    for (const Glyph& g : glyphs) right = std::max(right, originX + g.left + g.width);
    const int frameWidth = right, frameHeight = std::max(1, ascent + descent);

    const int count = static_cast<int>(glyphs.size());
    Bitmap strip(frameWidth * count, frameHeight, 0x00FFFFFF);
    for (int i = 0; i < count; ++i) {
        const Glyph& g = glyphs[static_cast<size_t>(i)];
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x) {
                int fx = originX + g.left + x, fy = ascent - g.top + y;
                if (fx < 0 || fy < 0 || fx >= frameWidth || fy >= frameHeight) continue;
                uint32_t alpha = g.coverage[static_cast<size_t>(y) * g.width + x];
                strip.At(i * frameWidth + fx, fy) = alpha << 24 | 0x00FFFFFF;
            }
    }

    // Cells are laid out in textures of at most 1024 pixels a side (or one
    // cell, if that is larger), as few and as small as they fit.
    const int cellWidth = PaddedSize(frameWidth), cellHeight = PaddedSize(frameHeight);
    const int textureWidth = std::min(PowerOfTwoAtLeast(cellWidth * count), std::max(1024, PowerOfTwoAtLeast(cellWidth)));
    const int perRow = textureWidth / cellWidth;
    const int rowsNeeded = (count + perRow - 1) / perRow;
    const int textureHeight =
        std::min(PowerOfTwoAtLeast(cellHeight * rowsNeeded), std::max(1024, PowerOfTwoAtLeast(cellHeight)));
    TAsphyreImage image;
    if (!image.SetTextureSize(textureWidth, textureHeight) || !image.SetCellSize(cellWidth, cellHeight) ||
        !image.SetPatternCount(count) || !image.LoadFromBitmap(strip, frameWidth, frameHeight))
        return ToolFail("cannot lay out glyphs of " + std::to_string(frameWidth) + " x " + std::to_string(frameHeight) +
                        " pixels");

    FontRecord record;
    record.firstChar = args.first;
    record.spacing = 0;
    for (const Glyph& g : glyphs) record.glyphs.push_back({g.advance, frameHeight});
    record.format = static_cast<uint8_t>(FontPixelFormat::A8R8G8B8);
    record.cellWidth = cellWidth;
    record.cellHeight = cellHeight;
    record.patternWidth = frameWidth;
    record.patternHeight = frameHeight;
    record.patternCount = count;
    record.textureWidth = textureWidth;
    record.textureHeight = textureHeight;
    record.textureCount = image.TextureCount();
    for (int t = 0; t < image.TextureCount(); ++t) {
        const uint32_t* pixels = image.TexturePixels(t);
        record.pixels.append(reinterpret_cast<const char*>(pixels),
                             static_cast<size_t>(textureWidth) * textureHeight * sizeof(uint32_t));
    }

    // The record replaces one of the same name, or joins the archive's end.
    std::vector<ArchiveRecord> records;
    std::string error;
    std::error_code ec;
    if (std::filesystem::exists(args.archive, ec)) {
        std::optional<std::vector<ArchiveRecord>> existing = ReadArchiveFile(args.archive, error);
        if (!existing) return ToolFail(error);
        records = std::move(*existing);
    }
    ArchiveRecord packed = PackRecord(*recordName, kFontRecordType, WriteFontRecord(record));
    int index = FindArchiveRecord(records, *recordName);
    if (index >= 0) {
        records[static_cast<size_t>(index)] = std::move(packed);
    } else {
        records.push_back(std::move(packed));
    }
    if (!WriteArchiveFile(args.archive, records, error)) return ToolFail(error);

    std::cout << args.name << ": " << count << " glyphs from " << args.first << " to " << args.last << ", frames of "
              << frameWidth << " x " << frameHeight << ", " << image.TextureCount() << " texture"
              << (image.TextureCount() == 1 ? "" : "s") << " of " << textureWidth << " x " << textureHeight << "\n";
    return 0;
}

}  // namespace

CLI::App* AddFontCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<FontArgs>();
    CLI::App* font = app.add_subcommand(
        "font", "Bake a bitmap font from a TrueType font and store it in an archive (created if missing); a font "
                "record of the same name is replaced.");
    font->add_option("TTF", args->ttf, "The TrueType (or other FreeType-readable) font file.")->required();
    font->add_option("--size", args->size, "Pixel size (the em height).")->required()->check(CLI::Range(1, 256));
    font->add_option("--name", args->name, "The font's name: the record name that texts use as Font.")->required();
    font->add_option("--first", args->first, "First character code (default 32).")->check(CLI::Range(0, 255));
    font->add_option("--last", args->last, "Last character code (default 255).")->check(CLI::Range(0, 255));
    font->add_option("--codepage", args->codepage, "Code page of the character codes (only 1251).");
    font->add_option("--archive", args->archive, "The archive to add the font to.")->required();
    font->callback([args, &exitCode] { exitCode = Bake(*args); });
    return font;
}

}  // namespace zorvik
