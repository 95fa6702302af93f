// Start-up, the intro, ticks, frames, activation and closing.
#include "app/shell.h"

#include <cmath>
#include <numbers>

#include "base/cp1251.h"
#include "media/canvas.h"
#include "scene/db.h"
#include "scene/engine.h"

namespace zorvik {

namespace {

// Passed to every Render as the colour.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
// Logo pictures are numbered 1 through this count.
constexpr int32_t kLogoCount = 10;
constexpr int32_t kLogoTicks = 100;
// Stars are drawn once more on this fixed layer after the layered pass.
constexpr int32_t kStarLayer = 1000;

// Every layer in use, lowest first; the range may span the whole 32 bits.
template <class Fn>
void ForEachLayer(const TZorDB& db, Fn&& fn) {
    // A 64-bit counter: with 32 bits, ++ past INT32_MAX would overflow when MaxOrder is the
    // largest value. MinOrder above MaxOrder visits nothing.
    for (int64_t layer = db.MinOrder(); layer <= db.MaxOrder(); ++layer) fn(static_cast<int32_t>(layer));
}

}  // namespace

Shell::Shell(Engine& engine, TimerControl& timer, ShellWindow& window, TAsphyreCanvas* canvas, ShellOptions options)
    : engine_(engine), timer_(timer), window_(window), canvas_(canvas), options_(options) {
    // Engine code asks for frames and timer restarts through these hooks; a requested frame is
    // always cleared first.
    engine_.hooks.renderFrame = [this](bool present) { RenderFrame(true, present); };
    engine_.hooks.restartTimer = [this] { timer_.Restart(); };
    engine_.canvas = canvas_;
}

Shell::~Shell() {
    // The hooks capture `this`, so they are cleared before the shell goes away.
    engine_.hooks.renderFrame = nullptr;
    engine_.hooks.restartTimer = nullptr;
    engine_.canvas = nullptr;
}

void Shell::Start(const std::string& gamePath) {
    TZorDB& db = engine_.DB();
    EngineState& st = engine_.state;
    db.SetGamePath(gamePath);
    st.LoadReady = false;
    db.LoadGame();

    // Order matters: test mode drops the settings' wish, then an explicit start mode overrides
    // both.
    if (options_.testMode) st.WantFullscreen = false;
    if (options_.startFullscreen) st.WantFullscreen = *options_.startFullscreen;
    windowed_ = !st.WantFullscreen;
    // Test mode forces a window even when windowed_ is false; Tick then sees no disagreement
    // because WantFullscreen still matches the device mode.
    window_.ApplyMode(windowed_ || options_.testMode);

    st.LoadReady = true;
    // FindByKey may give null, leaving no current screen.
    st.CurrentScreen = db.FindByKey(db.InitScreen);
    timer_.Restart();
    timer_.SetEnabled(true);
    // The game's Id is stored in code page 1251; the caption needs UTF-8.
    window_.SetCaption(Cp1251ToUtf8(db.Id));
}

// --- frames -----------------------------------------------------------------------

void Shell::TimerTimer(const std::function<void()>& processStep) {
    RenderFrame(true, false);
    processStep();
    window_.Present();
}

void Shell::RenderFrame(bool clear, bool present) {
    // rendering_ stops re-entry: a render script calling the renderFrame hook mid-frame returns
    // here. Nothing is drawn after Close.
    if (rendering_ || closed_) return;
    rendering_ = true;
    if (canvas_) canvas_->BeginScene(clear);
    DeviceRender();
    if (canvas_) canvas_->EndScene();
    rendering_ = false;
    // Presenting comes after rendering_ is cleared.
    if (present) window_.Present();
}

void Shell::DeviceRender() {
    if (logoIndex_ >= 0) {
        RenderIntro();
        return;
    }
    TZorDB& db = engine_.DB();
    EngineState& st = engine_.state;
    // The screens are looked up again for every layer: a render script may change them.
    auto renderScreen = [&](TZorElement* (*which)(Engine&)) {
        ForEachLayer(db, [&](int32_t layer) {
            if (TZorElement* screen = which(engine_)) screen->Render(layer, kOpaqueWhite, 0, 0, false);
        });
    };
    auto current = [](Engine& e) { return e.state.CurrentScreen; };

    // While a screen change is pending only the current screen and the loading screen (on top) are
    // drawn; no stars or cursor.
    if (st.ScreenChangePending) {
        if (st.CurrentScreen) renderScreen(current);
        if (db.LoadingScreenElement()) renderScreen([](Engine& e) { return e.DB().LoadingScreenElement(); });
        return;
    }
    if (st.CurrentScreen) {
        ForEachLayer(db, [&](int32_t layer) {
            // CurrentScreen is read again for each layer, so a script changing it mid-frame takes
            // effect at the next layer.
            if (TZorElement* screen = st.CurrentScreen) screen->Render(layer, kOpaqueWhite, 0, 0, false);
            db.DrawStars(layer);
        });
    }
    db.DrawStars(kStarLayer);
    if (st.CursorElement) {
        ForEachLayer(db, [&](int32_t layer) {
            if (TZorElement* cursor = st.CursorElement) cursor->Render(layer, kOpaqueWhite, st.MSX, st.MSY, false);
        });
    }
}

// A logo fades in over its first 18 ticks and out from tick 83, on a
// background of the colour of its top-left pixel.
void Shell::RenderIntro() {
    if (!canvas_ || !HasTexture(logoImage_)) return;
    int32_t alpha = 255;
    // Fade-in 15 per tick: tick 10 gives 150, tick 17 gives 255. Fade-out from tick 83 (17 × 15 =
    // 255) to tick 100 (0); tick 90 gives 150.
    if (logoTick_ < kLogoEventTick) alpha = logoTick_ * 15;
    else if (logoTick_ >= kLogoFadeOutTick && logoTick_ <= kLogoTicks) alpha = (kLogoTicks - logoTick_) * 15;
    const TAsphyreImage& logo = *logoImage_->image;
    // The logo's top-left pixel fills the scene so the picture blends into its border.
    canvas_->FillRect(0, 0, kSceneWidth, kSceneHeight, logo.GetPixel(0, 0), kDrawFxOpaque);
    // Centred; the alpha goes into the top byte of the colour.
    canvas_->Draw(logo, (kSceneWidth - logo.PatternWidth()) / 2, (kSceneHeight - logo.PatternHeight()) / 2, 0,
                  static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu, kDrawFxAlpha);
}

bool Shell::HasTexture(TZorIm* entry) {
    if (!entry || !entry->image) return false;
    // Without a canvas any loaded image counts; with one, Prepare must succeed, and a failure
    // marks the entry failed in the registry.
    if (!canvas_ || canvas_->Prepare(*entry->image)) return true;
    engine_.Images().MarkFailed(*entry);
    return false;
}

// --- ticks ------------------------------------------------------------------------

void Shell::Tick() {
    // Once the exit request is seen no more ticks run.
    if (closed_ || closeRequested_) return;
    if (logoIndex_ >= 0) {
        TickIntro();
        return;
    }
    TZorDB& db = engine_.DB();
    EngineState& st = engine_.state;
    // While a loading element exists only its process runs, and this tick never commits; the
    // commit happens here only when there is no loading element.
    if (st.ScreenChangePending) {
        if (TZorElement* loading = db.LoadingScreenElement()) {
            loading->RunProcess();
        } else {
            db.CommitScreenLoad();
            st.ScreenChangePending = false;
        }
        return;
    }
    if (TZorElement* screen = st.CurrentScreen) screen->RunProcess();
    db.StepStars();
    if (TZorElement* cursor = st.CursorElement) cursor->RunProcess();
    // The wish and the mode disagree: a script or the settings changed the wish.
    if (st.WantFullscreen == windowed_) {
        windowed_ = !st.WantFullscreen;
        FlWin();
    }
    if (st.ExitRequested) closeRequested_ = true;
}

// The intro is a series of 100-tick phases, one per logo picture that loads,
// then one black phase unless the tenth logo loaded. The game initialises at
// tick 18 of the first phase and shows its first screen at tick 18 of the
// second (or when the intro ends).
void Shell::TickIntro() {
    TZorDB& db = engine_.DB();
    EngineState& st = engine_.state;
    // Index 0 means no phase has started, so the first tick goes to the logo search below.
    if (logoTick_ < kLogoTicks && logoIndex_ > 0) {
        ++logoTick_;
        // Only tick 18 of a phase does anything beyond counting.
        if (logoTick_ != kLogoEventTick) return;
        if (!initDone_) {
            db.RunInit();
            if (TZorElement* screen = st.CurrentScreen) screen->LoadResources();
            initDone_ = true;
        } else if (!showDone_) {
            if (TZorElement* screen = st.CurrentScreen) screen->RunShow();
            showDone_ = true;
        }
    } else if (logoIndex_ < kLogoCount) {
        // Logos whose pictures fail are skipped. If the search stops at index 10 on a failed
        // picture, that phase still runs 100 ticks but RenderIntro draws nothing: the black phase.
        do {
            ++logoIndex_;
            logoImage_ = &engine_.Images().Request("logos\\logo" + std::to_string(logoIndex_) + ".jpg", false);
        } while (!HasTexture(logoImage_) && logoIndex_ < kLogoCount);
        logoTick_ = 0;
        timer_.Restart();
    } else {
        // The intro's end catches up on whatever tick 18 never ran.
        if (!initDone_) db.RunInit();
        if (!showDone_) {
            if (TZorElement* screen = st.CurrentScreen) screen->LoadResources();
            if (TZorElement* screen = st.CurrentScreen) screen->RunShow();
        }
        initDone_ = showDone_ = true;
        timer_.Restart();
        // -1 ends the intro for Tick, DeviceRender and MouseDown.
        logoIndex_ = -1;
    }
}

// --- window -------------------------------------------------------------------------

void Shell::Paint() {
    // A running timer draws frames itself; only a paused one needs this, drawn over the last frame
    // without clearing.
    if (!timer_.Enabled()) RenderFrame(false, true);
}

void Shell::Activate(bool active) {
    if (closed_) return;
    timer_.SetEnabled(active);
    if (active) timer_.Restart();
}

void Shell::Close() {
    if (closed_) return;
    timer_.SetEnabled(false);
    // The exit script runs while the screens are still set; closed_ is set last, after the timer
    // is already off.
    engine_.DB().RunExit();
    engine_.state.CurrentScreen = nullptr;
    engine_.state.ElementUnderCursor = nullptr;
    closed_ = true;
}

}  // namespace zorvik
