// Pictures and fonts as the elements see them: the image registry behind
// imImage and ImBack, the archive and font list behind FileFonts and Font.
#include <gtest/gtest.h>

#include "media/archive_file.h"
#include "scene/anim.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/screen.h"
#include "scene/visual.h"
#include "tests/media/media_fixtures.h"

namespace zorvik {
namespace {

using test::Gradient;
using test::PngBytes;
using test::WriteFile;

// Glyphs 'A' (advance 5, height 8) and 'B' (6 x 9) in one small A8 texture.
std::string SmallFontRecord() {
    FontRecord r;
    r.firstChar = 'A';
    r.glyphs = {{5, 8}, {6, 9}};
    r.format = static_cast<uint8_t>(FontPixelFormat::A8);
    r.cellWidth = r.cellHeight = r.patternWidth = r.patternHeight = 4;
    r.patternCount = 2;
    r.textureWidth = 8;
    r.textureHeight = 4;
    r.textureCount = 1;
    r.pixels.assign(32, '\x7F');
    return WriteFontRecord(r);
}

struct Game {
    test::TempFolder folder;
    Engine engine;
    TZorDB& db = engine.DB();
    Game() {
        db.SetGameDir(folder.Path().string());
        engine.state.LoadReady = true;
    }
    std::string File(const std::string& name) const { return folder / name; }
    double TextSize(TZorText& text) {
        TValue value;
        EXPECT_TRUE(text.GetValue("TEXTSZ", value));
        return value.ToReal().value_or(-1);
    }
};

TEST(ElementFonts, FileFontsLoadsTheArchiveFontsThatTextsMeasureWith) {
    Game g;
    WriteFile(g.File("data/fonts.dat"), WriteArchive({PackRecord("Menu", kFontRecordType, SmallFontRecord()),
                                                      PackRecord("PICS\\LOGO.PNG", 1, PngBytes(Gradient(6, 2)))}));
    g.db.SetFileFonts("DATA\\FONTS.DAT");
    ASSERT_EQ(g.engine.fonts.Count(), 1u);

    auto& text = TZorElement::Make<TZorText>(g.db);
    text.SetText("ABA");
    EXPECT_DOUBLE_EQ(g.TextSize(text), 0);  // no font yet
    text.SetFontName("menu");
    ASSERT_TRUE(text.Font());
    EXPECT_DOUBLE_EQ(g.TextSize(text), 5 + 6 + 5);
    text.SetScale(2);
    EXPECT_DOUBLE_EQ(g.TextSize(text), 32);
    text.SetFontName("Title");
    EXPECT_FALSE(text.Font());

    // The same archive serves pictures.
    auto& image = TZorElement::Make<TZorImage>(g.db);
    image.SetImageName("pics\\logo.png");
    ASSERT_TRUE(image.Picture());
    EXPECT_EQ(image.GetSizeX(), 6);

    // Another archive replaces the font list; texts lose fonts that went with it.
    text.SetFontName("Menu");
    g.db.SetFileFonts("missing.dat");
    EXPECT_EQ(g.engine.fonts.Count(), 0u);
    EXPECT_FALSE(text.Font());
    EXPECT_DOUBLE_EQ(g.TextSize(text), 0);
}

TEST(ElementFonts, TextsBreakLinesAndWrapWordsInTheirFont) {
    Game g;
    WriteFile(g.File("fonts.dat"), WriteArchive({PackRecord("F", kFontRecordType, SmallFontRecord())}));
    g.db.SetFileFonts("fonts.dat");
    auto& text = TZorElement::Make<TZorText>(g.db);
    text.SetFontName("F");
    text.SetText("AB\\nA\r\nB");
    EXPECT_EQ(text.DisplayText(), "AB\\nA\r\nB");  // one line until EnEnter
    text.SetLayoutFlag(&TZorText::EnEnter, true);
    EXPECT_EQ(text.DisplayText(), std::string("AB\0A\0B", 6));

    // A space is 1.2 wide (no glyph: 0.3 of the 4-pixel frame). "AA" is 10, " AA" 11.2.
    text.SetSizeX(22);
    text.SetText("AA AA AA");
    text.SetLayoutFlag(&TZorText::AutoEnter, true);
    EXPECT_EQ(text.DisplayText(), std::string("AA AA\0AA", 8));
    // NULs from line breaking only separate words once AutoEnter is on.
    text.SetText("AA\r\nAA");
    EXPECT_EQ(text.DisplayText(), "AA AA");
}

TEST(ElementImages, RequestsAreCountedWhileTheGameLoadsAndSharedByName) {
    Game g;
    WriteFile(g.File("pics/door.png"), PngBytes(Gradient(8, 4)));
    WriteFile(g.File("pics/door.an"), "2\n1\n");
    g.engine.state.LoadReady = false;
    auto& first = TZorElement::Make<TZorImage>(g.db);
    auto& second = TZorElement::Make<TZorImage>(g.db);
    first.SetImageName("pics\\door.png");
    second.SetImageName("PICS\\Door.PNG");
    EXPECT_EQ(first.ImageEntry(), second.ImageEntry());
    EXPECT_EQ(first.ImageName(), "PICS\\DOOR.PNG");
    EXPECT_EQ(g.engine.state.ImagesToLoad, 1);
    EXPECT_FALSE(first.Picture());
    EXPECT_EQ(first.GetSizeX(), 0);

    g.engine.state.LoadReady = true;
    g.engine.state.ScreenChangePending = true;
    first.SetImageName(first.ImageName());
    EXPECT_EQ(g.engine.state.ImagesLoaded, 1);
    EXPECT_EQ(g.engine.scripts.eventName, "LIProcess");  // the loading screen's progress ran
    ASSERT_TRUE(second.Picture());
    first.SetScale(1.5);
    first.ScaleY = 2;
    EXPECT_EQ(first.GetSizeX(), 6);  // frames of 4 x 4
    EXPECT_EQ(first.GetSizeY(), 12);
}

TEST(ElementImages, BackgroundsLoadedAlreadyGiveTheirSize) {
    Game g;
    WriteFile(g.File("back.png"), PngBytes(Gradient(12, 7)));
    auto& screen = TZorElement::Make<TZorScreen>(g.db);
    auto& anim = TZorElement::Make<TZorAnim>(g.db);

    g.engine.state.LoadReady = false;
    screen.SetBackgroundName("back.png");
    EXPECT_EQ(screen.GetSizeX(), 0);  // only counted: no size yet
    EXPECT_EQ(screen.BackgroundName(), "BACK.PNG");

    g.engine.state.LoadReady = true;
    screen.SetBackgroundName("back.png");
    EXPECT_EQ(screen.GetSizeX(), 12);
    EXPECT_EQ(screen.GetSizeY(), 7);
    anim.SetBackgroundName("BACK.png");
    EXPECT_EQ(anim.GetSizeX(), 12);
    EXPECT_EQ(anim.Background(), screen.Background());

    // A missing background leaves the size alone.
    anim.SetBackgroundName("none.png");
    EXPECT_EQ(anim.GetSizeY(), 7);
    EXPECT_EQ(anim.BackgroundName(), "NONE.PNG");
}

}  // namespace
}  // namespace zorvik
