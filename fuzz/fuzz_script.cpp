// Compiles and runs arbitrary script text under a step budget in a real
// engine with the whole function library, and evaluates it as an expression too.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "scene/classes.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/gamefile.h"
#include "scriptlib/pool.h"
#include "script/tokens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Scripts may write and delete files of the game's folder: give them one of their own.
    static const std::string folder = [] {
        auto dir = std::filesystem::temp_directory_path() / "zorvik-fuzz-script";
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    // The error log would grow without end over millions of runs.
    static int runs = 0;
    if (++runs % 1000 == 0) std::filesystem::remove(std::filesystem::path(folder) / "zorvik.err");

    std::string_view source(reinterpret_cast<const char*>(data), size);
    zorvik::Engine engine;
    zorvik::InterpreterPool pool(engine);
    engine.random.Seed(1);
    zorvik::TZorDB& db = engine.DB();
    db.SetGameDir(folder);
    zorvik::TZorElement* screen = zorvik::CreateChild(db, "TZorScreen");
    screen->Id = "ROOM";
    zorvik::TZorElement* text = zorvik::CreateChild(*screen, "TZorText");
    text->Id = "T";
    engine.scripts.owner = text;

    zorvik::TPasCalc& calc = pool.Instance(1);
    calc.SetStepBudget(2000);
    std::string main = calc.Prepare(source);
    calc.Run(main);
    zorvik::TVar result;
    calc.Evaluate(zorvik::Compile(source), result);
    return 0;
}
