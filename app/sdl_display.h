// The one window: SDL video, a GL 3.3 core context, the GL device and the
// canvas on it. Headless runs get a hidden window from SDL's offscreen
// driver, which needs no display server; they present nothing.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "app/shell.h"
#include "media/canvas.h"
#include "media/gl_device.h"
#include "media/letterbox.h"

namespace zorvik {

class SdlDisplay : public ShellWindow {
public:
    // Nothing, with `error` set, when there is no usable display.
    static std::unique_ptr<SdlDisplay> Open(bool headless, std::string& error);
    ~SdlDisplay() override;
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    GlDevice& Device() { return *device_; }
    TAsphyreCanvas& Canvas() { return *canvas_; }
    bool Headless() const { return headless_; }

    void ApplyMode(bool windowed) override;
    void SetCaption(const std::string& utf8) override;
    void Present() override;

    // The scene pixel under a position in window coordinates.
    void SceneFromWindowPoint(int wx, int wy, int& sx, int& sy) const;

private:
    SdlDisplay() = default;

    bool headless_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<GlDevice> device_;
    std::unique_ptr<TAsphyreCanvas> canvas_;
};

}  // namespace zorvik
