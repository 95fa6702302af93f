#include "scene/engine.h"

#include "scene/db.h"

namespace zorvik {

Engine::Engine() : random(ClockSeed()) { db_ = std::make_unique<TZorDB>(*this); }

Engine::~Engine() { db_.reset(); }

uint32_t Engine::RegisterElement(TZorElement& element) {
    uint32_t id = nextId_++;
    live_.emplace(id, &element);
    return id;
}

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
