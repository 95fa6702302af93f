// Plays the demo game through, headless, from a copy of the built demo: the
// logos, the menu, the settings, the loading screen, the room with its
// pop-up, every hidden object, the name field and the way out. Screenshots at
// checkpoints are checked at sample pixels; the game must log no script error.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/app/app_fixtures.h"

namespace zorvik::test {
namespace {

namespace fs = std::filesystem;

// The demo has two logos, so the intro is three phases of 100 ticks and the
// menu is current from tick 305. Coordinates are screen pixels.
const char* const kPlaythrough = R"(# menu: hover Play, open the settings
310 move 512 312
320 move 512 402
322 down 512 402
323 up 512 402
# settings: sound 80 -> 60, music 50 -> 60, full screen on, back
340 move 492 272
341 down 492 272
342 up 492 272
350 down 492 272
351 up 492 272
360 move 882 362
361 down 882 362
362 up 882 362
370 move 492 440
371 down 492 440
372 up 492 440
390 move 512 532
391 down 512 532
392 up 512 532
# Play: the loading screen, then the room with its pop-up open
400 move 512 312
401 down 512 312
402 up 512 312
# the key, clicked while the modal pop-up is open: nothing happens
425 move 200 637
426 down 200 637
427 up 200 637
# close the pop-up, ask for a hint
435 move 738 268
436 down 738 268
437 up 738 268
440 move 916 24
441 down 916 24
442 up 916 24
# the transparent hole in the key's bow is not the key
450 move 151 646
451 down 151 646
452 up 151 646
# key, gem, cup, coin, feather; the last one ends the room
455 move 200 637
456 down 200 637
457 up 200 637
460 move 476 440
461 down 476 440
462 up 476 440
465 move 778 264
466 down 778 264
467 up 778 264
470 move 902 672
471 down 902 672
472 up 902 672
475 move 600 690
476 down 600 690
477 up 600 690
# the end screen: type "Anx", backspace, "n", a tab (ignored), Enter
495 char 65
496 char 110
497 char 120
498 char 8
499 char 110
500 char 9
505 key 13
# back to the menu, then Exit
514 move 512 592
515 down 512 592
516 up 512 592
540 move 512 492
541 down 512 492
542 up 512 492
)";

uint32_t Rgb(const Bitmap& b, int x, int y) { return b.At(x, y) & 0xFFFFFF; }

// Pixels of a rectangle [x0, x1) x [y0, y1) whose red, green and blue pass.
int Count(const Bitmap& b, int x0, int y0, int x1, int y1, const std::function<bool(int, int, int)>& pass) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = b.At(x, y);
            n += pass(int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)) ? 1 : 0;
        }
    return n;
}

bool SameRegion(const Bitmap& a, const Bitmap& b, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!Near(Rgb(a, x, y), Rgb(b, x, y), 2)) return false;
    return true;
}

class DemoPlaythrough : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(ZORVIK_DEMO_DIR, game_, fs::copy_options::recursive);
        WriteText(dir_ / "play.input", kPlaythrough);
        std::string args = "--headless --seed 1 --ticks 900 --input play.input";
        for (int tick : {60, 312, 380, 401, 402, 420, 430, 440, 446, 453, 458, 490, 506, 535, 900})
            args += " --screenshot-at " + std::to_string(tick) + ":shot" + std::to_string(tick) + ".png";
        run_ = RunPlayer(args + " game/demo.zorf", dir_.Path());
    }
    Bitmap Shot(int tick) const { return ReadPng(dir_.Path() / ("shot" + std::to_string(tick) + ".png")); }

    TempFolder dir_;
    fs::path game_ = dir_.Path() / "game";
    PlayerRun run_;
};

TEST_F(DemoPlaythrough, PlaysFromTheLogosToExit) {
    ASSERT_EQ(run_.status, 0) << run_.err;
    // Exit in the menu closes the game right after the click.
    EXPECT_NE(run_.err.find("shot900.png not written: the game closed after tick 54"), std::string::npos) << run_.err;
    // No script failed and no path went astray.
    EXPECT_EQ(ReadText(game_ / "zorvik.err"), "");

    const Bitmap logo = Shot(60);
    ASSERT_EQ(logo.width, 1024);
    EXPECT_TRUE(Near(Rgb(logo, 10, 10), 0x0C1220, 3));  // the screen filled with the logo's corner colour
    EXPECT_FALSE(Near(Rgb(logo, 512, 384), 0x0C1220, 40));

    const Bitmap menu = Shot(312);
    EXPECT_TRUE(Near(Rgb(menu, 380, 325), 0x24899B, 8));   // Play lit under the mouse
    EXPECT_TRUE(Near(Rgb(menu, 380, 415), 0x124052, 8));   // Settings not

    const Bitmap settings = Shot(380);
    EXPECT_TRUE(Near(Rgb(settings, 700, 262), 0x2896AA, 4));  // sound bar at 60 of 100: 180 pixels
    EXPECT_TRUE(Near(Rgb(settings, 760, 262), 0x0A141E, 4));
    EXPECT_TRUE(Near(Rgb(settings, 700, 352), 0x2896AA, 4));  // music bar at 60 too
    EXPECT_TRUE(Near(Rgb(settings, 760, 352), 0x0A141E, 4));
    EXPECT_TRUE(Near(Rgb(settings, 484, 440), 0x78E68C, 8));  // the full-screen box ticked
    const std::string ini = ReadText(game_ / "demo.ini");
    for (const char* line : {"Snd=60", "Muz=60", "FS=1"}) EXPECT_NE(ini.find(line), std::string::npos) << ini;

    // The progress bar is empty until the pictures load, and moved by the
    // root's picture-progress script while they do.
    EXPECT_TRUE(Near(Rgb(Shot(401), 300, 404), 0x0A141E, 4));
    EXPECT_TRUE(Near(Rgb(Shot(402), 300, 404), 0x2896AA, 4));

    const Bitmap popup = Shot(420);
    EXPECT_TRUE(Near(Rgb(popup, 300, 480), 0x1F2B38, 6));  // the note panel over the room
    EXPECT_TRUE(Near(Rgb(popup, 135, 645), 0xD2AC4A, 8));  // the key's bow
    EXPECT_TRUE(Near(Rgb(Shot(430), 135, 645), 0xD2AC4A, 8)) << "the modal pop-up let a click through";

    // The hint scatters yellow sparkles over the key.
    auto sparkle = [](int r, int g, int b) { return r > 250 && g > 215 && b < 235; };
    EXPECT_EQ(Count(Shot(440), 100, 560, 260, 700, sparkle), 0);
    EXPECT_GT(Count(Shot(446), 100, 560, 260, 700, sparkle), 30);

    // The counter: unchanged by the click under the pop-up and the click in
    // the key's hole, changed by the click on the key.
    const Bitmap beforeKey = Shot(453), afterKey = Shot(458);
    EXPECT_TRUE(SameRegion(popup, beforeKey, 430, 8, 600, 42));
    EXPECT_FALSE(SameRegion(beforeKey, afterKey, 430, 8, 600, 42));

    // All five found: the end screen, then the name typed and confirmed.
    auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    auto green = [](int r, int g, int b) { return g > 180 && g > r + 20 && g > b + 40; };
    const Bitmap end = Shot(490), named = Shot(506);
    EXPECT_TRUE(Near(Rgb(end, 700, 374), 0x2A2437, 6));  // the name field
    EXPECT_EQ(Count(end, 324, 355, 420, 395, white), 0);
    EXPECT_EQ(Count(end, 360, 440, 670, 480, green), 0);
    EXPECT_GT(Count(named, 324, 355, 420, 395, white), 100);   // "Ann"
    EXPECT_GT(Count(named, 360, 440, 670, 480, green), 1000);  // "Well done, Ann!"

    // Back in the menu, with no button lit.
    EXPECT_TRUE(Near(Rgb(Shot(535), 380, 325), 0x124052, 8));
}

TEST(DemoGame, CheckFindsEveryScriptPrepared) {
    const std::string command = std::string(ZORVIK_TOOL_PATH) + " check " + ZORVIK_DEMO_DIR + "/demo.zorf";
    EXPECT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

}  // namespace
}  // namespace zorvik::test
