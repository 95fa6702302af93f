// demo_pictures OUTDIR
//
// Draws every picture of the demo game and writes it in the format the game
// loads it from (PNG, JPEG with a BMP mask, BMP, TGA), together with the
// ".an" frame layouts and the click sound. Everything is drawn from code, so
// the output is the same bytes on every run.

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>

namespace fs = std::filesystem;

namespace {

// Single-precision pi, used for the angles of the emblem dots, rug dots, coin star points, book
// shading and curtain folds.
constexpr float kPi = 3.14159265358979f;

// ---------------------------------------------------------------- maths --

struct Vec {
    // Points are in pixel units with y growing downwards, so a pixel's centre is (x + 0.5, y +
    // 0.5).
    float x = 0, y = 0;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, float k) { return {a.x * k, a.y * k}; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
float length(Vec a) { return std::sqrt(dot(a, a)); }
float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
float mixf(float a, float b, float t) { return a + (b - a) * t; }

// Works with e0 greater than e1 as a falling ramp. For example, smoothstep(150, 40, 95) gives t =
// (95 - 150) / (40 - 150) = 0.5 and returns 0.5; it is 1 for x up to 40 and 0 from 150.
float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Turns p about centre by angle in radians with the usual rotation matrix. Because y points down,
// a positive angle turns clockwise on screen.
Vec rotated(Vec p, Vec centre, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    const Vec d = p - centre;
    return {centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c};
}

// Small xorshift generator: fixed seeds give the same stars and books on
// every machine.
struct Rng {
    // Whole generator state. The xorshift steps map zero to zero, so a seed of 0 would give 0
    // forever; every seed used here is nonzero.
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed) {}
    // Three shift-xor steps (13, 17, 5) on the 32-bit state; the new state is also the result.
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Keeps the top 24 bits and scales by 2^-24. Every such value fits a float exactly, so the
    // result lies in [0, 1) and never rounds up to 1.
    float uni() { return float(next() >> 8) * (1.f / 16777216.f); }
    // Uniform in [a, b). Each call takes exactly one step of the generator, so the order of calls
    // decides every later value.
    float range(float a, float b) { return a + (b - a) * uni(); }
};

// -------------------------------------------------------------- colours --

struct Col {
    // Straight, not premultiplied, colour with components meant to be 0..1. shade() can push them
    // above 1, and the byte converters clamp them.
    float r = 0, g = 0, b = 0, a = 1;
};

// Takes 0..255 channels and an alpha already in 0..1.
Col rgb(int r, int g, int b, float a = 1.f) { return {r / 255.f, g / 255.f, b / 255.f, a}; }
Col mix(Col x, Col y, float t) {
    return {mixf(x.r, y.r, t), mixf(x.g, y.g, t), mixf(x.b, y.b, t), mixf(x.a, y.a, t)};
}
// Scales only the colour channels and keeps alpha. A factor above 1 brightens, for example
// shade(wood, 1.2f) on the table top.
Col shade(Col c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Col with_alpha(Col c, float a) { return {c.r, c.g, c.b, a}; }

const Col kWhite{1, 1, 1, 1};
const Col kDeep = rgb(20, 70, 90);        // button body
const Col kEdge = rgb(90, 170, 190);      // button border
const Col kLit = rgb(40, 150, 170);       // lit button body
const Col kLitEdge = rgb(220, 250, 255);  // lit button border

// ---------------------------------------------- signed distances (px) --
// Negative inside, positive outside; the canvas turns them into coverage.

float sd_circle(Vec p, Vec c, float r) { return length(p - c) - r; }

// Approximate distance to an axis-aligned ellipse. It is exact for a circle: with rx = ry = r, k0
// = |d|/r and k1 = |d|/r², so the result is |d| - r.
float sd_ellipse(Vec p, Vec c, float rx, float ry) {
    const Vec d = p - c;
    const float k0 = length({d.x / rx, d.y / ry});
    const float k1 = length({d.x / (rx * rx), d.y / (ry * ry)});
    // At the exact centre k1 is 0. Returning minus the smaller radius avoids dividing by zero
    // there.
    if (k1 <= 0) return -std::min(rx, ry);
    return k0 * (k0 - 1) / k1;
}

// Rounded box given by centre and half size.
float sd_box(Vec p, Vec c, Vec half, float radius = 0) {
    // qx and qy are how far p lies beyond the box shrunk by radius; they are negative inside.
    const float qx = std::abs(p.x - c.x) - half.x + radius;
    const float qy = std::abs(p.y - c.y) - half.y + radius;
    // Outside part: distance to the shrunk box's corner region. Adding radius back at the end
    // rounds the corners.
    const float outside = length({std::max(qx, 0.f), std::max(qy, 0.f)});
    // Inside, only the larger negative q counts. Example: half (150, 26), radius 18 at the centre
    // gives qx = -132, qy = -8, so the result is -8 - 18 = -26.
    return outside + std::min(std::max(qx, qy), 0.f) - radius;
}

// Rounded box given by its edges.
float sd_rect(Vec p, float x0, float y0, float x1, float y1, float radius = 0) {
    // Converts edge coordinates to a centre and half size, so (x0, y0, x1, y1) = (90, 100, 330,
    // 360) becomes centre (210, 230), half (120, 130).
    return sd_box(p, {(x0 + x1) / 2, (y0 + y1) / 2}, {(x1 - x0) / 2, (y1 - y0) / 2}, radius);
}

// Thick line with round caps.
float sd_segment(Vec p, Vec a, Vec b, float r) {
    // Projects p onto the segment from a to b. h is clamped to 0..1 so points past either end
    // measure to that end, which makes the caps round.
    const Vec pa = p - a, ba = b - a;
    const float h = clamp01(dot(pa, ba) / dot(ba, ba));
    return length(pa - ba * h) - r;
}

float sd_polygon(Vec p, const std::vector<Vec>& v) {
    // d holds the smallest squared distance to any edge so far, seeded with the first vertex.
    float d = dot(p - v[0], p - v[0]);
    float sign = 1;
    // j trails i by one vertex and starts at the last one, so the closing edge from the last
    // vertex back to the first is included.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec e = v[j] - v[i], w = p - v[i];
        // b is the vector from the nearest point of edge j–i to p.
        const Vec b = w - e * clamp01(dot(w, e) / dot(e, e));
        d = std::min(d, dot(b, b));
        // c1 and c2 test whether the edge spans p's height, and c3 which side of the edge p lies
        // on. Each crossing on one side flips the sign, so an odd count makes the result negative,
        // meaning inside.
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

// Ground below a curve y = top(x).
template <class H>
float sd_below(Vec p, const H& top) {
    // Slope of the curve over one pixel, from a central difference.
    const float slope = top(p.x + 0.5f) - top(p.x - 0.5f);
    // Positive above the curve (y < top) and negative in the ground. Dividing by sqrt(1 + slope²)
    // turns the vertical gap into roughly the perpendicular distance, so steep hillsides still get
    // about one pixel of soft edge.
    return (top(p.x) - p.y) / std::sqrt(1 + slope * slope);
}

// --------------------------------------------------------------- canvas --

struct Box {
    // Half-open bounds. x1 and y1 are one past the last pixel, and the box may reach off the
    // canvas until clip() trims it.
    int x0, y0, x1, y1;  // pixels [x0, x1) x [y0, y1)
};

// Pixel box around a shape's extent, with room for the soft edge.
Box area(float x0, float y0, float x1, float y1, float margin = 2) {
    // Floors the low edges and ceils the high ones, then adds the margin so the half-pixel soft
    // edge is not cut off. Blurred shapes pass a larger margin than the default 2.
    return {int(std::floor(x0 - margin)), int(std::floor(y0 - margin)), int(std::ceil(x1 + margin)),
            int(std::ceil(y1 + margin))};
}

// RGBA picture in floats, colours premultiplied by alpha.
struct Canvas {
    // Size in pixels, fixed at construction.
    int w, h;
    // Four floats per pixel (r, g, b, a premultiplied), row by row from the top. It starts as
    // transparent black.
    std::vector<float> px;

    Canvas(int width, int height) : w(width), h(height), px(size_t(width) * height * 4, 0.f) {}

    // No bounds check. Drawing reaches pixels through each_pixel, which clips first, and cursor()
    // checks bounds itself.
    float* at(int x, int y) { return &px[(size_t(y) * w + x) * 4]; }
    const float* at(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
    Box all() const { return {0, 0, w, h}; }

    // Intersects with the canvas. A box wholly off the canvas comes back with x0 >= x1 or y0 >=
    // y1, and the loops over it do nothing.
    Box clip(Box b) const {
        return {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, w), std::min(b.y1, h)};
    }

    // Source-over with a premultiplied source.
    void blend(int x, int y, float r, float g, float b, float a) {
        // Destination pixel that the source is laid over.
        float* d = at(x, y);
        // Share of the old pixel that remains. For example, white at a = 0.5 over opaque black
        // gives grey 0.5 with alpha 1.
        const float k = 1 - a;
        d[0] = r + d[0] * k;
        d[1] = g + d[1] * k;
        d[2] = b + d[2] * k;
        d[3] = a + d[3] * k;
    }

    void blend(int x, int y, Col c, float coverage) {
        // Colour alpha times shape coverage, then premultiplied. A colour with a = 0.8 at half
        // coverage blends with a = 0.4.
        const float a = c.a * coverage;
        blend(x, y, c.r * a, c.g * a, c.b * a, a);
    }
};

// Lets a paint be either a fixed Col or a callable taking the pixel centre. The if constexpr keeps
// a Col from ever being called.
template <class P>
Col paint_at(const P& paint, Vec p) {
    if constexpr (std::is_same_v<P, Col>)
        return paint;
    else
        return paint(p);
}

// Visits the pixel centres of a box.
template <class F>
void each_pixel(const Canvas& c, Box b, F f) {
    // Clipping here is what keeps every callback's x and y inside the canvas.
    b = c.clip(b);
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) f(x, y, Vec{x + 0.5f, y + 0.5f});
}

// Paints a shape; the edge gets one pixel of anti-aliasing from the distance.
template <class D, class P>
void fill(Canvas& c, Box b, const D& sd, const P& paint) {
    each_pixel(c, b, [&](int x, int y, Vec p) {
        // Linear coverage over one pixel: a distance of -0.5 or less is full, 0 (on the edge) is
        // 0.5, and +0.5 or more is nothing. Pixels with nothing are skipped.
        const float cover = clamp01(0.5f - sd(p));
        if (cover > 0) c.blend(x, y, paint_at(paint, p), cover);
    });
}

// Paints a shape with a border of the given width drawn inside its edge.
template <class D, class P>
void fill_bordered(Canvas& c, Box b, const D& sd, const P& paint, Col border, float width) {
    each_pixel(c, b, [&](int x, int y, Vec p) {
        // A single distance serves both the outer edge and the inner edge of the border.
        const float d = sd(p);
        // Coverage of the whole shape, border included. Pixels outside it are left alone.
        const float outer = clamp01(0.5f - d);
        if (outer <= 0) return;
        // Coverage of the shape shrunk by width, which is the fill region. With width 3, a pixel
        // at d = -2 gets inner 0 (all border), and one at d = -4 gets inner 1 (all fill).
        const float inner = clamp01(0.5f - (d + width));
        const Col f = paint_at(paint, p);
        // The border takes whatever the outer edge covers and the inner edge does not. Summing
        // both into one premultiplied blend leaves no seam or double edge between them.
        const float fa = f.a * inner, ba = border.a * (outer - inner);
        c.blend(x, y, f.r * fa + border.r * ba, f.g * fa + border.g * ba, f.b * fa + border.b * ba,
                fa + ba);
    });
}

// Paints a shape whose edge fades over `blur` pixels (shadows, clouds).
template <class D>
void fill_soft(Canvas& c, Box b, const D& sd, Col col, float blur) {
    each_pixel(c, b, [&](int x, int y, Vec p) {
        // The arguments run from +blur to -blur, so cover is 1 from blur pixels inside, 0.5 on the
        // edge and 0 from blur pixels outside. The ramp spans 2·blur, which is why callers widen
        // their boxes.
        const float cover = smoothstep(blur, -blur, sd(p));
        if (cover > 0) c.blend(x, y, col, cover);
    });
}

// Cuts a shape out of the picture (makes it transparent).
template <class D>
void erase(Canvas& c, Box b, const D& sd) {
    each_pixel(c, b, [&](int x, int y, Vec p) {
        // keep is 0 well inside the shape and 1 outside, with the same one-pixel ramp as fill().
        const float keep = 1 - clamp01(0.5f - sd(p));
        float* d = c.at(x, y);
        // Scaling all four premultiplied channels together keeps colour and alpha consistent, so
        // the cut edge fades to transparent with no fringe.
        for (int i = 0; i < 4; ++i) d[i] *= keep;
    });
}

// Sets every pixel of a box to an opaque colour.
template <class P>
void cover(Canvas& c, Box b, const P& paint) {
    each_pixel(c, b, [&](int x, int y, Vec p) {
        // Overwrites rather than blends and always sets alpha to 1. The paint is called directly,
        // so it must be callable, even if it ignores the point as in gem_colours().
        const Col col = paint(p);
        float* d = c.at(x, y);
        d[0] = col.r;
        d[1] = col.g;
        d[2] = col.b;
        d[3] = 1;
    });
}

// Round glow fading out quadratically.
void glow(Canvas& c, Vec centre, float radius, Col col) {
    // Visits the square around the circle; t is 1 at the centre and 0 at radius.
    each_pixel(c, area(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius),
               [&](int x, int y, Vec p) {
                   const float t = 1 - length(p - centre) / radius;
                   // Squared falloff. Halfway out t = 0.5 gives coverage 0.25 of the colour's
                   // alpha.
                   if (t > 0) c.blend(x, y, col, t * t);
               });
}

// A star in the sky: a faint halo and a bright core.
void star(Canvas& c, Vec p, float r, float bright) {
    // Halo four times the core radius at a quarter of the brightness, drawn first so the core sits
    // on top.
    glow(c, p, r * 4, with_alpha(rgb(170, 200, 255), 0.25f * bright));
    fill(c, area(p.x - r, p.y - r, p.x + r, p.y + r), [&](Vec q) { return sd_circle(q, p, r); },
         with_alpha(rgb(255, 250, 235), bright));
}

void moon(Canvas& c, Vec centre, float r) {
    // Soft light around the moon, reaching 3.5 radii.
    glow(c, centre, r * 3.5f, with_alpha(rgb(200, 220, 255), 0.18f));
    // Centre of the cut-out circle, shifted right and up.
    const Vec bite = centre + Vec{r * 0.45f, -r * 0.25f};
    // max(a, -b) keeps the disc minus the bite circle, leaving a crescent lit on the lower left.
    fill(c, area(centre.x - r, centre.y - r, centre.x + r, centre.y + r),
         [&](Vec p) { return std::max(sd_circle(p, centre, r), -sd_circle(p, bite, r * 0.88f)); },
         rgb(250, 240, 205));
}

// Darkens towards the corners.
void vignette(Canvas& c, Vec centre, Vec radius, float strength) {
    // Scales only RGB and keeps alpha. With premultiplied pixels this darkens without changing
    // transparency.
    each_pixel(c, c.all(), [&](int x, int y, Vec p) {
        // Elliptical radius: 1 on the ellipse with the given semi-axes.
        const float r = length({(p.x - centre.x) / radius.x, (p.y - centre.y) / radius.y});
        // k is 1 up to r = 0.4 and falls to 1 - strength from r = 1.1. In room(), the corner (0,
        // 0) has r = length(0.8, 0.8) ≈ 1.13, so it is darkened to 0.7.
        const float k = 1 - strength * smoothstep(0.4f, 1.1f, r);
        float* d = c.at(x, y);
        for (int i = 0; i < 3; ++i) d[i] *= k;
    });
}

// ------------------------------------------------------- pixel formats --

uint8_t to_byte(float v) { return uint8_t(clamp01(v) * 255.f + 0.5f); }

// Straight-alpha bytes for PNG and TGA.
std::vector<uint8_t> rgba_bytes(const Canvas& c) {
    std::vector<uint8_t> out(size_t(c.w) * c.h * 4);
    for (size_t i = 0; i < out.size(); i += 4) {
        const float* s = &c.px[i];
        // Fully transparent pixels stay all zero, which also avoids dividing by zero.
        if (s[3] <= 0) continue;
        // Undoes the premultiply. For example (0.25, 0, 0, 0.5) becomes red 0.5 → 128 with alpha
        // 128.
        for (int k = 0; k < 3; ++k) out[i + k] = to_byte(s[k] / s[3]);
        // Alpha rounds to nearest through to_byte.
        out[i + 3] = to_byte(s[3]);
    }
    return out;
}

// Opaque RGB; the picture is laid on black. Dithering hides the bands of
// long gentle gradients (exact byte values stay untouched).
std::vector<uint8_t> rgb_bytes(const Canvas& c, bool dither = false) {
    // 4×4 ordered-dither thresholds 0..15, picked by the low two bits of x and y.
    static const int bayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    std::vector<uint8_t> out(size_t(c.w) * c.h * 3);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const float* s = c.at(x, y);
            // The offset runs from (0 + 0.5)/16 - 0.5 ≈ -0.47 to (15 + 0.5)/16 - 0.5 ≈ +0.47, so
            // it always stays inside ±0.5.
            const float offset = dither ? (bayer[(y & 3) * 4 + (x & 3)] + 0.5f) / 16.f - 0.5f : 0.f;
            // Premultiplied colour is used as it stands, which is the same as laying the picture
            // on black.
            uint8_t* d = &out[(size_t(y) * c.w + x) * 3];
            for (int k = 0; k < 3; ++k)
                d[k] = uint8_t(std::clamp(std::floor(s[k] * 255.f + 0.5f + offset), 0.f, 255.f));
        }
    return out;
}

// ------------------------------------------------------------- writers --

void put16(std::vector<uint8_t>& b, unsigned v) {
    // Little-endian: low byte first.
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
    // Low 16 bits first, giving a little-endian 32-bit value as BMP, TGA and WAV headers expect.
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// Copies exactly four characters and no terminator, so tags must be four characters long, like
// "fmt ".
void put_tag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// Binary mode, so bytes are written unchanged.
bool save_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) return false;
    // Succeeds only if every byte was written.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failing close also counts as failure.
    return std::fclose(f) == 0 && written;
}

// Uses libpng's simplified write API; the libpng calls report success as nonzero.
bool save_png(const fs::path& path, const Canvas& c, bool alpha) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(c.w);
    image.height = png_uint_32(c.h);
    // Pictures without alpha are written as opaque RGB.
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Opaque pictures get dithered RGB, which hides bands in the large sky gradients. Pictures
    // with alpha get straight RGBA.
    const std::vector<uint8_t> bytes = alpha ? rgba_bytes(c) : rgb_bytes(c, true);
    // Row stride 0 lets libpng derive the stride from width and format, and 0 for convert_to_8bit
    // keeps the 8-bit data as it is.
    const bool ok = png_image_write_to_file(&image, path.string().c_str(), 0, bytes.data(), 0, nullptr);
    // Releases whatever libpng kept in the image struct, on success and failure alike.
    png_image_free(&image);
    return ok;
}

// Error state for one libjpeg compression: libjpeg's manager plus the place to jump back to.
struct JpegErrors {
    // Must stay the first member. jpeg_fail casts the manager pointer libjpeg hands back to the
    // whole struct.
    jpeg_error_mgr mgr;  // first, so libjpeg's pointer can be cast back
    // Filled by setjmp in encode_jpeg before any libjpeg call that can fail.
    std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which would end the process, with a jump back into
// encode_jpeg.
[[noreturn]] void jpeg_fail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Drops libjpeg's warning and error text so nothing is printed.
void jpeg_quiet(j_common_ptr) {}

// Writes w×h tightly packed RGB rows to an open file. Returns false if libjpeg reports an error.
// The caller closes the file.
bool encode_jpeg(FILE* f, int w, int h, const uint8_t* rgb) {
    jpeg_compress_struct info{};
    JpegErrors errors{};
    // jpeg_std_error fills in the default handlers, and the two that follow are then replaced.
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = jpeg_fail;
    errors.mgr.output_message = jpeg_quiet;
    // setjmp returns 0 on the direct call. It returns nonzero when jpeg_fail jumps back, and then
    // the compressor is torn down.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults resets quality and sampling, so it must come after the input description
    // and before the overrides below.
    jpeg_set_defaults(&info);
    // TRUE forces baseline-compatible quantisation tables.
    jpeg_set_quality(&info, 90, TRUE);
    // Full-resolution colour: the emblems have sharp coloured edges.
    for (int i = 0; i < info.num_components; ++i) {
        // Factors of 1 on every component turn off the default chroma subsampling.
        info.comp_info[i].h_samp_factor = 1;
        info.comp_info[i].v_samp_factor = 1;
    }
    // TRUE writes complete tables into the file.
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // One row starts 3·w bytes after the previous one. The cast is needed because JSAMPROW
        // points to non-const samples.
        JSAMPROW row = const_cast<uint8_t*>(rgb + size_t(info.next_scanline) * w * 3);
        // Each call advances next_scanline by the one row written, which ends the loop.
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// Alpha is dropped: the picture is laid on black and not dithered. A separate mask file carries
// the outline.
bool save_jpeg(const fs::path& path, const Canvas& c) {
    const std::vector<uint8_t> bytes = rgb_bytes(c);
    FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) return false;
    const bool ok = encode_jpeg(f, c.w, c.h, bytes.data());
    // Closes the file whether or not encoding worked, and a failing close counts as failure.
    return std::fclose(f) == 0 && ok;
}

// Writes the 14-byte file header and the 40-byte info header. row_bytes must already be padded to
// a multiple of 4.
void bmp_headers(std::vector<uint8_t>& b, int w, int h, int bits, uint32_t row_bytes, uint32_t colours) {
    // Pixel data follows both headers and the palette. For the grey mask that is 14 + 40 + 256·4 =
    // 1078 bytes in.
    const uint32_t offset = 14 + 40 + colours * 4;
    // Size of the pixel data.
    const uint32_t size = row_bytes * uint32_t(h);
    b.push_back('B');
    b.push_back('M');
    // Whole file size.
    put32(b, offset + size);
    put32(b, 0);  // reserved
    put32(b, offset);
    put32(b, 40);  // BITMAPINFOHEADER
    put32(b, uint32_t(w));
    put32(b, uint32_t(h));  // positive: rows stored bottom-up
    put16(b, 1);            // planes
    put16(b, unsigned(bits));
    put32(b, 0);  // no compression
    put32(b, size);
    // 2835 pixels per metre, about 72 dpi, on both axes.
    put32(b, 2835);  // 72 dpi
    put32(b, 2835);
    // Number of palette entries: 256 for the mask, 0 for 24-bit pictures.
    put32(b, colours);
    put32(b, 0);
}

// 8-bit BMP with a grey palette holding the picture's alpha (a JPEG mask).
bool save_bmp_mask(const fs::path& path, const Canvas& c) {
    // Rows are padded to a multiple of 4 bytes. A width of 96 stays 96, and 97 would become 100.
    const uint32_t row = (uint32_t(c.w) + 3) & ~3u;
    std::vector<uint8_t> b;
    bmp_headers(b, c.w, c.h, 8, row, 256);
    // Palette entry i is blue = green = red = i with a zero fourth byte, so index i shows grey
    // level i.
    for (unsigned i = 0; i < 256; ++i) put32(b, i | i << 8 | i << 16);
    // Last canvas row first, to match the bottom-up height in the header.
    for (int y = c.h - 1; y >= 0; --y) {
        // The premultiplied alpha channel is the alpha itself, so it can be stored directly.
        for (int x = 0; x < c.w; ++x) b.push_back(to_byte(c.at(x, y)[3]));
        // Zero padding up to the row size.
        b.resize(b.size() + (row - uint32_t(c.w)), 0);
    }
    return save_bytes(path, b);
}

bool save_bmp_rgb(const fs::path& path, const Canvas& c) {
    // Three bytes per pixel padded to 4. At width 64 that is 192 bytes, already aligned.
    const uint32_t row = (uint32_t(c.w) * 3 + 3) & ~3u;
    // Undithered RGB laid on black.
    const std::vector<uint8_t> rgb = rgb_bytes(c);
    std::vector<uint8_t> b;
    bmp_headers(b, c.w, c.h, 24, row, 0);
    for (int y = c.h - 1; y >= 0; --y) {
        for (int x = 0; x < c.w; ++x) {
            const uint8_t* s = &rgb[(size_t(y) * c.w + x) * 3];
            // BMP stores blue, green, red.
            b.insert(b.end(), {s[2], s[1], s[0]});
        }
        b.resize(b.size() + (row - uint32_t(c.w) * 3), 0);
    }
    return save_bytes(path, b);
}

// Uncompressed 32-bit true-colour TGA, stored top row first.
bool save_tga(const fs::path& path, const Canvas& c) {
    // Straight alpha. Fully transparent pixels are all zero.
    const std::vector<uint8_t> rgba = rgba_bytes(c);
    // Id length 0, no colour map, image type 2 (uncompressed true colour), then five zero bytes of
    // colour-map description.
    std::vector<uint8_t> b = {0, 0, 2, 0, 0, 0, 0, 0};  // no id, no colour map, type 2
    put16(b, 0);                                       // x origin
    put16(b, 0);                                       // y origin
    put16(b, unsigned(c.w));
    put16(b, unsigned(c.h));
    // 32 bits per pixel.
    b.push_back(32);
    // Low four bits give 8 alpha bits, and bit 5 puts the origin at the top left, so rows go out
    // top first.
    b.push_back(0x28);  // 8 alpha bits, origin top-left
    // TGA pixel order is blue, green, red, alpha.
    for (size_t i = 0; i < rgba.size(); i += 4) b.insert(b.end(), {rgba[i + 2], rgba[i + 1], rgba[i], rgba[i + 3]});
    return save_bytes(path, b);
}

// 16-bit mono PCM at the given rate.
bool save_wav(const fs::path& path, const std::vector<int16_t>& samples, uint32_t rate) {
    // Two bytes per sample.
    const uint32_t data = uint32_t(samples.size()) * 2;
    std::vector<uint8_t> b;
    put_tag(b, "RIFF");
    // RIFF size counts everything after this field: 4 for "WAVE", 24 for the fmt chunk, 8 for the
    // data header, plus the data.
    put32(b, 36 + data);
    put_tag(b, "WAVE");
    put_tag(b, "fmt ");
    // Size of the PCM fmt chunk body.
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, rate);
    // Bytes per second. At 22050 Hz that is 44100.
    put32(b, rate * 2);
    put16(b, 2);   // block align
    put16(b, 16);  // bits per sample
    put_tag(b, "data");
    put32(b, data);
    // The unsigned cast keeps the two's-complement bits, written low byte first.
    for (int16_t s : samples) put16(b, uint16_t(s));
    return save_bytes(path, b);
}

// Writes files into the output directory and remembers the first failure.
class Writer {
public:
    // Names passed to the writing methods are relative to this directory and may include a
    // subdirectory, such as "logos/", which must already exist.
    explicit Writer(fs::path dir) : dir_(std::move(dir)) {}

    // Empty while every write so far has succeeded.
    const std::string& failed() const { return failed_; }

    void png(const char* name, const Canvas& c, bool alpha = true) { note(name, save_png(dir_ / name, c, alpha)); }
    void jpeg(const char* name, const Canvas& c) { note(name, save_jpeg(dir_ / name, c)); }
    void bmp_mask(const char* name, const Canvas& c) { note(name, save_bmp_mask(dir_ / name, c)); }
    void bmp(const char* name, const Canvas& c) { note(name, save_bmp_rgb(dir_ / name, c)); }
    void tga(const char* name, const Canvas& c) { note(name, save_tga(dir_ / name, c)); }
    void wav(const char* name, const std::vector<int16_t>& s, uint32_t rate) {
        note(name, save_wav(dir_ / name, s, rate));
    }
    // Frame layout of a picture: columns, then rows.
    void frames(const char* name, int columns, int rows) {
        const std::string text = std::to_string(columns) + "\n" + std::to_string(rows) + "\n";
        note(name, save_bytes(dir_ / name, std::vector<uint8_t>(text.begin(), text.end())));
    }

private:
    // Keeps only the first failing path. Later writes still go ahead.
    void note(const char* name, bool ok) {
        if (!ok && failed_.empty()) failed_ = (dir_ / name).string();
    }

    // Output directory given to the constructor.
    fs::path dir_;
    // Full path of the first file that could not be written.
    std::string failed_;
};

// ---------------------------------------------------------------- logos --

const Col kLogo1Back = rgb(12, 18, 32);
// Darkest colour of the second logo. The sun's stripes are a blend of it, so they read as gaps.
const Col kLogo2Back = rgb(32, 12, 8);

// First 640×360 logo, written as JPEG.
Canvas logo1() {
    Canvas c(640, 360);
    // Centre of the emblem; the glow, rings and dots are placed around it.
    const Vec mid{320, 180};
    // Flat border colour, with a teal glow that fades out well inside it.
    cover(c, c.all(), [&](Vec p) {
        // t is 1 within 40 px of the centre and 0 from 150 px. At 0.8 strength the corners keep
        // the flat back colour.
        const float t = smoothstep(150, 40, length(p - mid));
        // The glow colour is mixed in at most 80 percent.
        return mix(kLogo1Back, rgb(18, 52, 66), t * 0.8f);
    });
    // Bounding box of the outer ring and dots, used by every emblem shape below.
    const Box emblem = area(170, 30, 470, 330);
    // abs(sd) - 4 turns the circle into an 8 px wide ring at radius 126.
    fill(c, emblem, [&](Vec p) { return std::abs(sd_circle(p, mid, 126)) - 4; }, rgb(40, 170, 170));
    // Thinner ring, 3 px wide at radius 112, slightly translucent.
    fill(c, emblem, [&](Vec p) { return std::abs(sd_circle(p, mid, 112)) - 1.5f; },
         with_alpha(rgb(110, 220, 210), 0.8f));
    // Twelve dots 30 degrees apart at radius 140.
    for (int i = 0; i < 12; ++i) {
        const float a = i * kPi / 6;
        const Vec dot_at = mid + Vec{std::cos(a), std::sin(a)} * 140;
        // Every third dot (0, 90, 180 and 270 degrees) is larger.
        const float r = i % 3 == 0 ? 4.f : 2.5f;
        fill(c, emblem, [&](Vec p) { return sd_circle(p, dot_at, r); }, rgb(90, 210, 200));
    }
    // The letter Z from three bars; a teal shadow sits below and right.
    auto zed = [&](Vec p) {
        // Top bar of the letter.
        const float top = sd_rect(p, 262, 112, 378, 136, 4);
        const float bottom = sd_rect(p, 262, 224, 378, 248, 4);
        // Diagonal bar joining the right end of the top bar to the left end of the bottom bar.
        const float bar = sd_polygon(p, {{348, 130}, {378, 130}, {292, 230}, {262, 230}});
        return std::min({top, bottom, bar});
    };
    // Querying at p - (5, 5) moves the whole letter 5 px right and down, which makes it the
    // shadow.
    fill(c, emblem, [&](Vec p) { return zed(p - Vec{5, 5}); }, rgb(30, 140, 150));
    // The letter fades from white at its top edge (y 112) to pale teal at its bottom edge (y 248).
    fill(c, emblem, zed, [&](Vec p) { return mix(kWhite, rgb(200, 240, 240), smoothstep(112, 248, p.y)); });
    return c;
}

// Second 480×270 logo, written as JPEG.
Canvas logo2() {
    Canvas c(480, 270);
    const Vec mid{240, 138};
    cover(c, c.all(), [&](Vec p) {
        // Warm glow, full within 30 px of the centre and gone beyond 108 px.
        const float t = smoothstep(108, 30, length(p - mid));
        return mix(kLogo2Back, rgb(70, 30, 14), t * 0.8f);
    });
    // Box enclosing the triangle and underline.
    const Box emblem = area(130, 35, 350, 215);
    // Upright triangle, also used for the outline.
    const std::vector<Vec> triangle = {{240, 48}, {336, 206}, {144, 206}};
    // Sun: orange disc with stripes across its lower half.
    const Vec sun{240, 152};
    // Sun disc of radius 40.
    auto disc = [&](Vec p) { return sd_circle(p, sun, 40); };
    // Yellow at the disc's top (y 112) to orange at its bottom (y 192).
    fill(c, emblem, disc, [&](Vec p) { return mix(rgb(255, 200, 70), rgb(240, 100, 30), smoothstep(112, 192, p.y)); });
    // Each stripe is {centre y, height}. The stripes get thicker lower down.
    const float stripes[][2] = {{158, 3}, {170, 4}, {183, 5}};
    for (const auto& s : stripes)
        fill(c, emblem, [&](Vec p) { return std::max(disc(p), std::abs(p.y - s[0]) - s[1] / 2); },
             mix(kLogo2Back, rgb(70, 30, 14), 0.6f));
    // Amber triangle outline over it.
    fill(c, emblem, [&](Vec p) { return std::abs(sd_polygon(p, triangle)) - 6; },
         [&](Vec p) { return mix(rgb(255, 190, 70), rgb(230, 130, 30), smoothstep(48, 206, p.y)); });
    // Bar under the triangle: a 5 px thick line with round ends.
    fill(c, emblem, [&](Vec p) { return sd_segment(p, {176, 222}, {304, 222}, 2.5f); }, rgb(230, 140, 40));
    return c;
}

// ---------------------------------------------------------- backgrounds --

// Calm centre where the menu buttons go.
bool in_calm_area(Vec p) { return p.x > 340 && p.x < 684 && p.y > 230 && p.y < 580; }

// 1024×768 menu background, saved as opaque dithered PNG.
Canvas menu_back() {
    Canvas c(1024, 768);
    // Vertical gradient from dark blue at the top row to blue-grey at the bottom row.
    cover(c, c.all(), [](Vec p) { return mix(rgb(8, 12, 40), rgb(30, 60, 90), p.y / 767.f); });
    Rng rng(0x5eed0001);
    // placed only counts accepted stars. Rejected positions still use up random numbers, so every
    // star depends on all the draws before it.
    for (int placed = 0; placed < 60;) {
        const Vec p{rng.range(12, 1012), rng.range(12, 590)};
        // Both values are drawn before the test, so a rejected star uses up four numbers.
        const float r = rng.range(0.6f, 1.5f), bright = rng.range(0.5f, 1.f);
        if (in_calm_area(p)) continue;
        // Stars dim by up to 40 percent towards y = 600.
        star(c, p, r, bright * (1 - 0.4f * p.y / 600));
        ++placed;
    }
    moon(c, {858, 118}, 30);
    // The far hill lies between 652 - 22 - 12 = 618 and 686 px.
    auto far_hill = [](float x) { return 652 + 22 * std::sin(x * 0.006f + 1) + 12 * std::sin(x * 0.017f + 0.5f); };
    // The near hill lies between 663 and 737 px, in front of the far one because it is drawn after
    // it.
    auto near_hill = [](float x) { return 700 + 28 * std::sin(x * 0.0045f + 2.2f) + 9 * std::sin(x * 0.021f); };
    // Starts at y 610, above both hills' highest points, so the whole ground is filled.
    const Box bottom{0, 610, 1024, 768};
    fill(c, bottom, [&](Vec p) { return sd_below(p, far_hill); }, rgb(18, 36, 58));
    fill(c, bottom, [&](Vec p) { return sd_below(p, near_hill); }, rgb(8, 18, 32));
    // A few pines on the near hill.
    const float pines[] = {70, 96, 230, 780, 806, 950};
    for (float x : pines) {
        // The base sits 6 px into the hill so there is no gap. Height varies per tree: x = 70
        // gives 34 + 2 = 36.
        const float base = near_hill(x) + 6, h = 34 + std::fmod(x, 17.f);
        fill(c, area(x - 14, base - h, x + 14, base),
             [&](Vec p) { return sd_polygon(p, {{x, base - h}, {x + 12, base}, {x - 12, base}}); }, rgb(8, 18, 32));
    }
    return c;
}

// 1024×768 end-screen background with a sunset over the sea.
Canvas end_back() {
    Canvas c(1024, 768);
    // The sun is centred on this row, and the sea starts here.
    const float horizon = 655;
    cover(c, c.all(), [&](Vec p) {
        const float t = p.y / 767.f;
        Col sky = mix(rgb(40, 20, 60), rgb(200, 120, 80), t);
        // Adds a pink band with a Gaussian profile centred 62 percent of the way down.
        return mix(sky, rgb(230, 130, 120), 0.25f * std::exp(-std::pow((t - 0.62f) / 0.2f, 2.f)));
    });
    Rng rng(0x5eed0002);
    for (int placed = 0; placed < 30;) {
        // Stars only in the upper sky, above y 260.
        const Vec p{rng.range(12, 1012), rng.range(10, 260)};
        const float r = rng.range(0.6f, 1.3f);
        if (in_calm_area(p)) continue;
        // Brightness falls from 0.8 towards 0 as y nears 280.
        star(c, p, r, 0.8f * (1 - p.y / 280));
        ++placed;
    }
    // Each cloud is {centre x, centre y, x radius, y radius}.
    const float clouds[][4] = {
        {170, 150, 130, 13}, {250, 176, 80, 9}, {840, 120, 115, 12}, {790, 196, 90, 9}, {120, 320, 70, 7}};
    for (const auto& k : clouds) {
        const Vec mid{k[0], k[1]};
        const float rx = k[2], ry = k[3];
        // A long flat base with two puffs on top.
        auto cloud = [=](Vec p) {
            return std::min({sd_ellipse(p, mid, rx, ry), sd_ellipse(p, mid + Vec{-rx * 0.25f, -ry * 0.6f}, rx * 0.4f, ry),
                             sd_ellipse(p, mid + Vec{rx * 0.2f, -ry * 0.8f}, rx * 0.3f, ry * 1.1f)});
        };
        // The box reaches 3 y-radii above the centre for the puffs, with a 12 px margin for the 6
        // px blur.
        fill_soft(c, area(k[0] - k[2], k[1] - 3 * k[3], k[0] + k[2], k[1] + k[3], 12), cloud,
                  with_alpha(rgb(250, 170, 160), 0.35f), 6);
    }
    // Sun sitting on the sea.
    const Vec sun{512, horizon};
    // Wide glow around the sun. The sea cover below replaces its lower half.
    glow(c, sun, 300, with_alpha(rgb(255, 190, 120), 0.35f));
    // The box stops at the horizon, so only the top half of the disc is drawn.
    fill(c, area(430, 570, 594, horizon), [&](Vec p) { return sd_circle(p, sun, 72); },
         [&](Vec p) { return mix(rgb(255, 236, 170), rgb(255, 170, 90), smoothstep(590, horizon, p.y)); });
    // Opaque sea from the horizon down; it hides everything drawn there so far.
    cover(c, {0, int(horizon), 1024, 768}, [&](Vec p) {
        return mix(rgb(150, 80, 90), rgb(70, 36, 64), smoothstep(horizon, 768, p.y));
    });
    // Sun's reflection: broken bright streaks narrowing towards us.
    each_pixel(c, {360, int(horizon), 664, 768}, [&](int x, int y, Vec p) {
        // 0 at the horizon and 1 at the bottom edge, 768 - 655 = 113 px below it.
        const float depth = (p.y - horizon) / 113;
        // Half width shrinks from 80 px at the horizon to 24 px at the bottom, wobbling row by
        // row.
        const float half = 80 * (1 - 0.7f * depth) * (0.65f + 0.35f * std::sin(p.y * 0.9f));
        // Gives broken bands that are on for only part of each sine period.
        const float streak = smoothstep(0.2f, 0.7f, std::sin(p.y * 1.7f + 0.5f));
        // One pixel of soft edge at the sides of the reflection.
        const float edge = clamp01(half - std::abs(p.x - 512));
        // Fades out towards the bottom of the picture.
        if (streak * edge > 0) c.blend(x, y, with_alpha(rgb(255, 200, 130), 0.55f * (1 - depth)), streak * edge);
    });
    // Dark hills framing the bottom corners.
    auto left_hill = [](float x) { return 610 + 0.0009f * x * x + 8 * std::sin(x * 0.03f); };
    // Mirror of the left hill about x = 512, placed 10 px lower.
    auto right_hill = [&](float x) { return left_hill(1024 - x) + 10; };
    // Starts at y 600, above the left hill's top at 610 - 8.
    const Box bottom{0, 600, 1024, 768};
    // The right hill is drawn first, so the left one lies over it where they meet.
    fill(c, bottom, [&](Vec p) { return sd_below(p, right_hill); }, rgb(60, 30, 48));
    fill(c, bottom, [&](Vec p) { return sd_below(p, left_hill); }, rgb(40, 18, 34));
    return c;
}

// ---------------------------------------------------------------- room --

void bookshelf(Canvas& c) {
    // Soft drop shadow behind the whole shelf.
    fill_soft(c, area(700, 90, 980, 450, 14), [](Vec p) { return sd_rect(p, 708, 100, 968, 430, 6); },
              with_alpha(rgb(20, 8, 0), 0.5f), 10);
    const Col wood = rgb(112, 70, 38);
    // Draws one board with a wavy grain and a darker 1.2 px edge.
    auto plank = [&](float x0, float y0, float x1, float y1) {
        fill_bordered(c, area(x0, y0, x1, y1), [=](Vec p) { return sd_rect(p, x0, y0, x1, y1, 1.5f); },
                      [&](Vec p) { return shade(wood, 1 + 0.05f * std::sin(p.x * 0.08f + 3 * std::sin(p.y * 0.3f))); },
                      shade(wood, 0.7f), 1.2f);
    };
    // Brackets under the shelf, then the back, sides and boards.
    for (float x : {716.f, 944.f}) {
        // Points the bracket inward: the left one to the right, the right one to the left.
        const float dir = x < 800 ? 1.f : -1.f;
        fill(c, area(700, 416, 960, 462),
             [=](Vec p) { return sd_polygon(p, {{x - 6 * dir, 418}, {x + 24 * dir, 418}, {x - 6 * dir, 460}}); },
             shade(wood, 0.8f));
    }
    // Dark back panel, lighter towards the bottom. It covers the top of the brackets.
    cover(c, {700, 90, 960, 420},
          [](Vec p) { return shade(rgb(58, 36, 20), 0.8f + 0.2f * smoothstep(100, 400, p.y)); });
    // Top board, then the two sides, the bottom board and the two shelves. Later boards lie over
    // earlier ones.
    plank(694, 84, 966, 100);
    plank(700, 98, 714, 420);
    plank(946, 98, 960, 420);
    plank(700, 404, 960, 420);
    plank(712, 196, 948, 206);
    plank(712, 300, 948, 310);

    // Eight book colours, picked by the random index below.
    const Col palette[] = {rgb(140, 40, 40), rgb(40, 100, 70), rgb(40, 60, 120), rgb(190, 140, 50),
                           rgb(40, 130, 140), rgb(110, 60, 40), rgb(120, 50, 100), rgb(200, 190, 160)};
    Rng rng(0x5eed0003);
    // floors[i] is the top of the board a book stands on, and ceilings[i] the bottom of the board
    // above it.
    const float floors[] = {196, 300, 404}, ceilings[] = {100, 206, 310};
    for (int shelf = 0; shelf < 3; ++shelf) {
        // Books run from the inner face of the left side to the right side at 944.
        float x = 716;
        while (true) {
            // Width and height are drawn every turn, even when the turn only skips or leaves a
            // gap.
            const float w = rng.range(12, 22), h = rng.range(58, 86);
            // Stops the shelf when the next book would pass the right side.
            if (x + w > 944) break;
            // Moves straight to 812, so the middle shelf holds no books left of it.
            if (shelf == 1 && x < 812) {  // room for an object on the middle shelf
                x = 812;
                continue;
            }
            if (rng.uni() < 0.08f) {  // occasional gap
                x += rng.range(6, 14);
                continue;
            }
            // Books never come closer than 6 px to the board above. On the top shelf an 86 px book
            // gets y0 = max(110, 106) = 110.
            const float y1 = floors[shelf], y0 = std::max(y1 - h, ceilings[shelf] + 6);
            // Random colour, then random brightness between 0.8 and 1.1.
            const Col base = shade(palette[rng.next() % 8], rng.range(0.8f, 1.1f));
            const float x0 = x, x1 = x + w;
            // The sine across the width makes each spine darkest (0.75) at its edges and brightest
            // (1.1) in the middle.
            fill_bordered(c, area(x0, y0, x1, y1), [=](Vec p) { return sd_rect(p, x0, y0, x1, y1, 1.5f); },
                          [=](Vec p) { return shade(base, 0.75f + 0.35f * std::sin(kPi * (p.x - x0) / w)); },
                          shade(base, 0.5f), 1);
            // Gold-tinted bands 9 px below the top and 12 px above the bottom of each spine.
            const Col band = mix(base, rgb(230, 200, 120), 0.6f);
            for (float by : {y0 + 9, y1 - 12})
                fill(c, area(x0, by, x1, by + 2), [=](Vec p) { return sd_rect(p, x0 + 1, by, x1 - 1, by + 2); }, band);
            // One pixel of space between books.
            x += w + 1;
        }
    }
}

// Window with a night view, frame, sill, rod and tied curtains. It draws its parts in order, so
// later parts lie over earlier ones.
void window_and_curtains(Canvas& c) {
    Rng rng(0x5eed0004);
    const Col frame = rgb(222, 208, 180);
    // Drop shadow just right of and below the frame.
    fill_soft(c, area(80, 90, 350, 390, 12), [](Vec p) { return sd_rect(p, 96, 108, 338, 374, 4); },
              with_alpha(rgb(20, 8, 0), 0.45f), 9);
    fill_bordered(c, area(90, 100, 330, 360), [](Vec p) { return sd_rect(p, 90, 100, 330, 360, 3); },
                  frame, shade(frame, 0.7f), 1.5f);
    // Night outside.
    const Box glass{104, 114, 316, 346};
    // Sky gradient over the 232 px height of the glass.
    cover(c, glass, [](Vec p) { return mix(rgb(10, 16, 46), rgb(40, 70, 100), (p.y - 114) / 232); });
    // Stars anywhere above y 290; the hills cover the lowest ones.
    for (int i = 0; i < 14; ++i) star(c, {rng.range(110, 300), rng.range(120, 290)}, rng.range(0.6f, 1.1f), 0.9f);
    moon(c, {282, 150}, 15);
    auto glass_sd = [](Vec p) { return sd_rect(p, 104, 114, 316, 346); };
    auto hills = [](float x) { return 318 + 9 * std::sin(x * 0.03f) + 5 * std::sin(x * 0.071f + 1); };
    // Taking the max with the glass distance clips the hills to the glass.
    fill(c, glass, [&](Vec p) { return std::max(sd_below(p, hills), glass_sd(p)); }, rgb(12, 24, 36));
    // A faint reflection across the panes.
    fill(c, glass, [&](Vec p) { return std::max(sd_polygon(p, {{150, 114}, {190, 114}, {110, 346}, {104, 346}, {104, 250}}), glass_sd(p)); },
         Col{1, 1, 1, 0.05f});
    // Inner shadow along the top and left of the glass.
    each_pixel(c, glass, [&](int x, int y, Vec p) {
        const float d = std::min(p.x - 104, p.y - 114);
        // Shadow 6 px deep along the top and left of the glass, 0.4 alpha at the edge and fading
        // to nothing.
        if (d < 6) c.blend(x, y, Col{0, 0, 0, 0.4f}, 1 - d / 6);
    });
    // Bars reach 2 px past the glass on each end, into the frame, so this box with its margin
    // holds them.
    const Box bars = area(104, 114, 316, 346);
    fill_bordered(c, bars, [](Vec p) { return sd_rect(p, 204, 112, 216, 348); }, frame, shade(frame, 0.75f), 1);
    fill_bordered(c, bars, [](Vec p) { return sd_rect(p, 102, 222, 318, 232); }, frame, shade(frame, 0.75f), 1);
    // The sill has a lighter top face above y 360.
    fill_bordered(c, area(78, 354, 342, 374), [](Vec p) { return sd_rect(p, 78, 356, 342, 372, 2); },
                  [](Vec p) { return shade(rgb(230, 218, 192), p.y < 360 ? 1.04f : 0.9f); }, rgb(150, 130, 100), 1.2f);

    // Curtain rod and curtains, gathered by ties.
    fill(c, area(28, 68, 392, 78), [](Vec p) { return sd_rect(p, 30, 70, 390, 76, 3); }, rgb(80, 50, 28));
    for (float x : {30.f, 390.f})
        fill(c, area(x - 8, 65, x + 8, 81), [=](Vec p) { return sd_circle(p, {x, 73}, 7); }, rgb(190, 150, 70));
    const Col cloth = rgb(44, 96, 88);
    // Width of the curtain at height y: 70 px at the rod, 28 px at the tie (y 300) and 58 px at
    // the floor end (y 540).
    auto inner_edge = [](float y) {  // distance of the curtain's inner edge from the wall side
        if (y < 300) return mixf(70, 28, (y - 76) / 224);
        return mixf(28, 58, (y - 300) / 240);
    };
    for (int side = 0; side < 2; ++side) {
        // The right curtain reflects the left one about x = 210, the centre of the window.
        auto local = [=](Vec p) { return side == 0 ? p : Vec{420 - p.x, p.y}; };  // mirror around the window
        auto sd = [=](Vec p) {
            const Vec q = local(p);
            // Outline through the inner edge at the rod, at the tie and at the bottom.
            return sd_polygon(q, {{36, 76}, {36 + inner_edge(76), 76}, {36 + inner_edge(300), 300},
                                  {36 + inner_edge(540), 540}, {36, 540}});
        };
        auto paint = [=](Vec p) {
            const Vec q = local(p);
            // u runs from 0 at the wall side to 1 at the inner edge, so the folds follow the
            // curtain's narrowing.
            const float u = (q.x - 36) / inner_edge(q.y);
            // Four and a half fold periods across the cloth, whatever its width at that height.
            const float fold = 0.5f + 0.5f * std::sin(u * 4.5f * 2 * kPi);
            return shade(cloth, 0.7f + 0.4f * fold);
        };
        const Box box = side == 0 ? area(36, 76, 110, 540) : area(310, 76, 384, 540);
        // The shadow shape is moved 4 px down and towards the window.
        fill_soft(c, box, [&](Vec p) { return sd(p - Vec{side == 0 ? 4.f : -4.f, 4}); },
                  with_alpha(rgb(20, 8, 0), 0.35f), 5);
        fill(c, box, sd, paint);
        // The right tie mirrors the left: 420 - 34 - 32 = 354, so it spans 354..386 against
        // 34..66.
        const float tie_x0 = side == 0 ? 34 : 420 - 34 - 32;
        fill_bordered(c, area(tie_x0, 292, tie_x0 + 32, 308),
                      [=](Vec p) { return sd_rect(p, tie_x0, 294, tie_x0 + 32, 306, 4); }, rgb(200, 160, 70),
                      rgb(140, 100, 40), 1.2f);
    }
}

// Framed landscape on the wall.
void painting(Canvas& c) {
    fill_soft(c, area(440, 140, 630, 300, 12), [](Vec p) { return sd_rect(p, 446, 148, 626, 298, 3); },
              with_alpha(rgb(20, 8, 0), 0.45f), 8);
    // Gold frame, darker towards the bottom.
    fill_bordered(c, area(440, 140, 620, 290), [](Vec p) { return sd_rect(p, 440, 140, 620, 290, 2); },
                  [](Vec p) { return mix(rgb(200, 158, 72), rgb(150, 110, 45), smoothstep(140, 290, p.y)); },
                  rgb(100, 70, 30), 1.5f);
    const Box inner{452, 152, 608, 278};
    cover(c, inner, [](Vec p) { return mix(rgb(70, 120, 140), rgb(225, 180, 120), smoothstep(152, 250, p.y)); });
    // The glow is drawn before the disc so the disc stays fully bright.
    glow(c, {565, 222}, 30, with_alpha(rgb(255, 220, 150), 0.5f));
    fill(c, inner, [](Vec p) { return sd_circle(p, {565, 222}, 11); }, rgb(255, 230, 170));
    auto clip = [](Vec p) { return sd_rect(p, 452, 152, 608, 278); };
    auto back_hill = [](float x) { return 236 + 14 * std::sin(x * 0.04f + 2); };
    auto front_hill = [](float x) { return 252 + 10 * std::sin(x * 0.05f - 1); };
    // Max with clip keeps each hill inside the picture area.
    fill(c, inner, [&](Vec p) { return std::max(sd_below(p, back_hill), clip(p)); }, rgb(60, 100, 88));
    fill(c, inner, [&](Vec p) { return std::max(sd_below(p, front_hill), clip(p)); }, rgb(36, 68, 60));
    each_pixel(c, inner, [&](int x, int y, Vec p) {
        // Distance to the nearest of the four inner edges.
        const float d = std::min({p.x - 452, p.y - 152, 608 - p.x, 278 - p.y});
        // A 4 px inner shadow on all four sides, strongest at the edge.
        if (d < 4) c.blend(x, y, Col{0, 0, 0, 0.35f}, 1 - d / 4);
    });
}

// Rows of boards from y 560 down to the bottom of the picture.
void floor_planks(Canvas& c) {
    Rng rng(0x5eed0005);
    // Rows get 5 px taller each time (18, 23, 28, ...), so there are 7 rows, and the last,
    // 743..791, is cut at 768.
    float y0 = 560, height = 18;
    while (y0 < 768) {
        const float y1 = y0 + height;
        // Each row starts at a random point up to 200 px left of the picture, so joints do not
        // line up between rows.
        float x0 = -rng.range(0, 200);
        while (x0 < 1024) {
            const float x1 = x0 + rng.range(150, 260);
            const Col base = shade(rgb(150, 100, 60), rng.range(0.84f, 1.08f));
            const float seed = rng.range(0, 6.28f);
            // Margin 0: neighbouring boards share at most the joint pixel, which the later board
            // overwrites.
            cover(c, area(x0, y0, x1, y1, 0), [=](Vec p) {
                // Wavy grain from a sine whose phase depends on the board's seed and bends with y.
                const float grain = std::sin(p.x * 0.045f + seed + 2.5f * std::sin(p.y * 0.35f + p.x * 0.004f + seed));
                Col col = shade(base, 1 + 0.06f * grain);
                // The top and left 1.5 px of each board are dark, forming the gaps between boards.
                if (p.y < y0 + 1.5f || p.x < x0 + 1.5f) col = shade(base, 0.45f);  // gaps
                else if (p.y < y0 + 3) col = shade(col, 1.1f);
                // Darker towards the wall (y 560) and full brightness from y 690.
                return shade(col, 0.68f + 0.32f * smoothstep(560, 690, p.y));
            });
            x0 = x1;
        }
        y0 = y1;
        height += 5;
    }
}

// Oval rug with a gold border, inner ring, dots and a diamond medallion.
void rug(Canvas& c) {
    const Vec mid{520, 692};
    const Box box = area(210, 620, 830, 760);
    // Shadow slightly larger than the rug and 5 px lower.
    fill_soft(c, box, [&](Vec p) { return sd_ellipse(p, mid + Vec{0, 5}, 302, 64); }, with_alpha(rgb(20, 8, 0), 0.4f), 6);
    // 9 px gold border inside the edge; the red field gets a faint woven pattern.
    fill_bordered(c, box, [&](Vec p) { return sd_ellipse(p, mid, 300, 62); },
                  [&](Vec p) { return shade(rgb(140, 44, 40), 1 + 0.04f * std::sin(p.x * 0.5f) * std::sin(p.y * 0.9f)); },
                  rgb(196, 146, 70), 9);
    // Thin gold ring 1.5 px either side of a smaller ellipse.
    fill(c, box, [&](Vec p) { return std::abs(sd_ellipse(p, mid, 262, 47)) - 1.5f; }, rgb(196, 146, 70));
    for (int i = 0; i < 24; ++i) {
        const float a = i * kPi / 12;
        // 24 dots, 15 degrees apart, on an ellipse between the ring and the border.
        const Vec at = mid + Vec{std::cos(a) * 280, std::sin(a) * 54.5f};
        fill(c, area(at.x - 4, at.y - 3, at.x + 4, at.y + 3), [&](Vec p) { return sd_ellipse(p, at, 3.5f, 2.2f); },
             rgb(60, 110, 110));
    }
    // Teal diamond outlined in gold, then a smaller solid gold diamond on top.
    fill_bordered(c, box, [&](Vec p) { return sd_polygon(p, {{520, 662}, {610, 692}, {520, 722}, {430, 692}}); },
                  rgb(36, 90, 98), rgb(196, 146, 70), 2.5f);
    fill(c, box, [&](Vec p) { return sd_polygon(p, {{520, 680}, {556, 692}, {520, 704}, {484, 692}}); }, rgb(196, 146, 70));
}

// Table with shadow, four legs, apron and top. The back legs are drawn first so the rest covers
// them.
void table(Canvas& c) {
    const Col wood = rgb(128, 78, 40);
    fill_soft(c, area(340, 610, 700, 660, 16), [](Vec p) { return sd_ellipse(p, {522, 634}, 175, 12); },
              with_alpha(rgb(20, 8, 0), 0.5f), 10);
    // x is the leg's left edge and bottom where it ends. k dims the whole leg.
    auto leg = [&](float x, float bottom, float k) {
        fill_bordered(c, area(x - 2, 496, x + 24, bottom),
                      [=](Vec p) { return sd_polygon(p, {{x, 498}, {x + 22, 498}, {x + 17, bottom}, {x + 5, bottom}}); },
                      [=](Vec p) { return shade(wood, k * (0.8f + 0.25f * std::sin(kPi * (p.x - x) / 22))); },
                      shade(wood, 0.5f * k), 1);
    };
    // Shorter (ending at 600) and dimmer (0.7).
    leg(432, 600, 0.7f);  // back legs, further away
    leg(586, 600, 0.7f);
    leg(394, 634, 1);
    leg(624, 634, 1);
    // Apron under the top, joining the legs.
    fill_bordered(c, area(386, 496, 654, 518), [](Vec p) { return sd_rect(p, 388, 498, 652, 516, 1); },
                  shade(wood, 0.72f), shade(wood, 0.5f), 1);
    fill_bordered(c, area(380, 470, 660, 500), [](Vec p) { return sd_rect(p, 380, 470, 660, 500, 3); },
                  [&](Vec p) {
                      const float grain = std::sin(p.x * 0.05f + 2 * std::sin(p.y * 0.4f));
                      // The top face above y 478 is lighter than the front edge.
                      return shade(wood, (p.y < 478 ? 1.2f : 0.95f) + 0.05f * grain);
                  },
                  shade(wood, 0.55f), 1.2f);
}

// Room for the game's play screen. Order matters: wall, floor, skirting, furniture, then the
// vignette over everything.
Canvas room() {
    Canvas c(1024, 768);
    // Striped wallpaper with a little diamond motif.
    const Col wall = rgb(120, 80, 50), stripe = rgb(131, 88, 56), line = rgb(106, 70, 44);
    cover(c, {0, 0, 1024, 560}, [&](Vec p) {
        // Position within the 64 px repeat of the wallpaper pattern.
        const float u = std::fmod(p.x, 64.f);
        Col col = wall;
        // The middle stripe spans 20..44, with 2 px dark lines just outside it.
        if (u >= 20 && u < 44) col = stripe;
        if ((u >= 17 && u < 19) || (u >= 45 && u < 47)) col = line;
        // Manhattan distance, so the motif is a diamond of radius 3.5 at the stripe centre, every
        // 48 px down, shifted by 20.
        const float motif = std::abs(u - 32) + std::abs(std::fmod(p.y + 20, 48.f) - 24) - 3.5f;
        col = mix(col, rgb(150, 104, 66), clamp01(0.5f - motif));
        // Wall is darker near the ceiling and full brightness from y 260.
        return shade(col, 0.82f + 0.18f * smoothstep(0, 260, p.y));
    });
    // Picture rail under the text strip, skirting board at the floor.
    fill_bordered(c, area(0, 60, 1024, 68), [](Vec p) { return sd_rect(p, -4, 60, 1028, 67); },
                  rgb(100, 64, 36), rgb(70, 44, 24), 1);
    floor_planks(c);
    // Shadow on the floor under the skirting board, fading out over 30 px.
    each_pixel(c, {0, 560, 1024, 590}, [&](int x, int y, Vec p) {
        c.blend(x, y, Col{0.08f, 0.03f, 0, 0.5f}, 1 - (p.y - 560) / 30);
    });
    // The skirting board's top 5 px are lighter.
    fill_bordered(c, area(0, 528, 1024, 560), [](Vec p) { return sd_rect(p, -4, 530, 1028, 560); },
                  [](Vec p) { return shade(rgb(92, 58, 34), p.y < 535 ? 1.3f : 1.f); }, rgb(60, 36, 20), 1);

    window_and_curtains(c);
    painting(c);
    bookshelf(c);
    rug(c);
    table(c);
    // Last, so the corner darkening falls on the furniture too.
    vignette(c, {512, 400}, {640, 500}, 0.3f);
    return c;
}

// -------------------------------------------------------------- buttons --

Canvas button() {
    // Two 64 px frames stacked, normal then lit, matching button.an's 1 column and 2 rows.
    Canvas c(320, 128);
    for (int frame = 0; frame < 2; ++frame) {
        // Vertical offset of the frame being drawn.
        const float oy = 64.f * frame;
        const Col body = frame ? kLit : kDeep, edge = frame ? kLitEdge : kEdge;
        // Rounded box 300×52 with a 3 px border. The gradient runs over the body's 52 px height,
        // from 6 px below the frame's top.
        fill_bordered(
            c, c.all(), [=](Vec p) { return sd_box(p, {160, oy + 32}, {150, 26}, 18); },
            [=](Vec p) { return mix(shade(body, 1.2f), shade(body, 0.82f), (p.y - oy - 6) / 52); }, edge, 3);
        // Faint highlight band on the upper half.
        fill(c, c.all(), [=](Vec p) { return sd_box(p, {160, oy + 20}, {138, 9}, 9); }, Col{1, 1, 1, 0.07f});
    }
    return c;
}

Canvas round_button() {
    // Two 64 px frames side by side, matching round_button.an's 2 columns and 1 row.
    Canvas c(128, 64);
    for (int frame = 0; frame < 2; ++frame) {
        // Circles of radius 28 at x 32 and 96.
        const Vec mid{32 + 64.f * frame, 32};
        const Col body = frame ? kLit : kDeep, edge = frame ? kLitEdge : kEdge;
        // The gradient uses y only, since both frames share the same rows.
        fill_bordered(
            c, c.all(), [=](Vec p) { return sd_circle(p, mid, 28); },
            [=](Vec p) { return mix(shade(body, 1.2f), shade(body, 0.82f), (p.y - 4) / 56); }, edge, 3);
        // Soft highlight 11 px above the centre.
        fill(c, c.all(), [=](Vec p) { return sd_ellipse(p, mid - Vec{0, 11}, 17, 9); }, Col{1, 1, 1, 0.07f});
    }
    return c;
}

Canvas checkbox() {
    // Two 48 px frames side by side, empty then ticked, matching checkbox.an.
    Canvas c(96, 48);
    for (int frame = 0; frame < 2; ++frame) {
        // Horizontal offset of the frame being drawn.
        const float ox = 48.f * frame;
        fill_bordered(
            c, c.all(), [=](Vec p) { return sd_box(p, {ox + 24, 24}, {20, 20}, 6); },
            [](Vec p) { return mix(rgb(10, 30, 45), rgb(16, 44, 62), smoothstep(40, 8, p.y)); }, kEdge, 3);
        if (frame == 1)
            fill(c, c.all(),
                 [=](Vec p) {
                     // Tick made from two round-capped strokes meeting at (ox + 21, 32).
                     return std::min(sd_segment(p, {ox + 13, 24}, {ox + 21, 32}, 3.2f),
                                     sd_segment(p, {ox + 21, 32}, {ox + 35, 15}, 3.2f));
                 },
                 rgb(120, 230, 140));
    }
    return c;
}

Canvas close_button() {
    // Two 48 px frames stacked, normal then brighter red, matching close.an.
    Canvas c(48, 96);
    for (int frame = 0; frame < 2; ++frame) {
        // Frame centres at y 24 and 72.
        const Vec mid{24, 24 + 48.f * frame};
        const Col body = frame ? rgb(220, 70, 60) : rgb(150, 40, 40);
        // Border in the body colour at 60 percent.
        fill_bordered(
            c, c.all(), [=](Vec p) { return sd_circle(p, mid, 21); },
            [=](Vec p) { return mix(shade(body, 1.12f), shade(body, 0.9f), (p.y - mid.y + 21) / 42); },
            shade(body, 0.6f), 1.5f);
        fill(c, c.all(),
             [=](Vec p) {
                 // Cross of two strokes through the centre.
                 return std::min(sd_segment(p, mid - Vec{7, 7}, mid + Vec{7, 7}, 2.6f),
                                 sd_segment(p, mid + Vec{7, -7}, mid + Vec{-7, 7}, 2.6f));
             },
             kWhite);
    }
    return c;
}

Canvas panel() {
    // Single picture, no frame file.
    Canvas c(520, 300);
    fill_bordered(
        c, c.all(), [](Vec p) { return sd_box(p, {260, 150}, {256, 146}, 24); },
        [](Vec p) { return mix(rgb(28, 46, 64, 235 / 255.f), rgb(24, 40, 56, 235 / 255.f), smoothstep(4, 80, p.y)); },
        kEdge, 4);
    return c;
}

// Classic arrow, drawn crisp: the tip is pixel (1,1), one pixel of black
// outline around white.
Canvas cursor() {
    // Pixels end up either fully opaque or untouched, with no soft edge.
    Canvas c(32, 32);
    // Arrow outline; the tip vertex sits at (1, 1).
    const std::vector<Vec> arrow = {{1, 1}, {1, 20}, {6, 15}, {10, 24}, {14, 22.5f}, {10, 14}, {14, 14}};
    // A pixel is white only if its centre lies at least 0.7 px inside the arrow. Off-canvas
    // neighbours count as not white.
    auto white = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < c.w && y < c.h && sd_polygon({x + 0.5f, y + 0.5f}, arrow) <= -0.7f;
    };
    each_pixel(c, c.all(), [&](int x, int y, Vec p) {
        // Black goes on pixels the arrow touches and on any pixel next to a white one, giving a
        // one-pixel outline.
        if (white(x, y))
            c.blend(x, y, kWhite, 1);
        else if (sd_polygon(p, arrow) <= 0.05f || white(x - 1, y) || white(x + 1, y) || white(x, y - 1) ||
                 white(x, y + 1))
            c.blend(x, y, Col{0, 0, 0, 1}, 1);
    });
    return c;
}

Canvas particles() {
    // Two 32 px frames, a soft dot and a four-armed sparkle, matching particles.an.
    Canvas c(64, 32);
    each_pixel(c, c.all(), [&](int x, int y, Vec p) {
        float v;
        if (x < 32) {
            // Dot falls from 1 at the centre to 0 at radius 15, squared.
            const float t = clamp01(1 - length(p - Vec{16, 16}) / 15);
            v = t * t;
        } else {
            const Vec d = p - Vec{48, 16};
            const float r = length(d);
            // Horizontal arm: decays fast away from the centre row and tapers to 0 at 15 px along.
            const float arm_h = std::exp(-std::abs(d.y) * 1.3f) * std::pow(clamp01(1 - std::abs(d.x) / 15), 1.5f);
            // Same arm turned upright.
            const float arm_v = std::exp(-std::abs(d.x) * 1.3f) * std::pow(clamp01(1 - std::abs(d.y) / 15), 1.5f);
            // Small bright core of radius 7.
            const float t = clamp01(1 - r / 7);
            // Arms and core add up, capped at 1.
            v = std::min(1.f, std::max(arm_h, arm_v) + 0.7f * t * t);
        }
        float* px = c.at(x, y);
        // Every pixel is opaque grey. v is stored the same in all three channels, and BMP keeps no
        // alpha.
        px[0] = px[1] = px[2] = v;
        px[3] = 1;
    });
    return c;
}

// ----------------------------------------------------------- the finds --

Canvas key() {
    // Golden key, opaque only where the shape is.
    Canvas c(120, 60);
    // Centre of the ring; the hole is cut out around it.
    const Vec bow{28, 30};
    auto shape = [&](Vec p) {
        const float ring = sd_circle(p, bow, 22);
        const float shaft = sd_rect(p, 44, 26, 114, 34, 2);
        const float collar = sd_rect(p, 50, 21, 58, 39, 2);
        const float tooth1 = sd_rect(p, 90, 30, 99, 48, 1.5f);
        const float tooth2 = sd_rect(p, 104, 30, 114, 44, 1.5f);
        // Union of ring, shaft, collar and two teeth.
        const float solid = std::min({ring, shaft, collar, tooth1, tooth2});
        // Removes a circle of radius 9 from the ring, leaving it see-through.
        return std::max(solid, -sd_circle(p, bow, 9));
    };
    fill_bordered(
        c, c.all(), shape,
        [](Vec p) {
            const float t = smoothstep(10, 50, p.y);
            // Two gradients joined at t = 0.5: light gold to gold, then gold to dark gold.
            return t < 0.5f ? mix(rgb(236, 204, 110), rgb(200, 160, 60), t * 2) : mix(rgb(200, 160, 60), rgb(160, 120, 40), t * 2 - 1);
        },
        rgb(110, 76, 22), 2);
    // Highlights on the bow and along the shaft.
    fill(c, c.all(), [&](Vec p) { return std::max(std::abs(sd_circle(p, bow, 16)) - 1.2f, p.y - 24); },
         Col{1, 0.95f, 0.8f, 0.45f});
    // Thin highlight line along the shaft.
    fill(c, c.all(), [](Vec p) { return sd_segment(p, {62, 28.5f}, {110, 28.5f}, 0.8f); }, Col{1, 0.95f, 0.8f, 0.5f});
    return c;
}

// Gem outline: flat top from (28, 20) to (68, 20), widest at y 40, point at (48, 88). The colour
// and mask pictures both use it.
const std::vector<Vec> kGem = {{28, 20}, {68, 20}, {88, 40}, {48, 88}, {8, 40}};

// Colours of the gem; the mask gives its outline, so the colours run a
// little past the edge and the background only needs to be dark.
Canvas gem_colours() {
    // Saved as JPEG without alpha; gem_mask() supplies the outline.
    Canvas c(96, 96);
    cover(c, c.all(), [](Vec) { return rgb(8, 16, 28); });
    // Base body grown by 2.5 px so the colours run past the mask's edge.
    fill(c, c.all(), [](Vec p) { return sd_polygon(p, kGem) - 2.5f; }, rgb(40, 120, 200));
    struct Facet {
        std::vector<Vec> corners;
        Col col;
    };
    // Nine triangles tiling the gem: five above y 40 and four meeting at the bottom point.
    const Facet facets[] = {
        {{{8, 40}, {28, 20}, {38, 40}}, rgb(70, 170, 230)},
        {{{28, 20}, {48, 40}, {38, 40}}, rgb(120, 210, 245)},
        {{{28, 20}, {68, 20}, {48, 40}}, rgb(170, 235, 255)},
        {{{68, 20}, {58, 40}, {48, 40}}, rgb(90, 190, 240)},
        {{{68, 20}, {88, 40}, {58, 40}}, rgb(40, 130, 210)},
        {{{8, 40}, {38, 40}, {48, 88}}, rgb(30, 110, 200)},
        {{{38, 40}, {48, 40}, {48, 88}}, rgb(60, 160, 225)},
        {{{48, 40}, {58, 40}, {48, 88}}, rgb(20, 90, 180)},
        {{{58, 40}, {88, 40}, {48, 88}}, rgb(15, 60, 150)},
    };
    for (const Facet& f : facets) {
        // Adding 0.4 shrinks each facet slightly, so thin lines of base colour show between them.
        // Facets darken towards the bottom.
        fill(c, c.all(), [&](Vec p) { return sd_polygon(p, f.corners) + 0.4f; },
             [&](Vec p) { return shade(f.col, 1.12f - 0.22f * smoothstep(20, 88, p.y)); });
    }
    for (const Facet& f : facets)
        for (size_t i = 0; i < 3; ++i)
            fill(c, c.all(), [&](Vec p) { return sd_segment(p, f.corners[i], f.corners[(i + 1) % 3], 0.45f); },
                 Col{0.85f, 0.97f, 1, 0.3f});
    // Highlight band 1.4 px wide, centred 1 px inside the gem's edge.
    fill(c, c.all(), [](Vec p) { return std::abs(sd_polygon(p, kGem) + 1) - 0.7f; }, Col{0.8f, 0.95f, 1, 0.5f});
    // Sparkle on the table.
    const Vec s{38, 27};
    // Cross-shaped sparkle with a small glow.
    fill(c, c.all(),
         [&](Vec p) {
             return std::min(sd_segment(p, s - Vec{7, 0}, s + Vec{7, 0}, 0.7f), sd_segment(p, s - Vec{0, 6}, s + Vec{0, 6}, 0.7f));
         },
         kWhite);
    glow(c, s, 5, Col{1, 1, 1, 0.8f});
    return c;
}

Canvas gem_mask() {
    Canvas c(96, 96);
    // White with antialiased alpha. save_bmp_mask keeps only the alpha, so the mask is 255 inside,
    // 0 outside and graded at the edge.
    fill(c, c.all(), [](Vec p) { return sd_polygon(p, kGem); }, kWhite);
    return c;
}

Canvas cup() {
    // Teacup on a saucer, written as TGA with alpha.
    Canvas c(96, 96);
    const Col porcelain = rgb(236, 242, 250), blue = rgb(120, 170, 220), gold = rgb(210, 170, 60);
    // Porcelain darkens with horizontal distance from x 38, left of the bowl's centre at 44.
    auto porcelain_shade = [=](Vec p) {
        const float t = std::abs(p.x - 38) / 34;
        return mix(porcelain, rgb(170, 195, 225), smoothstep(0.2f, 1.1f, t));
    };
    // Saucer: underside for thickness, top, well.
    const Vec dish{46, 80};
    // Underside ellipse 3 px lower, showing the saucer's thickness.
    fill(c, c.all(), [&](Vec p) { return sd_ellipse(p, dish + Vec{0, 3}, 40, 10); }, rgb(150, 175, 205));
    fill_bordered(c, c.all(), [&](Vec p) { return sd_ellipse(p, dish, 42, 11); }, porcelain_shade, gold, 1.5f);
    // The saucer's well.
    fill(c, c.all(), [&](Vec p) { return sd_ellipse(p, dish, 25, 6); }, rgb(205, 220, 238));
    // Handle with a see-through hole, then the bowl and its foot over it.
    fill_bordered(
        c, c.all(),
        [](Vec p) { return std::max(sd_ellipse(p, {73, 50}, 13, 12.5f), -sd_ellipse(p, {74, 50}, 7, 6.5f)); },
        porcelain_shade, rgb(150, 175, 205), 1.2f);
    auto bowl = [](Vec p) {
        // Lower half of a tall ellipse: 34 - y is positive above y 34, cutting the top off.
        const float body = std::max(sd_ellipse(p, {44, 34}, 28, 40), 34 - p.y);
        // Plus the foot under the bowl.
        return std::min(body, sd_rect(p, 31, 70, 57, 79, 3));
    };
    fill_bordered(c, c.all(), bowl, porcelain_shade, rgb(150, 175, 205), 1.2f);
    // Blue band 5 px tall at y 48, kept 1.5 px inside the bowl.
    fill(c, c.all(), [&](Vec p) { return std::max(bowl(p) + 1.5f, std::abs(p.y - 48) - 2.5f); }, blue);
    // Thin blue line at y 53.5.
    fill(c, c.all(), [&](Vec p) { return std::max(bowl(p) + 1.5f, std::abs(p.y - 53.5f) - 0.8f); }, blue);
    // Rim with the tea inside.
    fill_bordered(c, c.all(), [](Vec p) { return sd_ellipse(p, {44, 34}, 28, 7); }, rgb(214, 226, 242), gold, 2);
    // Tea inside the rim, darker towards its front edge.
    fill(c, c.all(), [](Vec p) { return sd_ellipse(p, {44, 35.5f}, 23, 4.5f); },
         [](Vec p) { return mix(rgb(180, 110, 55), rgb(130, 75, 35), smoothstep(31, 40, p.y)); });
    // Small translucent reflection on the tea.
    fill(c, c.all(), [](Vec p) { return sd_ellipse(p, {36, 34.5f}, 6, 1.3f); }, Col{1, 0.9f, 0.8f, 0.35f});
    return c;
}

Canvas coin() {
    // Four 64 px frames of a turning coin, matching coin.an's 4 columns.
    Canvas c(256, 64);
    const Col gold = rgb(230, 190, 60), rim = rgb(150, 110, 30);
    // Half width per frame: full, narrower, almost edge-on, narrower again.
    const float half_widths[] = {28, 20, 8, 20};
    for (int frame = 0; frame < 4; ++frame) {
        const Vec mid{32 + 64.f * frame, 32};
        const float rx = half_widths[frame];
        const Box box{64 * frame, 0, 64 * frame + 64, 64};
        // Edge of the coin showing while it turns (left then right).
        if (frame > 0) {
            // Frames 1 and 2 show the edge on the right, frame 3 on the left.
            const float side = frame == 3 ? -1.f : 1.f;
            const float off = frame == 2 ? 3.f : 2.f;
            fill(c, box, [=](Vec p) { return sd_ellipse(p, mid + Vec{side * off, 0}, rx, 28); }, shade(rim, 0.8f));
        }
        // Scales the ring and star horizontally with the coin's width.
        const float squeeze = rx / 28;
        fill_bordered(
            c, box, [=](Vec p) { return sd_ellipse(p, mid, rx, 28); },
            [=](Vec p) {
                // Lit towards the upper left: t grows to the right and downwards.
                const float t = (p.x - mid.x) / (rx + 1) * 0.6f + (p.y - mid.y) / 28 * 0.4f;
                return shade(gold, 1.08f - 0.2f * t);
            },
            rim, frame == 2 ? 2.f : 3.f);
        // The edge-on frame gets no ring or star.
        if (frame == 2) continue;
        fill(c, box, [=](Vec p) { return std::abs(sd_ellipse(p, mid, rx - 6 * squeeze, 22)) - 0.8f; }, shade(gold, 0.75f));
        // Embossed star: shadow, highlight, face.
        std::vector<Vec> star_shape;
        for (int i = 0; i < 10; ++i) {
            // Ten points alternating between radius 13 and 5.5, starting straight up at -π/2.
            const float a = -kPi / 2 + i * kPi / 5, r = i % 2 ? 5.5f : 13.f;
            star_shape.push_back(mid + Vec{std::cos(a) * r * squeeze, std::sin(a) * r});
        }
        // Shadow: querying at p - (1, 1) moves the star 1 px right and down.
        fill(c, box, [&](Vec p) { return sd_polygon(p - Vec{1, 1}, star_shape); }, shade(gold, 0.62f));
        // Highlight moved 1 px up and left; the face on top leaves only rims of both.
        fill(c, box, [&](Vec p) { return sd_polygon(p + Vec{1, 1}, star_shape); }, rgb(255, 240, 170));
        fill(c, box, [&](Vec p) { return sd_polygon(p, star_shape); }, shade(gold, 1.02f));
    }
    return c;
}

Canvas feather() {
    Canvas c(140, 40);
    // The feather runs along x from 4 to 134.
    const float x_base = 4, x_tip = 134, length_x = x_tip - x_base;
    auto spine_y = [=](float x) {
        const float u = (x - x_base) / length_x;
        // Spine bows upward: y 24 at both ends and 24 - 14·0.25 = 20.5 in the middle.
        return 24 - 14 * u * (1 - u);
    };
    auto vane = [](float u) {  // half width along the feather: full early, long pointed tip
        // Zero over the first 12 percent (bare quill) and at the tip.
        if (u <= 0.12f || u >= 1) return 0.f;
        // Curve of the form v^a·(1 - v)^b, which peaks at v = a/(a + b) ≈ 0.29.
        const float v = (u - 0.12f) / 0.88f, a = 0.45f, b = 1.1f, peak = a / (a + b);
        const float top = std::pow(peak, a) * std::pow(1 - peak, b);
        // Dividing by the peak value makes the widest point exactly 14 px.
        return 14.f / top * std::pow(v, a) * std::pow(1 - v, b);
    };
    std::vector<Vec> outline;
    for (int i = 0; i <= 40; ++i) {
        const float u = 0.12f + 0.88f * i / 40.f, x = x_base + u * length_x;
        // The upper side is 0.8 of the vane width, so the feather is lopsided.
        outline.push_back({x, spine_y(x) - 0.8f * vane(u)});
    }
    // Lower side back in reverse order, closing the outline as one polygon of 82 points.
    for (int i = 40; i >= 0; --i) {
        const float u = 0.12f + 0.88f * i / 40.f, x = x_base + u * length_x;
        outline.push_back({x, spine_y(x) + vane(u)});
    }
    fill(c, c.all(), [&](Vec p) { return sd_polygon(p, outline); }, [&](Vec p) {
        const float across = std::abs(p.y - spine_y(p.x));
        // Sharpened sine stripes slanting away from the spine, for the barbs.
        const float barbs = std::pow(0.5f + 0.5f * std::sin((p.x + across * 1.6f) * 1.1f), 6.f);
        const float u = (p.x - x_base) / length_x;
        // 0 on the spine and 1 at the vane's edge; the max with 1 avoids dividing by a near-zero
        // width at the ends.
        const float edge = clamp01(across / std::max(vane(u), 1.f));
        return shade(mix(rgb(236, 240, 250), rgb(160, 178, 215), edge * edge), 1 - 0.12f * barbs);
    });
    // Two splits in the vane.
    erase(c, c.all(), [&](Vec p) { return sd_polygon(p, {{70, 3}, {76, 3}, {66, spine_y(66) - 2}}); });
    // Second split, cut into the lower vane from its edge.
    erase(c, c.all(), [&](Vec p) { return sd_polygon(p, {{48, 39}, {54, 39}, {60, spine_y(60) + 3}}); });
    // Quill, thinning towards the tip.
    std::vector<Vec> quill;
    for (int i = 0; i <= 16; ++i) {
        // The quill stops at 97 percent of the length.
        const float x = x_base + length_x * 0.97f * i / 16.f;
        quill.push_back({x, spine_y(x)});
    }
    fill_bordered(
        c, c.all(),
        [&](Vec p) {
            // Large start so the first segment always wins the min.
            float d = 1e9f;
            for (size_t i = 0; i + 1 < quill.size(); ++i)
                d = std::min(d, sd_segment(p, quill[i], quill[i + 1], mixf(1.7f, 0.5f, float(i) / 16)));
            return d;
        },
        rgb(250, 248, 240), rgb(140, 150, 175), 0.6f);
    return c;
}

Canvas note() {
    // Folded note on a slight tilt.
    Canvas c(80, 60);
    const Vec mid{40, 30};
    const float tilt = -0.05f;
    // Turns a point by tilt radians about the centre, so the whole note and its writing lean
    // together.
    auto place = [&](Vec p) { return rotated(p, mid, tilt); };
    // Rectangle with the top-right corner cut off for the fold.
    const std::vector<Vec> paper = {place({5, 5}), place({63, 5}), place({75, 17}), place({75, 55}), place({5, 55})};
    fill_bordered(c, c.all(), [&](Vec p) { return sd_polygon(p, paper); },
                  [](Vec p) { return shade(rgb(240, 230, 200), 1.02f - 0.06f * smoothstep(5, 55, p.y)); },
                  rgb(180, 165, 130), 1);
    // The turned-down corner as a triangle.
    const std::vector<Vec> flap = {place({63, 5}), place({75, 17}), place({63, 17})};
    fill_bordered(c, c.all(), [&](Vec p) { return sd_polygon(p, flap); }, rgb(212, 198, 162), rgb(170, 155, 120), 0.8f);
    // Each line is {start x, y, end x}, drawn as grey strokes standing for handwriting.
    const float lines[][3] = {{12, 14, 52}, {12, 23, 64}, {12, 31, 60}, {12, 39, 66}, {12, 47, 40}};
    for (const auto& l : lines) {
        const Vec a = place({l[0], l[1]}), b = place({l[2], l[1]});
        fill(c, c.all(), [&](Vec p) { return sd_segment(p, a, b, 1.1f); }, rgb(125, 120, 110));
    }
    return c;
}

// ---------------------------------------------------------------- sound --

std::vector<int16_t> click_sound(uint32_t rate) {
    // 0.08 s rounded to whole samples: 1764 at 22050 Hz.
    const int count = int(rate * 0.08f + 0.5f);
    std::vector<int16_t> s(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        // Time in seconds.
        const double t = double(i) / rate;
        // Rises linearly over 0.5 ms, about 11 samples at 22050 Hz.
        const double attack = std::min(1.0, t / 0.0005);
        // Falls to 0 over the last 5 ms, so the final sample is exactly 0.
        const double release = std::min(1.0, (count - 1 - i) / (rate * 0.005));
        // 1200 Hz tone decaying with a 12 ms time constant, at most 0.6 of full scale.
        const double v = 0.6 * std::sin(2 * 3.14159265358979 * 1200 * t) * std::exp(-t / 0.012) * attack * release;
        // With |v| ≤ 0.6, the product stays within the int16 range.
        s[size_t(i)] = int16_t(std::lround(v * 32767));
    }
    return s;
}

}  // namespace

// Takes exactly one argument, the output directory.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_pictures OUTDIR\n");
        return 1;
    }
    const fs::path out = argv[1];
    // Both subdirectories must exist before the writer puts files into them.
    for (const char* sub : {"logos", "sounds"}) {
        std::error_code error;
        // The error_code overload reports failure instead of throwing. Failure is judged by the
        // is_directory check that follows.
        fs::create_directories(out / sub, error);
        if (!fs::is_directory(out / sub, error)) {
            std::fprintf(stderr, "demo_pictures: cannot write %s\n", (out / sub).string().c_str());
            return 1;
        }
    }

    // Every picture is drawn and written even after a failure. Only the first failing path is
    // reported at the end.
    Writer w(out);
    w.jpeg("logos/logo1.jpg", logo1());
    w.jpeg("logos/logo2.jpg", logo2());
    w.png("menu_back.png", menu_back(), false);
    w.png("end_back.png", end_back(), false);
    w.png("button.png", button());
    // Each .an file is written right after its picture, with the same frame grid the drawing
    // function uses.
    w.frames("button.an", 1, 2);
    w.png("round_button.png", round_button());
    w.frames("round_button.an", 2, 1);
    w.png("checkbox.png", checkbox());
    w.frames("checkbox.an", 2, 1);
    w.png("close.png", close_button());
    w.frames("close.an", 1, 2);
    w.jpeg("room.jpg", room());
    w.png("key.png", key());
    w.jpeg("gem_c.jpg", gem_colours());
    // The JPEG colours and this mask make up the gem together.
    w.bmp_mask("gem.bmp", gem_mask());
    w.tga("cup.tga", cup());
    w.png("coin.png", coin());
    w.frames("coin.an", 4, 1);
    w.png("feather.png", feather());
    w.png("note.png", note());
    w.png("panel.png", panel());
    w.bmp("particles.bmp", particles());
    w.frames("particles.an", 2, 1);
    w.png("cursor.png", cursor());
    // The same rate goes to the generator and the file header.
    w.wav("sounds/click.wav", click_sound(22050), 22050);

    // Exit code 1 if any file failed, naming the first one.
    if (!w.failed().empty()) {
        std::fprintf(stderr, "demo_pictures: cannot write %s\n", w.failed().c_str());
        return 1;
    }
    return 0;
}
