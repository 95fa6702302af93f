// zorvik: the player.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_path.h"
#include "app/options.h"
#include "app/runs.h"

int main(int argc, char** argv) {
    // Skips argv[0] when there is one, so ParseOptions sees only the user's arguments.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string error;
    std::optional<zorvik::PlayerOptions> options = zorvik::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "zorvik: %s\nTry \"zorvik --help\".\n", error.c_str());
        return 2;
    }
    switch (options->mode) {
        case zorvik::PlayerOptions::Mode::Help:
            std::fputs(zorvik::UsageText().c_str(), stdout);
            return 0;
        case zorvik::PlayerOptions::Mode::Version:
            std::fputs(zorvik::VersionText().c_str(), stdout);
            return 0;
        case zorvik::PlayerOptions::Mode::Headless:
            return zorvik::RunHeadless(*options);
        case zorvik::PlayerOptions::Mode::Play:
            break;
    }
    std::error_code ec;
    // Only Play mode checks the path here; an empty path is left to be found beside the program,
    // and headless runs check their own path.
    if (!options->gamePath.empty() && !std::filesystem::is_regular_file(options->gamePath, ec)) {
        std::fprintf(stderr, "zorvik: %s: no such game file\n", options->gamePath.c_str());
        return 2;
    }
    return zorvik::RunPlayer(*options, zorvik::ProgramPath(argc > 0 ? argv[0] : nullptr));
}
