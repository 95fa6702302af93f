// Screens (the top-level pages of a game) and embedded screens (elements that
// show and forward events to another top-level screen, found by its Key).
#pragma once

#include <string>

#include "media/image_registry.h"
#include "scene/element.h"

namespace zorvik {

class TZorScreen : public TZorElement {
public:
    explicit TZorScreen(TZorElement& parent);

    int32_t Width = 0;
    int32_t Height = 0;
    uint32_t hxDrawFx = 1;
    int32_t Agro = 0;
    bool Modal = false;
    bool AllwaysLoad = false;

    // The background's shared registry entry (not owned), or none. Setting the
    // name requests it without forcing a load; a picture loaded already gives
    // its frame size to SizeX and SizeY.
    TZorIm* Background() const { return background_; }
    const std::string& BackgroundName() const;
    void SetBackgroundName(const std::string& name);

    void SetSizeX(int32_t v) override { Width = v; }
    void SetSizeY(int32_t v) override { Height = v; }
    int32_t GetSizeX() const override { return Width; }
    int32_t GetSizeY() const override { return Height; }
    TZorElement* HitTest(int32_t layer, int32_t x, int32_t y, int32_t margin, int32_t threshold) override;
    // The background and the render script in its own layer, then the children.
    void Render(int32_t layer, uint32_t colour, double offsetX, double offsetY, bool single) override;

private:
    TZorIm* background_ = nullptr;
};

class TZorExScreen : public TZorElement {
public:
    explicit TZorExScreen(TZorElement& parent);

    TZorPosHor PosHor = TZorPosHor::phLeft;
    TZorPosVert PosVert = TZorPosVert::pvTop;
    bool Modal = false;
    bool Processing = true;

    int32_t ObScreen() const { return obScreen_; }
    // Stores the key and forgets the screen found for the old one.
    void SetObScreen(int32_t key) {
        obScreen_ = key;
        screenId_ = 0;
    }

    // The embedded screen: the first direct child of the root whose class is
    // exactly TZorScreen with Key = obScreen. Searched again while not found.
    TZorScreen* Resolve() { return Resolved(); }

    int32_t GetSizeX() const override;
    int32_t GetSizeY() const override;
    int32_t AbsX() const override;
    int32_t AbsY() const override;
    TZorElement* HitTest(int32_t layer, int32_t x, int32_t y, int32_t margin, int32_t threshold) override;

    // The embedded screen at the anchored top-left in every layer, then the own children.
    void Render(int32_t layer, uint32_t colour, double offsetX, double offsetY, bool single) override;

    // The embedded screen is initialised, shown, updated, processed and
    // loaded together with the embedding element.
    void SetVis(bool v) override;
    void RunProcess() override;
    void RunShow() override;
    void RunUpdate() override;
    void RunInit() override;
    void RunInitPr() override;
    void LoadResources() override;
    void ReloadResources() override;

    // The embedding element's top-left in its parent, after the anchors.
    int32_t Left() const;
    int32_t Top() const;

private:
    TZorScreen* Resolved() const;

    int32_t obScreen_ = 0;
    mutable uint32_t screenId_ = 0;
};

}  // namespace zorvik
