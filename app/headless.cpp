// Headless runs: the game on a virtual clock, with input from a file and
// screenshots of chosen ticks. No window is shown and no sound plays.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "app/input_script.h"
#include "app/runs.h"
#include "app/sdl_display.h"
#include "app/shell.h"
#include "base/files.h"
#include "media/png_writer.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scriptlib/pool.h"

namespace zorvik {

namespace {

// The timer of a virtual clock: time passes one tick per frame, so there is
// no measurement to restart.
class VirtualTimer : public TimerControl {
public:
    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    void Restart() override {}

private:
    bool enabled_ = false;
};

// Makes the same shell calls the windowed player makes for SDL events, but the coordinates go
// straight through as scene pixels, with no window conversion.
void Deliver(Shell& shell, const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::Move:
            shell.MouseMove(e.x, e.y);
            break;
        case InputEvent::Kind::Down:
            shell.MouseDown(e.x, e.y);
            break;
        case InputEvent::Kind::Up:
            shell.MouseUp(e.x, e.y);
            break;
        case InputEvent::Kind::Key:
            shell.KeyDown(e.code, {e.alt, e.ctrl, e.shift});
            break;
        case InputEvent::Kind::Char:
            shell.KeyPress(static_cast<uint8_t>(e.code));
            break;
    }
}

// Drains the whole SDL queue each frame so that it cannot build up over a long run; a quit
// anywhere in the batch ends the run.
bool QuitAsked() {
    SDL_Event event;
    bool quit = false;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT) quit = true;
    return quit;
}

}  // namespace

// Exit status is 2 for an unreadable or bad input file or a missing game file, 1 when the display
// cannot open or a screenshot cannot be written, and 0 otherwise.
int RunHeadless(const PlayerOptions& options) {
    std::vector<InputEvent> events;
    if (!options.inputFile.empty()) {
        std::optional<std::string> text = ReadWholeFile(options.inputFile);
        if (!text) {
            std::fprintf(stderr, "zorvik: %s: cannot read the input file\n", options.inputFile.c_str());
            return 2;
        }
        std::string error;
        std::optional<std::vector<InputEvent>> parsed = ParseInputScript(*text, error);
        if (!parsed) {
            std::fprintf(stderr, "zorvik: %s: %s\n", options.inputFile.c_str(), error.c_str());
            return 2;
        }
        events = std::move(*parsed);
        // A stable sort orders by tick while keeping file order among events of the same tick,
        // which the delivery loop below keeps when it sends them.
        std::stable_sort(events.begin(), events.end(),
                         [](const InputEvent& a, const InputEvent& b) { return a.tick < b.tick; });
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(options.gamePath, ec)) {
        std::fprintf(stderr, "zorvik: %s: no such game file\n", options.gamePath.c_str());
        return 2;
    }

    std::string error;
    std::unique_ptr<SdlDisplay> display = SdlDisplay::Open(true, error);
    if (!display) {
        std::fprintf(stderr, "zorvik: Failed initializing Asphyre device! (%s)\n", error.c_str());
        return 1;
    }
    // Screenshots wanted after each tick.
    std::multimap<int64_t, std::string> shots;
    // A multimap keeps several files for one tick, and the shots are looked up by the tick just
    // run.
    for (const ScreenshotAt& at : options.screenshotsAt) shots.emplace(at.tick, at.file);

    int status = 0;
    {
        // This inner scope ends the shell, pool and engine before the display that the shell
        // refers to.
        Engine engine;
        if (options.seed) engine.random.Seed(*options.seed);
        InterpreterPool pool(engine);
        VirtualTimer timer;
        Shell shell(engine, timer, *display, &display->Canvas());
        shell.Start(options.gamePath);

        auto shoot = [&](const std::vector<std::string>& files) {
            if (files.empty()) return;
            shell.RenderFrame(true, false);
            const std::vector<uint8_t> pixels = display->Device().ReadScene();
            for (const std::string& file : files) {
                if (!WritePngRgb(file, kSceneWidth, kSceneHeight, pixels)) {
                    std::fprintf(stderr, "zorvik: %s: cannot write the screenshot\n", file.c_str());
                    status = 1;
                }
            }
        };

        size_t nextEvent = 0;
        int64_t tick = 0;
        // With --ticks N the loop stops once tick N has run; without it, only a close from the
        // game or from the SDL queue stops it.
        while (!(options.ticks && tick >= *options.ticks) && !shell.CloseRequested() && !QuitAsked()) {
            const int64_t now = tick + 1;
            // Events are sent before the frame of their tick: an event of tick 3 goes out when now
            // is 3, after the frame of tick 2 has run.
            for (; nextEvent < events.size() && events[nextEvent].tick <= now; ++nextEvent)
                if (events[nextEvent].tick == now) Deliver(shell, events[nextEvent]);
            // The shell's frame handler gets the tick step directly, so each frame runs exactly
            // one logic tick, whatever the wall time.
            shell.TimerTimer([&] { shell.Tick(); });
            tick = now;
            std::vector<std::string> files;
            auto [first, last] = shots.equal_range(tick);
            for (auto it = first; it != last; ++it) files.push_back(it->second);
            // Taken shots are erased, so whatever is left in shots after the loop is a tick the
            // run never reached.
            shots.erase(first, last);
            shoot(files);
        }
        // This shot is taken after the loop, so it shows the last tick run; with --ticks 0 it
        // shows the scene right after Start.
        if (!options.screenshot.empty()) shoot({options.screenshot});
        for (const auto& [at, file] : shots)
            std::fprintf(stderr, "zorvik: %s not written: the game closed after tick %lld, before tick %lld\n",
                         file.c_str(), static_cast<long long>(tick), static_cast<long long>(at));
        shell.Close();
    }
    return status;
}

}  // namespace zorvik
