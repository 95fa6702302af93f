/*
 * Tests the font subcommand, which bakes a TrueType font into an archive record. The result is
 * loaded with the engine's TAsphyreFonts, and its widths are compared with FreeType's own
 * advances. Each test works in a temporary folder on the system DejaVu Sans and is skipped when
 * that font is absent. RunTool runs the command in-process, and archive list shows which records a
 * run left.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "media/archive.h"
#include "media/archive_file.h"
#include "media/font.h"
#include "tests/media/media_fixtures.h"
#include "tests/tools/archive_fixtures.h"

namespace zorvik {
namespace {

using test::ReadFile;
using test::RunTool;
using test::TempFolder;
using test::WriteFile;

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The hinted advance of each character at a pixel size, asked of FreeType
// directly: what the baked font must measure.
double FreeTypeWidth(const std::string& text, int size) {
    // The advance is in 26.6 fixed point, so adding 32 and shifting by 6 rounds to the nearest
    // pixel: 650 gives (650 + 32) >> 6 = 10. Characters are loaded by their byte value, which fits
    // the ASCII texts passed here.
    FT_Library library;
    FT_Face face;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, kSans.c_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, size);
    double width = 0;
    for (char c : text) {
        FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_DEFAULT);
        width += (face->glyph->advance.x + 32) >> 6;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return width;
}

class FontCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kSans)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    // The engine's view of the archive's fonts.
    TAsphyreFonts LoadFonts() {
        TASDb db;
        db.SetFileName(archive);
        EXPECT_TRUE(db.Open());
        TAsphyreFonts fonts;
        fonts.LoadFromArchive(db);
        return fonts;
    }
    TempFolder folder;
    std::string archive = folder / "fonts.dat";
};

TEST_F(FontCommandTest, ABakedFontMeasuresAsFreeTypeAdvances) {
    auto run = RunTool({"font", kSans, "--size", "16", "--name", "Sans", "--archive", archive});
    ASSERT_EQ(run.status, 0) << run.err;
    // Without --first and --last the range is 32 to 255, so 255 - 32 + 1 = 224 glyphs, with one
    // image pattern each.
    EXPECT_EQ(run.out.rfind("Sans: 224 glyphs from 32 to 255, frames of ", 0), 0u) << run.out;

    TAsphyreFonts fonts = LoadFonts();
    // Find matches the name without regard to case.
    std::shared_ptr<TAsphyreFont> font = fonts.Find("sans");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->FirstChar, 32);
    EXPECT_EQ(font->Glyphs.size(), 224u);
    EXPECT_EQ(font->Image.PatternCount(), 224);

    for (const std::string text : {"Hello, world", "WWW iii", "0123456789"})
        EXPECT_DOUBLE_EQ(font->TextWidth(text), FreeTypeWidth(text, 16)) << text;
    // Cyrillic letters come from the code page: "Привет".
    EXPECT_GT(font->TextWidth("\xCF\xF0\xE8\xE2\xE5\xF2"), 40);
    // Every line is as tall as the font's frame, whatever its letters.
    EXPECT_EQ(font->TextHeight("."), font->Image.PatternHeight());
    EXPECT_EQ(font->TextHeight("Hg"), font->Image.PatternHeight());
    EXPECT_GE(font->Image.PatternHeight(), 16);
    // Scale multiplies every advance, so the width doubles.
    font->Scale = 2;
    EXPECT_DOUBLE_EQ(font->TextWidth("Hello"), 2 * FreeTypeWidth("Hello", 16));

    // Glyph frames hold ink as alpha over white; the space holds none.
    auto maxAlpha = [&](char c) {
        // Pattern c - 32 holds character c, since the first character is 32. The top byte of a
        // pixel is its alpha.
        uint32_t most = 0;
        for (int y = 0; y < font->Image.PatternHeight(); ++y)
            for (int x = 0; x < font->Image.PatternWidth(); ++x)
                most = std::max(most, font->Image.GetPixel(x, y, static_cast<unsigned char>(c) - 32) >> 24);
        return most;
    };
    EXPECT_EQ(maxAlpha('H'), 255u);
    EXPECT_EQ(maxAlpha(' '), 0u);
    // The low 24 bits are the colour, white even where this glyph's top row has no ink.
    EXPECT_EQ(font->Image.GetPixel(font->Image.PatternWidth() / 2, 0, 'H' - 32) & 0xFFFFFF, 0xFFFFFFu);
}

// The second run limits the range to 48..57, ten glyphs. The third bakes under SMALL, which
// replaces Small at 14 pixels because names match without regard to case. The logo stays first in
// the list, and font records get type 3.
TEST_F(FontCommandTest, BakingAgainReplacesTheFontAndKeepsOtherRecords) {
    WriteFile(archive, WriteArchive({PackRecord("PICS\\LOGO.PNG", 1, "logo")}));
    ASSERT_EQ(RunTool({"font", kSans, "--size", "12", "--name", "Small", "--archive", archive}).status, 0);
    ASSERT_EQ(RunTool({"font", kSans, "--size", "20", "--name", "Big", "--first", "48", "--last", "57", "--archive",
                       archive})
                  .status,
              0);
    ASSERT_EQ(RunTool({"font", kSans, "--size", "14", "--name", "SMALL", "--archive", archive}).status, 0);

    auto list = RunTool({"archive", "list", archive});
    ASSERT_EQ(list.status, 0);
    EXPECT_EQ(list.out.rfind("PICS\\LOGO.PNG\t1\t4\t", 0), 0u) << list.out;
    EXPECT_NE(list.out.find("\nSMALL\t3\t"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\nBig\t3\t"), std::string::npos) << list.out;

    TAsphyreFonts fonts = LoadFonts();
    ASSERT_EQ(fonts.Count(), 2u);
    EXPECT_DOUBLE_EQ(fonts.Find("small")->TextWidth("Hi"), FreeTypeWidth("Hi", 14));
    // Characters outside 0-9 have no glyph in "Big": they advance by a blank.
    std::shared_ptr<TAsphyreFont> big = fonts.Find("Big");
    EXPECT_EQ(big->Glyphs.size(), 10u);
    // The blank advance is 0.3 of the frame width.
    EXPECT_DOUBLE_EQ(big->TextWidth("A"), big->Image.PatternWidth() * 0.3);
}

// Unreadable fonts or archives exit with 1 and option errors with 2. In every case no archive is
// created and the bad archive is left as it was.
TEST_F(FontCommandTest, BadInputsAndUsageAreReported) {
    WriteFile(folder / "not.ttf", "no font here");
    WriteFile(folder / "bad.dat", "not an archive");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::string missing = folder / "missing.ttf";
    const Case cases[] = {
        {{missing, "--archive", archive}, 1, "cannot read " + missing + ": not a font that FreeType can open"},
        {{folder / "not.ttf", "--archive", archive}, 1,
         "cannot read " + (folder / "not.ttf") + ": not a font that FreeType can open"},
        {{kSans, "--archive", folder / "bad.dat"}, 1,
         (folder / "bad.dat") + ": not a resource archive (no \"ASDb\" signature)"},
        {{kSans, "--codepage", "1252", "--archive", archive}, 2, "only code page 1251 is supported"},
        {{kSans, "--first", "100", "--last", "50", "--archive", archive}, 2, "--first must not be greater than --last"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"font", "--size", "10", "--name", "F"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto run = RunTool(args);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_EQ(run.err, "zorvik-tool: " + c.message + "\n");
    }
    EXPECT_FALSE(std::filesystem::exists(archive));
    EXPECT_EQ(ReadFile(folder / "bad.dat"), "not an archive");

    // A missing --size, a size of 0 and a --last of 256 are refused as usage errors.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"font", kSans, "--name", "F", "--archive", archive},
          {"font", kSans, "--size", "0", "--name", "F", "--archive", archive},
          {"font", kSans, "--size", "10", "--name", "F", "--last", "256", "--archive", archive}})
        EXPECT_EQ(RunTool(args).status, 2);
}

}  // namespace
}  // namespace zorvik
