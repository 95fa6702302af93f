// Feeds arbitrary bytes to both game-file readers: the player's tolerant one,
// which builds a live tree through every property setter, and the tools'
// strict parser, whose output must write back without trouble.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "scene/db.h"
#include "scene/engine.h"
#include "scene/gamefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // File-name properties open and create files: keep them in a folder of our own.
    static const std::string folder = [] {
        auto dir = std::filesystem::temp_directory_path() / "zorvik-fuzz-gamefile";
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    zorvik::Engine engine;
    engine.DB().SetGameDir(folder);
    engine.DB().LoadFromData(bytes);

    std::string error;
    if (auto tree = zorvik::ParseGameFile(bytes, error)) {
        std::string written = zorvik::WriteGameFile(*tree);
        std::string again;
        zorvik::ParseGameFile(written, again);
    }
    return 0;
}
