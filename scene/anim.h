// Key-frame animations, their keys, and embedded animations. Baking the keys
// into frames comes with the animation player; until then an animation has no frames.
#pragma once

#include <string>

#include "media/image_registry.h"
#include "scene/element.h"

namespace zorvik {

class TZorAnim : public TZorElement {
public:
    explicit TZorAnim(TZorElement& parent);

    int32_t Width = 0;
    int32_t Height = 0;
    uint32_t hxDrawFx = 1;
    int32_t Agro = 0;
    bool Modal = false;
    bool Morph = false;
    bool Rep = false;
    bool ShowAn = false;
    bool Active = false;
    double Angle = 0;
    bool Interpol = false;
    EventScript exStop;
    EventScript exStart;
    EventScript exAnim;

    // The background's shared registry entry (not owned), or none. Setting the
    // name requests it without forcing a load; a picture loaded already gives
    // its frame size to SizeX and SizeY.
    TZorIm* Background() const { return background_; }
    const std::string& BackgroundName() const;
    void SetBackgroundName(const std::string& name);

    int32_t FrameCount() const { return frameCount_; }
    int32_t Pos() const { return pos_; }
    // Stores v; at or past the end it wraps to 0 with Rep, else stays on the
    // last frame (-1 with no frames). Negative values stay as written.
    void SetFramePos(int32_t v);

    void SetSizeX(int32_t v) override { Width = v; }
    void SetSizeY(int32_t v) override { Height = v; }
    int32_t GetSizeX() const override { return Width; }
    int32_t GetSizeY() const override { return Height; }
    TZorElement* HitTest(int32_t layer, int32_t x, int32_t y, int32_t margin, int32_t threshold) override;

private:
    TZorIm* background_ = nullptr;
    int32_t pos_ = 0;
    int32_t frameCount_ = 0;
};

class TZorAnKey : public TZorElement {
public:
    explicit TZorAnKey(TZorElement& parent);

    // In-between frames after the key's own frame (the key spans Count + 1 frames).
    int32_t Count = 0;
    bool Morph = false;

    // A key has its animation's size.
    int32_t GetSizeX() const override;
    int32_t GetSizeY() const override;
};

class TZorExAnim : public TZorElement {
public:
    explicit TZorExAnim(TZorElement& parent);

    TZorPosHor PosHor = TZorPosHor::phLeft;
    TZorPosVert PosVert = TZorPosVert::pvTop;
    int32_t Pos = 0;
    bool Rep = false;
    bool Active = false;

    int32_t ObAnim() const { return obAnim_; }
    void SetObAnim(int32_t key) {
        obAnim_ = key;
        animId_ = 0;
    }
    // The animation shown: the first direct child of the root whose class is
    // exactly TZorAnim with Key = obAnim.
    TZorAnim* Resolve();

private:
    int32_t obAnim_ = 0;
    uint32_t animId_ = 0;
};

}  // namespace zorvik
