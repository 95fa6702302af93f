// Small games for shell tests: element trees written as game files, the
// shell run in-process with a recording window, and the player run as a
// program for end-to-end headless runs.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/shell.h"
#include "base/files.h"
#include "media/picture.h"
#include "scene/classes.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/gamefile.h"
#include "scriptlib/pool.h"
#include "tests/base/temp_folder.h"

namespace zorvik::test {

using testing::TempFolder;
using PropValue = std::variant<int32_t, double, std::string>;

// An element of a game file: its class, the properties that differ from the
// class's initial values, and its children.
inline GameNode Element(const std::string& className, std::initializer_list<std::pair<std::string, PropValue>> props,
                        std::vector<GameNode> children = {}) {
    GameNode node;
    node.className = className;
    const TZorClass& cls = *FindClass(className);
    node.values = DefaultValues(cls);
    for (const auto& [name, value] : props) {
        const int index = cls.IndexOf(name);
        EXPECT_GE(index, 0) << className << "." << name;
        if (index < 0) continue;
        RawValue& raw = node.values[size_t(index)];
        if (const auto* i = std::get_if<int32_t>(&value)) raw.i = *i;
        if (const auto* r = std::get_if<double>(&value)) raw.r = *r;
        if (const auto* s = std::get_if<std::string>(&value)) raw.s = *s;
    }
    node.children = std::move(children);
    return node;
}

inline void WriteText(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadText(const std::filesystem::path& path) {
    return ReadWholeFile(path.string()).value_or("");
}

// --- the shell in-process ------------------------------------------------------------

class RecordingWindow : public ShellWindow {
public:
    void ApplyMode(bool windowed) override { modes.push_back(windowed); }
    void SetCaption(const std::string& utf8) override { caption = utf8; }
    void Present() override { ++presents; }
    std::vector<bool> modes;
    std::string caption;
    int presents = 0;
};

class ManualTimer : public TimerControl {
public:
    bool Enabled() const override { return enabled; }
    void SetEnabled(bool e) override { enabled = e; }
    void Restart() override { ++restarts; }
    bool enabled = false;
    int restarts = 0;
};

// What the scripts of a game noted with the test function Note(text), each
// prefixed with the tick it happened in (0 before the first tick).
inline std::vector<std::string>& Notes() {
    static std::vector<std::string> notes;
    return notes;
}
inline int64_t& CurrentTick() {
    static int64_t tick = 0;
    return tick;
}
inline bool NoteFunction(TPasCalc&, TVarList& args, TVar&) {
    std::string text;
    for (const TVar& arg : args) text += arg.Value.ToText().value_or("?");
    Notes().push_back(std::to_string(CurrentTick()) + " " + text);
    return true;
}

// A game run by the shell in this process, without a canvas.
struct ShellRun {
    TempFolder folder;
    Engine engine;
    InterpreterPool pool{engine};
    RecordingWindow window;
    ManualTimer timer;
    std::unique_ptr<Shell> shell;

    explicit ShellRun(ShellOptions options = {}) {
        for (int i = 0; i < ScriptBackend::kInstances; ++i) pool.Instance(i).RegisterFunction("Note", &NoteFunction);
        Notes().clear();
        CurrentTick() = 0;
        engine.random.Seed(1);
        shell = std::make_unique<Shell>(engine, timer, window, nullptr, options);
    }
    std::string Game(const GameNode& root) {
        const std::string path = (folder.Path() / "game.zorf").string();
        WriteText(path, WriteGameFile(root));
        return path;
    }
    void Start(const GameNode& root) { shell->Start(Game(root)); }
    // Frames of one tick each, as a headless run has them.
    void Ticks(int count) {
        for (int i = 0; i < count && !shell->CloseRequested(); ++i) {
            ++CurrentTick();
            shell->TimerTimer([&] { shell->Tick(); });
        }
    }
    // Runs the intro (no logos: 102 ticks) to its end.
    void SkipIntro() {
        while (shell->LogoIndex() >= 0) Ticks(1);
    }
    EngineState& State() { return engine.state; }
    TZorElement& ById(const std::string& id) {
        TZorElement* found = Find(engine.DB(), id);
        EXPECT_TRUE(found) << id;
        return *found;
    }

private:
    static TZorElement* Find(TZorElement& e, const std::string& id) {
        if (e.Id == id) return &e;
        for (size_t i = 0; i < e.ChildCount(); ++i)
            if (TZorElement* found = Find(e.Child(i), id)) return found;
        return nullptr;
    }
};

// --- the player as a program --------------------------------------------------------

struct PlayerRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `zorvik ARGS` from `folder`; `args` goes to the shell as it is.
// Mesa's software GL (22.3) loses 112 bytes when a context that has drawn is
// destroyed, so leak checks stay off in the player's process; the shell and
// the renderer are leak-checked in-process by the other tests.
// `environment` ("NAME=value ...") is set for the player only.
inline PlayerRun RunPlayer(const std::string& args, const std::filesystem::path& folder,
                           const std::string& environment = "") {
    const std::string command = "cd '" + folder.string() + "' && " + environment + " ASAN_OPTIONS=detect_leaks=0 " +
                                std::string(ZORVIK_PLAYER_PATH) + " " + args +
                                " >'" + (folder / "stdout").string() + "' 2>'" + (folder / "stderr").string() + "'";
    const int raw = std::system(command.c_str());
    PlayerRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadText(folder / "stdout");
    run.err = ReadText(folder / "stderr");
    return run;
}

// Channels of 0xRRGGBB values within `tolerance` of each other.
inline ::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift : {16, 8, 0}) {
        const int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

// A screenshot as A8R8G8B8 pixels, or an empty bitmap.
inline Bitmap ReadPng(const std::filesystem::path& path) {
    std::optional<std::string> bytes = ReadWholeFile(path.string());
    std::optional<Bitmap> bitmap = bytes ? DecodePng(*bytes) : std::nullopt;
    return bitmap.value_or(Bitmap());
}

}  // namespace zorvik::test
