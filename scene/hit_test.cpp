// Which element is under a point: the pixel test of sprites, the rectangles
// of shapes and texts, and the margins and modal layers of screens.
#include <cmath>

#include "base/numbers.h"
#include "scene/anim.h"
#include "scene/anchors.h"
#include "scene/screen.h"
#include "scene/visual.h"

namespace zorvik {

namespace {

// Visible and taking part while visible, or invisible and taking part while invisible.
bool Hittable(const TZorElement& e) { return e.Vis ? e.MousedVis : e.MousedNotVis; }

int32_t Centre(int anchor, int32_t position, int32_t size) {
    switch (anchor) {
        case 1: return position;
        case 2: return position - size / 2;
        default: return position + size / 2;
    }
}

}  // namespace

bool PixelHit(const PixelTest& t, int32_t x, int32_t y) {
    if (!t.picture || t.scale1000 == 0) return false;
    const int32_t tw = t.picture->PatternWidth(), th = t.picture->PatternHeight();
    const int32_t sw = RoundToInt32(double(t.scale1000) * tw / 1000.0);
    const int32_t sh = RoundToInt32(double(t.scale1000) * th / 1000.0);
    if (sw == 0 || sh == 0) return false;
    const int64_t W = int64_t{sw} + 2 * int64_t{t.margin}, H = int64_t{sh} + 2 * int64_t{t.margin};
    if (W <= 0 || H <= 0) return false;
    // The box is centred on the sprite, so that the margin widens it on every
    // side (anchoring the widened box instead would shift it by the margin).
    const int64_t cx = Centre(static_cast<int>(t.posHor), t.x0, sw);
    const int64_t cy = Centre(static_cast<int>(t.posVert), t.y0, sh);
    const double dx = double(x - cx), dy = double(y - cy);
    if (dx < -2.0 * W || dx > 2.0 * W || dy < -2.0 * H || dy > 2.0 * H) return false;

    // Turn the point back by the sprite's angle, into the box's own frame
    // (the rotation written without polar coordinates, so that an unturned
    // sprite's box edges are exact).
    const double alpha = t.angle1000 / 1000.0 * M_PI / 180.0;
    const double c = t.angle1000 == 0 ? 1.0 : std::cos(alpha), s = t.angle1000 == 0 ? 0.0 : std::sin(alpha);
    const double u = dx * c + dy * s + double(W / 2);
    const double v = -dx * s + dy * c + double(H / 2);
    if (!(u >= 0 && u < double(W) && v >= 0 && v < double(H))) return false;
    if (t.picture->AlphaLevel == TAlphaLevel::alNone) return true;

    // The margin widens the clickable box around the sprite; on the sprite
    // itself, transparent pixels still miss.
    const double su = u - t.margin, sv = v - t.margin;
    if (su < 0 || sv < 0 || su >= sw || sv >= sh) return true;
    const int32_t px = RoundToInt32(su * 1000.0 / t.scale1000);
    const int32_t py = RoundToInt32(sv * 1000.0 / t.scale1000);
    if (px < 0 || py < 0 || px >= tw || py >= th) return false;
    const int32_t a = static_cast<int32_t>(t.picture->GetPixel(px, py, 0) >> 24);
    return a > t.threshold;
}

// --- images ---------------------------------------------------------------------

int32_t TZorImage::AbsX() const {
    return AnchoredLeft(PosHor, X(), GetSizeX()) + (Parent() ? Parent()->AbsX() : 0);
}

int32_t TZorImage::AbsY() const {
    return AnchoredTop(PosVert, Y(), GetSizeY()) + (Parent() ? Parent()->AbsY() : 0);
}

TZorElement* TZorImage::HitTest(int32_t layer, int32_t x, int32_t y, int32_t margin, int32_t threshold) {
    const TAsphyreImage* picture = Picture();
    // Children are placed against the unrotated top-left corner of the sprite.
    int32_t sx = x, sy = y;
    if (picture) {
        const int32_t w = RoundToInt32(Scale() * picture->PatternWidth() * ScaleX);
        const int32_t h = RoundToInt32(Scale() * picture->PatternHeight() * ScaleY);
        if (PosHor == TZorPosHor::phRight) sx += w;
        else if (PosHor == TZorPosHor::phCenter) sx += w / 2;
        if (PosVert == TZorPosVert::pvBottom) sy += h;
        else if (PosVert == TZorPosVert::pvCenter) sy += h / 2;
    }
    if (TZorElement* child = TZorElement::HitTest(layer, sx, sy, margin, threshold)) return child;
    if (layer != Order() || !Hittable(*this) || !picture) return nullptr;
    PixelTest test;
    test.picture = picture;
    test.x0 = X();
    test.y0 = Y();
    test.scale1000 = Scale1000;
    test.angle1000 = Angle1000;
    test.margin = margin;
    test.threshold = threshold;
    test.posHor = PosHor;
    test.posVert = PosVert;
    return PixelHit(test, x, y) ? this : nullptr;
}

// --- shapes and texts: their own rectangle, edges included; no children -------------

namespace {

bool InRectangle(const TZorElement& e, int32_t layer, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (layer != e.Order() || !Hittable(e)) return false;
    const int64_t left = e.X(), top = e.Y();
    return left <= x && x <= left + width && top <= y && y <= top + height;
}

}  // namespace

TZorElement* TZorShape::HitTest(int32_t layer, int32_t x, int32_t y, int32_t, int32_t) {
    return InRectangle(*this, layer, x, y, Width, Height) ? this : nullptr;
}

TZorElement* TZorText::HitTest(int32_t layer, int32_t x, int32_t y, int32_t, int32_t) {
    return InRectangle(*this, layer, x, y, Width, Height) ? this : nullptr;
}

// --- screens ------------------------------------------------------------------------

// The screen's Agro replaces the margin for everything on it; a modal screen
// takes the clicks on its empty parts in its own layer.
TZorElement* TZorScreen::HitTest(int32_t layer, int32_t x, int32_t y, int32_t, int32_t threshold) {
    if (TZorElement* hit = TZorElement::HitTest(layer, x, y, Agro, threshold)) return hit;
    if ((Vis || MousedNotVis) && layer == Order() && Modal) return this;
    return nullptr;
}

TZorElement* TZorExScreen::HitTest(int32_t layer, int32_t x, int32_t y, int32_t margin, int32_t threshold) {
    if (!Vis && !MousedNotVis) return nullptr;
    if (TZorScreen* screen = Resolve())
        if (TZorElement* hit = screen->HitTest(layer, x - Left(), y - Top(), margin, threshold)) return hit;
    if (layer == Order() && Modal) return this;
    return nullptr;
}

// Animations take no clicks.
TZorElement* TZorAnim::HitTest(int32_t, int32_t, int32_t, int32_t, int32_t) { return nullptr; }

}  // namespace zorvik
