/*
 * Builds the engine's parts in the order they depend on each other and keeps the map from element
 * ids to live elements. RegistryHost answers the image registry from the engine state, the file
 * resolver, the root and the archive, and bumps the state's image counters as the registry works.
 */
#include "scene/engine.h"

#include "scene/db.h"

namespace zorvik {

// The image registry's view of the engine: the engine state it counts in,
// the game folder's files and the archive.
class Engine::RegistryHost : public ImageHost {
public:
    explicit RegistryHost(Engine& engine) : engine_(engine) {}

    std::string GameDir() const override { return engine_.state.GameDir; }
    bool LoadReady() const override { return engine_.state.LoadReady; }
    bool ScreenChangePending() const override { return engine_.state.ScreenChangePending; }
    void CountImageToLoad() override { ++engine_.state.ImagesToLoad; }
    void CountImageLoaded() override { ++engine_.state.ImagesLoaded; }
    void ImageLoadProgress() override { engine_.DB().ImageLoadProgress(); }
    std::optional<std::string> WorkingFolderFile(std::string_view name) override {
        return engine_.files.Resolve(name);
    }
    std::optional<std::string> GameFolderFile(std::string_view name) override {
        return engine_.DB().GameFilePath(name);
    }
    TASDb* Archive() override { return &engine_.archive; }

private:
    Engine& engine_;
};

// The host must exist before the registry that keeps a reference to it, and the root is created
// last, once every other member is built.
Engine::Engine()
    : random(ClockSeed()),
      imageHost_(std::make_unique<RegistryHost>(*this)),
      images_(std::make_unique<ImageRegistry>(*imageHost_)) {
    db_ = std::make_unique<TZorDB>(*this);
}

// Tears the tree down before any other member is destroyed.
Engine::~Engine() { db_.reset(); }

uint32_t Engine::RegisterElement(TZorElement& element) {
    uint32_t id = nextId_++;
    live_.emplace(id, &element);
    return id;
}

// Erases the id, then clears every state slot and the script owner that point at this element, so
// that none of them dangles.
void Engine::UnregisterElement(TZorElement& element) {
    live_.erase(element.ElementId());
    // The engine state never points at an element that is gone.
    for (TZorElement** slot : {&state.CurrentScreen, &state.PendingScreen, &state.ElementUnderCursor,
                               &state.CursorElement, &state.FocusedText})
        if (*slot == &element) *slot = nullptr;
    if (scripts.owner == &element) scripts.owner = nullptr;
}

TZorElement* Engine::FindElement(uint32_t id) const {
    auto it = live_.find(id);
    return it == live_.end() ? nullptr : it->second;
}

}  // namespace zorvik
