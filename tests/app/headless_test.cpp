// End-to-end: the player run headless on small games, with input files and
// screenshots. Scripts leave what they saw in the game's settings file.
#include <gtest/gtest.h>

#include "app_fixtures.h"
#include "tests/media/media_fixtures.h"

namespace zorvik {
namespace {

using test::Element;
using test::RunPlayer;

// A game in a fresh folder: the root (settings in "set.ini") and one screen.
struct HeadlessGame {
    test::TempFolder folder;

    void Write(std::initializer_list<std::pair<std::string, test::PropValue>> root,
               std::initializer_list<std::pair<std::string, test::PropValue>> screen,
               std::vector<GameNode> children = {}) {
        GameNode db = Element("TZorDB", root);
        const TZorClass& cls = *FindClass("TZorDB");
        db.values[size_t(cls.IndexOf("InitScreen"))].i = 1;
        db.values[size_t(cls.IndexOf("IniFile"))].s = "set.ini";
        GameNode room = Element("TZorScreen", screen, std::move(children));
        room.values[size_t(FindClass("TZorScreen")->IndexOf("Key"))].i = 1;
        room.values[size_t(FindClass("TZorScreen")->IndexOf("Id"))].s = "ROOM";
        db.children.push_back(room);
        test::WriteText(folder.Path() / "game.zorf", WriteGameFile(db));
    }
    void File(const std::string& name, const std::string& bytes) { test::WriteText(folder.Path() / name, bytes); }
    test::PlayerRun Run(const std::string& args) { return RunPlayer(args, folder.Path()); }
    std::string Setting(const std::string& key) {
        IniTable ini = IniTable::FromFile((folder.Path() / "set.ini").string());
        return ini.ReadString("Log", key, "(none)");
    }
    Bitmap Shot(const std::string& name) { return test::ReadPng(folder.Path() / name); }
};

// Appends `what` to the value of `key` in the log.
std::string Append(const std::string& key, const std::string& what) {
    return "SetIni('Log', '" + key + "', GetIni('Log', '" + key + "', '') + " + what + ");";
}
const std::string kCountTicks = "SetIni('Log', 'N', IntToStr(StrToInt(GetIni('Log', 'N', '0')) + 1));";

uint32_t Rgb(const Bitmap& b, int x, int y) { return b.At(x, y) & 0xFFFFFF; }

TEST(Headless, ExitStatusAndMessages) {
    HeadlessGame g;
    g.Write({}, {});
    g.File("bad.txt", "# events\n1 move 1 2\n2 jump 3 4\n");
    struct Row {
        std::string args;
        int status;
        std::string message;  // in standard error
    };
    const Row rows[] = {
        {"--headless --ticks 5 game.zorf", 0, ""},
        {"--headless --ticks 0 game.zorf", 0, ""},
        {"--headless", 2, "zorvik: --headless needs a game file"},
        {"--headless --ticks x game.zorf", 2, "--ticks needs a number"},
        {"--headless --ticks 5 missing.zorf", 2, "zorvik: missing.zorf: no such game file"},
        {"--headless --input none.txt game.zorf", 2, "zorvik: none.txt: cannot read the input file"},
        {"--headless --input bad.txt game.zorf", 2,
         "zorvik: bad.txt: line 3: unknown event \"jump\" (move, down, up, key, char)"},
        {"--headless --ticks 5 --screenshot-at 9:late.png game.zorf", 0,
         "zorvik: late.png not written: the game closed after tick 5, before tick 9"},
        {"--headless --ticks 5 --screenshot nofolder/x.png game.zorf", 1,
         "zorvik: nofolder/x.png: cannot write the screenshot"},
    };
    for (const Row& r : rows) {
        test::PlayerRun run = g.Run(r.args);
        EXPECT_EQ(run.status, r.status) << r.args << "\n" << run.err;
        EXPECT_NE(run.err.find(r.message), std::string::npos) << r.args << "\n" << run.err;
        if (r.message.empty()) {
            EXPECT_EQ(run.err, "") << r.args;
        }
    }
    EXPECT_EQ(g.Run("--version").out.rfind("zorvik ", 0), 0u);
}

// The intro lasts 102 ticks without logos; the game's ticks then count up
// to the last one, and the exit script runs after it.
TEST(Headless, TicksAndTheExitScript) {
    HeadlessGame g;
    g.Write({{"exInit", Append("Init", "'x'")}, {"exExit", "SetIni('Log', 'Exit', GetIni('Log', 'N', '0'));"}},
            {{"exProcess", kCountTicks}});
    test::PlayerRun run = g.Run("--headless --ticks 150 game.zorf");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(g.Setting("Init"), "x");
    EXPECT_EQ(g.Setting("N"), "48");
    EXPECT_EQ(g.Setting("Exit"), "48");
}

TEST(Headless, AnExitRequestClosesAfterItsTick) {
    HeadlessGame g;
    g.Write({{"exExit", "SetIni('Log', 'Exit', GetIni('Log', 'N', '0'));"}},
            {{"exProcess", kCountTicks + " IF StrToInt(GetIni('Log', 'N', '0')) = 3 THEN ExitGame;"}});
    test::PlayerRun run = g.Run("--headless --ticks 1000 game.zorf");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(g.Setting("Exit"), "3");
}

// Events of tick T arrive before the frame of tick T, in file order.
TEST(Headless, InputEventsReachTheGameBeforeTheirTick) {
    HeadlessGame g;
    const std::string tick = "'@' + GetIni('Log', 'N', '0') + ';'";
    g.Write({{"exMouseMove", Append("Move", "IntToStr(MSX) + ',' + IntToStr(MSY) + " + tick)},
             {"exMouseDown", Append("Down", "IntToStr(MSX) + " + tick)},
             {"exKeyDown", Append("Key", "IntToStr(KEYDOWNED) + ':' + ZORDB.ROOM.NAME.TEXT + " + tick)}},
            {{"exProcess", kCountTicks}, {"exShow", "SetFocus(ZORDB.ROOM.NAME);"}},
            {Element("TZorShape", {{"Id", std::string("BTN")},
                                   {"rX", 100.0},
                                   {"rY", 100.0},
                                   {"SizeX", 4},
                                   {"SizeY", 4},
                                   {"exMouseDown", Append("Button", "IntToStr(MSX) + " + tick)}}),
             Element("TZorText", {{"Id", std::string("NAME")}})});
    g.File("input.txt",
           "110 move 5 6\n"
           "110 move -7 8  # off the scene is fine\n"
           "120 down 98 101\n"
           "120 up 98 101\n"
           "125 char 104\n"
           "125 char 105\n"
           "125 char 8\n"
           "125 char 9\n"
           "125 char 111\n"
           "126 key 65 shift\n"
           "500 key 66\n");
    test::PlayerRun run = g.Run("--headless --ticks 130 --input input.txt game.zorf");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(g.Setting("Move").substr(0, 16), "5,6@7;-7,8@7;98,");
    // The click 2 pixels beside the button found it with the probe at (100, 101).
    EXPECT_EQ(g.Setting("Button"), "100@17;");
    // The root's script runs before the pointer goes back to the click itself.
    EXPECT_EQ(g.Setting("Down"), "100@17;");
    EXPECT_EQ(g.Setting("Key"), "65:ho@23;");
}

TEST(Headless, AltEnterStoresTheWindowWish) {
    HeadlessGame g;
    g.File("set.ini", "[Def]\r\nFS=1\r\n");
    g.Write({}, {});
    g.File("input.txt", "105 key 13 ctrl alt\n");
    ASSERT_EQ(g.Run("--headless --ticks 110 --input input.txt game.zorf").status, 0);
    EXPECT_NE(test::ReadText(g.folder.Path() / "set.ini").find("FS=1"), std::string::npos);
    g.File("input.txt", "105 key 13 alt\n");
    ASSERT_EQ(g.Run("--headless --ticks 110 --input input.txt game.zorf").status, 0);
    EXPECT_NE(test::ReadText(g.folder.Path() / "set.ini").find("FS=0"), std::string::npos);
}

// A 64 × 64 red logo with a blue top-left corner fades in over 18 ticks on a
// blue background; a click after its tick 18 starts the fade-out at once.
TEST(Headless, ScreenshotsOfTheIntro) {
    HeadlessGame g;
    Bitmap logo(64, 64, 0xFFFF0000);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) logo.At(x, y) = 0xFF0000FF;
    g.File("logos/logo1.jpg", test::JpegBytes(logo));
    g.Write({}, {});
    g.File("input.txt", "40 down 1 1\n");
    test::PlayerRun run = g.Run(
        "--headless --ticks 45 --input input.txt --screenshot-at 10:a.png --screenshot-at 30:b.png "
        "--screenshot-at 45:c.png --screenshot end.png game.zorf");
    ASSERT_EQ(run.status, 0) << run.err;
    const Bitmap a = g.Shot("a.png"), b = g.Shot("b.png"), c = g.Shot("c.png");
    ASSERT_EQ(a.width, 1024);
    ASSERT_EQ(a.height, 768);
    auto mix = [](int alpha) { return uint32_t(255 * alpha / 255) << 16 | uint32_t(255 * (255 - alpha) / 255); };
    EXPECT_TRUE(test::Near(Rgb(b, 5, 5), 0x0000FF, 4));
    EXPECT_TRUE(test::Near(Rgb(b, 512, 384), 0xFF0000, 4));  // logo tick 29: opaque
    EXPECT_TRUE(test::Near(Rgb(a, 512, 384), mix(9 * 15), 4));   // logo tick 9
    EXPECT_TRUE(test::Near(Rgb(c, 512, 384), mix(11 * 15), 4));  // logo tick 89 after the jump to 83
    EXPECT_EQ(test::ReadText(g.folder.Path() / "end.png"), test::ReadText(g.folder.Path() / "c.png"));
}

// Stars take random colours from the seeded generator: the same seed gives
// the same pictures, another seed other ones.
TEST(Headless, TheSeedMakesRunsRepeat) {
    HeadlessGame g;
    test::BmpSpec particle;
    particle.width = particle.height = 8;
    particle.picture = Bitmap(8, 8, 0xFFFFFFFF);
    g.File("particles.bmp", test::BmpBytes(particle));
    g.Write({}, {{"exShow", "AddStar(0, 500, 400, 3, 0, 0, 0, 0);"}});
    for (auto [seed, file] : {std::pair{"1", "a.png"}, std::pair{"1", "b.png"}, std::pair{"2", "c.png"}})
        ASSERT_EQ(g.Run(std::string("--headless --ticks 105 --seed ") + seed + " --screenshot " + file + " game.zorf")
                      .status,
                  0);
    const std::string first = test::ReadText(g.folder.Path() / "a.png");
    EXPECT_EQ(first, test::ReadText(g.folder.Path() / "b.png"));
    EXPECT_NE(first, test::ReadText(g.folder.Path() / "c.png"));
    const Bitmap shot = g.Shot("a.png");
    EXPECT_NE(Rgb(shot, 500, 400), 0u);  // the star, 24 pixels wide about its centre
    EXPECT_EQ(Rgb(shot, 500, 420), 0u);
}

// The mode switch drops every texture; the pictures load again and draw.
TEST(Headless, PicturesDrawAgainAfterAModeSwitch) {
    HeadlessGame g;
    test::BmpSpec particle;
    particle.width = particle.height = 8;
    particle.picture = Bitmap(8, 8, 0xFFFFFFFF);
    g.File("particles.bmp", test::BmpBytes(particle));
    g.Write({}, {{"exShow", "AddStar(0, 500, 400, 3, 0, 0, 0, 0, 0, '$FFFFFF');"}});
    g.File("input.txt", "104 key 13 alt\n106 key 13 alt\n");
    ASSERT_EQ(g.Run("--headless --ticks 106 --input input.txt --screenshot-at 105:a.png --screenshot b.png game.zorf")
                  .status,
              0);
    EXPECT_EQ(Rgb(g.Shot("a.png"), 500, 400), 0xFFFFFFu);
    EXPECT_EQ(Rgb(g.Shot("b.png"), 500, 400), 0xFFFFFFu);
}

// A display without OpenGL: the player says so and stops before the game runs.
TEST(Headless, NoUsableDisplay) {
    HeadlessGame g;
    g.Write({{"exExit", "SetIni('Log', 'Exit', 'ran');"}}, {});
    test::PlayerRun run = RunPlayer("--window game.zorf", g.folder.Path(), "SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("zorvik: Failed initializing Asphyre device!"), std::string::npos) << run.err;
    EXPECT_EQ(g.Setting("Exit"), "(none)");
}

// No display server at all: SDL would fall back on its invisible offscreen
// driver, so the windowed player refuses to run unseen.
TEST(Headless, WindowedWithoutDisplay) {
    HeadlessGame g;
    g.Write({}, {});
    test::PlayerRun run = RunPlayer("--window game.zorf", g.folder.Path(),
                                    "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no display to show a window on"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace zorvik
