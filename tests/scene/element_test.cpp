// The element base: reads and writes by name, special words, paths, the
// recursive passes and running event scripts.
#include <gtest/gtest.h>

#include "scene/anim.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/gamefile.h"
#include "scene/imlist.h"
#include "scene/screen.h"
#include "scene/visual.h"
#include "script/varlist.h"

namespace zorvik {
namespace {

// A script backend that records what runs. A prepared text "SET name=value"
// leaves one variable; "NEST" runs the owner's first child's exUpdate.
class RecordingBackend : public ScriptBackend {
public:
    // Records which instance prepared each text, and returns the text unchanged, so the prepared
    // text equals the source.
    std::string Prepare(int instance, const std::string& source) override {
        prepared.push_back(instance);
        return source;
    }
    // Logs owner Id, the engine's current event name and the instance, so tests see both the order
    // of runs and which instance each took. engine must be set before any run, since it is read
    // here.
    void Run(int instance, TZorElement& owner, const std::string& text) override {
        log += owner.Id + ":" + engine->scripts.eventName + "@" + std::to_string(instance) + ";";
        if (text.rfind("SET ", 0) == 0) {
            size_t eq = text.find('=');
            // The name is the text between "SET " and '=', and the value is parsed as an integer.
            // It goes into this instance's list, which is how a run leaves variables for the
            // element to capture.
            vars[instance].AddQuiet({text.substr(4, eq - 4), TValue::Integer(std::stoi(text.substr(eq + 1)))});
        }
        // Running the first child's Update from inside this run is what produces nested runs.
        if (text == "NEST" && owner.ChildCount() > 0) owner.Child(0).RunUpdate();
    }
    TVarList& Variables(int instance) override { return vars[instance]; }
    void ReportRefusedRun(TZorElement& element, const std::string& eventName) override {
        refused += element.Id + ":" + eventName + ";";
    }

    Engine* engine = nullptr;
    std::string log, refused;
    std::vector<int> prepared;
    // Each script instance of the pool has its own variable list.
    TVarList vars[kInstances];
};

// The tree is ROOM under the root, images A and B under ROOM, and text T under A. Members are
// initialised in declaration order, so each CreateChild finds its parent already made.
struct Scene {
    Engine engine;
    TZorDB& db = engine.DB();
    TZorScreen& screen = static_cast<TZorScreen&>(*CreateChild(db, "TZorScreen"));
    TZorImage& a = static_cast<TZorImage&>(*CreateChild(screen, "TZorImage"));
    TZorImage& b = static_cast<TZorImage&>(*CreateChild(screen, "TZorImage"));
    TZorText& text = static_cast<TZorText&>(*CreateChild(a, "TZorText"));
    Scene() {
        screen.Id = "ROOM";
        a.Id = "A";
        b.Id = "B";
        text.Id = "T";
    }
    // The read must succeed, and the property name is reported if it does not.
    TValue Get(TZorElement& e, std::string_view name) {
        TValue v;
        EXPECT_TRUE(e.GetValue(name, v)) << name;
        return v;
    }
};

// Names are matched ignoring case. X is rX rounded with ties to even, so 2.5 gives 2. VIS reads as
// an Integer, not a Boolean.
TEST(ElementValues, PropertiesReadByKind) {
    Scene s;
    s.a.rX = 2.5;
    s.a.SetScale(2.5);
    s.a.Vis = true;
    EXPECT_EQ(s.Get(s.a, "VIS"), TValue::Integer(1));
    EXPECT_EQ(s.Get(s.a, "vis"), TValue::Integer(1));
    EXPECT_EQ(s.Get(s.a, "X"), TValue::Integer(2));  // ties to even
    EXPECT_EQ(s.Get(s.a, "RX"), TValue::Real(2.5));
    EXPECT_EQ(s.Get(s.a, "SCALE"), TValue::Real(2.5));
    EXPECT_EQ(s.Get(s.a, "ID"), TValue::String("A"));
    EXPECT_EQ(s.Get(s.a, "POSHOR"), TValue::Integer(0));
}

// Each write is converted to the property's kind and read back as text. For example, ANGLE keeps
// thousandths, so 45.00049 gives 45. TAG keeps the kind that was written, so 0.5 stays a real.
TEST(ElementValues, WritesConvertToThePropertyKind) {
    Scene s;
    struct Row {
        const char* name;
        TValue value;
        const char* readBack;
    };
    const Row rows[] = {
        {"ORDER", TValue::String("abc"), "0"},       // not an integer: 0
        {"ORDER", TValue::String("12"), "12"},
        {"ORDER", TValue::Real(2.5), "2"},           // reals round half to even
        {"ANGLE", TValue::Real(45.00049), "45"},     // thousandths
        {"ANGLE", TValue::String("90.5"), "90.5"},
        {"VIS", TValue::Integer(256), "0"},          // a Boolean keeps its low byte
        {"VIS", TValue::Boolean(true), "1"},
        {"HXTRANS", TValue::Integer(0x1FF), "255"},
        {"TAG", TValue::Integer(42), "42"},
        {"TAG", TValue::Real(0.5), "0.5"},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(s.a.SetValue(r.name, r.value)) << r.name;
        EXPECT_EQ(s.Get(s.a, r.name).ToText(), r.readBack) << r.name;
    }
}

// HXTRANS sets the top byte of Color and HXCOLOR the low 24 bits. So 128 then 0x00FF00 gives
// 0x8000FF00, and -1 then takes 0xFFFFFF while the alpha stays 0x80.
TEST(ElementValues, ColourHalvesStayApart) {
    Scene s;
    s.a.SetValue("HXTRANS", TValue::Integer(128));
    s.a.SetValue("HXCOLOR", TValue::Integer(0x00FF00));
    EXPECT_EQ(s.a.Color, 0x8000FF00u);
    EXPECT_EQ(s.Get(s.a, "HXCOLOR"), TValue::Integer(0x00FF00));
    s.a.SetValue("HXCOLOR", TValue::Integer(-1));  // only the low 24 bits are taken
    EXPECT_EQ(s.a.Color, 0x80FFFFFFu);
}

// An element has no variable list until RunInit, even with no Init script. Once a variable has the
// same name as a property, it takes the reads and writes first. So writing VIS 0 leaves the
// property true.
TEST(ElementValues, VariablesHidePropertiesAndNeverAppearByWriting) {
    Scene s;
    EXPECT_FALSE(s.a.SetValue("SCORE", TValue::Integer(1)));  // SetValue never creates variables
    EXPECT_EQ(s.a.Variables(), nullptr);
    s.a.RunInit();
    s.a.Variables()->AddQuiet({"VIS", TValue::String("hidden")});
    ASSERT_TRUE(s.a.SetValue("VIS", TValue::Integer(0)));
    EXPECT_TRUE(s.a.Vis);  // the variable took the write
    EXPECT_EQ(s.Get(s.a, "VIS"), TValue::Integer(0));
    TValue v;
    // From B, the leading dot climbs to ROOM, then A is taken as its child, and the path reads the
    // variable's 0.
    ASSERT_TRUE(GetByPath({&s.db, &s.b, nullptr}, ".A.VIS", v));
    EXPECT_EQ(v, TValue::Integer(0));
}

TEST(ElementValues, SpecialWords) {
    Scene s;
    EngineState& st = s.engine.state;
    st.CurrentScreen = &s.screen;
    st.ElementUnderCursor = &s.b;
    st.MouseDown = true;
    st.MSX = 11;
    st.KeyDowned = 27;
    st.ImagesToLoad = 4;
    // Element references are compared as Element values of the element's id.
    auto ref = [](TZorElement& e) { return TValue::Element(e.ElementId()); };
    struct Row {
        TZorElement* on;
        const char* word;
        TValue want;
    };
    // CHILDn and CHILD[n] count from 1, and a child's Id is also a word on its parent. CURSORATNIL
    // is 0 while an element is under the cursor. MOUSEIN holds only for the element under the
    // cursor, and MOUSEINDOWN also needs the button down.
    const Row rows[] = {
        {&s.a, "SELF", ref(s.a)},
        {&s.a, "CLASS", TValue::String("TZORIMAGE")},
        {&s.a, "PARENT", ref(s.screen)},
        {&s.screen, "CHILDCOUNT", TValue::Integer(2)},
        {&s.b, "PARPOS", TValue::Integer(2)},
        {&s.screen, "CHILD2", ref(s.b)},
        {&s.screen, "CHILD[2]", ref(s.b)},
        {&s.screen, "CHILD1", ref(s.a)},
        {&s.screen, "A", ref(s.a)},
        {&s.a, "ZORDB", ref(s.db)},
        {&s.a, "CURRENTSCREEN", ref(s.screen)},
        {&s.a, "CURSORAT", ref(s.b)},
        {&s.a, "CURSORATNIL", TValue::Byte(0)},
        {&s.b, "MOUSEIN", TValue::Boolean(true)},
        {&s.a, "MOUSEIN", TValue::Boolean(false)},
        {&s.b, "MOUSEINDOWN", TValue::Boolean(true)},
        {&s.a, "MOUSEDOWN", TValue::Boolean(true)},
        {&s.a, "MSX", TValue::Integer(11)},
        {&s.a, "KEYDOWNED", TValue::Integer(27)},
        {&s.a, "IMFORLOADCOUNT", TValue::Integer(4)},
        {&s.screen, "SZX", TValue::Integer(0)},
    };
    for (const Row& r : rows) EXPECT_EQ(s.Get(*r.on, r.word), r.want) << r.word;

    TValue v;
    // These reads fail: child indexes outside 1 to the count, malformed CHILD words, CURSOR before
    // it is written, and TEXTSZ on a non-text.
    for (const char* missing : {"CHILD0", "CHILD3", "CHILD[3]", "CHILDX", "CHILD", "CURSOR", "TEXTSZ", "NOSUCH"})
        EXPECT_FALSE(s.screen.GetValue(missing, v)) << missing;
    // The root has no parent, so PARENT and PARPOS fail on it.
    EXPECT_FALSE(s.db.GetValue("PARENT", v));
    EXPECT_FALSE(s.db.GetValue("PARPOS", v));
    st.CurrentScreen = nullptr;
    // With no current screen, CURRENTSCREEN still succeeds and gives element 0.
    EXPECT_EQ(s.Get(s.a, "CURRENTSCREEN"), TValue::Element(0));
    EXPECT_TRUE(s.text.GetValue("TEXTSZ", v));

    // Writing CURSOR sets the engine's CursorElement, and reading it gives that element back.
    ASSERT_TRUE(s.a.SetValue("CURSOR", ref(s.b)));
    EXPECT_EQ(st.CursorElement, &s.b);
    EXPECT_EQ(s.Get(s.a, "CURSOR"), ref(s.b));
}

TEST(ElementPaths, ResolveFromTheOwner) {
    Scene s;
    s.a.rX = 5;
    s.b.rY = 7;
    // Returns "fail" when the path does not resolve, otherwise the value's text, or "?" when the
    // value has no text.
    auto get = [&](TZorElement* from, std::string_view path, const TVarList* vars = nullptr) {
        TValue v;
        bool ok = GetByPath({&s.db, from, vars}, path, v);
        return ok ? v.ToText().value_or("?") : std::string("fail");
    };
    TVarList vars;
    // A path component may name a variable in the given list, as long as it holds an element
    // reference.
    vars.AddQuiet({"OTHER", TValue::Element(s.b.ElementId())});
    vars.AddQuiet({"NUM", TValue::Integer(3)});
    EXPECT_EQ(get(&s.a, "X"), "5");
    EXPECT_EQ(get(&s.text, ".X"), "5");
    EXPECT_EQ(get(&s.text, "..B.Y"), "7");  // ".." climbs two levels
    EXPECT_EQ(get(&s.text, "ZORDB.ROOM.B.Y"), "7");
    EXPECT_EQ(get(&s.a, "PARENT.B.Y"), "7");
    EXPECT_EQ(get(&s.a, "OTHER.Y", &vars), "7");
    // ZORDB starts from the root, so this path needs no owner.
    EXPECT_EQ(get(nullptr, "ZORDB.ROOM.A.X"), "5");
    EXPECT_EQ(get(&s.a, "NOSUCHNAME"), "");       // the element is reached: the read succeeds, empty
    EXPECT_EQ(get(&s.db, ".X"), "fail");           // above the root
    EXPECT_EQ(get(nullptr, "X"), "fail");          // no owner
    EXPECT_EQ(get(&s.a, "X.Y"), "fail");           // not an element
    EXPECT_EQ(get(&s.a, "NUM.Y", &vars), "fail");  // a variable that holds no element
    EXPECT_EQ(get(&s.a, "MISSING.Y"), "fail");
    EXPECT_EQ(get(&s.a, "ZORDB..ROOM"), "fail");   // empty component

    // SetByPath resolves like GetByPath. It fails when the last name is no property or a component
    // is missing.
    EXPECT_TRUE(SetByPath({&s.db, &s.text, nullptr}, "..B.VIS", TValue::Integer(0)));
    EXPECT_FALSE(s.b.Vis);
    EXPECT_FALSE(SetByPath({&s.db, &s.a, nullptr}, "NOSUCH", TValue::Integer(0)));
    EXPECT_FALSE(SetByPath({&s.db, &s.a, nullptr}, "ZORDB.NOSUCH.X", TValue::Integer(0)));
}

// Each Order written widens the root's MinOrder and MaxOrder, and writing a value inside the range
// leaves them as they were.
TEST(ElementTree, OrderWidensTheRootsRange) {
    Scene s;
    s.a.SetValue("ORDER", TValue::Integer(3));
    s.b.SetValue("ORDER", TValue::Integer(-4));
    s.b.SetValue("ORDER", TValue::Integer(0));  // never narrowed
    EXPECT_EQ(s.db.MinOrder(), -4);
    EXPECT_EQ(s.db.MaxOrder(), 3);
}

// FindByKey searches in pre-order, so T under A is found before B with the same key. Destroy
// removes B but keeps its siblings in order. It also unregisters B's id, so FindElement gives
// null, and clears ElementUnderCursor, which pointed at B.
TEST(ElementTree, FindByKeyIsPreOrderAndDestroyKeepsSiblingOrder) {
    Scene s;
    s.text.Key = 9;
    s.b.Key = 9;
    EXPECT_EQ(s.db.FindByKey(9), &s.text);  // a's subtree comes before b
    TZorImage& c = static_cast<TZorImage&>(*CreateChild(s.screen, "TZorImage"));
    c.Id = "C";
    uint32_t bId = s.b.ElementId();
    s.engine.state.ElementUnderCursor = &s.b;
    s.b.Destroy();
    EXPECT_EQ(s.screen.ChildCount(), 2u);
    EXPECT_EQ(s.screen.Child(1).Id, "C");
    EXPECT_EQ(s.engine.FindElement(bId), nullptr);
    EXPECT_EQ(s.engine.state.ElementUnderCursor, nullptr);
    EXPECT_EQ(s.db.FindByKey(9), &s.text);
}

TEST(ElementPasses, InvisibleElementsAreNotProcessed) {
    Scene s;
    RecordingBackend backend;
    backend.engine = &s.engine;
    s.engine.scripts.backend = &backend;
    // Every element gets the same Process script, so the log shows exactly which ones were
    // visited.
    for (TZorElement* e : {static_cast<TZorElement*>(&s.screen), static_cast<TZorElement*>(&s.a),
                           static_cast<TZorElement*>(&s.b), static_cast<TZorElement*>(&s.text)})
        e->SetScriptSource(e->Script(ScriptSlot::Process), "P");
    s.a.Vis = false;   // its child text is skipped with it
    s.screen.Vis = false;  // screens are processed while invisible
    s.screen.RunProcess();
    // ROOM runs first, then its visible children in order. A and its child T are skipped.
    EXPECT_EQ(backend.log, "ROOM:Process@1;B:Process@1;");
    // MousedNotVis makes the invisible A processed again, together with its child.
    s.a.MousedNotVis = true;
    backend.log.clear();
    s.screen.RunProcess();
    EXPECT_EQ(backend.log, "ROOM:Process@1;A:Process@1;T:Process@1;B:Process@1;");
}

TEST(ElementPasses, InitCapturesVariablesAndSkipsScreensWithoutAutoInit) {
    Scene s;
    RecordingBackend backend;
    backend.engine = &s.engine;
    s.engine.scripts.backend = &backend;
    s.a.SetScriptSource(s.a.Script(ScriptSlot::Init), "SET COUNT=3");
    // The root's RunInit reaches A, and A's variables after the run are the ones its script left.
    s.db.RunInit();
    ASSERT_NE(s.a.Variables(), nullptr);
    EXPECT_EQ(s.a.Variables()->Find("COUNT")->Value, TValue::Integer(3));
    EXPECT_EQ(backend.log, "A:Init@1;");

    // With AutoInit off, the root's RunInit skips the screen and its whole subtree. RunInitPr on
    // the screen runs Init on its children anyway.
    s.screen.AutoInit = false;
    s.a.SetScriptSource(s.a.Script(ScriptSlot::Init), "SET OTHER=1");
    backend.log.clear();
    s.db.RunInit();
    EXPECT_EQ(backend.log, "");  // neither the screen nor its children
    s.screen.RunInitPr();
    EXPECT_EQ(backend.log, "A:Init@1;");  // the children of an InitPr get Init
    EXPECT_EQ(s.a.Variables()->Find("COUNT"), nullptr);  // a new list each time
}

TEST(ElementPasses, LoadResourcesDoesNotRevisitLoadedElements) {
    Scene s;
    // LoadResources marks each element it visits as Loaded. It does not enter the subtree of an
    // element already marked, so after ClearLoaded and marking A by hand, T stays unloaded.
    s.screen.LoadResources();
    EXPECT_TRUE(s.text.Loaded);
    s.screen.ClearLoaded();
    s.a.Loaded = true;
    s.screen.LoadResources();
    EXPECT_TRUE(s.screen.Loaded);
    EXPECT_FALSE(s.text.Loaded);  // under an element already marked loaded
}

TEST(ElementHitTest, BaseAsksChildrenFromTheLast) {
    Scene s;
    // The base never answers itself; visibility rules stop the descent.
    EXPECT_EQ(s.screen.HitTest(0, 10, 10, 0, 0), &s.text);  // images without pictures pass it on
    // With MousedVis off, A answers null even though T lies under the point.
    s.a.MousedVis = false;
    EXPECT_EQ(s.a.HitTest(0, 0, 0, 0, 0), nullptr);
}

TEST(ScriptRuns, NestUpToThePoolAndRestoreTheOwner) {
    Engine engine;
    RecordingBackend backend;
    backend.engine = &engine;
    engine.scripts.backend = &backend;
    TZorDB& db = engine.DB();
    // A chain of twelve nested images whose exUpdate each runs the next one's.
    TZorElement* parent = CreateChild(db, "TZorScreen");
    for (int i = 0; i < 12; ++i) {
        parent = CreateChild(*parent, "TZorImage");
        parent->Id = "I" + std::to_string(i);
        parent->SetScriptSource(parent->Script(ScriptSlot::Update), "NEST");
    }
    // The chain starts at I0, the screen's first child. After the refused run, the outer runs
    // unwind, and I10 and I11 never run.
    db.Child(0).Child(0).RunUpdate();
    // Depths 2 to 10 use instances 1 to 9; the tenth nested run is refused.
    std::string want;
    for (int i = 0; i < 9; ++i) want += "I" + std::to_string(i) + ":Update@" + std::to_string(i + 1) + ";";
    EXPECT_EQ(backend.log, want);
    EXPECT_EQ(backend.refused, "I9:Update;");
    // Once every run has returned, depth is back to 1 and no owner is left set.
    EXPECT_EQ(engine.scripts.depth, 1);
    EXPECT_EQ(engine.scripts.owner, nullptr);
    // Scripts set outside any run are prepared by the first instance.
    for (int instance : backend.prepared) EXPECT_EQ(instance, 0);
}

TEST(ImList, LayoutScrollAndElementsText) {
    Scene s;
    TZorImList& list = static_cast<TZorImList&>(*CreateChild(s.screen, "TZorImList"));
    list.SetValue("SIZEX", TValue::Integer(500));
    list.SetValue("COLCOUNT", TValue::Integer(5));
    list.SetValue("SPACE", TValue::Integer(10));
    list.SetValue("ROWCOUNT", TValue::Integer(2));
    // The element width is the size minus the gaps between columns, divided by the column count:
    // (500 - 4 × 10) / 5 = 92.
    EXPECT_EQ(list.ElWidth(), 92);
    list.SetValue("ELWIDTH", TValue::Integer(7));  // computed, not writable
    EXPECT_EQ(list.ElWidth(), 92);

    std::vector<TZorImage*> images;
    for (int i = 0; i < 12; ++i) {
        auto* img = static_cast<TZorImage*>(CreateChild(s.screen, "TZorImage"));
        img->Key = 100 + i;
        images.push_back(img);
        list.Add(*img);
    }
    // The scroll position counts entries. With five columns and two rows, position 5 shows entries
    // 5 to 14, which puts entry 11 on the last row.
    EXPECT_EQ(list.ScrollPos(), 5);  // the 12th entry shows on the last row
    list.SetScrollPos(0);
    EXPECT_EQ(list.ScrollPos(), 0);

    s.a.Key = 7;
    // Pieces are trimmed and taken as keys. Only keys of existing elements are kept, in the order
    // written, and reading the list back ends each key with ';'.
    list.SetValue("ELEMENTS", TValue::String("112; 7 ;x;;100;999"));
    TValue v;
    ASSERT_TRUE(list.GetValue("ELEMENTS", v));
    EXPECT_EQ(v.Text(), "7;100;");  // 112 does not exist, x and the empty piece are skipped
    ASSERT_TRUE(list.GetValue("SELEL", v));
    EXPECT_EQ(v, TValue::Integer(0));
}

// With no frames, POS 3 gives -1 while Rep is off but 0 with Rep on. A negative -5 is kept as
// written.
TEST(Anim, PosClampsAgainstTheFrameCount) {
    Scene s;
    TZorAnim& anim = static_cast<TZorAnim&>(*CreateChild(s.db, "TZorAnim"));
    anim.SetValue("POS", TValue::Integer(3));
    EXPECT_EQ(anim.Pos(), -1);  // no frames
    anim.Rep = true;
    anim.SetValue("POS", TValue::Integer(3));
    EXPECT_EQ(anim.Pos(), 0);
    anim.SetValue("POS", TValue::Integer(-5));
    EXPECT_EQ(anim.Pos(), -5);
}

TEST(Text, TextIdDecidesTheText) {
    Scene s;
    // A plain text shows as is. Once a text id is set, the text comes from the language table and
    // SetText is ignored.
    s.text.SetText("plain");
    EXPECT_EQ(s.text.DisplayText(), "plain");
    s.text.SetTextId("Menu.Missing");  // no language table: empty
    EXPECT_EQ(s.text.Text(), "");
    s.text.SetText("ignored while a text id is set");
    EXPECT_EQ(s.text.Text(), "");
}

TEST(ExScreen, ResolvesTopLevelScreensByKey) {
    Scene s;
    TZorExScreen& ex = static_cast<TZorExScreen&>(*CreateChild(s.screen, "TZorExScreen"));
    TZorAnim& anim = static_cast<TZorAnim&>(*CreateChild(s.db, "TZorAnim"));
    anim.Key = 40;
    TZorScreen& panel = static_cast<TZorScreen&>(*CreateChild(s.db, "TZorScreen"));
    panel.Key = 40;
    panel.Width = 200;
    panel.Height = 100;
    // SetObScreen picks the top-level screen with that key, skipping the animation that has the
    // same key.
    ex.SetObScreen(40);
    EXPECT_EQ(ex.Resolve(), &panel);  // the animation with that key is skipped
    ex.rX = 400;
    ex.rY = 300;
    ex.PosHor = TZorPosHor::phCenter;
    ex.PosVert = TZorPosVert::pvCenter;
    // Centred on (400, 300), a 200 × 100 screen starts at 400 - 100 = 300 across and 300 - 50 =
    // 250 down.
    EXPECT_EQ(ex.AbsX(), 300);
    EXPECT_EQ(ex.AbsY(), 250);
    // With no screen for the key, Resolve gives null and the size reads 0.
    ex.SetObScreen(41);
    EXPECT_EQ(ex.Resolve(), nullptr);
    EXPECT_EQ(ex.GetSizeX(), 0);
}

}  // namespace
}  // namespace zorvik
