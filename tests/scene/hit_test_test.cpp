// Which element a point hits: the pixel test of sprites with scale, rotation,
// anchors and margins; shapes and texts; screens with Agro and Modal;
// embedded screens.
#include <gtest/gtest.h>

#include "media/image_registry.h"
#include "scene/classes.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/gamefile.h"
#include "scene/screen.h"
#include "scene/visual.h"
#include "tests/media/media_fixtures.h"

namespace zorvik {
namespace {

// A 20 x 10 picture whose left half is opaque and right half transparent.
std::unique_ptr<TAsphyreImage> HalfOpaque() {
    Bitmap b(20, 10, 0x00000000);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) b.At(x, y) = 0xFF336699;
    return MakeFramedImage(b, FrameLayout{});
}

TEST(PixelTest, ScaleRotationAnchorsAndMargins) {
    auto picture = HalfOpaque();
    ASSERT_NE(picture, nullptr);
    struct Row {
        const char* what;
        int32_t scale1000, angle1000, margin;
        TZorPosHor hor;
        int32_t x, y;
        bool hit;
    };
    const Row rows[] = {
        {"opaque half", 1000, 0, 0, TZorPosHor::phLeft, 102, 205, true},
        {"transparent half", 1000, 0, 0, TZorPosHor::phLeft, 115, 205, false},
        {"left of the box", 1000, 0, 0, TZorPosHor::phLeft, 99, 205, false},
        {"below the box", 1000, 0, 0, TZorPosHor::phLeft, 102, 210, false},
        {"scaled twice: opaque", 2000, 0, 0, TZorPosHor::phLeft, 115, 215, true},
        {"scaled twice: transparent", 2000, 0, 0, TZorPosHor::phLeft, 125, 215, false},
        {"centred on the position", 1000, 0, 0, TZorPosHor::phCenter, 95, 205, true},
        {"centred: right half", 1000, 0, 0, TZorPosHor::phCenter, 105, 205, false},
        {"right-anchored", 1000, 0, 0, TZorPosHor::phRight, 85, 205, true},
        // Turned 180 degrees about its centre (110, 205): the opaque half is on the right.
        {"turned: right side opaque", 1000, 180000, 0, TZorPosHor::phLeft, 115, 205, true},
        {"turned: left side clear", 1000, 180000, 0, TZorPosHor::phLeft, 102, 205, false},
        // The margin widens the clickable box; transparent pixels inside still miss.
        {"in the margin band", 1000, 0, 5, TZorPosHor::phLeft, 96, 205, true},
        {"in the band beside clear pixels", 1000, 0, 5, TZorPosHor::phLeft, 123, 205, true},
        {"inside, clear pixel", 1000, 0, 5, TZorPosHor::phLeft, 115, 205, false},
        {"past the band", 1000, 0, 5, TZorPosHor::phLeft, 94, 205, false},
        {"scale 0", 0, 0, 0, TZorPosHor::phLeft, 102, 205, false},
    };
    for (const Row& r : rows) {
        PixelTest t;
        t.picture = picture.get();
        t.x0 = 100;
        t.y0 = 200;
        t.scale1000 = r.scale1000;
        t.angle1000 = r.angle1000;
        t.margin = r.margin;
        t.posHor = r.hor;
        EXPECT_EQ(PixelHit(t, r.x, r.y), r.hit) << r.what;
    }
    // A picture without alpha is hit on its whole box, margin included.
    picture->AlphaLevel = TAlphaLevel::alNone;
    PixelTest t;
    t.picture = picture.get();
    t.x0 = 100;
    t.y0 = 200;
    t.margin = 10;
    EXPECT_TRUE(PixelHit(t, 125, 205));
    EXPECT_TRUE(PixelHit(t, 90, 190));
    EXPECT_FALSE(PixelHit(t, 89, 205));
}

struct Room {
    test::TempFolder folder;
    Engine engine;
    TZorDB& db = engine.DB();
    TZorScreen& screen = static_cast<TZorScreen&>(*CreateChild(db, "TZorScreen"));

    Room() {
        db.SetGameDir(folder.Path().string());
        engine.state.LoadReady = true;
    }
    TZorImage& Image(TZorElement& parent, const Bitmap& bitmap, int32_t x, int32_t y) {
        static int n = 0;
        std::string name = "p" + std::to_string(n++) + ".tga";
        test::WriteFile(folder / name, test::TgaBytes(bitmap, 32, 0x28));
        auto& image = static_cast<TZorImage&>(*CreateChild(parent, "TZorImage"));
        image.SetValue("IMIMAGE", TValue::String(name));
        image.rX = x;
        image.rY = y;
        return image;
    }
};

TEST(ElementHitTests, ScreensImagesShapesAndTexts) {
    Room r;
    TZorImage& opaque = r.Image(r.screen, Bitmap(20, 20, 0xFFFFFFFF), 100, 100);
    TZorImage& child = r.Image(opaque, Bitmap(4, 4, 0xFFFFFFFF), 2, 2);  // relative to the sprite's corner
    auto& box = static_cast<TZorShape&>(*CreateChild(r.screen, "TZorShape"));
    box.rX = 300;
    box.rY = 300;
    box.Width = 10;
    box.Height = 0;
    box.SetOrder(2);

    EXPECT_EQ(r.screen.HitTest(0, 103, 103, 0, 0), &child);
    EXPECT_EQ(r.screen.HitTest(0, 110, 110, 0, 0), &opaque);
    EXPECT_EQ(r.screen.HitTest(1, 110, 110, 0, 0), nullptr);  // another layer
    EXPECT_EQ(r.screen.HitTest(2, 310, 300, 0, 0), &box);    // edges count
    EXPECT_EQ(r.screen.HitTest(2, 311, 300, 0, 0), nullptr);
    box.Width = -1;
    EXPECT_EQ(r.screen.HitTest(2, 300, 300, 0, 0), nullptr);
    opaque.Vis = false;
    EXPECT_EQ(r.screen.HitTest(0, 110, 110, 0, 0), nullptr);  // and its children with it
    opaque.MousedNotVis = true;
    EXPECT_EQ(r.screen.HitTest(0, 110, 110, 0, 0), &opaque);

    // Agro 10 makes a 20 x 20 sprite without alpha clickable on 40 x 40.
    opaque.Vis = true;
    const_cast<TAsphyreImage*>(opaque.Picture())->AlphaLevel = TAlphaLevel::alNone;
    r.screen.Agro = 10;
    EXPECT_EQ(r.screen.HitTest(0, 90, 90, 0, 0), &opaque);
    EXPECT_EQ(r.screen.HitTest(0, 129, 129, 0, 0), &opaque);
    EXPECT_EQ(r.screen.HitTest(0, 130, 110, 0, 0), nullptr);

    // A modal screen takes clicks on its empty parts in its own layer.
    EXPECT_EQ(r.screen.HitTest(0, 500, 500, 0, 0), nullptr);
    r.screen.Modal = true;
    EXPECT_EQ(r.screen.HitTest(0, 500, 500, 0, 0), &r.screen);
    EXPECT_EQ(r.screen.HitTest(1, 500, 500, 0, 0), nullptr);
}

TEST(ElementHitTests, EmbeddedScreensShowAnotherScreenWithTheirAnchors) {
    Room r;
    auto& panel = static_cast<TZorScreen&>(*CreateChild(r.db, "TZorScreen"));
    panel.Key = 40;
    panel.Width = 200;
    panel.Height = 100;
    TZorImage& button = r.Image(panel, Bitmap(10, 10, 0xFFFFFFFF), 0, 0);
    auto& ex = static_cast<TZorExScreen&>(*CreateChild(r.screen, "TZorExScreen"));
    ex.SetObScreen(40);
    ex.rX = 400;
    ex.rY = 300;
    ex.PosHor = TZorPosHor::phCenter;
    ex.PosVert = TZorPosVert::pvCenter;
    EXPECT_EQ(r.screen.HitTest(0, 305, 255, 0, 0), &button);  // the panel's top-left is at (300, 250)
    EXPECT_EQ(r.screen.HitTest(0, 295, 255, 0, 0), nullptr);
    panel.Modal = true;
    EXPECT_EQ(r.screen.HitTest(0, 350, 280, 0, 0), &panel);
    ex.Vis = false;
    EXPECT_EQ(r.screen.HitTest(0, 305, 255, 0, 0), nullptr);
}

}  // namespace
}  // namespace zorvik

namespace zorvik {
namespace {

// Bilinear filtering is off only for an unscaled sprite turned by a right
// angle whose centre lies on a whole pixel.
TEST(ImageDrawing, FilteringRule) {
    Engine engine;
    TZorElement& screen = *CreateChild(engine.DB(), "TZorScreen");
    auto& image = static_cast<TZorImage&>(*CreateChild(screen, "TZorImage"));
    struct Row {
        const char* what;
        double angle, scale, scaleX, centreX;
        bool filtered;
    };
    const Row rows[] = {
        {"plain", 0, 1, 1, 110, false},
        {"a right angle", 90, 1, 1, 110, false},
        {"45 degrees", 45, 1, 1, 110, true},
        {"ScaleX 1.5", 0, 1, 1.5, 110, true},
        {"Scale 2.5", 0, 2.5, 1, 110, true},
        {"centre on a half pixel (odd width, centred)", 0, 1, 1, 110.5, true},
        {"ScaleX within a thousandth of 1", 0, 1, 1.0004, 110, false},
    };
    for (const Row& r : rows) {
        image.SetAngle(r.angle);
        image.SetScale(r.scale);
        image.ScaleX = r.scaleX;
        EXPECT_EQ(image.NeedsFiltering(r.centreX, 205), r.filtered) << r.what;
    }
}

}  // namespace
}  // namespace zorvik
