// Screen changes and the engine functions of scripts, in a real engine with
// pictures on disk.
#include <gtest/gtest.h>

#include "scene/classes.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/gamefile.h"
#include "scene/screen.h"
#include "scene/visual.h"
#include "scriptlib/pool.h"
#include "tests/media/media_fixtures.h"

namespace zorvik {
namespace {

// Game gives each test a temporary game folder, a real engine and its interpreter pool. It counts
// the frames rendered and the timer restarts through the engine hooks, so a test can check how
// many of each a script caused.
struct Game {
    test::TempFolder folder;
    Engine engine;
    // Members are initialized in declaration order, so the engine exists before the pool is built
    // from it and before db is bound to its database.
    InterpreterPool pool{engine};
    TZorDB& db = engine.DB();
    int frames = 0;
    int timerRestarts = 0;

    Game() {
        db.SetGameDir(folder.Path().string());
        engine.hooks.renderFrame = [this](bool) { ++frames; };
        engine.hooks.restartTimer = [this] { ++timerRestarts; };
        // LoadReady starts true, so resources load as soon as they are named; the first test turns
        // it off while it builds its scene.
        engine.state.LoadReady = true;
    }
    // Writes the bitmap as a TGA file under the given name in the game folder, where the engine
    // looks for pictures.
    void Picture(const std::string& name, const Bitmap& bitmap) {
        test::WriteFile(folder / name, test::TgaBytes(bitmap, 32, 0x28));
    }
    // Creates a child of class cls under parent and gives it an Id and a Key; screens are found by
    // Key, so the default 0 only suits other elements.
    TZorElement& Add(TZorElement& parent, const char* cls, const std::string& id, int32_t key = 0) {
        TZorElement& e = *CreateChild(parent, cls);
        e.Id = id;
        e.Key = key;
        return e;
    }
    void Script(TZorElement& e, ScriptSlot slot, const std::string& source) { e.SetScriptSource(e.Script(slot), source); }
    // Runs `source` as the update script of `owner`, as an element script runs.
    std::string Run(TZorElement& owner, const std::string& source) {
        Script(owner, ScriptSlot::Update, source);
        owner.RunUpdate();
        // The error log is returned so the caller can compare it with ""; an empty log means the
        // script ran without error.
        return ReadFileText("zorvik.err");
    }
    std::string ReadFileText(const std::string& name) { return test::ReadFile(folder / name); }
    // Looks the picture up in the engine's image list under its normalized name; the tests then
    // check whether that entry holds a loaded image.
    TZorIm* Entry(const std::string& name) { return engine.Images().Find(engine.Images().NormalName(name)); }
};

TEST(ScreenChanges, TwoHalvesWithALoadingScreen) {
    Game g;
    g.Picture("a.tga", Bitmap(4, 4, 0xFF00FF00));
    g.Picture("b.tga", Bitmap(8, 2, 0xFFFF0000));
    g.Picture("both.tga", Bitmap(2, 2, 0xFFFFFFFF));
    // Key 9 matches the loading screen L below, so screen changes go through L.
    g.db.LoadingScreen = 9;
    g.engine.state.LoadReady = false;  // as while the game file is read: pictures are only named
    TZorElement& a = g.Add(g.db, "TZorScreen", "A", 1);
    TZorElement& b = g.Add(g.db, "TZorScreen", "B", 2);
    TZorElement& loading = g.Add(g.db, "TZorScreen", "L", 9);
    auto image = [&](TZorElement& screen, const std::string& picture) {
        g.Add(screen, "TZorImage", picture).SetValue("IMIMAGE", TValue::String(picture));
    };
    image(a, "a.tga");
    image(a, "both.tga");
    image(b, "b.tga");
    image(b, "both.tga");
    // The loading screen's init records how many images are counted for loading at the moment it
    // runs; "init 2" shows it runs inside SetScreen, after the count.
    g.Script(loading, ScriptSlot::Init, "ZORDB.L.TAG := 'init ' + IntToStr(ZORDB.IMFORLOADCOUNT)");
    g.Script(b, ScriptSlot::Show, "ZORDB.B.TAG := 'shown'");
    g.engine.state.LoadReady = true;
    g.engine.state.CurrentScreen = &a;
    // Only A's resources are loaded: a.tga and both.tga are in memory and b.tga is not.
    a.LoadResources();
    ASSERT_NE(g.Entry("a.tga")->image, nullptr);
    ASSERT_EQ(g.Entry("b.tga")->image, nullptr);

    // SetScreen only schedules the change: the pending flag and screen are set, and A stays
    // current.
    EXPECT_EQ(g.Run(a, "SetScreen(ZORDB.B)"), "");
    const EngineState& st = g.engine.state;
    EXPECT_TRUE(st.ScreenChangePending);
    EXPECT_EQ(st.PendingScreen, &b);
    EXPECT_EQ(st.CurrentScreen, &a);
    // b.tga and B's unnamed background (a name like any other, found nowhere);
    // both.tga is loaded already.
    EXPECT_EQ(st.ImagesToLoad, 2);
    EXPECT_EQ(loading.Tag, "init 2");
    EXPECT_EQ(g.Entry("b.tga")->image, nullptr);  // only counted

    // LoadIm on the loading screen commits the pending change. B becomes current and its show
    // script runs, B's pictures are loaded, and a.tga is released.
    EXPECT_EQ(g.Run(loading, "LoadIm"), "");
    EXPECT_EQ(st.CurrentScreen, &b);
    EXPECT_EQ(b.Tag, "shown");
    EXPECT_EQ(st.ImagesToLoad, 3);
    EXPECT_EQ(st.ImagesLoaded, 2);
    EXPECT_NE(g.Entry("b.tga")->image, nullptr);
    EXPECT_NE(g.Entry("both.tga")->image, nullptr);
    EXPECT_EQ(g.Entry("a.tga")->image, nullptr);  // only the old screen used it
    EXPECT_TRUE(st.ScreenChangePending);
    EXPECT_EQ(g.frames, 2);  // the commit's frame and one progress frame for the picture found

    // Only EndLoadIm clears the pending flag; it stays set after the commit.
    EXPECT_EQ(g.Run(loading, "EndLoadIm"), "");
    EXPECT_FALSE(st.ScreenChangePending);

    // With nothing pending, LoadIm only renders a frame.
    g.frames = 0;
    g.Run(loading, "LoadIm(1, 2)");
    EXPECT_EQ(g.frames, 1);
    EXPECT_EQ(st.CurrentScreen, &b);
}

// FastSetScreen switches at once: no pending change, no images released, and one timer restart.
TEST(ScreenChanges, FastChangesKeepTexturesAndAlwaysLoadScreensLoadFirst) {
    Game g;
    g.Picture("a.tga", Bitmap(4, 4, 0xFF00FF00));
    g.Picture("keep.tga", Bitmap(4, 4, 0xFF00FF00));
    TZorElement& a = g.Add(g.db, "TZorScreen", "A", 1);
    TZorElement& b = g.Add(g.db, "TZorScreen", "B", 2);
    TZorElement& panel = g.Add(g.db, "TZorScreen", "PANEL", 3);
    g.Add(a, "TZorImage", "P").SetValue("IMIMAGE", TValue::String("a.tga"));
    g.Add(panel, "TZorImage", "K").SetValue("IMIMAGE", TValue::String("keep.tga"));
    // The panel is marked to load on every screen change, whichever screen it is.
    static_cast<TZorScreen&>(panel).AllwaysLoad = true;
    g.Script(b, ScriptSlot::Show, "ZORDB.B.TAG := 'shown'");
    g.engine.state.CurrentScreen = &a;

    g.Run(a, "FastSetScreen(ZORDB.B, ZORDB.PANEL, 7)");
    EXPECT_EQ(g.engine.state.CurrentScreen, &b);
    EXPECT_EQ(b.Tag, "shown");
    EXPECT_FALSE(g.engine.state.ScreenChangePending);
    EXPECT_NE(g.Entry("a.tga")->image, nullptr);  // nothing released
    EXPECT_EQ(g.timerRestarts, 1);

    // No loading screen: the commit (the shell's part) still loads the panel.
    g.Run(b, "SetScreen(ZORDB.A)");
    // SetScreen marks the panel for loading. CommitScreenLoad, called here as the shell would,
    // loads keep.tga and switches to A.
    EXPECT_TRUE(panel.NeedsLoad);
    g.db.CommitScreenLoad();
    EXPECT_NE(g.Entry("keep.tga")->image, nullptr);
    EXPECT_EQ(g.engine.state.CurrentScreen, &a);

    // Not a screen: nothing happens.
    g.Run(b, "SetScreen(ZORDB.A.P); SetScreen(5); SetScreen; FastSetScreen('A')");
    EXPECT_EQ(g.engine.state.CurrentScreen, &a);
    EXPECT_EQ(g.ReadFileText("zorvik.err"), "");
}

TEST(EngineFunctions, ElementsPixelsTextsAndSettings) {
    Game g;
    Bitmap picture(4, 2, 0x00000000);
    // Alpha 0x80 gives 128. Red 0x10, green 0x20 and blue 0x30 come back from GetPixel as
    // 0x302010, with blue in the high byte.
    picture.At(1, 0) = 0x80102030;  // A8R8G8B8
    g.Picture("pic.tga", picture);
    // A language file with section Menu and key Start, so GetText('Menu.Start') gives "Play".
    test::WriteFile(g.folder / "eng.lng", "[Menu]\nStart=Play\n");
    g.db.SetLang("eng.lng");
    TZorElement& s = g.Add(g.db, "TZorScreen", "S", 1);
    TZorElement& img = g.Add(s, "TZorImage", "IMG");
    img.SetValue("IMIMAGE", TValue::String("pic.tga"));
    g.Add(s, "TZorShape", "BOX");
    g.Add(s, "TZorText", "NAME");
    // Children are IMG, BOX, NAME, LAST. ToFront moves IMG to the end, which leaves BOX at index 0
    // and NAME at index 1.
    g.Add(s, "TZorImage", "LAST");

    // GetAlpha gives 0 for a shape and for a point outside the picture. Focus set first on the
    // shape ends on the text. ExitGame sets ExitRequested.
    std::string log = g.Run(s,
        "A := GetAlpha(.S.IMG, 1, 0); P := GetPixel(.S.IMG, 1, 0); Z := GetAlpha(.S.BOX, 1, 0);"
        "O := GetAlpha(.S.IMG, 9, 9); T := GetText('Menu.Start'); ToFront(.S.IMG); M := MoveTo(.S.BOX, 5, 6);"
        "SetFocus(.S.BOX); SetFocus(.S.NAME); Update(5); Show; Init('x'); ExitGame;"
        "ZORDB.S.TAG := IntToStr(A) + ',' + IntToStr(P) + ',' + IntToStr(Z) + ',' + IntToStr(O) + ',' + T");
    EXPECT_EQ(log, "");
    EXPECT_EQ(s.Tag, "128," + std::to_string(0x302010) + ",0,0,Play");
    EXPECT_EQ(s.Child(s.ChildCount() - 1).Id, "IMG");
    EXPECT_EQ(s.Child(0).rX, 5);
    EXPECT_EQ(g.engine.state.FocusedText, &s.Child(1));
    EXPECT_TRUE(g.engine.state.ExitRequested);

    // No settings file yet: GetIni and SetIni fail.
    EXPECT_EQ(g.Run(s, "X := GetIni('Def', 'Snd', '7')"), "Invalid parameters, function GETINI (GETINI ( 'Def' , 'Snd' , '7' )  in S <TZorScreen>) Update\r\n");
    // Once a settings file is named, SetIni writes Name=Ann to it, and GetIni returns the given
    // default for a key that is absent.
    g.db.SetIniFile("game.ini");
    g.Run(s, "SetIni('Game', 'Name', 'Ann'); ZORDB.S.TAG := GetIni('Game', 'Name', '?') + GetIni('Game', 'None', '?')");
    EXPECT_EQ(s.Tag, "Ann?");
    EXPECT_NE(g.ReadFileText("game.ini").find("Name=Ann"), std::string::npos);

    test::WriteFile(g.folder / "old.sav", "x");
    // The upper-case name still deletes old.sav; the call on the missing file is not checked here.
    g.Run(s, "DelFile('OLD.SAV'); DelFile('missing.sav')");
    EXPECT_FALSE(std::filesystem::exists(g.folder / "old.sav"));
}

TEST(EngineFunctions, Stars) {
    Game g;
    Bitmap picture(3, 3, 0xFF000000);
    // Only pixel (0,0) is transparent; the other eight are opaque.
    picture.At(0, 0) = 0x00000000;
    g.Picture("pic.tga", picture);
    TZorElement& s = g.Add(g.db, "TZorScreen", "S", 1);
    TZorElement& img = g.Add(s, "TZorImage", "IMG");
    img.SetValue("IMIMAGE", TValue::String("pic.tga"));
    // The image sits at X 100, so stars sampled from its three columns land at X 100 to 102.
    img.rX = 100;
    auto active = [&] {
        int n = 0;
        for (const TZorStar& star : g.db.Stars()) n += star.Active;
        return n;
    };
    // The eight-argument form gets layer 1000. The twelve-argument form takes its color from '$FF'
    // and its layer from the eleventh argument.
    std::string log = g.Run(s, "AddStar(0, 1, 2, 3, 4, 5, 6, 7); AddStar(0, 1, 2, 3, 4, 5, 6, 7, 2, '$FF', 5, 1)");
    EXPECT_EQ(log, "");
    EXPECT_EQ(active(), 2);
    EXPECT_EQ(g.db.Stars()[1].Color, 0xFFu);
    EXPECT_EQ(g.db.Stars()[1].Layer, 5);
    EXPECT_EQ(g.db.Stars()[0].Layer, 1000);

    log = g.Run(s, "AddStar(0, 1, 2, 3, 4, 5, 6)");
    EXPECT_NE(log.find("Invalid parameters, function ADDSTAR"), std::string::npos);

    // A fixed seed makes the random sampling and the star counts repeatable.
    g.engine.random.Seed(5);
    g.Run(s, "ImStarsR(.S.IMG, 0, 0, 1, 10, 0, 0, 0, 0, 0)");
    EXPECT_EQ(active(), 2);  // count 0: no sample
    g.Run(s, "ImStarsR(.S.IMG, 50, 0, 1, 10, 0, 0, 0, 0, 0)");
    EXPECT_EQ(active(), 52);  // threshold 0: every sample adds a star
    // With threshold 255 the transparent pixel's samples are not expected to add stars, so fewer
    // than 50 of the 50 samples should; the range allows for random sampling.
    g.Run(s, "ImStarsR(.S.IMG, 50, 255, 1, 10, 0, 0, 0, 0, 0)");
    int opaque = active() - 52;
    EXPECT_GT(opaque, 30);  // eight of nine pixels are opaque
    EXPECT_LT(opaque, 50);
    // Stars 2 to 51 come from the threshold-0 call: their X lies within the image and their Scale
    // within [1, 1.1).
    for (size_t i = 2; i < 52; ++i) {
        EXPECT_GE(g.db.Stars()[i].X, 100);
        EXPECT_LT(g.db.Stars()[i].X, 103);
        EXPECT_GE(g.db.Stars()[i].Scale, 1.0);
        EXPECT_LT(g.db.Stars()[i].Scale, 1.1);
    }
    // A first argument that is not an element fails with invalid parameters.
    log = g.Run(s, "ImStarsR(5, 1, 0, 1, 10, 0, 0, 0, 0, 0)");
    EXPECT_NE(log.find("Invalid parameters, function IMSTARSR"), std::string::npos);
}

}  // namespace
}  // namespace zorvik
