// Pictures, fonts and a recording device for canvas tests, and the offscreen
// GL display for pixel tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/sdl_display.h"
#include "media/canvas.h"
#include "media/font.h"
#include "media/image.h"

namespace zorvik::test {

// A picture of one texture whose pixels (A8R8G8B8) are given row by row,
// cut into patterns of the given size (the texture's size when 0).
inline std::unique_ptr<TAsphyreImage> MakeImage(int width, int height, std::vector<uint32_t> pixels,
                                                int patternWidth = 0, int patternHeight = 0) {
    auto image = std::make_unique<TAsphyreImage>();
    EXPECT_TRUE(image->SetTextureSize(width, height));
    EXPECT_TRUE(image->SetTextureCount(1));
    if (patternWidth > 0) {
        EXPECT_TRUE(image->SetPatternSize(patternWidth, patternHeight));
    }
    EXPECT_TRUE(image->LoadTextures(std::move(pixels)));
    return image;
}

inline std::unique_ptr<TAsphyreImage> SolidImage(int width, int height, uint32_t argb) {
    return MakeImage(width, height, std::vector<uint32_t>(size_t(width) * height, argb));
}

// A font whose glyphs for the characters from `first` are solid white
// blocks `size` pixels square, each advancing by `size` + `spacing`.
inline std::unique_ptr<TAsphyreFont> BlockFont(int first, int count, int size, int spacing = 0) {
    FontRecord r;
    r.firstChar = first;
    r.spacing = spacing;
    r.glyphs.assign(size_t(count), GlyphSize{size, size});
    r.format = static_cast<uint8_t>(FontPixelFormat::A8R8G8B8);
    r.cellWidth = r.patternWidth = size;
    r.cellHeight = r.patternHeight = size;
    r.patternCount = count;
    r.textureWidth = size * count;
    r.textureHeight = size;
    r.textureCount = 1;
    for (int i = 0; i < r.textureWidth * r.textureHeight; ++i) r.pixels.append("\xFF\xFF\xFF\xFF", 4);
    auto font = TAsphyreFont::FromRecord("Blocks", WriteFontRecord(r));
    EXPECT_TRUE(font);
    return font;
}

// Keeps every draw call; textures get handles 1, 2, ... per image and index.
class RecordingDevice : public CanvasDevice {
public:
    struct Call {
        DrawState state;
        std::vector<CanvasVertex> vertices;
        std::vector<uint16_t> indices;
    };

    uint32_t Texture(const TAsphyreImage& image, int index) override {
        auto key = std::make_pair(&image, index);
        auto it = handles.find(key);
        if (it != handles.end()) return it->second;
        return handles[key] = uint32_t(handles.size() + 1);
    }
    void DrawBatch(const DrawState& state, const std::vector<CanvasVertex>& vertices,
                   const std::vector<uint16_t>& indices) override {
        calls.push_back({state, vertices, indices});
    }
    void SetClipRect(const ClipRect& rect) override { clips.push_back(rect); }

    std::map<std::pair<const TAsphyreImage*, int>, uint32_t> handles;
    std::vector<Call> calls;
    std::vector<ClipRect> clips;
};

// One offscreen GL display for all pixel tests of a program.
class GlTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        if (display_) return;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        display_ = SdlDisplay::Open(true, error).release();
        if (!display_) FAIL() << "no offscreen GL: " << error;
    }

protected:
    void SetUp() override {
        ASSERT_NE(display_, nullptr);
        Canvas().SetAntialias(false);
        Canvas().SetClipRect({0, 0, kSceneWidth, kSceneHeight});
    }
    static TAsphyreCanvas& Canvas() { return display_->Canvas(); }

    // Draws one frame on black (or on `background`, an opaque copy over the whole scene) and reads it back.
    template <class Fn>
    void Frame(Fn&& draw, uint32_t background = 0xFF000000u) {
        Canvas().BeginScene(true);
        Canvas().FillRect(0, 0, kSceneWidth, kSceneHeight, background, kDrawFxOpaque);
        draw(Canvas());
        Canvas().EndScene();
        pixels_ = display_->Device().ReadScene();
    }
    // The pixel at (x, y) of the last frame as 0xRRGGBB.
    uint32_t Pixel(int x, int y) const {
        const uint8_t* p = &pixels_[(size_t(y) * kSceneWidth + x) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }

private:
    // Lives until the program ends: GL contexts are costly to make.
    static inline SdlDisplay* display_ = nullptr;
    std::vector<uint8_t> pixels_;
};

// Channels of 0xRRGGBB values within `tolerance` of each other.
inline ::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 1) {
    for (int shift : {16, 8, 0}) {
        int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace zorvik::test
