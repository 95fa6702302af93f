// TAsphyreCanvas: the 2D canvas everything in the scene draws through.
//
// Primitives (filled and outlined rectangles, triangles, textured quads,
// glyphs) become vertices in one batch; the batch goes to the device as one
// draw call per run of primitives with the same kind, texture and draw
// effect, up to the vertex cache's size. Colours are colour words (red in the
// lowest byte); draw effects are draw-effect words:
//
//   bits 0-7   source blend factor    0 zero, 1 one, 2 source colour, 3 inverse
//   bits 8-15  destination factor       source colour, 4 source alpha, 5 inverse
//                                       source alpha, 6 destination alpha, 7 inverse
//                                       destination alpha, 8 destination colour,
//                                       9 inverse destination colour, 10 source
//                                       alpha saturated
//   bits 16-23 blend operation         0 add, 1 reverse subtract, 2 subtract, 3 min, 4 max
//   bit 28     modulate the texture by the vertex colours
//
// Source one, destination zero, add (1) is an opaque copy: no blending and no
// alpha test. Any other word blends and discards pixels whose alpha is 0.
// Textured quads and filled rectangles modulate by themselves whenever a
// corner colour is not opaque white.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zorvik {

class TAsphyreImage;
class TAsphyreFont;

constexpr int32_t kSceneWidth = 1024;
constexpr int32_t kSceneHeight = 768;

constexpr uint32_t kModulateBit = 1u << 28;
constexpr uint32_t kDrawFxOpaque = 1;
constexpr uint32_t kDrawFxAlpha = 1284;
constexpr uint32_t kDrawFxAdd = 260;

struct CanvasPoint {
    double x = 0, y = 0;
};

// left, top, right, bottom, in scene pixels.
struct ClipRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ClipRect&) const = default;
};

// What primitives were asked for; a draw call holds one kind. Lines come as
// rectangles one pixel wide, so that every GL fills the same pixels.
enum class PrimitiveKind : uint8_t { Lines, Triangles };

struct CanvasVertex {
    float x = 0, y = 0;   // scene pixels; pixel (i, j) covers [i, i+1) × [j, j+1)
    uint32_t colour = 0;  // colour word
    float u = 0, v = 0;
};

// What one draw call runs with. An untextured primitive takes its vertex
// colours as they are (as if modulating a white texture).
struct DrawState {
    PrimitiveKind kind = PrimitiveKind::Triangles;
    bool textured = false;
    uint32_t texture = 0;  // the device's handle
    uint32_t drawFx = 0;   // with the modulation bit the primitive ended up with
    bool linear = false;   // bilinear filtering, else nearest texel
    bool operator==(const DrawState&) const = default;
};

// Whether a draw-effect word is the opaque copy (blending and alpha test off).
inline bool IsOpaqueCopy(uint32_t drawFx) { return (drawFx & 0x00FFFFFFu) == kDrawFxOpaque; }

// What the canvas draws through: the GL device, or a recorder in tests.
class CanvasDevice {
public:
    virtual ~CanvasDevice() = default;
    // The handle of texture `index` of an image, made from its pixels on first
    // use; 0 when it cannot be made (the image then draws nothing).
    virtual uint32_t Texture(const TAsphyreImage& image, int index) = 0;
    virtual void DrawBatch(const DrawState& state, const std::vector<CanvasVertex>& vertices,
                           const std::vector<uint16_t>& indices) = 0;
    virtual void SetClipRect(const ClipRect& rect) = 0;
    // A frame starts (cleared to black when asked) and ends.
    virtual void BeginScene(bool clear) {}
    virtual void EndScene() {}
};

class TAsphyreCanvas {
public:
    static constexpr int kDefaultVertexCache = 4096;

    // The vertex cache (vertices and as many indices per draw call) is rounded
    // up to a multiple of 4 and kept within 512 to 65536.
    explicit TAsphyreCanvas(CanvasDevice& device, int vertexCache = kDefaultVertexCache);
    TAsphyreCanvas(const TAsphyreCanvas&) = delete;
    TAsphyreCanvas& operator=(const TAsphyreCanvas&) = delete;

    int VertexCache() const { return vertexCache_; }

    // Drawing happens between these; outside a scene, canvas operations draw nothing.
    void BeginScene(bool clear);
    void EndScene();
    bool InScene() const { return inScene_; }
    // Sends the batch to the device.
    void Flush();

    // Makes the image's textures on the device; false when they cannot be
    // made, and the image then draws nothing.
    bool Prepare(const TAsphyreImage& image);

    // Bilinear (on) or nearest-texel (off) filtering; flushes when it changes.
    void SetAntialias(bool on);
    bool Antialias() const { return linear_; }

    // The rectangle drawing is clipped to; the whole scene at first. Flushes.
    // Parts outside the scene are cut off; an empty rectangle clips everything.
    ClipRect GetClipRect() const { return clip_; }
    void SetClipRect(const ClipRect& rect);

    void FillRect(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t colour, uint32_t drawFx);
    // The edges as four lines; the right and bottom edges lie one pixel inside.
    void FrameRect(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t colour, uint32_t drawFx);
    void FillTriangle(uint32_t colour, uint32_t drawFx, CanvasPoint a, CanvasPoint b, CanvasPoint c);

    // A textured quad: pattern `pattern` (clamped to the image's patterns), or
    // the source rectangle `srcLeft, srcTop, srcWidth, srcHeight` of it (a
    // width or height below 1 meaning the whole pattern), onto the corners
    // top-left, top-right, bottom-right, bottom-left, with a colour per corner.
    void TexMap(const TAsphyreImage& image, const CanvasPoint (&corners)[4], uint32_t drawFx, int pattern,
                const uint32_t (&colours)[4], int srcLeft = 0, int srcTop = 0, int srcWidth = 0, int srcHeight = 0);
    // The pattern unscaled with its top-left corner at (x, y).
    void Draw(const TAsphyreImage& image, double x, double y, int pattern, uint32_t colour, uint32_t drawFx);
    // The pattern scaled and rotated (radians, clockwise on screen) about its
    // centre, with its centre at (x, y).
    void DrawRot(const TAsphyreImage& image, double x, double y, double angle, double scale, uint32_t colour,
                 int pattern, uint32_t drawFx);

    // A line of text in a bitmap font at the font's Scale: glyph tops in `top`,
    // bottoms in `bottom`. With the font's TextTags, colour tags ("#$", "&$"
    // or "0x" and 8 hex digits) change the colours and are not drawn.
    void TextOut(const TAsphyreFont& font, std::string_view text, double x, double y, uint32_t top, uint32_t bottom,
                 uint32_t drawFx);

    // Draw calls sent to the device since the canvas was made.
    uint64_t DrawCalls() const { return drawCalls_; }

private:
    // Makes room for a primitive of `vertexCount` vertices and `indexCount`
    // indices drawn with `state`, flushing first when the state changes or
    // the batch is full; returns the index of its first vertex.
    uint16_t Reserve(const DrawState& state, size_t vertexCount, size_t indexCount);
    void Quad(const DrawState& state, const CanvasPoint (&corners)[4], const uint32_t (&colours)[4],
              const float (&u)[4], const float (&v)[4]);

    CanvasDevice& device_;
    int vertexCache_;
    bool inScene_ = false;
    bool linear_ = false;
    ClipRect clip_{0, 0, kSceneWidth, kSceneHeight};
    DrawState state_;
    std::vector<CanvasVertex> vertices_;
    std::vector<uint16_t> indices_;
    uint64_t drawCalls_ = 0;
};

}  // namespace zorvik
