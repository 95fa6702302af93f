// The player's command line.
//
//   zorvik [/TESTMODE] [--window | --fullscreen] [--seed N] [GAME.zorf]
//   zorvik --headless [--ticks N] [--seed N] [--input FILE] [--screenshot FILE.png]
//          [--screenshot-at T:FILE.png]... GAME.zorf
//   zorvik --help | --version
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvik {

struct ScreenshotAt {
    int64_t tick = 0;
    std::string file;
};

struct PlayerOptions {
    enum class Mode { Play, Headless, Help, Version };
    Mode mode = Mode::Play;
    // "/TESTMODE" as the first argument (any letter case): always windowed.
    bool testMode = false;
    // --window or --fullscreen: the mode to start in, whatever the settings wish.
    std::optional<bool> fullscreen;
    std::optional<uint32_t> seed;
    // Empty: the game is looked for beside the program.
    std::string gamePath;

    // Headless runs only.
    std::optional<int64_t> ticks;
    std::string inputFile;
    std::string screenshot;
    std::vector<ScreenshotAt> screenshotsAt;
};

// Nothing, with `error` set, when the arguments (without the program name) are wrong.
std::optional<PlayerOptions> ParseOptions(const std::vector<std::string>& args, std::string& error);

std::string UsageText();
std::string VersionText();

}  // namespace zorvik
