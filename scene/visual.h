// The kinds that draw a screen's visible content: images (sprites from the
// image registry), shapes (filled rectangles that may clip their children)
// and texts (lines in a bitmap font).
#pragma once

#include <memory>
#include <string>

#include "media/font.h"
#include "media/image_registry.h"
#include "scene/element.h"

namespace zorvik {

// The pixel test of sprites. The box is the scaled frame widened by `margin`
// on every side, centred by the anchors at (x0, y0) and rotated by the angle;
// a point in the margin band hits, a point on the sprite hits where the
// pixel of frame 0 is more opaque than `threshold` (or anywhere on a picture
// without alpha).
struct PixelTest {
    const TAsphyreImage* picture = nullptr;
    int32_t x0 = 0, y0 = 0;  // the element's rounded position
    int32_t scale1000 = 1000;
    int32_t angle1000 = 0;
    int32_t margin = 0;
    int32_t threshold = 0;
    TZorPosHor posHor = TZorPosHor::phLeft;
    TZorPosVert posVert = TZorPosVert::pvTop;
};
bool PixelHit(const PixelTest& test, int32_t x, int32_t y);

class TZorImage : public TZorElement {
public:
    explicit TZorImage(TZorElement& parent);

    uint32_t hxDrawFx = 1284;
    TZorPosHor PosHor = TZorPosHor::phLeft;
    TZorPosVert PosVert = TZorPosVert::pvTop;
    // Scale and angle are kept in thousandths, so both have a resolution of 0.001.
    int32_t Scale1000 = 1000;
    int32_t Angle1000 = 0;
    int32_t Anim = 0;
    double ScaleX = 1;
    double ScaleY = 1;
    bool Interpol = true;
    bool InterpolSc = true;
    std::string TextId;
    uint32_t Color = 0xFFFFFFFF;

    double Scale() const { return Scale1000 / 1000.0; }
    double Angle() const { return Angle1000 / 1000.0; }
    void SetScale(double v);
    void SetAngle(double v);

    // The shared registry entry of the picture (not owned), or none. Setting
    // the name requests the entry without forcing a load; reading gives the
    // entry's normalised name.
    TZorIm* ImageEntry() const { return image_; }
    const std::string& ImageName() const;
    void SetImageName(const std::string& name);
    // The loaded picture, or none.
    const TAsphyreImage* Picture() const;

    // The drawn size: the frame size times Scale and ScaleX (ScaleY); 0 without a picture.
    int32_t GetSizeX() const override;
    int32_t GetSizeY() const override;
    // The anchor-adjusted position.
    int32_t AbsX() const override;
    int32_t AbsY() const override;
    // Children first (relative to the sprite's unrotated top-left corner), then the pixel test.
    TZorElement* HitTest(int32_t layer, int32_t x, int32_t y, int32_t margin, int32_t threshold) override;
    // The sprite in its own layer, then its children against its unrotated top-left corner.
    void Render(int32_t layer, uint32_t colour, double offsetX, double offsetY, bool single) override;
    // Bilinear filtering is off only for an unscaled sprite turned by a right
    // angle whose centre lies on a whole pixel.
    bool NeedsFiltering(double centreX, double centreY) const;

private:
    TZorIm* image_ = nullptr;
};

class TZorShape : public TZorElement {
public:
    explicit TZorShape(TZorElement& parent);

    uint32_t hxDrawFx = 1284;
    uint32_t Color = 0xFFFFFFFF;
    int32_t Width = 100;
    int32_t Height = 100;
    bool Crop = false;

    void SetSizeX(int32_t v) override { Width = v; }
    void SetSizeY(int32_t v) override { Height = v; }
    int32_t GetSizeX() const override { return Width; }
    int32_t GetSizeY() const override { return Height; }
    TZorElement* HitTest(int32_t layer, int32_t x, int32_t y, int32_t margin, int32_t threshold) override;
    // The fill in its own layer; with Crop, its children are clipped to it in every layer.
    void Render(int32_t layer, uint32_t colour, double offsetX, double offsetY, bool single) override;
};

class TZorText : public TZorElement {
public:
    explicit TZorText(TZorElement& parent);

    uint32_t hxDrawFx = 1284;
    uint32_t Color1 = 0xFFFFFFFF;
    uint32_t Color2 = 0;
    int32_t Width = 100;
    int32_t Height = 100;
    TZorPosHor PosHor = TZorPosHor::phLeft;
    TZorPosVert PosVert = TZorPosVert::pvTop;
    bool EnEnter = false;
    bool AutoScale = false;
    bool AutoEnter = false;
    double Interval = 0;

    const std::string& Text() const { return text_; }
    const std::string& TextId() const { return textId_; }
    const std::string& FontName() const { return fontName_; }
    double Scale() const { return scale_; }
    // Lines separated by NUL characters.
    const std::string& DisplayText() const { return display_; }

    // Each of these re-lays the text.
    void SetText(const std::string& text);
    void SetTextId(const std::string& id);
    void SetFontName(const std::string& name);
    void SetScale(double scale);
    void SetLayoutFlag(bool TZorText::*flag, bool value);
    void SetSizeX(int32_t v) override;
    void SetSizeY(int32_t v) override { Height = v; }
    int32_t GetSizeX() const override { return Width; }
    int32_t GetSizeY() const override { return Height; }
    // The loaded font of that name, or none (also once the font list is emptied).
    std::shared_ptr<TAsphyreFont> Font() const { return font_.lock(); }
    // The width of the text in its font at its scale; 0 without a font.
    TZorElement* HitTest(int32_t layer, int32_t x, int32_t y, int32_t margin, int32_t threshold) override;
    // The children, then the lines of the text over them in its own layer.
    void Render(int32_t layer, uint32_t colour, double offsetX, double offsetY, bool single) override;
    bool TextWidth(double& width) const override;

private:
    void Layout();

    std::string text_;
    std::string textId_;
    std::string fontName_;
    std::weak_ptr<TAsphyreFont> font_;
    double scale_ = 1;
    std::string display_;
};

}  // namespace zorvik
