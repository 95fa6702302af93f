// Screen changes. A change runs in two halves so that a loading screen can
// show progress between them: the first counts the pictures the new screen
// needs, the second loads them, makes the screen current and releases what
// nothing needs any more.
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/screen.h"

namespace zorvik {

namespace {

void Restart(Engine& engine) {
    if (engine.hooks.restartTimer) engine.hooks.restartTimer();
}

void MarkAndLoad(TZorElement& element) {
    element.NeedsLoad = true;
    element.LoadResources();
}

}  // namespace

void TZorDB::MarkAlwaysLoadScreens() {
    for (size_t i = 0; i < ChildCount(); ++i) {
        TZorElement& child = Child(i);
        if (!child.IsClass("TZorScreen")) continue;
        auto& screen = static_cast<TZorScreen&>(child);
        screen.NeedsLoad = screen.AllwaysLoad;
        if (screen.AllwaysLoad) screen.LoadResources();
    }
}

void TZorDB::PrepareScreenChange(TZorElement& screen, const std::vector<TZorElement*>& extras) {
    Engine& engine = GetEngine();
    EngineState& st = engine.state;
    st.FocusedText = nullptr;
    st.ImagesToLoad = 0;
    st.ImagesLoaded = 0;
    st.ScreenChangePending = true;
    engine.Images().ResetUseCounts();
    ClearLoaded();
    // Still loading for real here: screens kept loaded load at once.
    MarkAlwaysLoadScreens();
    st.LoadReady = false;
    st.PendingScreen = &screen;
    MarkAndLoad(screen);
    if (TZorElement* loading = LoadingScreenElement()) loading->RunInit();
    for (TZorElement* extra : extras) MarkAndLoad(*extra);
    st.LoadReady = true;
    Restart(engine);
}

void TZorDB::CommitScreenLoad() {
    Engine& engine = GetEngine();
    EngineState& st = engine.state;
    if (engine.hooks.renderFrame) engine.hooks.renderFrame(false);
    if (!st.ScreenChangePending) return;
    if (TZorElement* under = st.ElementUnderCursor) under->MouseOut();
    st.ElementUnderCursor = nullptr;
    st.MouseDown = false;
    engine.Images().ResetUseCounts();
    ClearLoaded();
    if (particleImage_) engine.Images().Request(kParticleImage, false);
    st.ImagesToLoad += 1;
    st.ImagesLoaded = 0;
    st.CurrentScreen = nullptr;
    for (size_t i = 0; i < ChildCount(); ++i)
        if (Child(i).NeedsLoad) Child(i).LoadResources();
    st.CurrentScreen = st.PendingScreen;
    if (engine.hooks.fadeOutMusic) engine.hooks.fadeOutMusic();
    if (st.CurrentScreen) st.CurrentScreen->RunShow();
    engine.Images().ReleaseUnused();
    Restart(engine);
}

void TZorDB::EndScreenChange() { GetEngine().state.ScreenChangePending = false; }

void TZorDB::SwitchScreenFast(TZorElement& screen, const std::vector<TZorElement*>& extras) {
    Engine& engine = GetEngine();
    engine.state.CurrentScreen = &screen;
    screen.LoadResources();
    for (TZorElement* extra : extras) extra->LoadResources();
    screen.RunShow();
    Restart(engine);
}

}  // namespace zorvik
