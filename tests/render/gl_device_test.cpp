// Pixels drawn through the GL device in an offscreen context: blending, the
// alpha test, modulation, texel mapping, clipping, filtering and text.
#include <gtest/gtest.h>

#include <numbers>

#include "render_fixtures.h"

namespace zorvik {
namespace {

using test::GlTest;
using test::Near;

// A colour word: red in the lowest byte.
constexpr uint32_t Word(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) { return a << 24 | b << 16 | g << 8 | r; }
// A texture pixel: A8R8G8B8.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }
// Rgb builds the 0xRRGGBB form that Pixel returns; RgbOf converts a colour word, whose red is in
// the lowest byte, into that form.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }
constexpr uint32_t RgbOf(uint32_t word) { return Rgb(word & 0xFF, word >> 8 & 0xFF, word >> 16 & 0xFF); }

using Blending = GlTest;

TEST_F(Blending, FactorsAndOperationsOfTheDrawEffectWord) {
    struct Row {
        const char* what;
        uint32_t drawFx;
        uint32_t background;  // colour word
        uint32_t colour;      // colour word of the rectangle drawn over it
        uint32_t expected;    // 0xRRGGBB
    };
    // Red at alpha 128 over blue gives red 255 × 128 / 255 = 128 and blue 255 × 127 / 255 = 127;
    // additive at half gives 50 + 100 × 128 / 255 ≈ 100 red and 50 + 200 × 128 / 255 ≈ 150 green.
    const Row rows[] = {
        {"alpha blending", 1284, Word(0, 0, 255), Word(255, 0, 0, 128), Rgb(128, 0, 127)},
        {"additive", 260, Word(50, 50, 50), Word(100, 0, 0), Rgb(150, 50, 50)},
        {"additive, half", 260, Word(50, 50, 50), Word(100, 200, 0, 128), Rgb(100, 150, 50)},
        {"one, one, reverse subtract: destination minus source", 0x010101, Word(200, 200, 200), Word(50, 100, 150),
         Rgb(150, 100, 50)},
        {"one, one, subtract: source minus destination", 0x020101, Word(50, 100, 150), Word(200, 200, 200),
         Rgb(150, 100, 50)},
        {"minimum", 0x030101, Word(50, 200, 100), Word(100, 100, 100), Rgb(50, 100, 100)},
        {"maximum", 0x040101, Word(50, 200, 100), Word(100, 100, 100), Rgb(100, 200, 100)},
        {"destination colour, zero: multiply", 0x000008, Word(200, 100, 50), Word(128, 255, 0), Rgb(100, 100, 0)},
        {"source colour, inverse source colour", 0x000302, Word(100, 100, 100), Word(255, 0, 0), Rgb(255, 100, 100)},
        {"inverse destination colour, one", 0x000109, Word(255, 0, 100), Word(100, 100, 100), Rgb(255, 100, 161)},
        // The picture has no alpha of its own: destination alpha reads as opaque.
        {"destination alpha, inverse destination alpha", 0x000706, Word(10, 20, 30), Word(200, 100, 50),
         Rgb(200, 100, 50)},
        {"source alpha saturated, one", 0x00010A, Word(10, 20, 30), Word(200, 200, 200), Rgb(10, 20, 30)},
        {"zero, one: nothing changes", 0x000100, Word(10, 20, 30), Word(200, 200, 200), Rgb(10, 20, 30)},
        {"opaque copy ignores alpha", 1, Word(10, 20, 30), Word(1, 2, 3, 0), Rgb(1, 2, 3)},
        {"opaque copy with the modulation bit", 1 | kModulateBit, Word(10, 20, 30), Word(1, 2, 3, 0),
         Rgb(1, 2, 3)},
    };
    for (const Row& r : rows) {
        // Each row clears to its background and fills a 4 × 4 square at (10, 10); Near allows
        // rounding inside, while (9, 9), outside the square, must keep the background exactly.
        Frame([&](TAsphyreCanvas& c) { c.FillRect(10, 10, 4, 4, r.colour, r.drawFx); }, r.background);
        EXPECT_TRUE(Near(Pixel(11, 11), r.expected)) << r.what;
        EXPECT_EQ(Pixel(9, 9), RgbOf(r.background)) << r.what;
    }
}

// 0xFF0000FF has 0xFF in its lowest byte and so draws red; 0xFFFF0000 draws blue.
TEST_F(Blending, ColourWordsHaveRedInTheLowestByte) {
    Frame([](TAsphyreCanvas& c) {
        c.FillRect(0, 0, 2, 2, 0xFF0000FF, kDrawFxOpaque);
        c.FillRect(2, 0, 2, 2, 0xFFFF0000, kDrawFxOpaque);
    });
    EXPECT_EQ(Pixel(0, 0), Rgb(255, 0, 0));
    EXPECT_EQ(Pixel(2, 0), Rgb(0, 0, 255));
}

// Pixels whose alpha is 0 are discarded whenever blending is on, so even an
// effect that ignores alpha leaves them out; the opaque copy shows them.
TEST_F(Blending, AlphaTestAtOne) {
    // Texel 0 has alpha 0 and texel 1 alpha 1, the smallest that passes the test.
    auto image = test::MakeImage(2, 1, {Argb(0, 100, 0, 0), Argb(1, 100, 0, 0)});
    Frame([&](TAsphyreCanvas& c) {
        c.Draw(*image, 10, 10, 0, 0xFFFFFFFF, 0x000101);
        c.Draw(*image, 10, 20, 0, 0xFFFFFFFF, kDrawFxOpaque);
    }, Word(0, 50, 0));
    // With the additive effect texel 0 is dropped, leaving green 50, while texel 1 adds its red
    // 100 to the green background.
    EXPECT_EQ(Pixel(10, 10), Rgb(0, 50, 0));
    EXPECT_EQ(Pixel(11, 10), Rgb(100, 50, 0));
    EXPECT_EQ(Pixel(10, 20), Rgb(100, 0, 0));
    EXPECT_EQ(Pixel(11, 20), Rgb(100, 0, 0));
}

using Sprites = GlTest;

// An unscaled sprite at a whole-pixel position puts each texel on one pixel,
// with either filtering.
TEST_F(Sprites, TexelsMapOneToOne) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) pixels.push_back(Argb(255, x * 16, y * 32, 255 - x * 8));
    auto image = test::MakeImage(16, 8, pixels);
    for (bool linear : {false, true}) {
        Frame([&](TAsphyreCanvas& c) {
            c.SetAntialias(linear);
            c.Draw(*image, 100, 200, 0, 0xFFFFFFFF, 1284);
        });
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(Pixel(100 + x, 200 + y), pixels[size_t(y) * 16 + x] & 0xFFFFFF)
                    << x << "," << y << (linear ? " linear" : " nearest");
        // Pixels just past each edge stay black: the 16 × 8 sprite covers x 100 to 115 and y 200
        // to 207.
        EXPECT_EQ(Pixel(99, 200), 0u);
        EXPECT_EQ(Pixel(116, 207), 0u);
        EXPECT_EQ(Pixel(100, 208), 0u);
    }
}

TEST_F(Sprites, ModulationByTheColour) {
    auto image = test::SolidImage(4, 4, Argb(255, 200, 100, 50));
    auto white = test::SolidImage(4, 4, 0xFFFFFFFF);
    Frame([&](TAsphyreCanvas& c) {
        c.Draw(*image, 0, 0, 0, 0xFFFFFFFF, 1284);
        // Half alpha over black halves each channel: 200 to 100, 100 to 50, 50 to 25.
        c.Draw(*image, 10, 0, 0, 0x80FFFFFF, 1284);                 // half transparent over black
        c.Draw(*image, 20, 0, 0, 0xFFFFFFFF, 1284 | kModulateBit);  // white changes nothing
        // A white texture multiplied by orange yields the orange itself.
        c.Draw(*white, 30, 0, 0, Word(255, 128, 0), 1284);
        const CanvasPoint q[4] = {{40, 0}, {44, 0}, {44, 4}, {40, 4}};
        const uint32_t corners[4] = {Word(0, 255, 0), Word(0, 255, 0), Word(0, 255, 0), Word(0, 255, 0)};
        c.TexMap(*white, q, 1, 0, corners);  // an opaque copy modulates too
    });
    EXPECT_EQ(Pixel(1, 1), Rgb(200, 100, 50));
    EXPECT_TRUE(Near(Pixel(11, 1), Rgb(100, 50, 25)));
    EXPECT_EQ(Pixel(21, 1), Rgb(200, 100, 50));
    EXPECT_EQ(Pixel(31, 1), Rgb(255, 128, 0));
    EXPECT_EQ(Pixel(41, 1), Rgb(0, 255, 0));
}

// Four 32 × 32 patterns of one colour each in a 64 × 64 texture.
TEST_F(Sprites, PatternsShowTheirQuarterAndClamp) {
    const uint32_t quarter[4] = {Argb(255, 255, 0, 0), Argb(255, 0, 255, 0), Argb(255, 0, 0, 255),
                                 Argb(255, 255, 255, 0)};
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) pixels.push_back(quarter[(y / 32) * 2 + x / 32]);
    auto sheet = test::MakeImage(64, 64, pixels, 32, 32);
    const int patterns[] = {0, 1, 2, 3, 7, -1};
    const int expected[] = {0, 1, 2, 3, 3, 0};
    Frame([&](TAsphyreCanvas& c) {
        // Sprites stand 40 apart, leaving an 8 pixel gap after each 32 pixel pattern, which is
        // checked black at x + 32.
        for (int i = 0; i < 6; ++i) c.Draw(*sheet, i * 40, 0, patterns[i], 0xFFFFFFFF, kDrawFxOpaque);
    });
    for (int i = 0; i < 6; ++i) {
        for (auto [x, y] : {std::pair{0, 0}, std::pair{31, 31}})
            EXPECT_EQ(Pixel(i * 40 + x, y), quarter[expected[i]] & 0xFFFFFF) << "pattern " << patterns[i];
        EXPECT_EQ(Pixel(i * 40 + 32, 0), 0u);
    }
}

TEST_F(Sprites, RotationIsClockwiseOnScreen) {
    auto image = test::MakeImage(4, 2, std::vector<uint32_t>{Argb(255, 255, 0, 0), Argb(255, 255, 0, 0),
                                                             Argb(255, 0, 0, 255), Argb(255, 0, 0, 255),
                                                             Argb(255, 255, 0, 0), Argb(255, 255, 0, 0),
                                                             Argb(255, 0, 0, 255), Argb(255, 0, 0, 255)});
    // The 4 × 2 image turns a quarter about (100, 100), unscaled, to a 2 × 4 block covering x 99
    // to 100 and y 98 to 101; (101, 100) lies outside it.
    Frame([&](TAsphyreCanvas& c) { c.DrawRot(*image, 100, 100, std::numbers::pi / 2, 1.0, 0xFFFFFFFF, 0, 1); });
    // The left half (red) turns to the top, the right half (blue) to the bottom.
    EXPECT_EQ(Pixel(99, 98), Rgb(255, 0, 0));
    EXPECT_EQ(Pixel(100, 99), Rgb(255, 0, 0));
    EXPECT_EQ(Pixel(99, 100), Rgb(0, 0, 255));
    EXPECT_EQ(Pixel(100, 101), Rgb(0, 0, 255));
    EXPECT_EQ(Pixel(101, 100), 0u);
}

TEST_F(Sprites, FilteringBlendsNeighbouringTexelsWhenOn) {
    // One black and one white texel stretched over 16 pixels: nearest sampling gives only black or
    // white, linear sampling gives greys between them.
    auto image = test::MakeImage(2, 1, {Argb(255, 0, 0, 0), Argb(255, 255, 255, 255)});
    const CanvasPoint q[4] = {{0, 0}, {16, 0}, {16, 1}, {0, 1}};
    const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    for (bool linear : {false, true}) {
        Frame([&](TAsphyreCanvas& c) {
            c.SetAntialias(linear);
            c.TexMap(*image, q, kDrawFxOpaque, 0, white);
        });
        int between = 0;
        for (int x = 0; x < 16; ++x) {
            uint32_t p = Pixel(x, 0) & 0xFF;
            if (p != 0 && p != 255) ++between;
        }
        // More than four grey pixels across the stretch is taken as proof of blending.
        if (linear) EXPECT_GT(between, 4);
        else EXPECT_EQ(between, 0);
    }
}

// A picture released while its batch waits still draws; a texture larger
// than the GPU takes draws nothing.
TEST_F(Sprites, ReleasedAndImpossibleTextures) {
    auto image = test::SolidImage(4, 4, Argb(255, 0, 200, 0));
    Frame([&](TAsphyreCanvas& c) {
        c.Draw(*image, 0, 0, 0, 0xFFFFFFFF, 1284);
        // The image is released before the batch flushes at the end of the frame, yet its quad
        // must still draw.
        image.reset();
    });
    EXPECT_EQ(Pixel(1, 1), Rgb(0, 200, 0));

    // 20000 texels across is more than the GPU accepts, so Prepare fails and the draw that follows
    // leaves the screen black.
    auto huge = test::SolidImage(20000, 2, Argb(255, 255, 255, 255));
    Frame([&](TAsphyreCanvas& c) {
        EXPECT_FALSE(c.Prepare(*huge));
        c.Draw(*huge, 0, 0, 0, 0xFFFFFFFF, 1284);
    });
    EXPECT_EQ(Pixel(1, 1), 0u);
}

using Shapes = GlTest;

TEST_F(Shapes, FramesAndTriangles) {
    Frame([](TAsphyreCanvas& c) {
        // Additive, so a pixel drawn twice would show it.
        c.FrameRect(10, 20, 6, 4, Word(60, 60, 60), 0x000101);
        c.FillTriangle(Word(0, 0, 200), 1284, {100, 100}, {120, 100}, {100, 120});
    });
    for (int y = 18; y < 26; ++y)
        for (int x = 8; x < 18; ++x) {
            // The 6 × 4 frame at (10, 20) has edges on x 10 and 15 and y 20 and 23; its corners,
            // touched by two edges, must still read 60, so each pixel is drawn once.
            const bool edge = (x == 10 || x == 15) && y >= 20 && y <= 23;
            const bool rim = (y == 20 || y == 23) && x >= 10 && x <= 15;
            EXPECT_EQ(Pixel(x, y), edge || rim ? Rgb(60, 60, 60) : 0u) << x << "," << y;
        }
    // An untextured triangle takes its colour, whatever the modulation bit.
    EXPECT_EQ(Pixel(102, 102), Rgb(0, 0, 200));
    // (118, 118) lies beyond the hypotenuse from (120, 100) to (100, 120), so it stays black.
    EXPECT_EQ(Pixel(118, 118), 0u);
}

TEST_F(Shapes, ClipRectangles) {
    Frame([](TAsphyreCanvas& c) {
        // Pixels x 10 to 19 and y 10 to 29 are drawn, so the right and bottom edges are exclusive.
        c.SetClipRect({10, 10, 20, 30});
        c.FillRect(0, 0, 100, 100, Word(255, 255, 255), kDrawFxOpaque);
        c.SetClipRect({50, 50, 40, 40});  // empty
        c.FillRect(0, 0, 100, 100, Word(255, 0, 0), kDrawFxOpaque);
        // Clamped to the screen, its top lies below its bottom, which makes it empty.
        c.SetClipRect({-100, 1000, 2000, -5});  // empty once inside the scene
        c.FillRect(0, 0, 100, 100, Word(255, 0, 0), kDrawFxOpaque);
        // Restoring the full screen shows that the empty clips did not stay in force.
        c.SetClipRect({0, 0, 1024, 768});
        c.FillRect(200, 200, 2, 2, Word(0, 255, 0), kDrawFxOpaque);
    });
    EXPECT_EQ(Pixel(10, 10), Rgb(255, 255, 255));
    EXPECT_EQ(Pixel(19, 29), Rgb(255, 255, 255));
    EXPECT_EQ(Pixel(9, 10), 0u);
    EXPECT_EQ(Pixel(20, 29), 0u);
    EXPECT_EQ(Pixel(19, 30), 0u);
    EXPECT_EQ(Pixel(45, 45), 0u);
    EXPECT_EQ(Pixel(200, 200), Rgb(0, 255, 0));
}

using TextPixels = GlTest;

TEST_F(TextPixels, ColourTagsColourTheFollowingGlyphs) {
    auto font = test::BlockFont('A', 3, 4);
    Frame([&](TAsphyreCanvas& c) {
        // The 0x tag turns both colours red from the second glyph on; x 22 lies past the last
        // glyph and stays black.
        c.TextOut(*font, "A0xFF0000FFBC", 10, 10, 0xFFFFFFFF, 0xFFFFFFFF, 1284);
        c.TextOut(*font, "AB", 10, 20, Word(0, 255, 0), Word(0, 0, 255), 1284);
    });
    EXPECT_EQ(Pixel(11, 11), Rgb(255, 255, 255));
    EXPECT_EQ(Pixel(15, 11), Rgb(255, 0, 0));
    EXPECT_EQ(Pixel(19, 11), Rgb(255, 0, 0));
    EXPECT_EQ(Pixel(22, 11), 0u);
    // Top corners in one colour, bottom corners in the other.
    EXPECT_GT(Pixel(11, 20) & 0x00FF00, Pixel(11, 23) & 0x00FF00);
    EXPECT_LT(Pixel(11, 20) & 0x0000FF, Pixel(11, 23) & 0x0000FF);
}

}  // namespace
}  // namespace zorvik
