// The shell in-process: the intro's timing, mouse routing with its probes,
// MsKeep and NoMsZorDB, keys and typing, window modes, input during screen
// changes, pausing and closing.
#include <gtest/gtest.h>

#include <algorithm>

#include "app_fixtures.h"
#include "scene/visual.h"
#include "tests/media/media_fixtures.h"

namespace zorvik {
namespace {

using test::Element;
using test::Notes;
using test::ShellRun;

using Notes_t = std::vector<std::string>;

GameNode Screen(std::initializer_list<std::pair<std::string, test::PropValue>> props, std::vector<GameNode> children = {}) {
    GameNode screen = Element("TZorScreen", {{"Key", 1}, {"Id", std::string("ROOM")}, {"SizeX", 1024}, {"SizeY", 768}},
                              std::move(children));
    GameNode extra = Element("TZorScreen", props);
    const TZorClass& cls = *FindClass("TZorScreen");
    for (const auto& [name, value] : props) {
        size_t i = size_t(cls.IndexOf(name));
        screen.values[i] = extra.values[i];
    }
    return screen;
}

GameNode Root(std::initializer_list<std::pair<std::string, test::PropValue>> props, std::vector<GameNode> children) {
    GameNode root = Element("TZorDB", props, std::move(children));
    const TZorClass& cls = *FindClass("TZorDB");
    if (std::none_of(props.begin(), props.end(), [](const auto& p) { return p.first == "InitScreen"; }))
        root.values[size_t(cls.IndexOf("InitScreen"))].i = 1;
    // No element has Key 99: changes commit on the next tick by default.
    if (std::none_of(props.begin(), props.end(), [](const auto& p) { return p.first == "LoadingScreen"; }))
        root.values[size_t(cls.IndexOf("LoadingScreen"))].i = 99;
    return root;
}

// A shape that notes its mouse events by name.
GameNode Box(const std::string& id, double x, double y, int w, int h, bool mouseDown = true,
             std::initializer_list<std::pair<std::string, test::PropValue>> more = {}) {
    GameNode box = Element("TZorShape", {{"Id", id},
                                         {"rX", x},
                                         {"rY", y},
                                         {"SizeX", w},
                                         {"SizeY", h},
                                         {"exMouseIn", "Note('in " + id + "')"},
                                         {"exMouseOut", "Note('out " + id + "')"},
                                         {"exMouseUp", "Note('up " + id + "')"}});
    if (mouseDown) box.values[size_t(FindClass("TZorShape")->IndexOf("exMouseDown"))].s = "Note('down " + id + "')";
    GameNode extra = Element("TZorShape", more);
    for (const auto& [name, value] : more) {
        size_t i = size_t(FindClass("TZorShape")->IndexOf(name));
        box.values[i] = extra.values[i];
    }
    return box;
}

Notes_t Taken() {
    Notes_t notes = Notes();
    Notes().clear();
    return notes;
}

// --- the intro -----------------------------------------------------------------------

TEST(Intro, WithoutLogosTheGameStartsAfterOneBlackPhase) {
    ShellRun run;
    run.Start(Root({{"exInit", "Note('init')"}},
                   {Screen({{"exShow", "Note('show')"}, {"exProcess", "IF ZORDB.TAG = '' THEN Note('process')"}})}));
    EXPECT_EQ(run.window.caption, "");
    run.Ticks(103);
    EXPECT_EQ(Taken(), (Notes_t{"19 init", "102 show", "103 process"}));
    EXPECT_EQ(run.shell->LogoIndex(), -1);
}

TEST(Intro, LogosOneAndThreeThenABlackPhase) {
    ShellRun run;
    for (int k : {1, 3})
        test::WriteText(run.folder.Path() / "logos" / ("logo" + std::to_string(k) + ".jpg"),
                        test::JpegBytes(Bitmap(40, 30, 0xFF808080)));
    run.Start(Root({{"exInit", "Note('init')"}},
                   {Screen({{"exShow", "Note('show')"}, {"exProcess", "IF ZORDB.TAG = '' THEN Note('process')"}})}));
    struct Step {
        int ticks;
        int logoIndex;
        int logoTick;
    };
    // Phases of 100 ticks: logo 1, logo 3 (2 is skipped at once), then black.
    for (Step s : {Step{1, 1, 0}, Step{101, 3, 0}, Step{101, 10, 0}, Step{50, 10, 50}, Step{51, -1, 100}}) {
        run.Ticks(s.ticks);
        EXPECT_EQ(run.shell->LogoIndex(), s.logoIndex) << test::CurrentTick();
        if (s.logoIndex >= 0) {
            EXPECT_EQ(run.shell->LogoTick(), s.logoTick) << test::CurrentTick();
        }
    }
    run.Ticks(1);
    EXPECT_EQ(Taken(), (Notes_t{"19 init", "120 show", "305 process"}));
}

TEST(Intro, AClickOnlyShortensTheLogoAndMovesAreRouted) {
    ShellRun run;
    run.Start(Root({{"exMouseDown", "Note('root down')"}, {"exMouseMove", "Note('root move')"}},
                   {Screen({}, {Box("BTN", 0, 0, 100, 100)})}));
    run.Ticks(10);  // tick 9 of the black phase
    run.shell->MouseDown(10, 10);
    EXPECT_EQ(run.shell->LogoTick(), 9);
    run.Ticks(15);
    run.shell->MouseDown(10, 10);
    EXPECT_EQ(run.shell->LogoTick(), Shell::kLogoFadeOutTick);
    EXPECT_EQ(Taken(), Notes_t{});
    run.shell->MouseMove(20, 20);
    EXPECT_EQ(Taken(), (Notes_t{"25 in BTN", "25 root move"}));
    run.Ticks(18);  // 83 + 18 = 101: the intro is over
    EXPECT_EQ(run.shell->LogoIndex(), -1);
}

// --- the mouse -----------------------------------------------------------------------

TEST(Mouse, AClickBesideASmallButtonFindsIt) {
    ShellRun run;
    run.Start(Root({{"exMouseDown", "Note('root down')"}},
                   {Screen({}, {Box("BACK", 0, 0, 1024, 768, false), Box("BTN", 100, 100, 4, 4)})}));
    run.SkipIntro();
    Taken();
    // (98, 101) and its probes miss the button until (+2, 0).
    run.shell->MouseDown(98, 101);
    EXPECT_EQ(Taken(), (Notes_t{"102 in BACK", "102 out BACK", "102 in BTN", "102 down BTN", "102 root down",
                                "102 out BTN", "102 in BACK"}));
    EXPECT_TRUE(run.State().MouseDown);
    EXPECT_EQ(run.State().MSX, 98);
    run.shell->MouseUp(98, 101);
    EXPECT_EQ(Taken(), (Notes_t{"102 up BACK"}));
    EXPECT_FALSE(run.State().MouseDown);
}

TEST(Mouse, WithoutAMouseDownScriptEveryProbeRunsAndTheLastWins) {
    ShellRun run;
    run.Start(Root({{"exMouseMove", "Note('move')"}, {"exMouseDown", "Note('root down ', CURSORAT.ID)"}},
                   {Screen({}, {Box("BACK", 0, 0, 1024, 768, false), Box("BTN", 100, 100, 4, 4, false)})}));
    run.SkipIntro();
    run.shell->MouseMove(500, 500);
    Taken();
    // Probes from (102, 98): (100, 100), (102, 100) and the last, (104, 100), are on the button.
    run.shell->MouseDown(102, 98);
    const Notes_t notes = Taken();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "102 move"), 10);  // nine probes and the click itself
    EXPECT_EQ(notes, (Notes_t{"102 move",    "102 move",    "102 move",    "102 out BACK", "102 in BTN",
                              "102 move",    "102 out BTN", "102 in BACK", "102 move",     "102 out BACK",
                              "102 in BTN",  "102 move",    "102 out BTN", "102 in BACK",  "102 move",
                              "102 move",    "102 out BACK", "102 in BTN", "102 move",     "102 root down BTN",
                              "102 out BTN", "102 in BACK", "102 move"}));
}

TEST(Mouse, NoMsZorDBKeepsClicksFromTheRoot) {
    ShellRun run;
    run.Start(Root({{"exMouseDown", "Note('root down')"},
                    {"exMouseUp", "Note('root up')"},
                    {"exMouseMove", "Note('root move')"}},
                   {Screen({}, {Box("BTN", 100, 100, 50, 50, true, {{"NoMsZorDB", 1}})})}));
    run.SkipIntro();
    run.shell->MouseDown(120, 120);
    run.shell->MouseUp(120, 120);
    const Notes_t notes = Taken();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "102 root down"), 0);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "102 root up"), 0);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "102 down BTN"), 1);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "102 root move"), 4);  // probe, click, up, and again
}

TEST(Mouse, MsKeepHoldsThePressedImageUntilReleaseAndTheNextMove) {
    ShellRun run;
    test::WriteText(run.folder.Path() / "door.png", test::PngBytes(Bitmap(50, 50, 0xFFFFFFFF)));
    GameNode door = Element("TZorImage", {{"Id", std::string("DOOR")},
                                          {"imImage", std::string("door.png")},
                                          {"rX", 100.0},
                                          {"rY", 100.0},
                                          {"MsKeep", 1},
                                          {"exMouseIn", std::string("Note('in')")},
                                          {"exMouseOut", std::string("Note('out')")},
                                          {"exMouseMove", std::string("Note('move')")},
                                          {"exMouseDown", std::string("Note('down')")},
                                          {"exMouseUp", std::string("Note('up')")}});
    run.Start(Root({}, {Screen({}, {door})}));
    run.SkipIntro();
    run.shell->MouseDown(110, 110);
    run.shell->MouseMove(400, 400);
    run.shell->MouseMove(410, 400);
    run.shell->MouseUp(410, 400);
    EXPECT_EQ(Taken(), (Notes_t{"102 in", "102 move", "102 down", "102 move", "102 move", "102 move", "102 move",
                                "102 up"}));
    run.shell->MouseMove(411, 400);
    EXPECT_EQ(Taken(), (Notes_t{"102 out"}));
}

TEST(Mouse, InputDuringAScreenChangeGoesOnlyToTheRootsKeyScript) {
    ShellRun run;
    run.Start(Root({{"LoadingScreen", 5}, {"exKeyDown", "Note('key ', KEYDOWNED)"}, {"exMouseDown", "Note('down')"}},
                   {Screen({}, {Box("BTN", 0, 0, 100, 100)}),
                    Element("TZorScreen", {{"Key", 5}, {"Id", std::string("LOAD")}}),
                    Element("TZorScreen", {{"Key", 2}, {"Id", std::string("NEXT")}})}));
    run.SkipIntro();
    run.shell->MouseMove(10, 10);
    Taken();
    run.engine.DB().PrepareScreenChange(run.ById("NEXT"), {});
    run.shell->MouseDown(20, 20);
    run.shell->MouseMove(30, 30);
    run.shell->MouseUp(30, 30);
    run.shell->KeyDown(65, {});
    EXPECT_EQ(Taken(), (Notes_t{"102 key 65"}));
    EXPECT_EQ(run.State().MSX, 10);

    // An exit asked for during the change waits for its end.
    run.State().ExitRequested = true;
    run.Ticks(3);
    EXPECT_FALSE(run.shell->CloseRequested());
    run.engine.DB().CommitScreenLoad();
    run.engine.DB().EndScreenChange();
    run.Ticks(1);
    EXPECT_TRUE(run.shell->CloseRequested());
}

TEST(Mouse, WithoutALoadingScreenTheNextTickCommitsTheChange) {
    ShellRun run;
    run.Start(Root({}, {Screen({}), Element("TZorScreen", {{"Key", 2},
                                                           {"Id", std::string("NEXT")},
                                                           {"exShow", std::string("Note('next shown')")}})}));
    run.SkipIntro();
    Taken();
    run.engine.DB().PrepareScreenChange(run.ById("NEXT"), {});
    EXPECT_TRUE(run.State().ScreenChangePending);
    run.Ticks(1);
    EXPECT_FALSE(run.State().ScreenChangePending);
    EXPECT_EQ(run.State().CurrentScreen, &run.ById("NEXT"));
    EXPECT_EQ(Taken(), (Notes_t{"103 next shown"}));
}

// --- keys and window modes --------------------------------------------------------------

TEST(Keys, AltEnterSwitchesTheModeAndStoresTheWish) {
    ShellRun run;
    test::WriteText(run.folder.Path() / "set.ini", "[Def]\r\nFS=1\r\n");
    run.Start(Root({{"IniFile", std::string("set.ini")}, {"exKeyDown", std::string("Note(KEYDOWNED)")}}, {Screen({})}));
    EXPECT_EQ(run.window.modes, (std::vector<bool>{false}));
    run.shell->KeyDown(13, {true, false, false});
    EXPECT_TRUE(run.shell->Windowed());
    EXPECT_EQ(run.window.modes, (std::vector<bool>{false, true}));
    EXPECT_NE(test::ReadText(run.folder.Path() / "set.ini").find("FS=0"), std::string::npos);
    run.shell->KeyDown(13, {true, true, false});  // Ctrl+Alt+Enter
    run.shell->KeyDown(13, {false, false, false});
    EXPECT_EQ(run.window.modes.size(), 2u);
    EXPECT_EQ(Taken(), (Notes_t{"0 13", "0 13", "0 13"}));
    EXPECT_TRUE(run.timer.enabled);
}

TEST(Keys, TestModeNeverLeavesTheWindow) {
    ShellRun run({true, std::nullopt});
    test::WriteText(run.folder.Path() / "set.ini", "[Def]\r\nFS=1\r\n");
    run.Start(Root({{"IniFile", std::string("set.ini")}}, {Screen({})}));
    run.SkipIntro();
    run.shell->KeyDown(13, {true, false, false});
    EXPECT_FALSE(run.State().WantFullscreen);
    run.Ticks(1);  // the next tick switches the device back
    EXPECT_TRUE(run.shell->Windowed());
    EXPECT_EQ(run.window.modes, (std::vector<bool>{true, true, true}));
    EXPECT_NE(test::ReadText(run.folder.Path() / "set.ini").find("FS=0"), std::string::npos);
}

TEST(Keys, AWishFromAScriptIsAppliedOnTheSameTick) {
    ShellRun run({false, false});
    run.Start(Root({}, {Screen({{"exProcess", "ZORDB.FULLSCREEN := 1"}})}));
    EXPECT_EQ(run.window.modes, (std::vector<bool>{true}));
    run.SkipIntro();
    run.Ticks(1);
    EXPECT_FALSE(run.shell->Windowed());
    EXPECT_EQ(run.window.modes, (std::vector<bool>{true, false}));
}

TEST(Keys, TypingIntoTheFocusedText) {
    ShellRun run;
    run.Start(Root({}, {Screen({}, {Element("TZorText", {{"Id", std::string("NAME")}})})}));
    run.shell->KeyPress('a');  // no focus: nothing
    auto& name = static_cast<TZorText&>(run.ById("NAME"));
    EXPECT_EQ(name.Text(), "");
    run.State().FocusedText = &name;
    struct Step {
        uint8_t character;
        const char* text;
    };
    for (Step s : {Step{8, ""}, Step{'a', "a"}, Step{9, "a"}, Step{13, "a"}, Step{0xE9, "a\xE9"}, Step{' ', "a\xE9 "},
                   Step{8, "a\xE9"}, Step{8, "a"}, Step{8, ""}, Step{8, ""}}) {
        run.shell->KeyPress(s.character);
        EXPECT_EQ(name.Text(), s.text) << int(s.character);
    }
}

// --- pausing and closing -------------------------------------------------------------------

TEST(Window, AnInactiveWindowOnlyRepaintsOnMouseMoves) {
    ShellRun run;
    run.Start(Root({{"exMouseMove", "Note('move')"}}, {Screen({})}));
    run.SkipIntro();
    const int restarts = run.timer.restarts;
    run.shell->Activate(false);
    EXPECT_FALSE(run.timer.enabled);
    const int presents = run.window.presents;
    run.shell->MouseMove(5, 6);
    EXPECT_EQ(run.window.presents, presents + 1);
    EXPECT_EQ(run.State().MSX, 5);
    run.shell->Paint();
    EXPECT_EQ(run.window.presents, presents + 2);
    EXPECT_EQ(Taken(), Notes_t{});
    run.shell->Activate(true);
    EXPECT_TRUE(run.timer.enabled);
    EXPECT_EQ(run.timer.restarts, restarts + 1);
    run.shell->Paint();
    EXPECT_EQ(run.window.presents, presents + 2);
}

// With the real frame timer on a fake clock: a window deactivated during the
// intro freezes it, and reactivation resumes it without catch-up ticks.
TEST(Window, DeactivationFreezesTheIntroWithoutCatchUp) {
    struct Clock : TimerClock {
        int64_t NowNanos() override { return now; }
        void SleepMillis(int32_t ms) override { now += int64_t{ms} * 1'000'000; }
        int64_t now = 0;
    } clock;
    test::TempFolder folder;
    Engine engine;
    InterpreterPool pool(engine);
    test::RecordingWindow window;
    FrameTimer timer(clock);
    Shell shell(engine, timer, window, nullptr);
    timer.OnTimer = [&] { shell.TimerTimer([&] { timer.Process(); }); };
    timer.OnProcess = [&] { shell.Tick(); };
    shell.Start((folder.Path() / "none.zorf").string());
    for (int i = 0; i < 11; ++i) timer.Idle();
    const int32_t frozen = shell.LogoTick();
    EXPECT_GT(frozen, 5);
    shell.Activate(false);
    for (int i = 0; i < 100; ++i) timer.Idle();
    clock.now += int64_t{5'000} * 1'000'000;
    EXPECT_EQ(shell.LogoTick(), frozen);
    shell.Activate(true);
    // Four frames of 33 ms each owe about four ticks; the five seconds owe none.
    for (int i = 0; i < 4; ++i) timer.Idle();
    EXPECT_GE(shell.LogoTick(), frozen + 3);
    EXPECT_LE(shell.LogoTick(), frozen + 4);
}

// The mode switch loads every picture again (a new picture object, drawn
// afresh) and every font, and the elements keep their registry entries.
TEST(Window, AModeSwitchReloadsPictures) {
    ShellRun run;
    test::WriteText(run.folder.Path() / "door.png", test::PngBytes(Bitmap(8, 8, 0xFFFFFFFF)));
    run.Start(Root({}, {Screen({}, {Element("TZorImage", {{"Id", std::string("DOOR")},
                                                          {"imImage", std::string("door.png")}})})}));
    run.SkipIntro();
    TZorIm* entry = static_cast<TZorImage&>(run.ById("DOOR")).ImageEntry();
    ASSERT_TRUE(entry && entry->image);
    // Marked, since the new picture may well land at the old one's address.
    entry->image->Name = "stale";
    run.shell->KeyDown(13, {true, false, false});
    ASSERT_TRUE(entry->image);
    EXPECT_EQ(entry->image->Name, entry->name);
    EXPECT_EQ(static_cast<TZorImage&>(run.ById("DOOR")).ImageEntry(), entry);
    EXPECT_TRUE(run.timer.enabled);
}

TEST(Window, CloseRunsTheExitScriptOnce) {
    ShellRun run;
    run.Start(Root({{"exExit", "Note('exit')"}, {"Id", std::string("My game")}},
                   {Screen({{"exProcess", "ExitGame"}})}));
    EXPECT_EQ(run.window.caption, "My game");
    EXPECT_EQ(run.State().CurrentScreen, &run.ById("ROOM"));
    run.SkipIntro();
    run.Ticks(5);
    EXPECT_TRUE(run.shell->CloseRequested());
    EXPECT_EQ(test::CurrentTick(), 103);  // the exit asked for in tick 103 stops the ticks
    run.shell->Close();
    run.shell->Close();
    run.shell->Tick();
    EXPECT_EQ(Taken(), (Notes_t{"103 exit"}));
    EXPECT_EQ(run.State().CurrentScreen, nullptr);
    EXPECT_FALSE(run.timer.enabled);
}

TEST(Window, AMissingGameFileGivesAnEmptyGame) {
    ShellRun run;
    run.shell->Start((run.folder.Path() / "none.zorf").string());
    EXPECT_EQ(run.engine.DB().ChildCount(), 0u);
    run.Ticks(110);
    run.shell->MouseDown(1, 1);
    run.shell->Close();
}

}  // namespace
}  // namespace zorvik
