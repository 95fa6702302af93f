// Playing in a window: SDL events into the shell, the frame timer from the
// idle loop, F12 screenshots.
#include <cstdio>
#include <filesystem>

#include "app/game_path.h"
#include "app/keys.h"
#include "app/runs.h"
#include "app/sdl_display.h"
#include "app/shell.h"
#include "base/cp1251.h"
#include "media/png_writer.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scriptlib/pool.h"

namespace zorvik {

namespace {

constexpr const char* kDisplayFailure = "Failed initializing Asphyre device!";
constexpr int32_t kScreenshotKey = 123;  // F12
constexpr uint8_t kBackspace = 8;

// Translates the SDL events of one window into shell calls, converting window points to scene
// pixels and scancodes to virtual-key codes. It only refers to the display, engine and shell that
// RunPlayer owns.
class Player {
public:
    Player(SdlDisplay& display, Engine& engine, Shell& shell) : display_(display), engine_(engine), shell_(shell) {}

    // Handles every waiting event, until the window closes.
    void PumpEvents() {
        // The loop stops as soon as the shell closes, so any events after the closing one stay in
        // the queue.
        SDL_Event e;
        while (!shell_.Closed() && SDL_PollEvent(&e)) Handle(e);
    }

private:
    void Handle(const SDL_Event& e) {
        int x = 0, y = 0;
        switch (e.type) {
            case SDL_QUIT:
                shell_.Close();
                break;
            case SDL_WINDOWEVENT:
                HandleWindow(e.window);
                break;
            case SDL_MOUSEMOTION:
                display_.SceneFromWindowPoint(e.motion.x, e.motion.y, x, y);
                shell_.MouseMove(x, y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                display_.SceneFromWindowPoint(e.button.x, e.button.y, x, y);
                if (e.type == SDL_MOUSEBUTTONDOWN) shell_.MouseDown(x, y);
                else shell_.MouseUp(x, y);
                break;
            case SDL_KEYDOWN:
                HandleKey(e.key);
                break;
            case SDL_TEXTINPUT:
                TypeText(e.text.text);
                break;
            default:
                break;
        }
    }

    void HandleWindow(const SDL_WindowEvent& window) {
        switch (window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
                shell_.Activate(false);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
                // Focus can come back while the window is still minimized, so the flags are
                // checked and the shell stays inactive until the window is really restored.
                if (!(SDL_GetWindowFlags(SDL_GetWindowFromID(window.windowID)) & SDL_WINDOW_MINIMIZED))
                    shell_.Activate(true);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                shell_.Paint();
                break;
            default:
                break;
        }
    }

    void HandleKey(const SDL_KeyboardEvent& key) {
        const int32_t vk = VirtualKeyOf(key.keysym.scancode);
        // F12 saves a screenshot and still reaches the shell as a key press; a held key's
        // auto-repeat saves no more images.
        if (vk == kScreenshotKey && !key.repeat) SaveScreenshot();
        if (vk != 0) {
            const Uint16 mod = key.keysym.mod;
            shell_.KeyDown(vk, {(mod & KMOD_ALT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0});
        }
        // Backspace types a character of its own, as it does on the system the games were made for.
        if (key.keysym.scancode == SDL_SCANCODE_BACKSPACE) shell_.KeyPress(kBackspace);
    }

    void TypeText(const char* utf8) {
        // One character at a time, so that one the code page lacks drops alone.
        std::string_view text(utf8);
        // The lead byte gives the sequence length: 0xC3 starts two bytes, 0xE2 three and 0xF0
        // four, and any other byte is taken alone. A character that does not convert sends
        // nothing.
        for (size_t i = 0; i < text.size();) {
            size_t length = 1;
            const auto lead = static_cast<unsigned char>(text[i]);
            if (lead >= 0xF0) length = 4;
            else if (lead >= 0xE0) length = 3;
            else if (lead >= 0xC0) length = 2;
            std::optional<std::string> cp1251 = Utf8ToCp1251(text.substr(i, length));
            if (cp1251)
                for (char c : *cp1251) shell_.KeyPress(static_cast<uint8_t>(c));
            i += length;
        }
    }

    void SaveScreenshot() {
        const std::string& gameDir = engine_.DB().GameDirReal();
        // Screenshots go into a "screenshots" folder in the game's directory, or under the current
        // folder when that directory name is empty.
        const std::string folder = (std::filesystem::path(gameDir.empty() ? "." : gameDir) / "screenshots").string();
        const std::string path = NextScreenshotPath(folder);
        // The image is read from the device as it stands; unlike headless shots, no frame is
        // rendered first.
        if (path.empty() || !WritePngRgb(path, kSceneWidth, kSceneHeight, display_.Device().ReadScene()))
            std::fprintf(stderr, "zorvik: cannot write a screenshot into %s\n", folder.c_str());
    }

    SdlDisplay& display_;
    Engine& engine_;
    Shell& shell_;
};

void ShowDisplayFailure(const std::string& detail) {
    std::fprintf(stderr, "zorvik: %s (%s)\n", kDisplayFailure, detail.c_str());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "zorvik", kDisplayFailure, nullptr);
}

}  // namespace

// Creates the folder and returns the first name not yet taken, starting with screenshot-0001.png.
// It returns an empty string when the folder cannot be made or all 99999 names are taken. %04d
// only pads, so number 12345 gives screenshot-12345.png.
std::string NextScreenshotPath(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) return {};
    for (int n = 1; n < 100000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "screenshot-%04d.png", n);
        std::filesystem::path path = std::filesystem::path(folder) / name;
        if (!std::filesystem::exists(path, ec)) return path.string();
    }
    return {};
}

int RunPlayer(const PlayerOptions& options, const std::string& programPath) {
    std::string error;
    std::unique_ptr<SdlDisplay> display = SdlDisplay::Open(false, error);
    if (!display) {
        ShowDisplayFailure(error);
        return 1;
    }
    {
        // The inner scope ends the shell, timer, pool and engine before the display they were
        // built on.
        Engine engine;
        if (options.seed) engine.random.Seed(*options.seed);
        InterpreterPool pool(engine);
        SystemClock clock;
        FrameTimer timer(clock);
        Shell shell(engine, timer, *display, &display->Canvas(), {options.testMode, options.fullscreen});
        // OnTimer runs Process inside the shell's frame handler, so the owed ticks run within the
        // frame, and each whole tick calls OnProcess, which runs one shell Tick.
        timer.OnTimer = [&] { shell.TimerTimer([&] { timer.Process(); }); };
        timer.OnProcess = [&] { shell.Tick(); };
        shell.Start(options.gamePath.empty() ? FindGameFile(programPath) : options.gamePath);

        Player player(*display, engine, shell);
        // Each pass drains the events and then lets the timer sleep and run the frame. A close
        // from an event ends the loop before another frame, and a close the frame requests is
        // carried out once Idle returns.
        while (!shell.Closed()) {
            player.PumpEvents();
            if (shell.Closed()) break;
            timer.Idle();
            if (shell.CloseRequested()) shell.Close();
        }
    }
    return 0;
}

}  // namespace zorvik
