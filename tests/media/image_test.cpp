#include "media/image.h"

#include <gtest/gtest.h>

#include "tests/media/media_fixtures.h"

namespace zorvik {
namespace {

using test::Gradient;

TEST(ImageGeometryTest, PatternsOfAGridTextureMapToTheirQuarters) {
    TAsphyreImage image;
    ASSERT_TRUE(image.SetTextureSize(64, 64));
    ASSERT_TRUE(image.SetTextureCount(1));
    ASSERT_TRUE(image.SetPatternSize(32, 32));
    EXPECT_EQ(image.PatternCount(), 4);

    PatternCoords third = image.Coords(3);
    EXPECT_DOUBLE_EQ(third.uL, 0.5);
    EXPECT_DOUBLE_EQ(third.uR, 1.0);
    EXPECT_DOUBLE_EQ(third.vT, 0.5);
    EXPECT_DOUBLE_EQ(third.vB, 1.0);

    // Out-of-range indexes clamp to the patterns that exist.
    PatternCoords seventh = image.Coords(7);
    EXPECT_DOUBLE_EQ(seventh.uL, 0.5);
    EXPECT_DOUBLE_EQ(seventh.vT, 0.5);
    EXPECT_DOUBLE_EQ(image.Coords(-4).uL, 0.0);

    // A source rectangle selects part of the pattern.
    PatternCoords part = image.Coords(1, 8, 4, 16, 8);
    EXPECT_DOUBLE_EQ(part.uL, 40.0 / 64);
    EXPECT_DOUBLE_EQ(part.uR, 56.0 / 64);
    EXPECT_DOUBLE_EQ(part.vT, 4.0 / 64);
    EXPECT_DOUBLE_EQ(part.vB, 12.0 / 64);
}

TEST(ImageGeometryTest, PatternsCentreInLargerCellsAndSpillIntoFurtherTextures) {
    TAsphyreImage image;
    ASSERT_TRUE(image.SetTextureSize(16, 8));
    ASSERT_TRUE(image.SetCellSize(8, 8));
    ASSERT_TRUE(image.SetPatternSize(5, 6));
    ASSERT_TRUE(image.SetTextureCount(3));
    EXPECT_EQ(image.CellsPerTexture(), 2);
    EXPECT_EQ(image.PatternCount(), 6);

    PatternPlace place = image.Locate(3);  // second cell of the second texture
    EXPECT_EQ(place.texture, 1);
    EXPECT_EQ(place.left, 8 + 1);
    EXPECT_EQ(place.top, 1);
}

// A 6 x 4 picture cut into 3 x 2 frames of 2 x 2, each in its own padded 4 x 4 texture.
TEST(ImageLoadTest, FramesAreCentredInTheirCellsWithEdgePadding) {
    const Bitmap picture = Gradient(6, 4);
    TAsphyreImage image;
    ASSERT_TRUE(image.SetTextureSize(4, 4));
    ASSERT_TRUE(image.SetCellSize(4, 4));
    ASSERT_TRUE(image.LoadFromBitmap(picture, 2, 2));
    EXPECT_EQ(image.TextureCount(), 6);
    EXPECT_EQ(image.PatternCount(), 6);

    // Frame 4 is the middle frame of the lower row: picture pixels (2..3, 2..3).
    const uint32_t* texture = image.TexturePixels(4);
    ASSERT_NE(texture, nullptr);
    auto texel = [&](int x, int y) { return texture[y * 4 + x]; };
    EXPECT_EQ(texel(1, 1), picture.At(2, 2));
    EXPECT_EQ(texel(2, 2), picture.At(3, 3));
    // The border repeats the nearest frame pixel, never a neighbour frame's.
    EXPECT_EQ(texel(0, 0), picture.At(2, 2));
    EXPECT_EQ(texel(3, 0), picture.At(3, 2));
    EXPECT_EQ(texel(3, 3), picture.At(3, 3));
    EXPECT_EQ(texel(0, 2), picture.At(2, 3));

    // GetPixel counts from the frame's corner and answers in colour words.
    for (int frame = 0; frame < 6; ++frame)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(image.GetPixel(x, y, frame),
                          ArgbToColorWord(picture.At(frame % 3 * 2 + x, frame / 3 * 2 + y)));
    EXPECT_EQ(image.GetPixel(2, 0, 0), 0u);
    EXPECT_EQ(image.GetPixel(-1, 0, 0), 0u);

    // The textures exist now: the geometry is fixed.
    EXPECT_FALSE(image.SetPatternSize(1, 1));
    EXPECT_FALSE(image.LoadFromBitmap(picture, 2, 2));
}

TEST(ImageLoadTest, RefusesSizesThatDoNotFit) {
    const Bitmap picture = Gradient(4, 4);
    TAsphyreImage smallCells;
    ASSERT_TRUE(smallCells.SetTextureSize(4, 4));
    ASSERT_TRUE(smallCells.SetCellSize(2, 2));
    EXPECT_FALSE(smallCells.LoadFromBitmap(picture, 3, 3));

    TAsphyreImage largeFrames;
    ASSERT_TRUE(largeFrames.SetTextureSize(8, 8));
    EXPECT_FALSE(largeFrames.LoadFromBitmap(picture, 5, 5));

    TAsphyreImage image;
    EXPECT_FALSE(image.SetTextureSize(0, 4));
    EXPECT_FALSE(image.SetPatternCount(0));
    EXPECT_EQ(image.GetPixel(0, 0), 0u);
}

TEST(ImageLoadTest, ColourWordsHaveRedInTheLowestByte) {
    EXPECT_EQ(ArgbToColorWord(0x80112233), 0x80332211u);
}

}  // namespace
}  // namespace zorvik
