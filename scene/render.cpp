// How the element kinds draw themselves on the canvas. The shell renders one
// pass per layer; every kind draws only in the pass of its own Order, and
// children draw within their parent's offset.
#include <cmath>

#include "base/numbers.h"
#include "media/canvas.h"
#include "scene/anchors.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/screen.h"
#include "scene/visual.h"

namespace zorvik {

namespace {

// True for integral values; NaN fails, because it never equals anything.
bool Whole(double v) { return v == std::floor(v); }

// A quad corner, turned by `angle` (radians, clockwise on screen) about the origin.
CanvasPoint Turned(double x, double y, double c, double s, double px, double py) {
    // c and s are the cosine and sine of the angle, computed once per quad; the turned point is
    // then moved to the centre (px, py).
    return CanvasPoint{px + x * c - y * s, py + x * s + y * c};
}

// The frame's texels that fall far outside the scene are left out of the quad.
struct Trim {
    // Counts of texels to drop from each edge of the frame.
    int left = 0, right = 0, top = 0, bottom = 0;
};

// px, py is the drawn centre, w, h the drawn size, and sx, sy the drawn pixels per texel. Example:
// px = -2000, w = 200, sx = 1 puts the left edge at -2100, 1076 pixels past -1024, so 1075 texels
// are dropped on the left. A zero or negative scale trims nothing.
Trim FarOffParts(double px, double py, double w, double h, double sx, double sy) {
    Trim t;
    if (sx > 0) {
        if (px - w / 2 < -1024) t.left = RoundToInt32((-1024 - (px - w / 2)) / sx) - 1;
        if (px + w / 2 > 2048) t.right = RoundToInt32((px + w / 2 - 2048) / sx) + 1;
    }
    if (sy > 0) {
        if (py - h / 2 < -1024) t.top = RoundToInt32((-1024 - (py - h / 2)) / sy) - 1;
        if (py + h / 2 > 2048) t.bottom = RoundToInt32((py + h / 2 - 2048) / sy) + 1;
    }
    // The -1 on the left and top can make a result negative, so each count is clamped to 0.
    t.left = std::max(t.left, 0);
    t.right = std::max(t.right, 0);
    t.top = std::max(t.top, 0);
    t.bottom = std::max(t.bottom, 0);
    return t;
}

}  // namespace

// --- images ------------------------------------------------------------------------

bool TZorImage::NeedsFiltering(double centreX, double centreY) const {
    // Filtering is off only for a 1:1 sprite at a right angle with a whole-pixel centre. Example:
    // Scale1000 1000, ScaleX 1.0, ScaleY 1.0, Angle1000 90000 and centre (100, 50) draw
    // unfiltered; a centre of 100.5 turns filtering on.
    const bool rightAngle = Angle1000 == 0 || Angle1000 == 90000 || Angle1000 == 180000 || Angle1000 == 270000;
    const bool unscaled = Scale1000 == 1000 && RoundToInt32(ScaleX * 1000) == 1000 && RoundToInt32(ScaleY * 1000) == 1000;
    return !(unscaled && rightAngle && Whole(centreX) && Whole(centreY));
}

void TZorImage::Render(int32_t layer, uint32_t colour, double ox, double oy, bool single) {
    if (!Loaded) LoadResources();
    // Loads a pending image now, unless its load has failed, so the sprite draws in this frame.
    if (image_ && !image_->image && !image_->failed) GetEngine().Images().LoadNow(*image_);
    const TAsphyreImage* picture = Picture();
    TAsphyreCanvas* canvas = GetEngine().canvas;
    double childX = ox, childY = oy;
    if (picture) {
        const double pw = picture->PatternWidth(), ph = picture->PatternHeight();
        const double w = Scale() * pw * ScaleX, h = Scale() * ph * ScaleY;
        // rX is the anchor point: example, w = 64 anchored right at rX = 200 gives a centre of
        // 168, and anchored left at the same point gives 232.
        const double cx = PosHor == TZorPosHor::phCenter ? rX : PosHor == TZorPosHor::phRight ? rX - w / 2 : rX + w / 2;
        const double cy = PosVert == TZorPosVert::pvCenter ? rY : PosVert == TZorPosVert::pvBottom ? rY - h / 2 : rY + h / 2;
        if (layer == Order() && canvas) {
            canvas->SetAntialias(NeedsFiltering(ox + cx, oy + cy));
            const double px = ox + cx, py = oy + cy;
            const double sx = Scale() * ScaleX, sy = Scale() * ScaleY;
            const Trim trim = FarOffParts(px, py, w, h, sx, sy);
            // If trimming removes every texel, nothing is drawn, but the children are still placed
            // and rendered below.
            const int srcW = static_cast<int>(pw) - trim.left - trim.right;
            const int srcH = static_cast<int>(ph) - trim.top - trim.bottom;
            if (srcW > 0 && srcH > 0) {
                // The quad about the untrimmed pivot (w/2, h/2), turned by Angle.
                const double left = -w / 2 + sx * trim.left, right = left + sx * srcW;
                const double top = -h / 2 + sy * trim.top, bottom = top + sy * srcH;
                const double a = Angle() * M_PI / 180.0;
                const double c = std::cos(a), s = std::sin(a);
                const CanvasPoint corners[4] = {Turned(left, top, c, s, px, py), Turned(right, top, c, s, px, py),
                                                Turned(right, bottom, c, s, px, py),
                                                Turned(left, bottom, c, s, px, py)};
                // A single draw uses the caller's colour and alpha effect instead of the sprite's
                // own Color and hxDrawFx.
                const uint32_t tint = single ? colour : Color;
                const uint32_t colours[4] = {tint, tint, tint, tint};
                canvas->TexMap(*picture, corners, single ? kDrawFxAlpha : hxDrawFx, Anim, colours, trim.left, trim.top,
                               srcW, srcH);
            }
        }
        // Children are placed against the sprite's unrotated top-left corner.
        if (PosHor == TZorPosHor::phCenter) childX = ox - w / 2;
        else if (PosHor == TZorPosHor::phRight) childX = ox - w;
        if (PosVert == TZorPosVert::pvCenter) childY = oy - h / 2;
        else if (PosVert == TZorPosVert::pvBottom) childY = oy - h;
    }
    // A single draw renders only this sprite, not its children.
    if (!single) TZorElement::Render(layer, colour, childX, childY, false);
}

// --- shapes ------------------------------------------------------------------------

void TZorShape::Render(int32_t layer, uint32_t colour, double ox, double oy, bool) {
    TAsphyreCanvas* canvas = GetEngine().canvas;
    const int32_t left = RoundToInt32(ox + rX), top = RoundToInt32(oy + rY);
    ClipRect saved;
    // The clip is the current clip intersected with the shape's rectangle. It covers the fill and
    // the children, and 847 restores it, so siblings are not clipped.
    if (Crop && canvas) {
        saved = canvas->GetClipRect();
        ClipRect clip;
        clip.left = std::max(saved.left, left);
        clip.top = std::max(saved.top, top);
        clip.right = std::min(saved.right, RoundToInt32(ox + rX + Width));
        clip.bottom = std::min(saved.bottom, RoundToInt32(oy + rY + Height));
        canvas->SetClipRect(clip);
    }
    if (layer == Order() && canvas) canvas->FillRect(left, top, Width, Height, Color, hxDrawFx);
    TZorElement::Render(layer, colour, ox, oy, false);
    if (Crop && canvas) canvas->SetClipRect(saved);
}

// --- texts -------------------------------------------------------------------------

void TZorText::Render(int32_t layer, uint32_t colour, double ox, double oy, bool) {
    // Children draw first, so in the same layer the text lies over them.
    TZorElement::Render(layer, colour, ox, oy, false);
    TAsphyreCanvas* canvas = GetEngine().canvas;
    std::shared_ptr<TAsphyreFont> font = Font();
    if (layer != Order() || !canvas || !font || DisplayText().empty()) return;
    font->Scale = Scale();
    std::string text = DisplayText();
    // Lines are NUL-separated. Appending a final NUL makes the count of NULs the count of lines
    // and gives every line an end: "A\0B" becomes "A\0B\0", 2 lines.
    if (text.back() != '\0') text += '\0';
    // This height sizes the block for vertical anchoring only; each line advances by its own
    // measured height at 880.
    const double lineHeight = font->TextHeight(text);
    size_t lines = 0;
    for (char ch : text) lines += ch == '\0';
    lines = std::max<size_t>(lines, 1);
    // Example: 3 lines of height 20 with Interval 4 give 68; anchored centre in a Height of 100,
    // the first line starts at 16.
    const double block = double(lines) * lineHeight + double(lines - 1) * Interval;
    const double start = PosVert == TZorPosVert::pvCenter ? (Height - block) / 2
                         : PosVert == TZorPosVert::pvBottom ? Height - block
                                                             : 0.0;
    canvas->SetAntialias(Scale() != 1);
    double lineOffset = 0;
    size_t from = 0;
    while (from < text.size()) {
        size_t nul = text.find('\0', from);
        std::string_view line(text.data() + from, nul - from);
        const TextSize size = font->TextExtent(line);
        const double hor = PosHor == TZorPosHor::phCenter ? (Width - size.width) / 2
                           : PosHor == TZorPosHor::phRight ? Width - size.width
                                                           : 0.0;
        canvas->TextOut(*font, line, RoundToInt32(ox + rX + hor), RoundToInt32(oy + rY + lineOffset + start), Color1,
                        Color2, hxDrawFx);
        lineOffset += size.height + Interval;
        from = nul + 1;
    }
}

// --- screens -----------------------------------------------------------------------

// The background lies at the parent's offset: the screen's own position moves
// only its children. It is not loaded here; the registry loads it.
void TZorScreen::Render(int32_t layer, uint32_t colour, double ox, double oy, bool) {
    // The Render event runs in the screen's own layer pass, after the background is drawn and
    // before the children render.
    if (!Loaded) LoadResources();
    TAsphyreCanvas* canvas = GetEngine().canvas;
    if (layer == Order()) {
        if (canvas && background_ && background_->image) {
            canvas->SetAntialias(false);
            canvas->Draw(*background_->image, ox, oy, 0, colour, hxDrawFx);
        }
        RunEvent(Script(ScriptSlot::Render), "Render");
    }
    TZorElement::Render(layer, colour, ox, oy, false);
}

// The resolved screen renders shifted by Left and Top in every layer pass, the same shift HitTest
// takes off the point. The ExScreen's own children keep the unshifted offset.
void TZorExScreen::Render(int32_t layer, uint32_t colour, double ox, double oy, bool) {
    if (!Loaded) LoadResources();
    if (TZorScreen* screen = Resolve()) screen->Render(layer, colour, ox + Left(), oy + Top(), false);
    TZorElement::Render(layer, colour, ox, oy, false);
}

// --- stars -------------------------------------------------------------------------

void TZorDB::DrawStars(int32_t layer) {
    TAsphyreCanvas* canvas = GetEngine().canvas;
    if (!canvas || !particleImage_ || !particleImage_->image) return;
    const TAsphyreImage& picture = *particleImage_->image;
    for (const TZorStar& star : *stars_) {
        // Skips inactive stars and stars of other layers.
        if (!star.Active || star.Layer != layer) continue;
        // Angles are in degrees; for a colour whose top byte is zero, adding 0xFF000000 makes the
        // star fully opaque.
        canvas->DrawRot(picture, star.X, star.Y, star.Angle * M_PI / 180.0, star.Scale, star.Color + 0xFF000000u,
                        star.Pattern, kDrawFxAdd);
    }
}

}  // namespace zorvik
