// The element kinds drawn by the player: sprites with anchors, tints and
// children, shapes with Crop, layers and screen backgrounds, checked at
// sample pixels of headless screenshots.
#include <gtest/gtest.h>

#include "app_fixtures.h"
#include "tests/media/media_fixtures.h"

namespace zorvik {
namespace {

using test::Element;
using test::Near;

// Drops the alpha byte, so the samples compare colour channels only.
uint32_t Rgb(const Bitmap& b, int x, int y) { return b.At(x, y) & 0xFFFFFF; }

// All the elements sit on one screen. Running 110 ticks passes the 102-tick intro, so the
// screenshot shows that screen.
TEST(ElementDrawing, SpritesShapesCropsAndLayers) {
    test::TempFolder folder;
    // A 20 x 10 sprite: left half green, right half transparent.
    Bitmap sprite(20, 10, 0x00000000);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) sprite.At(x, y) = 0xFF00FF00;
    test::WriteText(folder.Path() / "sprite.tga", test::TgaBytes(sprite, 32, 0x28));
    test::WriteText(folder.Path() / "back.tga", test::TgaBytes(Bitmap(1024, 768, 0xFF202020), 32, 0x28));
    test::WriteText(folder.Path() / "dot.tga", test::TgaBytes(Bitmap(4, 4, 0xFFFFFFFF), 32, 0x28));

    // The child's (2, 2) is measured from its parent's top-left corner, so it is drawn at (290 +
    // 2, 95 + 2).
    GameNode child = Element("TZorImage", {{"imImage", "dot.tga"}, {"rX", 2.0}, {"rY", 2.0}});
    // PosHor and PosVert of 1 centre the 20 x 10 sprite on (300, 100), which puts its top-left at
    // (290, 95).
    GameNode centred = Element("TZorImage", {{"imImage", "sprite.tga"}, {"rX", 300.0}, {"rY", 100.0},
                                             {"PosHor", 1}, {"PosVert", 1}}, {child});
    GameNode plain = Element("TZorImage", {{"imImage", "sprite.tga"}, {"rX", 100.0}, {"rY", 100.0}});
    // Tinted red at half alpha: green times red is black, over the background.
    GameNode tinted = Element("TZorImage", {{"imImage", "sprite.tga"}, {"rX", 100.0}, {"rY", 200.0},
                                            {"hxColor", 0x0000FF}, {"hxTrans", 128}});
    // Scaled tenfold, the 4 x 4 dot spans x 535 to 575 inside a shape that ends at 550. Crop keeps
    // x 540 white and cuts x 560 back to the background.
    GameNode inCrop = Element("TZorImage", {{"imImage", "dot.tga"}, {"rX", 35.0}, {"rY", 0.0}, {"Scale", 10.0}});
    GameNode crop = Element("TZorShape", {{"rX", 500.0}, {"rY", 500.0}, {"SizeX", 50}, {"SizeY", 50},
                                          {"hxColor", 0x0000FF}, {"Crop", 1}}, {inCrop});
    // A shape in a higher layer, drawn over everything before it.
    GameNode top = Element("TZorShape", {{"rX", 600.0}, {"rY", 100.0}, {"SizeX", 10}, {"SizeY", 10},
                                         {"hxColor", 0xFF0000}, {"Order", 3}});
    // This shape is listed after the layer-3 one yet drawn beneath it. The colour word 0x00FFFF
    // shows as 0xFFFF00 on screen.
    GameNode under = Element("TZorShape", {{"rX", 595.0}, {"rY", 95.0}, {"SizeX", 30}, {"SizeY", 30},
                                           {"hxColor", 0x00FFFF}});
    GameNode screen = Element("TZorScreen", {{"Key", 1}, {"Id", "ROOM"}, {"ImBack", "back.tga"}},
                              {plain, centred, tinted, crop, top, under});
    // InitScreen 1 selects the screen whose Key is 1.
    GameNode root = Element("TZorDB", {{"InitScreen", 1}}, {screen});
    test::WriteText(folder.Path() / "game.zorf", WriteGameFile(root));

    test::PlayerRun run = test::RunPlayer("--headless --ticks 110 --screenshot shot.png game.zorf", folder.Path());
    // The player runs in its own process; on failure its standard error is shown.
    ASSERT_EQ(run.status, 0) << run.err;
    Bitmap shot = test::ReadPng(folder.Path() / "shot.png");
    // Checks the screenshot's width before reading any pixels from it.
    ASSERT_EQ(shot.width, 1024);

    struct Sample {
        const char* what;
        int x, y;
        uint32_t rgb;
    };
    const Sample samples[] = {
        {"background", 5, 5, 0x202020},
        {"sprite: opaque texel at its top-left", 100, 100, 0x00FF00},
        {"sprite: last opaque column", 109, 109, 0x00FF00},
        {"sprite: transparent half", 110, 100, 0x202020},
        {"left of the sprite", 99, 100, 0x202020},
        {"centred sprite: top-left at (290, 95)", 290, 95, 0x00FF00},
        {"centred sprite: child against its corner", 292, 97, 0xFFFFFF},
        {"tinted half alpha over grey", 100, 200, 0x101010},
        {"crop: the shape (colour words keep red in the lowest byte)", 510, 510, 0xFF0000},
        {"crop: the child inside", 540, 510, 0xFFFFFF},
        {"crop: the child cut off beyond the shape", 560, 510, 0x202020},
        {"upper layer over the lower one", 605, 105, 0x0000FF},
        {"lower layer around it", 597, 97, 0xFFFF00},
    };
    // A tolerance of 2 per channel allows for rounding in blends, such as 0x202020 halved to
    // 0x101010.
    for (const Sample& s : samples)
        EXPECT_TRUE(Near(Rgb(shot, s.x, s.y), s.rgb, 2)) << s.what << " at " << s.x << "," << s.y;
}

}  // namespace
}  // namespace zorvik

namespace zorvik {
namespace {

// The brightest pixel of a region, as the sum of its channels.
int Brightest(const Bitmap& b, int left, int top, int right, int bottom) {
    // Starts at 0, so an all-black region yields 0; the sum of three channels is at most 765.
    int best = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t p = b.At(x, y);
            best = std::max(best, int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF));
        }
    return best;
}

TEST(ElementDrawing, StarsEmbeddedScreensAndText) {
    test::TempFolder folder;
    test::BmpSpec particles;
    particles.width = particles.height = 8;
    particles.picture = Bitmap(8, 8, 0xFFFFFFFF);
    test::WriteText(folder.Path() / "particles.bmp", test::BmpBytes(particles));
    // Bakes a system DejaVu font at size 24 under the name "Sans" into fonts.asdb, the file the
    // root's FileFonts names; the test stops if baking fails.
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string bake = std::string(ZORVIK_TOOL_PATH) + " font " + font +
                             " --size 24 --name Sans --archive '" + (folder.Path() / "fonts.asdb").string() + "' >/dev/null";
    ASSERT_EQ(std::system(bake.c_str()), 0);

    GameNode square = Element("TZorShape", {{"SizeX", 20}, {"SizeY", 20}, {"hxColor", 0xFF0000}});
    GameNode panel = Element("TZorScreen", {{"Key", 5}, {"Id", "PANEL"}, {"SizeX", 200}, {"SizeY", 100}}, {square});
    // obScreen 5 refers to the panel's Key 5. The panel is a child of the root, not of the room,
    // and appears only through this embedding.
    GameNode embedding = Element("TZorExScreen", {{"obScreen", 5}, {"X", 400}, {"Y", 300}, {"PosHor", 1}, {"PosVert", 1}});
    GameNode text = Element("TZorText", {{"rX", 100.0}, {"rY", 500.0}, {"SizeX", 300}, {"SizeY", 50},
                                         {"Font", "Sans"}, {"Text", "IIII"}, {"PosHor", 2}});
    GameNode screen = Element("TZorScreen", {{"Key", 1}, {"Id", "ROOM"},
                                             {"exInit", "AddStar(0, 200, 300, 1, 0, 0, 0, 0, 0, '$0000FF')"}},
                              {embedding, text});
    GameNode root = Element("TZorDB", {{"InitScreen", 1}, {"FileFonts", "fonts.asdb"}}, {screen, panel});
    test::WriteText(folder.Path() / "game.zorf", WriteGameFile(root));

    test::PlayerRun run = test::RunPlayer("--headless --ticks 110 --screenshot shot.png game.zorf", folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    Bitmap shot = test::ReadPng(folder.Path() / "shot.png");
    ASSERT_EQ(shot.width, 1024);
    // ReadText gives "" for a missing file too, so this passes whether the error log is absent or
    // empty.
    EXPECT_EQ(test::ReadText(folder.Path() / "zorvik.err"), "");

    // The star: the particle picture centred at (200, 300), red, added to black.
    EXPECT_TRUE(Near(Rgb(shot, 200, 300), 0xFF0000, 2));
    EXPECT_TRUE(Near(Rgb(shot, 210, 300), 0x000000, 2));
    // The panel's top-left lies at (300, 250): the anchors centre 200 x 100 on (400, 300).
    EXPECT_TRUE(Near(Rgb(shot, 305, 255), 0x0000FF, 2));
    EXPECT_TRUE(Near(Rgb(shot, 295, 255), 0x000000, 2));
    // Right-anchored text: glyphs at the right end of its box, none at the left end.
    EXPECT_GT(Brightest(shot, 300, 500, 400, 550), 300);
    EXPECT_EQ(Brightest(shot, 100, 500, 200, 550), 0);
}

}  // namespace
}  // namespace zorvik
