// The canvas's device on OpenGL 3.3 core (functions through libepoxy). The
// scene is drawn into a 1024 × 768 offscreen framebuffer without alpha (so
// destination alpha reads as opaque), which is then read back for
// screenshots or scaled into the window with letterbox bars.
//
// Textures are made from an image's CPU pixels on first draw and kept in the
// image's `gpu` slot; they go when the image goes. Textures released during a
// scene are deleted once the scene has ended, so a batch waiting to be drawn
// never refers to a deleted texture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/canvas.h"

namespace zorvik {

class GlDevice : public CanvasDevice {
public:
    // Needs a current GL 3.3 core context; nothing, with `error` set, when the
    // context cannot give what the device needs.
    static std::unique_ptr<GlDevice> Create(std::string& error);
    ~GlDevice() override;
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    uint32_t Texture(const TAsphyreImage& image, int index) override;
    void DrawBatch(const DrawState& state, const std::vector<CanvasVertex>& vertices,
                   const std::vector<uint16_t>& indices) override;
    void SetClipRect(const ClipRect& rect) override;

    // Draws into the scene framebuffer from here on; clears it to black when asked.
    void BeginScene(bool clear) override;
    void EndScene() override;

    // The scene as 8-bit RGB, rows from the top.
    std::vector<uint8_t> ReadScene() const;
    // Draws the scene into the window's framebuffer of the given size in
    // pixels, scaled to fit with black bars.
    void PresentTo(int drawableWidth, int drawableHeight);

    struct Objects;

private:
    GlDevice();
    bool Init(std::string& error);
    void ApplyBlend(uint32_t drawFx);

    std::unique_ptr<Objects> gl_;
};

}  // namespace zorvik
