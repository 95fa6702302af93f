// The player's command line, the headless input files, finding the game
// file, and the letterbox mapping.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/game_path.h"
#include "app/input_script.h"
#include "app/options.h"
#include "app/runs.h"
#include "media/letterbox.h"
#include "tests/base/temp_folder.h"

namespace zorvik {
namespace {

using testing::TempFolder;

// Wraps ParseOptions so a test can drop the message or capture it; the message is copied out on
// success and on failure alike, which is what lets WrongCommandLines compare it.
std::optional<PlayerOptions> Parse(std::vector<std::string> args, std::string* error = nullptr) {
    std::string message;
    auto o = ParseOptions(args, message);
    if (error) *error = message;
    return o;
}

TEST(Options, HeadlessRuns) {
    // Both spellings, "--opt value" and "--opt=value", are accepted, and a repeated
    // --screenshot-at with the same tick 3 is kept as a second entry rather than replacing the
    // first.
    auto o = Parse({"--headless", "--ticks", "150", "--seed=7", "--input", "in.txt", "--screenshot", "end.png",
                    "--screenshot-at", "3:a.png", "--screenshot-at=3:b.png", "game.zorf"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->mode, PlayerOptions::Mode::Headless);
    EXPECT_EQ(o->ticks, 150);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->inputFile, "in.txt");
    EXPECT_EQ(o->screenshot, "end.png");
    // Entries stay in command-line order: the "=" form comes second, so index 1 holds tick 3 and
    // b.png.
    ASSERT_EQ(o->screenshotsAt.size(), 2u);
    EXPECT_EQ(o->screenshotsAt[1].tick, 3);
    EXPECT_EQ(o->screenshotsAt[1].file, "b.png");
    EXPECT_EQ(o->gamePath, "game.zorf");
}

TEST(Options, PlayerRuns) {
    // "/testmode" is recognised only in this lower-case spelling: in WrongCommandLines,
    // "/TESTMODE" counts as a second game file.
    auto o = Parse({"/testmode", "--fullscreen", "g.zorf"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->mode, PlayerOptions::Mode::Play);
    EXPECT_TRUE(o->testMode);
    EXPECT_EQ(o->fullscreen, true);
    // An empty command line parses, leaving the game path empty and fullscreen off.
    auto bare = Parse({});
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->gamePath.empty());
    EXPECT_FALSE(bare->fullscreen);
    // --version takes over even though --headless lacks its game file here, so the mode check
    // comes before that requirement.
    EXPECT_EQ(Parse({"--version", "--headless"})->mode, PlayerOptions::Mode::Version);
    EXPECT_EQ(Parse({"--help"})->mode, PlayerOptions::Mode::Help);
}

TEST(Options, WrongCommandLines) {
    struct Row {
        std::vector<std::string> args;
        const char* error;
    };
    // The ranges show that --ticks is a count from 0 to the largest signed 32-bit value and --seed
    // any unsigned 32-bit value (4294967296 is one past it); screenshot ticks start at 1 and need
    // a non-empty file name.
    const Row rows[] = {
        {{"--headless"}, "--headless needs a game file"},
        {{"--headless", "--ticks", "-1", "g"}, "--ticks needs a number from 0 to 2147483647, not \"-1\""},
        {{"--headless", "--ticks", "1x", "g"}, "--ticks needs a number from 0 to 2147483647, not \"1x\""},
        {{"--headless", "--ticks"}, "--ticks needs a number"},
        {{"--headless", "--seed", "4294967296", "g"}, "--seed needs a number from 0 to 4294967295, not \"4294967296\""},
        {{"--headless", "--screenshot-at", "0:a.png", "g"},
         "--screenshot-at needs TICK:FILE with a tick from 1 on, not \"0:a.png\""},
        {{"--headless", "--screenshot-at", "5:", "g"}, "--screenshot-at needs TICK:FILE with a tick from 1 on, not \"5:\""},
        {{"--headless", "--window", "g"}, "--window does not go with --headless"},
        {{"--ticks", "5", "g"}, "--ticks needs --headless"},
        {{"--window", "--fullscreen"}, "--window and --fullscreen exclude each other"},
        {{"a.zorf", "b.zorf"}, "more than one game file: a.zorf and b.zorf"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"g", "/TESTMODE"}, "more than one game file: g and /TESTMODE"},
        {{"--headless=1", "g"}, "--headless takes no value"},
    };
    for (const Row& r : rows) {
        std::string error;
        // Each message is compared whole, so rewording a message in ParseOptions means changing
        // its row here.
        EXPECT_FALSE(Parse(r.args, &error)) << r.error;
        EXPECT_EQ(error, r.error);
    }
}

TEST(InputScript, EventsInFileOrder) {
    std::string error;
    // Whole-line and trailing "#" comments, blank lines, leading spaces and CRLF endings are
    // skipped, leaving 6 events from 8 lines. Events keep file order rather than tick order: the
    // tick-3 line stays ahead of the tick-2 line.
    auto events = ParseInputScript(
        "# a comment line\n"
        "1 move 10 -20\n"
        "\n"
        "  3 down 5 6   # trailing comment\r\n"
        "2 up 0 0\n"
        "4 key 13 alt\n"
        "4 key 65 shift ctrl alt\n"
        "5 char 233\n",
        error);
    ASSERT_TRUE(events) << error;
    ASSERT_EQ(events->size(), 6u);
    const InputEvent& move = (*events)[0];
    EXPECT_EQ(move.kind, InputEvent::Kind::Move);
    EXPECT_EQ(move.tick, 1);
    EXPECT_EQ(move.y, -20);
    EXPECT_EQ((*events)[1].tick, 3);
    EXPECT_EQ((*events)[2].kind, InputEvent::Kind::Up);
    EXPECT_TRUE((*events)[3].alt && !(*events)[3].ctrl && !(*events)[3].shift);
    EXPECT_TRUE((*events)[4].alt && (*events)[4].ctrl && (*events)[4].shift);
    EXPECT_EQ((*events)[5].kind, InputEvent::Kind::Char);
    EXPECT_EQ((*events)[5].code, 233);
}

TEST(InputScript, WrongLinesAreNamed) {
    struct Row {
        const char* text;
        const char* error;
    };
    const Row rows[] = {
        {"0 move 1 2\n", "line 1: the tick must be a number from 1 on, not \"0\""},
        {"\n\nx move 1 2\n", "line 3: the tick must be a number from 1 on, not \"x\""},
        {"1\n", "line 1: an event is missing after the tick"},
        {"1 move 1\n", "line 1: move needs two whole numbers X Y"},
        {"1 down 1 2 3\n", "line 1: down needs two whole numbers X Y"},
        {"1 up 1.5 2\n", "line 1: up needs two whole numbers X Y"},
        {"1 key\n", "line 1: key needs a virtual-key code from 0 to 255"},
        {"1 key 300\n", "line 1: key needs a virtual-key code from 0 to 255"},
        {"1 key 13 meta\n", "line 1: unknown modifier \"meta\" (alt, ctrl, shift)"},
        {"1 key 13 alt alt\n", "line 1: \"alt\" given twice"},
        {"1 char 256\n", "line 1: char needs one character code from 0 to 255 (code page 1251)"},
        {"1 click 1 2\n", "line 1: unknown event \"click\" (move, down, up, key, char)"},
    };
    for (const Row& r : rows) {
        std::string error;
        EXPECT_FALSE(ParseInputScript(r.text, error)) << r.text;
        EXPECT_EQ(error, r.error);
    }
}

// Creates the parent folders first, because the tests below place files in folders that do not
// exist yet.
void Touch(const std::filesystem::path& p, const std::string& text = "") {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

TEST(GamePath, BesideTheProgramThenAnyGameThenTheIniFile) {
    TempFolder f;
    const std::filesystem::path bin = f.Path() / "bin";
    // The last four characters go, whatever they are.
    Touch(bin / "zo.zorf");
    EXPECT_EQ(FindGameFile((bin / "zorvik").string()), (bin / "zo.zorf").string());
    Touch(bin / "player.zorf");
    EXPECT_EQ(FindGameFile((bin / "player.exe").string()), (bin / "player.zorf").string());

    std::filesystem::remove(bin / "zo.zorf");
    std::filesystem::remove(bin / "player.zorf");
    Touch(bin / "b.ZORF");
    Touch(bin / "a.zorf");
    // With neither name-matched file left, a.zorf is returned ahead of b.ZORF, although b.ZORF was
    // created first.
    EXPECT_EQ(FindGameFile((bin / "zorvik").string()), (bin / "a.zorf").string());

    std::filesystem::remove(bin / "a.zorf");
    std::filesystem::remove(bin / "b.ZORF");
    // With no game file in the folder and no ini file, the result is an empty string.
    EXPECT_EQ(FindGameFile((bin / "zorvik").string()), "");
    // The ini's Path is resolved against the program's folder, with backslashes as separators:
    // ..\games\quest.zorf from bin gives <temp>/games/quest.zorf, and that file need not exist.
    Touch(bin / "ZorMaker.ini", "[Main]\r\nPath=..\\games\\quest.zorf\r\n");
    EXPECT_EQ(FindGameFile((bin / "zorvik").string()), (f.Path() / "games" / "quest.zorf").string());
    Touch(bin / "ZorMaker.ini", "[Main]\r\nPath=/opt/quest.zorf\r\n");
    // An absolute Path is returned as written.
    EXPECT_EQ(FindGameFile((bin / "zorvik").string()), "/opt/quest.zorf");
}

TEST(Screenshots, NumberedFilesInAFolderMadeOnDemand) {
    TempFolder f;
    const std::filesystem::path folder = f.Path() / "game" / "screenshots";
    // The folder does not exist yet and the first number is 0001. Later calls take the lowest free
    // number, so the gap 0002 is filled before going past 0003.
    EXPECT_EQ(NextScreenshotPath(folder.string()), (folder / "screenshot-0001.png").string());
    Touch(folder / "screenshot-0001.png");
    Touch(folder / "screenshot-0003.png");
    EXPECT_EQ(NextScreenshotPath(folder.string()), (folder / "screenshot-0002.png").string());
    Touch(f.Path() / "file");
    // A path that is a regular file, not a folder, yields an empty string.
    EXPECT_EQ(NextScreenshotPath((f.Path() / "file").string()), "");
}

TEST(Letterbox, SceneScaledIntoAnyWindowKeepingItsShape) {
    struct Row {
        int width, height;
        ViewRect view;
    };
    // The 1024 x 768 scene keeps its 4:3 shape. For 1920 x 1080 the height limits the scale to
    // 1080/768 = 1.40625, giving a width of 1440 and bars of (1920 - 1440)/2 = 240. For 1024 x
    // 1000 the width limits it, giving y = (1000 - 768)/2 = 116. A smaller window scales the scene
    // down.
    const Row rows[] = {
        {1024, 768, {0, 0, 1024, 768}},
        {1920, 1080, {240, 0, 1440, 1080}},
        {1024, 1000, {0, 116, 1024, 768}},
        {512, 384, {0, 0, 512, 384}},
    };
    for (const Row& r : rows) {
        ViewRect v = Letterbox(r.width, r.height);
        EXPECT_EQ(v.x, r.view.x) << r.width << "x" << r.height;
        EXPECT_EQ(v.y, r.view.y) << r.width << "x" << r.height;
        EXPECT_EQ(v.width, r.view.width) << r.width << "x" << r.height;
        EXPECT_EQ(v.height, r.view.height) << r.width << "x" << r.height;
    }
    // SceneFromWindow inverts the mapping and rounds down: (1679.9 - 240)/1.40625 = 1023.9 gives
    // 1023, and (960 - 240)/1.40625 = 512.
    int x, y;
    const ViewRect wide = Letterbox(1920, 1080);
    SceneFromWindow(wide, 240, 0, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    SceneFromWindow(wide, 1679.9, 1079.9, x, y);
    EXPECT_EQ(x, 1023);
    EXPECT_EQ(y, 767);
    SceneFromWindow(wide, 960, 540, x, y);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 384);
    // A point over a bar maps outside the scene rather than being clamped: (100 - 240)/1.40625 is
    // about -99.6.
    SceneFromWindow(wide, 100, 540, x, y);  // over the left bar
    EXPECT_LT(x, 0);
}

}  // namespace
}  // namespace zorvik
