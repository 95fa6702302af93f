/*
 * Parses the player's command line into PlayerOptions and supplies the help and version texts.
 * ParseOptions walks the arguments once and accepts a leading /TESTMODE, one positional game path,
 * and options written as "--name value" or "--name=value". After the walk it checks the
 * combinations: headless-only options need --headless, and --headless excludes the window options
 * and /TESTMODE. Errors come back as messages and are never printed here.
 */
#include "app/options.h"

#include <charconv>

#include "base/cp1251.h"

namespace zorvik {

namespace {

// Empty text, trailing characters and values outside [min, max] all give nothing: "007" reads as
// 7, while "-1" fails for an unsigned type.
template <class T>
std::optional<T> ParseNumber(const std::string& text, T min, T max) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) return std::nullopt;
    return value;
}

constexpr int64_t kMaxTick = INT32_MAX;

}  // namespace

std::optional<PlayerOptions> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    PlayerOptions o;
    bool headlessOnlyUsed = false, windowOptionUsed = false;
    std::string headlessOnly, windowOption;
    auto fail = [&](const std::string& message) -> std::optional<PlayerOptions> {
        error = message;
        return std::nullopt;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // /TESTMODE counts only as the first argument; anywhere else it does not start with "-",
        // so it is taken as the game path.
        if (i == 0 && UpperAscii(arg) == "/TESTMODE") {
            o.testMode = true;
            continue;
        }
        // Anything not starting with "-" is a path, and so is a lone "-", which is too short to be
        // an option.
        if (arg.size() < 2 || arg[0] != '-') {
            if (!o.gamePath.empty()) return fail("more than one game file: " + o.gamePath + " and " + arg);
            o.gamePath = arg;
            continue;
        }
        // "--name value" or "--name=value".
        std::string name = arg, value;
        bool inlineValue = false;
        // Only long options split on "=": "-h=x" keeps the whole word as its name and fails as an
        // unknown option.
        if (size_t eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        // The next argument is taken even when it starts with "-": "--input --ticks" makes
        // "--ticks" the input file.
        auto takeValue = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        auto flag = [&]() -> bool { return !inlineValue; };

        if (name == "--help" || name == "-h") {
            if (!flag()) return fail(name + " takes no value");
            o.mode = PlayerOptions::Mode::Help;
        } else if (name == "--version") {
            if (!flag()) return fail(name + " takes no value");
            o.mode = PlayerOptions::Mode::Version;
        } else if (name == "--headless") {
            if (!flag()) return fail(name + " takes no value");
            // --headless only switches from Play, so a --help or --version given earlier stays in
            // force, while a later one replaces headless.
            if (o.mode == PlayerOptions::Mode::Play) o.mode = PlayerOptions::Mode::Headless;
        } else if (name == "--window" || name == "--fullscreen") {
            if (!flag()) return fail(name + " takes no value");
            // Repeating the same window option is allowed; only mixing the two fails, and
            // windowOption keeps the name for the headless error message.
            if (windowOptionUsed && windowOption != name) return fail("--window and --fullscreen exclude each other");
            windowOptionUsed = true;
            windowOption = name;
            o.fullscreen = name == "--fullscreen";
        } else if (name == "--seed") {
            if (!takeValue()) return fail("--seed needs a number");
            auto seed = ParseNumber<uint32_t>(value, 0, UINT32_MAX);
            if (!seed) return fail("--seed needs a number from 0 to 4294967295, not \"" + value + "\"");
            o.seed = *seed;
        } else if (name == "--ticks") {
            if (!takeValue()) return fail("--ticks needs a number");
            // Zero ticks is allowed here, unlike script and screenshot ticks, which start at 1.
            auto ticks = ParseNumber<int64_t>(value, 0, kMaxTick);
            if (!ticks) return fail("--ticks needs a number from 0 to 2147483647, not \"" + value + "\"");
            o.ticks = *ticks;
            // headlessOnly keeps the last headless-only option seen, which names the culprit when
            // --headless is missing.
            headlessOnlyUsed = true;
            headlessOnly = name;
        } else if (name == "--input") {
            if (!takeValue() || value.empty()) return fail("--input needs a file");
            o.inputFile = value;
            headlessOnlyUsed = true;
            headlessOnly = name;
        } else if (name == "--screenshot") {
            if (!takeValue() || value.empty()) return fail("--screenshot needs a file");
            o.screenshot = value;
            headlessOnlyUsed = true;
            headlessOnly = name;
        } else if (name == "--screenshot-at") {
            if (!takeValue()) return fail("--screenshot-at needs TICK:FILE");
            size_t colon = value.find(':');
            // The first colon splits the value: "12:shots/a:b.png" gives tick 12 and the file
            // "shots/a:b.png"; a tick of 0 or an empty file fails.
            auto tick = colon == std::string::npos ? std::nullopt
                                                   : ParseNumber<int64_t>(value.substr(0, colon), 1, kMaxTick);
            if (!tick || colon + 1 >= value.size())
                return fail("--screenshot-at needs TICK:FILE with a tick from 1 on, not \"" + value + "\"");
            o.screenshotsAt.push_back({*tick, value.substr(colon + 1)});
            headlessOnlyUsed = true;
            headlessOnly = name;
        } else {
            return fail("unknown option " + arg);
        }
    }

    // Help and version skip the combination checks, so "--help --ticks 5" prints the help instead
    // of failing.
    if (o.mode == PlayerOptions::Mode::Help || o.mode == PlayerOptions::Mode::Version) return o;
    if (o.mode == PlayerOptions::Mode::Headless) {
        if (windowOptionUsed) return fail(windowOption + " does not go with --headless");
        if (o.testMode) return fail("/TESTMODE does not go with --headless");
        // A headless run needs an explicit game file; the search beside the program is used only
        // when playing.
        if (o.gamePath.empty()) return fail("--headless needs a game file");
    } else if (headlessOnlyUsed) {
        return fail(headlessOnly + " needs --headless");
    }
    return o;
}

std::string UsageText() {
    return "usage: zorvik [/TESTMODE] [--window | --fullscreen] [--seed N] [GAME.zorf]\n"
           "       zorvik --headless [--ticks N] [--seed N] [--input FILE] [--screenshot FILE.png]\n"
           "              [--screenshot-at T:FILE.png]... GAME.zorf\n"
           "\n"
           "Plays a game. Without GAME.zorf the game is looked for beside the program:\n"
           "PROGRAM.zorf, then the first *.zorf there, then ZorMaker.ini [Main] Path=.\n"
           "\n"
           "  /TESTMODE             always windowed (only as the first argument)\n"
           "  --window              start in a window\n"
           "  --fullscreen          start full screen\n"
           "  --seed N              the random generator's state at start\n"
           "  Alt+Enter switches between window and full screen; F12 saves a\n"
           "  screenshot into the \"screenshots\" folder beside the game.\n"
           "\n"
           "Headless runs draw offscreen, with no window and no sound, one logic tick\n"
           "per frame as fast as the machine allows:\n"
           "  --ticks N             close normally after tick N (ticks count from 1)\n"
           "  --input FILE          events, one a line: T move X Y | T down X Y | T up X Y |\n"
           "                        T key VK [alt] [ctrl] [shift] | T char CODE  (# comments);\n"
           "                        the events of tick T come right before the frame of tick T\n"
           "  --screenshot FILE     a 1024x768 PNG of the scene after the last tick\n"
           "  --screenshot-at T:FILE  a PNG of the scene after tick T (repeatable)\n"
           "\n"
           "  --help, --version\n"
           "Exit status: 0 on a normal close, 1 when the display cannot be used,\n"
           "2 for bad arguments or an unreadable input file.\n";
}

std::string VersionText() { return "zorvik 0.1\n"; }

}  // namespace zorvik
