// The shell: what the main window does, without the window itself. It
// loads the game, plays the logo intro, runs the ticks and draws the frames
// the frame timer asks for, routes mouse and keyboard input into element
// events, switches between window and full screen, and closes the game.
//
// The same shell runs in a window (app/player.cpp), headless (app/headless.cpp)
// and in tests; what differs is the window behind ShellWindow, the timer
// behind TimerControl and whether there is a canvas to draw on.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/frame_timer.h"

namespace zorvik {

class Engine;
class TAsphyreCanvas;
struct TZorIm;

// What the shell needs from the window it runs in.
class ShellWindow {
public:
    virtual ~ShellWindow() = default;
    // Windowed: a bordered window centred on the desktop; otherwise full screen.
    virtual void ApplyMode(bool windowed) = 0;
    virtual void SetCaption(const std::string& utf8) = 0;
    // Shows the frame last drawn.
    virtual void Present() = 0;
};

struct ShellOptions {
    // "/TESTMODE": always windowed; the full-screen wish is dropped.
    bool testMode = false;
    // The mode to start in, whatever the settings wish (--window, --fullscreen).
    std::optional<bool> startFullscreen;
};

// The modifier keys held with a key press.
struct KeyShift {
    bool alt = false, ctrl = false, shift = false;
};

class Shell {
public:
    // The tick of a logo's phase at which the game initialises (first phase)
    // or shows its first screen (second phase) and the fade-in ends; the tick
    // at which the fade-out starts.
    static constexpr int32_t kLogoEventTick = 18;
    static constexpr int32_t kLogoFadeOutTick = 83;

    // `canvas` may be null: frames then run every pass but draw nothing.
    Shell(Engine& engine, TimerControl& timer, ShellWindow& window, TAsphyreCanvas* canvas, ShellOptions options = {});
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Loads the game file (none or a missing file gives an empty game), sets
    // the window mode, makes the first screen current and starts the timer.
    void Start(const std::string& gamePath);

    // One frame (the timer's frame handler): render, `processStep` (the
    // ticks owed), present. A frame shows the state before its ticks.
    void TimerTimer(const std::function<void()>& processStep);
    // One logic tick. Does nothing once the game is closing.
    void Tick();
    // Draws one frame, cleared to black or over the last one; shows it when
    // asked. A frame asked for while one is being drawn is not drawn.
    void RenderFrame(bool clear, bool present);
    // The window needs repainting.
    void Paint();
    // The window became active (and not minimized) or inactive.
    void Activate(bool active);

    // A tick asked to close the game (the exit request); the caller closes it
    // once the frame is over.
    bool CloseRequested() const { return closeRequested_; }
    // Stops the timer, runs the exit script and lets go of the screens.
    void Close();
    bool Closed() const { return closed_; }

    // --- input, in scene pixels -------------------------------------------------
    void MouseMove(int32_t x, int32_t y);
    void MouseDown(int32_t x, int32_t y);
    void MouseUp(int32_t x, int32_t y);
    // A key as a Windows virtual-key code.
    void KeyDown(int32_t key, KeyShift shift);
    // A typed character, code page 1251.
    void KeyPress(uint8_t character);
    // Applies the device's window mode after it changed; reloads every
    // texture and font.
    void FlWin();

    // The device's mode: windowed or full screen.
    bool Windowed() const { return windowed_; }
    int32_t LogoIndex() const { return logoIndex_; }
    int32_t LogoTick() const { return logoTick_; }

private:
    void DeviceRender();
    void RenderIntro();
    void TickIntro();
    // The logo's picture is there and its textures could be made.
    bool HasTexture(TZorIm* entry);
    void PointerUpdate(int32_t x, int32_t y);

    Engine& engine_;
    TimerControl& timer_;
    ShellWindow& window_;
    TAsphyreCanvas* canvas_;
    ShellOptions options_;

    bool windowed_ = true;
    bool rendering_ = false;
    bool closeRequested_ = false;
    bool closed_ = false;

    // The intro: LogoIndex -1 once it is over.
    int32_t logoIndex_ = 0;
    int32_t logoTick_ = 0;
    TZorIm* logoImage_ = nullptr;
    bool initDone_ = false;
    bool showDone_ = false;
};

}  // namespace zorvik
