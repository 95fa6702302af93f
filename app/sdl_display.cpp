/*
 * Opens SDL video, a GL 3.3 core context, the GlDevice and the canvas on that device, all owned by
 * one SdlDisplay that only Open can build. Open picks the offscreen driver for headless runs and
 * refuses an invisible driver for a windowed one. ApplyMode, SetCaption and Present serve the
 * shell's window interface, and headless displays skip mode changes and presenting. Both the
 * windowed size and the pointer mapping go through Letterbox, so they use the same fit of the
 * scene into the window.
 */
#include "app/sdl_display.h"

#include <cstdlib>
#include <cstring>

namespace zorvik {

namespace {

// The window size for the scene on this desktop: 1024 × 768, or smaller with
// the same shape when the desktop's usable area is smaller.
void WindowedSize(SDL_Window* window, int& width, int& height) {
    // The scene size stays when SDL cannot report the usable bounds (a nonzero return).
    width = kSceneWidth;
    height = kSceneHeight;
    SDL_Rect usable;
    // With no window yet (Open passes null) the first display is measured; a negative index from
    // SDL is clamped to 0 below.
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0) return;
    const ViewRect fit = Letterbox(usable.w, usable.h);
    // The fitted size only ever shrinks the window: a desktop larger than the scene keeps 1024 ×
    // 768 rather than growing it.
    if (fit.width > 0 && fit.width < width) {
        width = fit.width;
        height = fit.height;
    }
}

}  // namespace

std::unique_ptr<SdlDisplay> SdlDisplay::Open(bool headless, std::string& error) {
    // Set before SDL_InitSubSystem so that SDL reads it; the overwrite flag replaces any driver
    // the user named.
    if (headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    // Without a display server SDL falls back on its invisible drivers; a
    // windowed player would then run where nobody can see it. Only a driver
    // asked for by name in SDL_VIDEODRIVER is taken as it is.
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL_GetCurrentVideoDriver may return null, which counts as visible here.
    const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (!headless && invisible && !std::getenv("SDL_VIDEODRIVER")) {
        error = "no display to show a window on (set DISPLAY, or use --headless)";
        // No SdlDisplay owns the subsystem yet, so it is released here by hand.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // From here on a failure returns with `d` alive; its destructor frees whatever was made and
    // quits the video subsystem.
    std::unique_ptr<SdlDisplay> d(new SdlDisplay());
    d->headless_ = headless;
    // These attributes only affect windows and contexts created after them, so they come before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    int width = kSceneWidth, height = kSceneHeight;
    // Headless windows stay at exactly the scene size.
    if (!headless) WindowedSize(nullptr, width, height);
    // ALLOW_HIGHDPI lets the drawable be larger than the window, which is why Present asks for the
    // drawable size and pointer mapping uses the window size.
    const Uint32 flags = SDL_WINDOW_OPENGL | (headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_ALLOW_HIGHDPI);
    d->window_ = SDL_CreateWindow("zorvik", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!d->window_) {
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    d->context_ = SDL_GL_CreateContext(d->window_);
    if (!d->context_) {
        error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr;
    }
    // Interval 0 turns off vertical sync, so SDL_GL_SwapWindow does not wait for the display.
    SDL_GL_SetSwapInterval(0);
    // The device is made while the new context is current; it fills `error` itself when it fails.
    d->device_ = GlDevice::Create(error);
    if (!d->device_) return nullptr;
    d->canvas_ = std::make_unique<TAsphyreCanvas>(*d->device_);
    // Games draw their own pointer, if they want one.
    if (!headless) SDL_ShowCursor(SDL_DISABLE);
    return d;
}

SdlDisplay::~SdlDisplay() {
    // Reverse of creation: the canvas refers to the device, and both go while the GL context still
    // exists.
    canvas_.reset();
    device_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlDisplay::ApplyMode(bool windowed) {
    // A headless window is hidden and kept at scene size.
    if (headless_) return;
    if (windowed) {
        // Full screen is left first so the resize applies to an ordinary window.
        SDL_SetWindowFullscreen(window_, 0);
        int width, height;
        // The window is passed so the display it is on is measured.
        WindowedSize(window_, width, height);
        SDL_SetWindowSize(window_, width, height);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
        // Desktop full screen covers the display without changing its video mode.
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

void SdlDisplay::SetCaption(const std::string& utf8) { SDL_SetWindowTitle(window_, utf8.c_str()); }

void SdlDisplay::Present() {
    if (headless_) return;
    int width, height;
    // Drawable pixels, which on high-DPI screens can differ from the window size.
    SDL_GL_GetDrawableSize(window_, &width, &height);
    device_->PresentTo(width, height);
    SDL_GL_SwapWindow(window_);
}

void SdlDisplay::SceneFromWindowPoint(int wx, int wy, int& sx, int& sy) const {
    int width, height;
    SDL_GetWindowSize(window_, &width, &height);
    // Window size, not drawable size, because mouse positions arrive in window coordinates.
    SceneFromWindow(Letterbox(width, height), wx, wy, sx, sy);
}

}  // namespace zorvik
