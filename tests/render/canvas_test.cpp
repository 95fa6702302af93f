// The canvas without a GPU: what it batches, how it maps patterns and places
// quads, and when it modulates.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "render_fixtures.h"

namespace zorvik {
namespace {

using test::RecordingDevice;

// Fixture that pairs a recording device with a canvas and opens a scene at construction, so draws
// made through it are batched at once; nothing reaches the device until a flush.
struct Canvas {
    RecordingDevice device;
    TAsphyreCanvas canvas{device};
    Canvas() { canvas.BeginScene(true); }
    // Flushes the pending batch before handing back the recorded calls, so the last open batch is
    // always counted; a second call only flushes what was added since.
    const std::vector<RecordingDevice::Call>& Calls() {
        canvas.Flush();
        return device.calls;
    }
};

// Each row draws into a fresh canvas and states how many device calls it must cost; a batch splits
// when primitive kind, texture, effect word, filtering or clip rectangle changes.
TEST(Batching, DrawCallsFollowKindTextureAndDrawEffect) {
    auto a = test::SolidImage(8, 8, 0xFFFFFFFF);
    auto b = test::SolidImage(8, 8, 0xFFFFFFFF);
    struct Row {
        const char* what;
        void (*draw)(TAsphyreCanvas&, const TAsphyreImage&, const TAsphyreImage&);
        size_t calls;
    };
    const Row rows[] = {
        {"two sprites, same texture and effect",
         [](TAsphyreCanvas& c, const TAsphyreImage& a, const TAsphyreImage&) {
             c.Draw(a, 0, 0, 0, 0xFFFFFFFF, 1284);
             c.Draw(a, 10, 0, 0, 0xFFFFFFFF, 1284);
         },
         1},
        {"a different effect in between",
         [](TAsphyreCanvas& c, const TAsphyreImage& a, const TAsphyreImage&) {
             c.Draw(a, 0, 0, 0, 0xFFFFFFFF, 1284);
             // The middle sprite's effect differs from both neighbours, so the batch splits twice
             // even though the first and third match: three calls.
             c.Draw(a, 10, 0, 0, 0xFFFFFFFF, 260);
             c.Draw(a, 20, 0, 0, 0xFFFFFFFF, 1284);
         },
         3},
        {"two textures",
         [](TAsphyreCanvas& c, const TAsphyreImage& a, const TAsphyreImage& b) {
             c.Draw(a, 0, 0, 0, 0xFFFFFFFF, 1284);
             c.Draw(b, 10, 0, 0, 0xFFFFFFFF, 1284);
         },
         2},
        {"a tinted sprite modulates, which is another effect",
         [](TAsphyreCanvas& c, const TAsphyreImage& a, const TAsphyreImage&) {
             c.Draw(a, 0, 0, 0, 0xFFFFFFFF, 1284);
             // Only alpha differs, but a colour other than opaque white adds the modulation bit to
             // the effect word, and that alone separates the two batches.
             c.Draw(a, 10, 0, 0, 0x80FFFFFF, 1284);
         },
         2},
        {"rectangles, then their frames (triangles, then lines)",
         [](TAsphyreCanvas& c, const TAsphyreImage&, const TAsphyreImage&) {
             c.FillRect(0, 0, 5, 5, 0xFF0000FF, 1284);
             c.FillRect(10, 0, 5, 5, 0xFF0000FF, 1284);
             // FrameRect emits lines rather than triangles, so the two filled rectangles share one
             // call and the two frames share a second.
             c.FrameRect(0, 0, 5, 5, 0xFF0000FF, 1284);
             c.FrameRect(10, 0, 5, 5, 0xFF0000FF, 1284);
         },
         2},
        {"untextured triangles and rectangles of one effect share a call",
         [](TAsphyreCanvas& c, const TAsphyreImage&, const TAsphyreImage&) {
             // The triangle keeps the modulation bit it is given, and the green rectangle, not
             // being white, gains it by itself, so both end with the same word and kind and join
             // one call.
             c.FillTriangle(0xFF00FF00, 1284 | kModulateBit, {0, 0}, {5, 0}, {0, 5});
             c.FillRect(10, 0, 5, 5, 0xFF00FF00, 1284);
         },
         1},
        {"the filtering switch flushes only when it changes",
         [](TAsphyreCanvas& c, const TAsphyreImage& a, const TAsphyreImage&) {
             c.Draw(a, 0, 0, 0, 0xFFFFFFFF, 1284);
             // Two calls for three draws means this first switch changes nothing, so the canvas
             // starts with filtering off; only the switch back on splits the batch.
             c.SetAntialias(false);
             c.Draw(a, 10, 0, 0, 0xFFFFFFFF, 1284);
             c.SetAntialias(true);
             c.Draw(a, 20, 0, 0, 0xFFFFFFFF, 1284);
         },
         2},
        {"the clip rectangle flushes",
         [](TAsphyreCanvas& c, const TAsphyreImage& a, const TAsphyreImage&) {
             c.Draw(a, 0, 0, 0, 0xFFFFFFFF, 1284);
             // Setting a clip rectangle flushes the pending sprite although nothing else about the
             // next draw differs.
             c.SetClipRect({0, 0, 100, 100});
             c.Draw(a, 10, 0, 0, 0xFFFFFFFF, 1284);
         },
         2},
    };
    // A new fixture per row keeps batches and counts from carrying over between rows.
    for (const Row& row : rows) {
        Canvas c;
        row.draw(c.canvas, *a, *b);
        EXPECT_EQ(c.Calls().size(), row.calls) << row.what;
        // The canvas's own count must agree with the calls the device actually recorded.
        EXPECT_EQ(c.canvas.DrawCalls(), row.calls) << row.what;
    }
}

// The batch holds as many vertices, and as many indices, as the vertex
// cache: 682 quads (6 indices each) or 170 frames (four edges) fit in a call.
TEST(Batching, AFullBatchStartsAnotherCall) {
    auto a = test::SolidImage(8, 8, 0xFFFFFFFF);
    Canvas sprites;
    // 682 quads take 682 × 6 = 4092 indices and 2728 vertices; the 683rd would bring the indices
    // to 4098, beyond the cache, so it opens a second call.
    for (int i = 0; i < 683; ++i) sprites.canvas.Draw(*a, i, 0, 0, 0xFFFFFFFF, 1284);
    ASSERT_EQ(sprites.Calls().size(), 2u);
    EXPECT_EQ(sprites.device.calls[0].indices.size(), 682u * 6);
    EXPECT_EQ(sprites.device.calls[0].vertices.size(), 682u * 4);
    // Indices restart at 0 in the new call, so each call addresses only its own vertices; 0, 1, 3
    // and 1, 2, 3 split the quad along its 1–3 diagonal.
    EXPECT_EQ(sprites.device.calls[1].indices, (std::vector<uint16_t>{0, 1, 3, 1, 2, 3}));

    Canvas frames;
    // Each frame costs 24 indices: 170 × 24 = 4080 fits, while 171 × 24 = 4104 does not.
    for (int i = 0; i < 171; ++i) frames.canvas.FrameRect(i, 0, 4, 4, 0xFFFFFFFF, 1284);
    ASSERT_EQ(frames.Calls().size(), 2u);
    EXPECT_EQ(frames.device.calls[0].indices.size(), 170u * 24);
    EXPECT_EQ(frames.device.calls[0].state.kind, PrimitiveKind::Lines);
}

TEST(Batching, VertexCacheIsRoundedAndBounded) {
    RecordingDevice device;
    struct Row {
        int asked, got;
    };
    // 1001 rises to 1004, zero or negative sizes fall back to 512, and the cap is 65536, the
    // number of vertices a uint16_t index can address.
    for (Row r : {Row{4096, 4096}, Row{1001, 1004}, Row{0, 512}, Row{-5, 512}, Row{100000, 65536}})
        EXPECT_EQ(TAsphyreCanvas(device, r.asked).VertexCache(), r.got) << r.asked;
}

TEST(Batching, NothingIsDrawnOutsideAScene) {
    auto a = test::SolidImage(8, 8, 0xFFFFFFFF);
    RecordingDevice device;
    TAsphyreCanvas canvas(device);
    // Draws before BeginScene are dropped, not queued, so the empty scene that follows has nothing
    // to flush and the device records no call.
    canvas.Draw(*a, 0, 0, 0, 0xFFFFFFFF, 1284);
    canvas.FillRect(0, 0, 4, 4, 0xFFFFFFFF, 1284);
    canvas.BeginScene(true);
    canvas.EndScene();
    EXPECT_TRUE(device.calls.empty());
}

// Textured quads and filled rectangles modulate by themselves when a corner
// is not opaque white; lines and triangles keep the word they are given.
TEST(Modulation, FollowsTheCornerColours) {
    auto a = test::SolidImage(8, 8, 0xFFFFFFFF);
    struct Row {
        const char* what;
        void (*draw)(TAsphyreCanvas&, const TAsphyreImage&);
        uint32_t drawFx;
    };
    // drawFx is the effect word the device receives; rows with any non-white corner expect
    // kModulateBit added to the word they passed.
    const Row rows[] = {
        {"white sprite", [](TAsphyreCanvas& c, const TAsphyreImage& a) { c.Draw(a, 0, 0, 0, 0xFFFFFFFF, 1284); },
         1284},
        {"half transparent", [](TAsphyreCanvas& c, const TAsphyreImage& a) { c.Draw(a, 0, 0, 0, 0x80FFFFFF, 1284); },
         1284 | kModulateBit},
        {"one grey corner",
         [](TAsphyreCanvas& c, const TAsphyreImage& a) {
             const CanvasPoint q[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
             const uint32_t colours[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080, 0xFFFFFFFF};
             // Only the bottom-right corner is grey, yet that one corner is enough to make the
             // opaque copy effect 1 modulate.
             c.TexMap(a, q, 1, 0, colours);
         },
         1 | kModulateBit},
        {"white rectangle", [](TAsphyreCanvas& c, const TAsphyreImage&) { c.FillRect(0, 0, 4, 4, 0xFFFFFFFF, 260); },
         260},
        {"red rectangle", [](TAsphyreCanvas& c, const TAsphyreImage&) { c.FillRect(0, 0, 4, 4, 0xFF0000FF, 260); },
         260 | kModulateBit},
        {"red frame", [](TAsphyreCanvas& c, const TAsphyreImage&) { c.FrameRect(0, 0, 4, 4, 0xFF0000FF, 260); }, 260},
        {"red triangle",
         [](TAsphyreCanvas& c, const TAsphyreImage&) { c.FillTriangle(0xFF0000FF, 1284, {0, 0}, {4, 0}, {0, 4}); },
         1284},
    };
    // Each row must yield exactly one call so its effect word can be read from call 0.
    for (const Row& row : rows) {
        Canvas c;
        row.draw(c.canvas, *a);
        ASSERT_EQ(c.Calls().size(), 1u) << row.what;
        EXPECT_EQ(c.device.calls[0].state.drawFx, row.drawFx) << row.what;
    }
}

// A 64 × 64 texture of 32 × 32 patterns holds four; indices beyond are clamped.
TEST(Patterns, MapToTheirCellsAndClamp) {
    // 32 × 32 patterns on a 64 × 64 texture give a 2 × 2 grid, numbered along rows: 1 is top
    // right, 2 bottom left.
    auto sheet = test::MakeImage(64, 64, std::vector<uint32_t>(64 * 64, 0xFFFFFFFF), 32, 32);
    ASSERT_EQ(sheet->PatternCount(), 4);
    struct Row {
        int pattern;
        float uL, vT, uR, vB;
    };
    // Pattern 7 clamps to 3 and −3 to 0, so they expect exactly those cells' texture coordinates.
    const Row rows[] = {{0, 0, 0, 0.5f, 0.5f},   {1, 0.5f, 0, 1, 0.5f},   {2, 0, 0.5f, 0.5f, 1},
                        {3, 0.5f, 0.5f, 1, 1},   {7, 0.5f, 0.5f, 1, 1},   {-3, 0, 0, 0.5f, 0.5f}};
    for (const Row& r : rows) {
        Canvas c;
        c.canvas.Draw(*sheet, 100, 50, r.pattern, 0xFFFFFFFF, 1284);
        ASSERT_EQ(c.Calls().size(), 1u);
        const auto& v = c.device.calls[0].vertices;
        // Top-left, top-right, bottom-right, bottom-left.
        EXPECT_EQ(v[0].u, r.uL) << r.pattern;
        EXPECT_EQ(v[0].v, r.vT) << r.pattern;
        EXPECT_EQ(v[2].u, r.uR) << r.pattern;
        EXPECT_EQ(v[2].v, r.vB) << r.pattern;
        EXPECT_EQ(v[1].u, r.uR);
        EXPECT_EQ(v[3].v, r.vB);
        // The quad keeps the pattern's pixel size whatever the pattern: 100 + 32 = 132 and 50 + 32
        // = 82.
        EXPECT_EQ(v[0].x, 100.0f);
        EXPECT_EQ(v[2].x, 132.0f);
        EXPECT_EQ(v[2].y, 82.0f);
    }
}

TEST(Patterns, SourceRectanglesAndCentredPatternsInCells) {
    // Cells of 40 × 40 around 32 × 32 patterns: each pattern starts 4 texels in.
    auto image = std::make_unique<TAsphyreImage>();
    // 80 × 40 with 40 × 40 cells holds two cells side by side; loading 32 × 32 patterns centres
    // each in its cell, so pattern 1 starts at texel 44 across and 4 down.
    ASSERT_TRUE(image->SetTextureSize(80, 40));
    ASSERT_TRUE(image->SetCellSize(40, 40));
    ASSERT_TRUE(image->LoadFromBitmap(Bitmap(64, 32, 0xFFFFFFFF), 32, 32));
    Canvas c;
    const CanvasPoint q[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    // Source offset (2, 3) and size 10 × 20 are taken inside pattern 1: u runs from 46 / 80 to 56
    // / 80 and v from 7 / 40 to 27 / 40.
    c.canvas.TexMap(*image, q, 1284, 1, white, 2, 3, 10, 20);
    c.canvas.TexMap(*image, q, 1284, 1, white, 2, 3, 0, 20);  // width below 1: the whole pattern
    ASSERT_EQ(c.Calls().size(), 1u);
    const auto& v = c.device.calls[0].vertices;
    EXPECT_FLOAT_EQ(v[0].u, (40 + 4 + 2) / 80.0f);
    EXPECT_FLOAT_EQ(v[0].v, (4 + 3) / 40.0f);
    EXPECT_FLOAT_EQ(v[2].u, (40 + 4 + 2 + 10) / 80.0f);
    EXPECT_FLOAT_EQ(v[2].v, (4 + 3 + 20) / 40.0f);
    // The second quad's vertices start at index 4; with width below 1 the offset of 2 is dropped
    // as well, so u spans the whole pattern from 44 / 80 to (44 + 32) / 80.
    EXPECT_FLOAT_EQ(v[4].u, 44 / 80.0f);
    EXPECT_FLOAT_EQ(v[6].u, 76 / 80.0f);
}

TEST(Placement, DrawRotTurnsAboutTheCentre) {
    auto image = test::SolidImage(20, 10, 0xFFFFFFFF);
    Canvas c;
    // Scale 2 makes the 20 × 10 image 40 × 20; the top-left corner, 20 left and 10 above the
    // centre (100, 50), turns to 10 right and 20 above: (110, 30).
    c.canvas.DrawRot(*image, 100, 50, std::numbers::pi / 2, 2.0, 0xFFFFFFFF, 0, 1284);
    ASSERT_EQ(c.Calls().size(), 1u);
    const auto& v = c.device.calls[0].vertices;
    // The 40 × 20 quad turned a quarter clockwise (y grows downwards).
    const float expected[4][2] = {{110, 30}, {110, 70}, {90, 70}, {90, 30}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].x, expected[i][0], 1e-4) << i;
        EXPECT_NEAR(v[i].y, expected[i][1], 1e-4) << i;
    }
}

TEST(Placement, ClipRectanglesAreKeptAsSetAndSentInsideTheScene) {
    Canvas c;
    // The clip starts as the full 1024 × 768 screen.
    EXPECT_EQ(c.canvas.GetClipRect(), (ClipRect{0, 0, 1024, 768}));
    // The rectangle is kept as given, but what reaches the device is clamped to the screen: left
    // −10 becomes 0 and right 2000 becomes 1024.
    c.canvas.SetClipRect({-10, 20, 2000, 30});
    EXPECT_EQ(c.canvas.GetClipRect(), (ClipRect{-10, 20, 2000, 30}));
    c.canvas.SetClipRect({50, 60, 40, 10});  // empty: right of left, bottom above top
    ASSERT_EQ(c.device.clips.size(), 2u);
    EXPECT_EQ(c.device.clips[0], (ClipRect{0, 20, 1024, 30}));
    // An empty rectangle reaches the device collapsed onto its left-top corner, so nothing can
    // pass it.
    EXPECT_EQ(c.device.clips[1], (ClipRect{50, 60, 50, 60}));
}

TEST(Text, TagsColourTheGlyphsAfterThemAndTakeNoRoom) {
    auto font = test::BlockFont('A', 3, 4, 1);
    struct Row {
        const char* text;
        std::vector<std::pair<float, uint32_t>> glyphs;  // left edge and top colour of each glyph drawn
        uint32_t lastBottom;
    };
    const Row rows[] = {
        {"AB", {{10, 0xFFFFFFFF}, {15, 0xFFFFFFFF}}, 0xFF000000},
        {"A#$FF0000FFBC", {{10, 0xFFFFFFFF}, {15, 0xFF0000FF}, {20, 0xFF0000FF}}, 0xFF000000},
        {"A0xFF00FF00BC", {{10, 0xFFFFFFFF}, {15, 0xFF00FF00}, {20, 0xFF00FF00}}, 0xFF00FF00},
        {"A&$FFFF0000BC", {{10, 0xFFFFFFFF}, {15, 0xFFFFFFFF}, {20, 0xFFFFFFFF}}, 0xFFFF0000},
        // A tag needs two characters after it; this one is drawn as text.
        // 10 characters without glyphs advance 0.3 of the glyph width each.
        {"#$FF0000FFB", {{22.7f, 0xFFFFFFFF}}, 0xFF000000},
    };
    for (const Row& r : rows) {
        Canvas c;
        // Positions are truncated, so x 10.7 starts the first glyph at 10 and y 20.9 puts every
        // top at 20, matching std::trunc in the checks.
        c.canvas.TextOut(*font, r.text, 10.7, 20.9, 0xFFFFFFFF, 0xFF000000, 1284);
        c.Calls();
        std::vector<CanvasVertex> v;
        // Glyphs may be spread over several calls, so all vertices are joined in order before
        // checking.
        for (const auto& call : c.device.calls) v.insert(v.end(), call.vertices.begin(), call.vertices.end());
        ASSERT_EQ(v.size(), r.glyphs.size() * 4) << r.text;
        for (size_t g = 0; g < r.glyphs.size(); ++g) {
            EXPECT_EQ(v[g * 4].x, std::trunc(r.glyphs[g].first)) << r.text << " glyph " << g;
            EXPECT_EQ(v[g * 4].y, 20.0f) << r.text;
            EXPECT_EQ(v[g * 4].colour, r.glyphs[g].second) << r.text << " glyph " << g;
        }
        EXPECT_EQ(v.back().colour, r.lastBottom) << r.text;
    }
    // Tags take no width when measured either, so a tagged string lines up with its plain text.
    EXPECT_EQ(font->TextWidth("A#$FF0000FFBC"), font->TextWidth("ABC"));
}

}  // namespace
}  // namespace zorvik
