// Mouse and keyboard into element events, and the window-mode switch.
#include <vector>

#include "app/shell.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/visual.h"

namespace zorvik {

namespace {

constexpr int32_t kEnterKey = 13;
constexpr uint8_t kBackspace = 8;

// Where a click is tried, in steps of 2 pixels, until an element with a
// mouse-down script is under it.
constexpr int32_t kClickProbes[9][2] = {{0, 0},  {-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                        {0, 1},  {1, -1},  {1, 0},  {1, 1}};

}  // namespace

// The pointer update: every mouse position goes through here.
void Shell::PointerUpdate(int32_t x, int32_t y) {
    EngineState& st = engine_.state;
    if (st.ScreenChangePending) return;
    st.MSDX = x - st.MSX;
    st.MSDY = y - st.MSY;
    st.MSX = x;
    st.MSY = y;
    if (!timer_.Enabled()) {
        // Paused: keep the picture up to date, and nothing else.
        RenderFrame(false, true);
        return;
    }
    TZorElement* screen = st.CurrentScreen;
    if (!screen) return;
    TZorDB& db = engine_.DB();
    TZorElement* hit = nullptr;
    for (int64_t layer = db.MaxOrder(); layer >= db.MinOrder() && !hit; --layer)
        hit = screen->HitTest(static_cast<int32_t>(layer), x, y, 0, 0);
    // A pressed element with MsKeep keeps the mouse until the button is released.
    const bool kept = st.MouseDown && st.ElementUnderCursor && st.ElementUnderCursor->MsKeep;
    if (!kept && hit != st.ElementUnderCursor) {
        if (TZorElement* old = st.ElementUnderCursor) old->MouseOut();
        st.ElementUnderCursor = hit;
        if (hit) hit->MouseIn();
    }
    if (TZorElement* under = st.ElementUnderCursor) under->MouseMove();
    db.MouseMove();
}

void Shell::MouseMove(int32_t x, int32_t y) { PointerUpdate(x, y); }

void Shell::MouseDown(int32_t x, int32_t y) {
    EngineState& st = engine_.state;
    if (logoIndex_ >= 0) {
        // A click during the intro only shortens the logo.
        if (logoTick_ > kLogoEventTick) logoTick_ = kLogoFadeOutTick;
        return;
    }
    if (st.ScreenChangePending) return;
    st.MSX = x;
    st.MSY = y;
    // Small buttons are easy to miss: look around the click for an element
    // that takes clicks. Every probe is a full pointer update.
    for (const auto& probe : kClickProbes) {
        PointerUpdate(x + 2 * probe[0], y + 2 * probe[1]);
        TZorElement* under = st.ElementUnderCursor;
        if (under && !under->Script(ScriptSlot::MouseDown).source.empty()) break;
    }
    if (TZorElement* under = st.ElementUnderCursor) under->MouseDown();
    st.MouseDown = true;
    if (!st.ElementUnderCursor || !st.ElementUnderCursor->NoMsZorDB) engine_.DB().MouseDown();
    PointerUpdate(x, y);
}

void Shell::MouseUp(int32_t x, int32_t y) {
    EngineState& st = engine_.state;
    if (st.ScreenChangePending) return;
    st.MSX = x;
    st.MSY = y;
    PointerUpdate(x, y);
    if (TZorElement* under = st.ElementUnderCursor) under->MouseUp();
    if (!st.ElementUnderCursor || !st.ElementUnderCursor->NoMsZorDB) engine_.DB().MouseUp();
    const bool kept = st.MouseDown && st.ElementUnderCursor && st.ElementUnderCursor->MsKeep;
    if (!kept) {
        st.MouseDown = false;
        PointerUpdate(x, y);
    }
    st.MouseDown = false;
}

void Shell::KeyDown(int32_t key, KeyShift shift) {
    if (key == kEnterKey && shift.alt && !shift.ctrl && !shift.shift) {
        windowed_ = !windowed_;
        engine_.state.WantFullscreen = !windowed_;
        FlWin();
    }
    engine_.DB().KeyDown(key);
}

void Shell::KeyPress(uint8_t character) {
    auto* text = dynamic_cast<TZorText*>(engine_.state.FocusedText);
    if (!text) return;
    if (character == kBackspace) {
        std::string s = text->Text();
        if (!s.empty()) s.pop_back();
        text->SetText(s);
    } else if (character >= 32) {
        text->SetText(text->Text() + static_cast<char>(character));
    }
}

void Shell::FlWin() {
    EngineState& st = engine_.state;
    TZorDB& db = engine_.DB();
    if (SettingsFile* settings = db.Settings()) settings->WriteBool("Def", "FS", st.WantFullscreen);
    // In test mode the next tick switches straight back; the window never leaves its mode.
    if (options_.testMode) st.WantFullscreen = false;
    timer_.SetEnabled(false);
    window_.ApplyMode(windowed_ || options_.testMode);

    // Every picture with a texture is loaded again, and every font.
    ImageRegistry& images = engine_.Images();
    std::vector<TZorIm*> loaded;
    for (size_t i = 0; i < images.Count(); ++i)
        if (images.Entry(i).image) loaded.push_back(&images.Entry(i));
    for (TZorIm* entry : loaded) {
        entry->image.reset();
        images.Request(entry->name, false);
    }
    engine_.fonts.Clear();
    engine_.fonts.LoadFromArchive(engine_.archive);
    if (db.ParticleImage()) images.Request(TZorDB::kParticleImage, true);
    for (size_t i = 0; i < db.ChildCount(); ++i) db.Child(i).ReloadResources();

    timer_.Restart();
    timer_.SetEnabled(true);
}

}  // namespace zorvik
