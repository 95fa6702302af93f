// Element scripts in a real engine: prepared when set, run by the passes in
// the interpreter of their nesting level, reaching elements through paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "scene/classes.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/gamefile.h"
#include "scene/visual.h"
#include "scriptlib/pool.h"
#include "tests/scene/scene_fixtures.h"

namespace zorvik {
namespace {

using GameFolder = test::TempFolder;

// Game builds a screen ROOM holding two images. The member named key has Id LOCK until a test
// renames it.
struct Game {
    GameFolder folder;
    Engine engine;
    InterpreterPool pool{engine};
    TZorDB& db = engine.DB();
    TZorElement& room = *CreateChild(db, "TZorScreen");
    TZorImage& door = static_cast<TZorImage&>(*CreateChild(room, "TZorImage"));
    TZorImage& key = static_cast<TZorImage&>(*CreateChild(room, "TZorImage"));

    Game() {
        // The game folder is set so that the error log zorvik.err is written there.
        db.SetGameDir(folder.Path());
        room.Id = "ROOM";
        door.Id = "DOOR";
        key.Id = "LOCK";
    }
    void SetScript(TZorElement& e, ScriptSlot slot, const std::string& source) {
        e.SetScriptSource(e.Script(slot), source);
    }
    // Gives "(none)" when the element has no variable list or no such variable, and "?" when the
    // value has no text form.
    std::string Var(TZorElement& e, const std::string& name) {
        const TVar* v = e.Variables() ? e.Variables()->Find(name) : nullptr;
        return v ? v->Value.ToText().value_or("?") : std::string("(none)");
    }
};

TEST(ElementScripts, InitCapturesVariablesAndPathsReachElements) {
    Game g;
    // SELF reads the door's own Id, a leading dot reaches a sibling, and ZORDB starts at the
    // database. VIS is a property, so the assignment sets Vis instead of making a variable.
    g.SetScript(g.door, ScriptSlot::Init, "OPEN := 0; NAME := SELF.ID; VIS := 0; .LOCK.X := 40; ZORDB.ROOM.TAG := 'r'");
    g.SetScript(g.key, ScriptSlot::Init, "Y := .DOOR.OPEN + 1");
    // The key's read of .DOOR.OPEN succeeds with no error logged, so the door's init ran before
    // the key's.
    g.db.RunInit();
    EXPECT_EQ(g.Var(g.door, "OPEN"), "0");
    EXPECT_EQ(g.Var(g.door, "NAME"), "DOOR");
    EXPECT_EQ(g.Var(g.door, "VIS"), "(none)");  // the property took the write
    EXPECT_FALSE(g.door.Vis);
    EXPECT_EQ(g.key.rX, 40);
    EXPECT_EQ(g.room.Tag, "r");
    EXPECT_EQ(g.key.rY, 1);  // Y is the key's own property; the door's variable was read by path
    EXPECT_EQ(g.folder.Read("zorvik.err"), "");
}

// A child whose Id is also a property name is shadowed by the property.
TEST(ElementScripts, PropertiesComeBeforeChildIdsInPaths) {
    Game g;
    // KEY is also a property name, so the path resolves to the property and not to the child.
    g.key.Id = "KEY";
    g.SetScript(g.door, ScriptSlot::Init, ".KEY.X := 40");
    g.door.RunInit();
    EXPECT_EQ(g.key.rX, 0);
    EXPECT_EQ(g.Var(g.door, ".KEY.X"), "40");
    // The unresolved path is added as a variable named ".KEY.X", which logs "Add var".
    EXPECT_EQ(g.folder.Read("zorvik.err"), "Add var .KEY.X (in DOOR <TZorImage> Init\r\n");
}

// A path read again and again from the same place of a script gives, after
// every change of the scene, what reading it the first time would give.
TEST(ElementScripts, PathsReadAgainFollowChangesOfTheScene) {
    Game g;
    g.door.rX = 5;
    g.key.rX = 9;
    // V reads the door's X through a path and W reads the room's X; each step changes the scene
    // and checks both.
    g.SetScript(g.key, ScriptSlot::Init, "V := ZORDB.ROOM.DOOR.X + 0; W := ZORDB.ROOM.X + 0");
    TZorElement* door = &g.door;
    TZorElement* other = nullptr;
    struct Step {
        const char* change;
        std::function<void()> apply;
        const char* v;  // V afterwards; "(none)" when the read failed
        const char* w;
    };
    const Step steps[] = {
        {"first read", [] {}, "5", "0"},
        {"new value", [&] { door->rX = 6; }, "6", "0"},
        {"a later sibling with the same Id",
         [&] {
             // A later sibling with the Id "door" in another case does not change V, since the
             // first match in child order wins; moving the door to the end makes this one first,
             // giving 3.
             other = CreateChild(g.room, "TZorImage");
             other->Id = "door";
             other->rX = 3;
         },
         "6", "0"},
        {"that sibling moved first", [&] { g.room.MoveChildToEnd(*door); }, "3", "0"},
        {"its Id changed", [&] { other->Id = "OTHER"; }, "6", "0"},
        {"the Id of the door changed", [&] { door->Id = "GONE"; }, "(none)", "(none)"},
        {"and back", [&] { door->Id = "DOOR"; }, "6", "0"},
        {"a variable of the room hides the child", [&] { g.room.Variables()->AddQuiet({"DOOR", TValue::Integer(1)}); },
         "(none)", "(none)"},
        {"a variable of the room hides a property", [&] { g.room.Variables()->Remove("DOOR");
             // A room variable named DOOR makes both reads fail, while one named X gives W the
             // value 77 and leaves V alone.
             g.room.Variables()->AddQuiet({"X", TValue::Integer(77)}); }, "6", "77"},
        {"the room's variables gone", [&] { g.room.Variables()->Clear(); }, "6", "0"},
        {"the door destroyed", [&] { door->Destroy(); }, "(none)", "(none)"},
        {"a new door", [&] {
             door = CreateChild(g.room, "TZorImage");
             door->Id = "DOOR";
             door->rX = 4;
         }, "4", "0"},
        {"a room with the same Id before it", [&] {
             // A new screen with the same Id now comes first, and it has no DOOR, so both reads
             // fail.
             TZorElement* room = CreateChild(g.db, "TZorScreen");
             room->Id = "ROOM";
             g.db.MoveChildToEnd(g.room);
         }, "(none)", "(none)"},
    };
    // The room needs its variable list before later steps call AddQuiet and Remove on it.
    g.room.RunInit();  // the room gets its (empty) list of variables
    for (const Step& step : steps) {
        step.apply();
        // The same prepared script runs again after each change, so its paths must be resolved
        // anew each time.
        g.key.RunInit();
        EXPECT_EQ(g.Var(g.key, "V"), step.v) << step.change;
        EXPECT_EQ(g.Var(g.key, "W"), step.w) << step.change;
    }
}

// The same script text run by different elements: names are read from each.
TEST(ElementScripts, OneScriptTextReadsFromEachOwner) {
    Game g;
    g.door.rX = 5;
    g.key.rX = 9;
    // X is read from whichever element runs the script. For the key, .LOCK resolves to itself, so
    // U is 9 for both.
    const char* script = "V := X + 0; U := .LOCK.X + 0";
    g.SetScript(g.door, ScriptSlot::Init, script);
    g.SetScript(g.key, ScriptSlot::Init, script);
    // Two rounds check that a first run by one owner does not fix what the other reads.
    for (int round = 0; round < 2; ++round) {
        g.door.RunInit();
        g.key.RunInit();
        EXPECT_EQ(g.Var(g.door, "V"), "5");
        EXPECT_EQ(g.Var(g.key, "V"), "9");
        EXPECT_EQ(g.Var(g.door, "U"), "9");
        EXPECT_EQ(g.Var(g.key, "U"), "9");
    }
    EXPECT_EQ(g.folder.Read("zorvik.err"), "");
}

TEST(ElementScripts, ErrorsAreLoggedBesideTheGameWithElementAndEvent) {
    Game g;
    g.SetScript(g.door, ScriptSlot::MouseDown, "X := NOSUCH.Y");
    g.SetScript(g.key, ScriptSlot::MouseDown, "ZORDB.MISSING.FLAG := 1");
    g.door.MouseDown();
    g.key.MouseDown();
    g.key.MouseDown();
    // Each log line gives the message, the source, the element's Id and class, and the event.
    EXPECT_EQ(g.folder.Read("zorvik.err"),
              "Variable not found: NOSUCH.Y (NOSUCH.Y  in DOOR <TZorImage>) ms_Down\r\n"
              "Add var ZORDB.MISSING.FLAG (in LOCK <TZorImage> ms_Down\r\n"
              "Add var ZORDB.MISSING.FLAG (in LOCK <TZorImage> ms_Down\r\n");  // every run starts empty
}

TEST(ElementScripts, EveryRunStartsWithoutScriptVariables) {
    Game g;
    g.SetScript(g.door, ScriptSlot::Process, "IF COUNT = 0 THEN N := 1");
    g.door.RunInit();
    // COUNT is added by hand after init; after two process runs it is still 0 and no error is
    // logged.
    g.door.Variables()->AddQuiet({"COUNT", TValue::Integer(0)});
    g.door.RunProcess();
    g.door.RunProcess();
    EXPECT_EQ(g.Var(g.door, "COUNT"), "0");
    EXPECT_EQ(g.folder.Read("zorvik.err"), "");
}

TEST(ElementScripts, TextKeysAreTranslatedWhenTheScriptIsSet) {
    Game g;
    g.folder.Write("eng.lng", "[Menu]\nStart=Play\nQuote=It's\n");
    g.db.SetLang("eng.lng");
    // Double-quoted keys are translated when the script is set, and a missing key gives an empty
    // string.
    g.SetScript(g.door, ScriptSlot::Init, "A := \"Menu.Start\"; B := \"Menu.Quote\" + ''; C := \"Menu.None\"");
    g.door.RunInit();
    EXPECT_EQ(g.Var(g.door, "A"), "Play");
    EXPECT_EQ(g.Var(g.door, "B"), "It's");  // kept as a key, translated by the operator
    EXPECT_EQ(g.Var(g.door, "C"), "");
}

TEST(ElementScripts, GameFileScriptsArePreparedByTheFirstInterpreter) {
    GameFolder folder;
    GameNode root;
    root.className = "TZorDB";
    root.values = DefaultValues(DBClass());
    // The game file is built in memory with one screen whose init lacks END.
    GameNode screen;
    screen.className = "TZorScreen";
    screen.values = DefaultValues(ScreenClass());
    screen.values[static_cast<size_t>(ScreenClass().IndexOf("Id"))].s = "S";
    screen.values[static_cast<size_t>(ScreenClass().IndexOf("exInit"))].s = "BEGIN X := 1";  // END missing
    screen.values[static_cast<size_t>(ScreenClass().IndexOf("exShow"))].s = "SHOWN := 1";
    root.children.push_back(screen);
    folder.Write("g.zorf", WriteGameFile(root));

    Engine engine;
    InterpreterPool pool(engine);
    engine.DB().SetGamePath(folder.Path() + "/g.zorf");
    engine.DB().LoadGame();
    // Loading prepares the scripts and logs the syntax error with no element named yet.
    EXPECT_EQ(folder.Read("zorvik.err"), "END expected (BEGIN X := 1  in ) \r\n");
    TZorElement& s = engine.DB().Child(0);
    s.RunInit();
    s.RunShow();
    // Running init logs the error again, now with the element and event.
    EXPECT_EQ(folder.Read("zorvik.err"),
              "END expected (BEGIN X := 1  in ) \r\n"
              "END expected (BEGIN X := 1 ;  in S <TZorScreen>) Init\r\n");  // the prepared text ends with ";"
}

TEST(ElementScripts, EmbeddedScreensForwardTheirPasses) {
    Game g;
    TZorElement& panel = *CreateChild(g.db, "TZorScreen");
    panel.Id = "PANEL";
    panel.Key = 7;
    // The embedded screen refers to the panel through OBSCREEN, which matches the panel's Key 7.
    TZorElement& ex = *CreateChild(g.room, "TZorExScreen");
    ex.Id = "EX";
    ex.SetValue("OBSCREEN", TValue::Integer(7));
    g.SetScript(panel, ScriptSlot::Show, "ZORDB.PANEL.TAG := ZORDB.PANEL.TAG + 's'");
    g.SetScript(panel, ScriptSlot::Process, "ZORDB.PANEL.TAG := ZORDB.PANEL.TAG + 'p'");
    g.SetScript(ex, ScriptSlot::Show, "ZORDB.ROOM.EX.TAG := ZORDB.ROOM.EX.TAG + 's'");
    ex.SetVis(false);
    ex.SetVis(true);  // the panel's show runs twice, the element's own once
    EXPECT_EQ(panel.Tag, "ss");
    EXPECT_EQ(ex.Tag, "s");
    ex.RunProcess();
    EXPECT_EQ(panel.Tag, "ssp");
    // With PROCESSING set to 0, the process pass is no longer forwarded to the panel.
    ex.SetValue("PROCESSING", TValue::Integer(0));
    ex.RunProcess();
    EXPECT_EQ(panel.Tag, "ssp");
    EXPECT_EQ(g.folder.Read("zorvik.err"), "");
}

}  // namespace
}  // namespace zorvik
