// zorvik: the player. This first version loads a game file and reports its
// element tree; the window, the renderer and the main loop build on it.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "scene/db.h"
#include "scene/engine.h"

namespace {

size_t CountElements(zorvik::TZorElement& e) {
    size_t n = 1;
    for (size_t i = 0; i < e.ChildCount(); ++i) n += CountElements(e.Child(i));
    return n;
}

void PrintUsage() {
    std::printf(
        "usage: zorvik GAME.zorf\n"
        "Loads the game file and reports its element tree.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage();
        return argc == 2 ? 0 : 2;
    }
    std::string path = argv[1];
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        std::fprintf(stderr, "zorvik: %s: no such game file\n", path.c_str());
        return 1;
    }
    zorvik::Engine engine;
    zorvik::TZorDB& db = engine.DB();
    db.SetGamePath(path);
    db.LoadGame();
    std::printf("%s: %zu elements, %zu screens and animations at the top\n", path.c_str(), CountElements(db),
                db.ChildCount());
    return 0;
}
