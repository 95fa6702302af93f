// The engine object: everything that is engine-wide lives here, so that a test
// can create a fresh engine and nothing leaks between runs. It owns the root of
// the element tree, the engine state shared by the shell, the input router, the
// elements and the script library, the registry of live elements, the script
// pool's bookkeeping, the random generator, the file resolver, and the
// resources shared by the elements: the resource archive, its fonts and the
// image registry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/files.h"
#include "base/random.h"
#include "media/archive.h"
#include "media/font.h"
#include "media/image_registry.h"

namespace zorvik {

class TAsphyreCanvas;
class TZorDB;
class TZorElement;
class TVarList;

struct EngineState {
    TZorElement* CurrentScreen = nullptr;
    TZorElement* PendingScreen = nullptr;
    bool ScreenChangePending = false;
    bool LoadReady = false;
    bool GameLoading = false;
    TZorElement* ElementUnderCursor = nullptr;
    TZorElement* CursorElement = nullptr;
    int32_t MSX = 0;
    int32_t MSY = 0;
    int32_t MSDX = 0;
    int32_t MSDY = 0;
    bool MouseDown = false;
    int32_t KeyDowned = 0;
    TZorElement* FocusedText = nullptr;
    bool ExitRequested = false;
    bool WantFullscreen = false;
    int32_t SoundVolume = 100;
    int32_t MusicVolume = 50;
    std::string GameDir;
    int32_t ImagesToLoad = 0;
    int32_t ImagesLoaded = 0;
};

// What the shell lends the scene. Hooks left unset do nothing (tools, tests).
struct ShellHooks {
    // Renders one frame of the running game, cleared to black first; presents it when asked.
    std::function<void(bool present)> renderFrame;
    // Restarts the frame timer's time measurement, so that time spent in a long
    // operation produces no catch-up ticks.
    std::function<void()> restartTimer;
    // Starts fading out all music.
    std::function<void()> fadeOutMusic;
};

// What the interpreter pool offers the scene: ten instances, each of which
// prepares script sources and runs prepared text for an owner element.
class ScriptBackend {
public:
    static constexpr int kInstances = 10;
    virtual ~ScriptBackend() = default;
    virtual std::string Prepare(int instance, const std::string& source) = 0;
    // Runs prepared text with `owner` as the script owner; errors stay inside.
    virtual void Run(int instance, TZorElement& owner, const std::string& prepared) = 0;
    virtual TVarList& Variables(int instance) = 0;
    // A run of `element`'s script was refused because every instance is busy.
    virtual void ReportRefusedRun(TZorElement& element, const std::string& eventName) = 0;
};

// The nesting bookkeeping of script runs. Depth starts at 1; a run at depth d
// uses instance d - 1. Without a backend, sources are kept as their own
// prepared form and nothing runs.
struct ScriptPool {
    int depth = 1;
    TZorElement* owner = nullptr;
    std::string eventName;
    ScriptBackend* backend = nullptr;

    int CurrentInstance() const { return depth - 1; }
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    TZorDB& DB() { return *db_; }

    EngineState state;
    ShellHooks hooks;
    // The canvas elements draw on, lent by the shell; none in tools and tests.
    // With a canvas, a loaded game also gets the shared particle picture.
    TAsphyreCanvas* canvas = nullptr;
    ScriptPool scripts;
    RandomGenerator random;
    FileResolver files;
    // The one resource archive, named by the root's FileFonts; pictures,
    // fonts and sounds that are no loose files come from it.
    TASDb archive;
    TAsphyreFonts fonts;
    ImageRegistry& Images() { return *images_; }

    // Live elements by id. Ids start at 1 and are never reused while the engine lives.
    uint32_t RegisterElement(TZorElement& element);
    void UnregisterElement(TZorElement& element);
    TZorElement* FindElement(uint32_t id) const;

private:
    class RegistryHost;

    std::unique_ptr<ImageHost> imageHost_;
    std::unique_ptr<ImageRegistry> images_;
    std::unordered_map<uint32_t, TZorElement*> live_;
    uint32_t nextId_ = 1;
    std::unique_ptr<TZorDB> db_;
};

}  // namespace zorvik
