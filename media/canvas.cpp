/*
 * Batches 2D primitives into one vertex list and one index list and hands them to a CanvasDevice.
 * Each drawing method builds a DrawState, and Reserve flushes the pending batch whenever that
 * state differs or the primitive would not fit, so a batch holds a single state. Rectangles and
 * textured quads become four vertices and two triangles. Draw, DrawRot and TextOut compute corners
 * and go through TexMap, which asks the image for pattern coordinates and the device for a texture
 * handle. EndScene flushes what remains.
 */
#include "media/canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/numbers.h"
#include "media/font.h"
#include "media/image.h"

namespace zorvik {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Any corner other than 0xFFFFFFFF sets the modulate bit; e.g. a single corner of 0x80FFFFFF turns
// it on.
uint32_t WithModulation(uint32_t drawFx, const uint32_t (&colours)[4]) {
    for (uint32_t c : colours)
        if (c != kWhite) return drawFx | kModulateBit;
    return drawFx;
}

float F(double v) { return static_cast<float>(v); }

}  // namespace

TAsphyreCanvas::TAsphyreCanvas(CanvasDevice& device, int vertexCache) : device_(device) {
    // Examples: 4097 rounds to 4100; 100 stays 100 and is raised to 512; 100000 is lowered to
    // 65536. The upper bound keeps every vertex index within uint16_t, since Reserve never lets
    // the batch grow past the cache.
    vertexCache_ = std::clamp((vertexCache + 3) / 4 * 4, 512, 65536);
    vertices_.reserve(static_cast<size_t>(vertexCache_));
    indices_.reserve(static_cast<size_t>(vertexCache_));
}

void TAsphyreCanvas::BeginScene(bool clear) {
    // Primitives left from before the scene are dropped, not drawn.
    vertices_.clear();
    indices_.clear();
    device_.BeginScene(clear);
    inScene_ = true;
}

void TAsphyreCanvas::EndScene() {
    Flush();
    device_.EndScene();
    inScene_ = false;
}

bool TAsphyreCanvas::Prepare(const TAsphyreImage& image) {
    return image.HasTextures() && device_.Texture(image, 0) != 0;
}

void TAsphyreCanvas::Flush() {
    // An empty batch sends nothing and is not counted as a draw call.
    if (!indices_.empty()) {
        device_.DrawBatch(state_, vertices_, indices_);
        ++drawCalls_;
    }
    vertices_.clear();
    indices_.clear();
}

void TAsphyreCanvas::SetAntialias(bool on) {
    // An unchanged setting keeps the batch; otherwise the pending primitives are sent before the
    // new filtering takes effect.
    if (on == linear_) return;
    Flush();
    linear_ = on;
}

void TAsphyreCanvas::SetClipRect(const ClipRect& rect) {
    // The device clip applies to the whole batch it draws, so pending primitives are sent under
    // the old rectangle first.
    Flush();
    clip_ = rect;
    // clip_ keeps the rectangle as given while the device gets it clamped to the scene. Example:
    // {-10, 20, 2000, 10} becomes {0, 20, 1024, 10}, then bottom is raised to 20, an empty
    // rectangle.
    ClipRect inside{std::clamp(rect.left, 0, kSceneWidth), std::clamp(rect.top, 0, kSceneHeight),
                    std::clamp(rect.right, 0, kSceneWidth), std::clamp(rect.bottom, 0, kSceneHeight)};
    inside.right = std::max(inside.right, inside.left);
    inside.bottom = std::max(inside.bottom, inside.top);
    device_.SetClipRect(inside);
}

uint16_t TAsphyreCanvas::Reserve(const DrawState& state, size_t vertexCount, size_t indexCount) {
    const size_t cache = static_cast<size_t>(vertexCache_);
    // DrawState compares every field, so a new texture, draw effect, kind or filtering starts a
    // new draw call; the size tests keep both lists within vertexCache_.
    if (!(state == state_) || vertices_.size() + vertexCount > cache || indices_.size() + indexCount > cache) {
        Flush();
        state_ = state;
    }
    // The new primitive's indices are offsets from this base.
    return static_cast<uint16_t>(vertices_.size());
}

void TAsphyreCanvas::Quad(const DrawState& state, const CanvasPoint (&corners)[4], const uint32_t (&colours)[4],
                          const float (&u)[4], const float (&v)[4]) {
    const uint16_t base = Reserve(state, 4, 6);
    for (int i = 0; i < 4; ++i) vertices_.push_back({F(corners[i].x), F(corners[i].y), colours[i], u[i], v[i]});
    // Corners come top-left, top-right, bottom-right, bottom-left, so 0,1,3 and 1,2,3 are two
    // triangles sharing the 1-3 diagonal.
    for (uint16_t i : {0, 1, 3, 1, 2, 3}) indices_.push_back(static_cast<uint16_t>(base + i));
}

void TAsphyreCanvas::FillRect(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t colour,
                              uint32_t drawFx) {
    if (!inScene_) return;
    // Right and bottom are computed in double, so left + width cannot overflow int32.
    const double l = left, t = top, r = l + width, b = t + height;
    const CanvasPoint corners[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    const uint32_t colours[4] = {colour, colour, colour, colour};
    static constexpr float zero[4] = {};
    Quad({PrimitiveKind::Triangles, false, 0, WithModulation(drawFx, colours), linear_}, corners, colours, zero, zero);
}

// The edges as rectangles one pixel wide that never overlap, so that every
// GL fills exactly the same pixels and a blended frame shows no doubled corner.
void TAsphyreCanvas::FrameRect(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t colour,
                               uint32_t drawFx) {
    if (!inScene_ || width < 1 || height < 1) return;
    const double l = left, t = top, r = l + width, b = t + height;
    const double edges[4][4] = {{l, t, r, t + 1}, {l, b - 1, r, b}, {l, t + 1, l + 1, b - 1}, {r - 1, t + 1, r, b - 1}};
    // Without overlaps: a frame one pixel high is its top edge alone, one
    // pixel wide has no right edge.
    const bool used[4] = {true, height > 1, height > 2, height > 2 && width > 1};
    // Examples: a frame 1 wide and 3 high draws top, bottom and left (3 edges, 12 vertices, 18
    // indices); one 5 wide and 2 high draws top and bottom only.
    const size_t count = size_t(used[0]) + used[1] + used[2] + used[3];
    // drawFx goes through unchanged, so frames never get the modulate bit added.
    uint16_t base = Reserve({PrimitiveKind::Lines, false, 0, drawFx, linear_}, 4 * count, 6 * count);
    for (int i = 0; i < 4; ++i) {
        if (!used[i]) continue;
        const auto& e = edges[i];
        for (auto [x, y] : {std::pair{e[0], e[1]}, std::pair{e[2], e[1]}, std::pair{e[2], e[3]}, std::pair{e[0], e[3]}})
            vertices_.push_back({F(x), F(y), colour, 0, 0});
        for (uint16_t k : {0, 1, 3, 1, 2, 3}) indices_.push_back(static_cast<uint16_t>(base + k));
        // Each drawn edge moves the base by its four vertices, so a skipped edge leaves no gap in
        // the indices.
        base = static_cast<uint16_t>(base + 4);
    }
}

void TAsphyreCanvas::FillTriangle(uint32_t colour, uint32_t drawFx, CanvasPoint a, CanvasPoint b, CanvasPoint c) {
    if (!inScene_) return;
    const uint16_t base = Reserve({PrimitiveKind::Triangles, false, 0, drawFx, linear_}, 3, 3);
    for (const CanvasPoint& p : {a, b, c}) vertices_.push_back({F(p.x), F(p.y), colour, 0, 0});
    for (uint16_t i : {0, 1, 2}) indices_.push_back(static_cast<uint16_t>(base + i));
}

void TAsphyreCanvas::TexMap(const TAsphyreImage& image, const CanvasPoint (&corners)[4], uint32_t drawFx, int pattern,
                            const uint32_t (&colours)[4], int srcLeft, int srcTop, int srcWidth, int srcHeight) {
    // Images without textures, patterns or cells draw nothing and touch neither the batch nor the
    // device.
    if (!inScene_ || !image.HasTextures() || image.PatternCount() < 1 || image.CellsPerTexture() < 1) return;
    const PatternCoords c = image.Coords(pattern, srcLeft, srcTop, srcWidth, srcHeight);
    const uint32_t texture = device_.Texture(image, c.texture);
    // 0 means the device could not make the texture.
    if (texture == 0) return;
    // Texture coordinates follow the corner order: the left edge for corners 0 and 3, the top for
    // corners 0 and 1.
    const float u[4] = {F(c.uL), F(c.uR), F(c.uR), F(c.uL)};
    const float v[4] = {F(c.vT), F(c.vT), F(c.vB), F(c.vB)};
    // The texture handle is part of the state, so switching textures flushes the batch.
    Quad({PrimitiveKind::Triangles, true, texture, WithModulation(drawFx, colours), linear_}, corners, colours, u, v);
}

void TAsphyreCanvas::Draw(const TAsphyreImage& image, double x, double y, int pattern, uint32_t colour,
                          uint32_t drawFx) {
    // Pattern size in pixels, unscaled.
    const double w = image.PatternWidth(), h = image.PatternHeight();
    const CanvasPoint corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    const uint32_t colours[4] = {colour, colour, colour, colour};
    TexMap(image, corners, drawFx, pattern, colours);
}

void TAsphyreCanvas::DrawRot(const TAsphyreImage& image, double x, double y, double angle, double scale,
                             uint32_t colour, int pattern, uint32_t drawFx) {
    const double hw = image.PatternWidth() * scale / 2, hh = image.PatternHeight() * scale / 2;
    // Each corner's offset from the centre is rotated by the angle; with y growing downwards, a
    // positive angle turns clockwise. Example: at angle π/2 the offset (hw, -hh) moves to (hh,
    // hw), below and right of the centre.
    const double cs = std::cos(angle), sn = std::sin(angle);
    const CanvasPoint offsets[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    CanvasPoint corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = {x + offsets[i].x * cs - offsets[i].y * sn, y + offsets[i].x * sn + offsets[i].y * cs};
    const uint32_t colours[4] = {colour, colour, colour, colour};
    TexMap(image, corners, drawFx, pattern, colours);
}

void TAsphyreCanvas::TextOut(const TAsphyreFont& font, std::string_view text, double x, double y, uint32_t top,
                             uint32_t bottom, uint32_t drawFx) {
    const double scale = font.Scale;
    // Glyph boxes are rounded to whole pixels: a 10 by 16 pattern at Scale 1.5 gives 15 by 24.
    const double w = RoundToInt32(font.Image.PatternWidth() * scale);
    const double h = RoundToInt32(font.Image.PatternHeight() * scale);
    double penX = x;
    // The line's top and each glyph's left edge are truncated so glyphs start on pixel boundaries,
    // while penX keeps the fractional advance so the truncation does not build up along the line.
    const double penY = std::trunc(y);
    for (size_t i = 0; i < text.size(); ++i) {
        if (font.TextTags) {
            if (std::optional<ColorTag> tag = ColorTagAt(text, i)) {
                // A bottom tag sets only the bottom colour, a top tag only the top colour, and any
                // other part sets both.
                if (tag->part != ColorTag::Part::Bottom) top = tag->color;
                if (tag->part != ColorTag::Part::Top) bottom = tag->color;
                // Together with the loop's increment this skips the whole tag.
                i += kColorTagLength - 1;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (font.HasGlyph(c)) {
            const double left = std::trunc(penX);
            const CanvasPoint corners[4] = {{left, penY}, {left + w, penY}, {left + w, penY + h}, {left, penY + h}};
            const uint32_t colours[4] = {top, top, bottom, bottom};
            // The pattern index is the character's offset from the font's first character.
            TexMap(font.Image, corners, drawFx, c - font.FirstChar, colours);
        }
        // The pen advances even for characters without a glyph.
        penX += font.Advance(c, scale);
    }
}

}  // namespace zorvik
