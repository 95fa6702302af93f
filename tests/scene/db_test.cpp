// The root: its file-name properties, text and sound lookups, the extra
// names and the star table.
#include <gtest/gtest.h>

#include "scene/db.h"
#include "scene/engine.h"
#include "scene/gamefile.h"
#include "scene/classes.h"
#include "scene_fixtures.h"

namespace zorvik {
namespace {

using test::TempFolder;

// Each Game owns its own temporary folder and engine. The constructor points the root at that
// folder, so the language, sound, settings and state files that tests write there are the ones the
// root reads.
struct Game {
    TempFolder folder;
    Engine engine;
    TZorDB& db = engine.DB();
    Game() { db.SetGameDir(folder.Path()); }
};

// A key without a dot is looked up in section Default. A key with a dot is split into section and
// name. An empty half, an unknown name or an empty key gives an empty text rather than a failure.
TEST(Texts, TranslateKey) {
    Game g;
    g.folder.Write("eng.lng", "[Default]\r\nHello=Hi there\r\n[Menu]\r\nStart = Go \r\n");
    g.db.SetLang("eng.lng");
    struct Row {
        const char* key;
        const char* text;
    };
    const Row rows[] = {
        {"Hello", "Hi there"},      // no dot: section Default
        {"  Hello ", "Hi there"},
        {"Menu.Start", "Go"},
        {" menu . start ", "Go"},   // both halves trimmed, matched ignoring case
        {"Menu.", ""},
        {" .Start", ""},
        {"Menu.Nothing", ""},
        {"", ""},
    };
    // Each row's key is streamed with the failure, so a failing row names itself.
    for (const Row& r : rows) EXPECT_EQ(g.db.TranslateKey(r.key), r.text) << r.key;
}

// A double-quoted key becomes its text in single quotes. If the text itself holds a quote of
// either kind (It's, say "hi"), the quoted key is kept as written. A missing key becomes ''. An
// unmatched quote is dropped and everything else is kept.
TEST(Texts, TranslateScript) {
    Game g;
    g.folder.Write("eng.lng", "[T]\nA=Apple\nQ=It's\nD=say \"hi\"\n");
    g.db.SetLang("eng.lng");
    struct Row {
        const char* source;
        const char* out;
    };
    const Row rows[] = {
        {"X := \"T.A\";", "X := 'Apple';"},
        {"X := \"T.Q\";", "X := \"T.Q\";"},  // a quote in the text keeps the key
        {"X := \"T.D\";", "X := \"T.D\";"},
        {"X := \"T.None\";", "X := '';"},
        {"X := 1; \"", "X := 1; "},          // a lone quote disappears
        {"\"T.A\"+\"T.A\" \"rest", "'Apple'+'Apple' rest"},
        {"no quotes", "no quotes"},
    };
    for (const Row& r : rows) EXPECT_EQ(g.db.TranslateScript(r.source), r.out) << r.source;
}

// An unknown language name falls back to another table. With no fallback file, the name stays and
// the table is empty.
TEST(Texts, LangFallsBackAndEqualValuesDoNothing) {
    Game g;
    g.db.SetLang("missing.lng");
    EXPECT_EQ(g.db.Lang(), "missing.lng");  // no fallback exists either: the name stays, the table is empty
    EXPECT_EQ(g.db.TranslateKey("A"), "");

    g.folder.Write("rus.lng", "[Default]\nA=from rus\n");
    g.folder.Write("DEU.LNG", "[Default]\nA=from deu\n");
    // With both rus.lng and DEU.LNG present, an unknown name is replaced by rus.lng.
    g.db.SetLang("other.lng");
    EXPECT_EQ(g.db.Lang(), "rus.lng");
    EXPECT_EQ(g.db.TranslateKey("A"), "from rus");

    g.folder.Write("game.lng", "[Default]\nA=one\n");
    g.db.SetLang("GAME.LNG");  // names are found ignoring case
    EXPECT_EQ(g.db.TranslateKey("A"), "one");
    // The file now says two, but setting a name equal ignoring case does not reread it, so A still
    // reads one.
    g.folder.Write("game.lng", "[Default]\nA=two\n");
    g.db.SetLang("GAME.LNG");  // the same value: the table is not read again
    EXPECT_EQ(g.db.TranslateKey("A"), "one");
}

// A sound value is either a file name or volume:file. Without a prefix the volume is 100. A prefix
// that is not a number leaves the caller's volume untouched. An empty name gives volume 0. An
// unknown name gives an empty file with volume 100.
TEST(Sounds, LookupSound) {
    Game g;
    g.folder.Write("snd.ini", "[Default]\nClick=sounds\\click.wav\n[Fx]\nBoom=40:boom.ogg\nOdd=loud:odd.ogg\n");
    g.db.SetSoundFile("snd.ini");
    struct Row {
        const char* key;
        const char* file;
        int32_t volume;
    };
    const Row rows[] = {
        {"Click", "sounds\\click.wav", 100},
        {"Fx.Boom", "boom.ogg", 40},
        {"Fx.Odd", "odd.ogg", -7},  // not a number: the caller's value stays
        {"Fx.", "", 0},
        {"Fx.None", "", 100},
    };
    for (const Row& r : rows) {
        // The volume is seeded with -7, so a row that leaves it alone shows up as -7.
        int32_t volume = -7;
        EXPECT_EQ(g.db.LookupSound(r.key, volume), r.file) << r.key;
        EXPECT_EQ(volume, r.volume) << r.key;
    }
}

// SetIniFile reads Snd and FS from section Def into the engine state, and MusicVolume stays 50
// because Muz is absent. Each later SetValue on VOLMUZ, VOLSND or FULLSCREEN is written back to
// the file, and other sections and comment lines survive.
TEST(Settings, IniFileReadsVolumesAndWritesThrough) {
    Game g;
    EngineState& st = g.engine.state;
    EXPECT_FALSE(st.WantFullscreen);
    g.folder.Write("game.ini", "; settings\r\n[Def]\r\nSnd=70\r\nFS=0\r\n[Other]\r\nKeep=1\r\n");
    g.db.SetIniFile("game.ini");
    EXPECT_EQ(st.SoundVolume, 70);
    EXPECT_EQ(st.MusicVolume, 50);
    EXPECT_FALSE(st.WantFullscreen);

    EXPECT_TRUE(g.db.SetValue("VOLMUZ", TValue::Integer(33)));
    EXPECT_TRUE(g.db.SetValue("VOLSND", TValue::String("20")));
    // FULLSCREEN stores any nonzero integer as a Boolean. So 5 reads back as Byte(1) and is
    // written as FS=1, while VOLSND accepts the string "20".
    EXPECT_TRUE(g.db.SetValue("FULLSCREEN", TValue::Integer(5)));
    TValue v;
    ASSERT_TRUE(g.db.GetValue("FULLSCREEN", v));
    EXPECT_EQ(v, TValue::Byte(1));
    ASSERT_TRUE(g.db.GetValue("VOLMUZ", v));
    EXPECT_EQ(v, TValue::Integer(33));
    std::string written = g.folder.Read("game.ini");
    EXPECT_NE(written.find("Muz=33"), std::string::npos) << written;
    EXPECT_NE(written.find("Snd=20"), std::string::npos) << written;
    EXPECT_NE(written.find("FS=1"), std::string::npos) << written;
    EXPECT_NE(written.find("Keep=1"), std::string::npos) << written;
    EXPECT_NE(written.find("; settings"), std::string::npos) << written;
}

// With no settings file, the defaults are sound 100, music 50 and fullscreen on. Compare the
// game.ini case, where FS=0 left it off.
TEST(Settings, MissingFileGivesDefaults) {
    Game g;
    g.db.SetIniFile("none.ini");
    EXPECT_EQ(g.engine.state.SoundVolume, 100);
    EXPECT_EQ(g.engine.state.MusicVolume, 50);
    EXPECT_TRUE(g.engine.state.WantFullscreen);
    // Without a settings table the extra names still take their values.
    Game h;
    EXPECT_TRUE(h.db.SetValue("VOLMUZ", TValue::Integer(9)));
    EXPECT_EQ(h.engine.state.MusicVolume, 9);
    TValue v;
    // VOLUME is not one of the extra names, so both writing and reading it fail.
    EXPECT_FALSE(h.db.SetValue("VOLUME", TValue::Integer(1)));
    EXPECT_FALSE(h.db.GetValue("VOLUME", v));
}

// SetFileRS opens the named file in the game folder, creating it if needed. A name equal ignoring
// case keeps the same open stream but stores the new spelling. An empty name leaves no stream, and
// so does a path into folders that do not exist.
TEST(StateStream, OpensCreatesAndComparesIgnoringCase) {
    Game g;
    g.db.SetFileRS("save.dat");
    ASSERT_NE(g.db.StateStream(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(g.folder.File("save.dat")));
    std::FILE* first = g.db.StateStream();
    g.db.SetFileRS("SAVE.DAT");
    EXPECT_EQ(g.db.StateStream(), first);  // the same file: the stream stays open
    EXPECT_EQ(g.db.FileRS(), "SAVE.DAT");
    g.db.SetFileRS("");
    EXPECT_EQ(g.db.StateStream(), nullptr);
    g.db.SetFileRS("no\\such\\folder\\save.dat");
    EXPECT_EQ(g.db.StateStream(), nullptr);
}

TEST(GameFiles, LoadGameSetsTheFolderAndOpensFilesInFileOrder) {
    TempFolder folder;
    std::filesystem::create_directories(folder.File("Data"));
    folder.Write("Data/Eng.lng", "[Default]\nGreet=Hello\n");
    // Lang names data\ENG.LNG while the file on disk is Data/Eng.lng, so it is only found if
    // backslashes are taken as separators and case is ignored. exInit is prepared before Lang is
    // read, so its key becomes ''. exKeyDown comes after Lang and gets Hello, while its source
    // keeps the quoted key.
    GameNode root;
    root.className = "TZorDB";
    root.values = DefaultValues(DBClass());
    root.values[static_cast<size_t>(DBClass().IndexOf("exInit"))].s = "T := \"Greet\";";        // before Lang
    root.values[static_cast<size_t>(DBClass().IndexOf("Lang"))].s = "data\\ENG.LNG";
    root.values[static_cast<size_t>(DBClass().IndexOf("exKeyDown"))].s = "T := \"Greet\";";     // after Lang
    folder.Write("game.zorf", WriteGameFile(root));

    Engine engine;
    TZorDB& db = engine.DB();
    db.SetGamePath(folder.File("game.zorf"));
    db.LoadGame();
    EXPECT_FALSE(engine.state.GameLoading);
    // The expected game folder is the folder path upper-cased, with a trailing slash.
    std::string dir = folder.Path() + "/";
    for (char& c : dir) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(engine.state.GameDir, dir);
    EXPECT_EQ(db.Script(ScriptSlot::Init).prepared, "T := '';");
    EXPECT_EQ(db.exKeyDown.prepared, "T := 'Hello';");
    EXPECT_EQ(db.exKeyDown.source, "T := \"Greet\";");

    Engine other;
    // A game file that does not exist loads nothing, and the root keeps no children.
    other.DB().SetGamePath(folder.File("missing.zorf"));
    other.DB().LoadGame();
    EXPECT_EQ(other.DB().ChildCount(), 0u);
}

TEST(Stars, AddAndStep) {
    Game g;
    // The random source is seeded, so the colour picked for the empty colour text repeats from run
    // to run.
    g.engine.random.Seed(1);
    g.db.AddStar(2, "", 260, 1000, 0, 10, 20, 0, 5, -0.5, 1, 2);        // scale 0: dies on the first tick
    g.db.AddStar(0, "$FF00", 260, 7, 0, 0, 0, 1, 0, -0.25, 0, 0);
    g.db.AddStar(0, "not a colour", 260, 7, 0, 0, 0, 1, 0, 0, 0, 0);
    const auto& stars = g.db.Stars();
    EXPECT_TRUE(stars[0].Active);
    // An empty colour text gives a random colour no higher than 0xFFFFFE, while "$FF00" is read as
    // hex 0xFF00.
    EXPECT_LE(stars[0].Color, 0xFFFFFEu);
    EXPECT_EQ(stars[1].Color, 0xFF00u);
    EXPECT_EQ(stars[2].Color, 0u);  // a bad colour text keeps the slot's colour
    // Even though star 0 dies on this tick, it is still moved once: X ends at 11 and Angle at 5.
    // Star 1 stays active after one step and is inactive after four.
    g.db.StepStars();
    EXPECT_FALSE(stars[0].Active);
    EXPECT_EQ(stars[0].X, 11);
    EXPECT_EQ(stars[0].Angle, 5);
    EXPECT_TRUE(stars[1].Active);
    for (int i = 0; i < 3; ++i) g.db.StepStars();
    EXPECT_FALSE(stars[1].Active);

    // Freed slots are reused first; a full table drops new stars.
    Game h;
    // Three more stars are added than there are slots. The last slot still holds the star whose X
    // is kStarSlots - 1, so the extra stars took no slot.
    for (size_t i = 0; i < TZorDB::kStarSlots + 3; ++i) h.db.AddStar(0, "1", 260, 1, 0, double(i), 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(h.db.Stars()[TZorDB::kStarSlots - 1].X, double(TZorDB::kStarSlots - 1));
}

// Both screens have the same Id in different case. The query menu finds b, whose Id is MENU, and
// not a, whose Id is Menu.
TEST(TopLevel, FindTopLevelByIdComparesTheStoredId) {
    Game g;
    TZorElement* a = CreateChild(g.db, "TZorScreen");
    TZorElement* b = CreateChild(g.db, "TZorScreen");
    a->Id = "Menu";
    b->Id = "MENU";
    EXPECT_EQ(g.db.FindTopLevelById("menu"), b);
    EXPECT_EQ(g.db.FindTopLevelById("nothing"), nullptr);
}

}  // namespace
}  // namespace zorvik
